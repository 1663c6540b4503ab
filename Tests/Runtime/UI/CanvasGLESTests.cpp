// Canvases drawn by the OpenGL ES 2.0 and 3.0 devices with the built-in canvas shaders, read back: a
// quad fills exactly its rectangle, group alpha blends, a mask clips a larger child through the
// stencil buffer, a run's texture comes from its block, and canvases a camera draws take their place
// among the scene's renderers by sorting order.

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Filters/Mesh/SpriteRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/Graphics/SpriteFrame.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/UIVertex.h"
#include "Tests/Runtime/UI/UITestSupport.h"
#include "Tests/Support/GfxDeviceGLESFixture.h"
#include "Tools/DataBuilder/BuiltinShaders.h"

using QuarnTest::RGBA8;
using UI::UIVertex;

namespace
{
const int kSize = QuarnTest::GfxDeviceGLESHarness::kSize;

class CanvasGLES : public UITest, public ::testing::WithParamInterface<QuarnTest::GLESVersion>
{
protected:
    void SetUp() override
    {
        UITest::SetUp();
        ASSERT_TRUE(m_GL.SetUp(GetParam())) << m_GL.GetError();
        SetScreenSize(kSize, kSize);
        m_White = CreateObjectFromCode<Texture2D>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
        ASSERT_TRUE(m_White->InitTexture(1, 1, kTexFormatRGBA32, 0, 1, 0));
        for (int i = 0; i < 4; ++i)
            m_White->GetRawImageData()[i] = 255;
        m_White->Apply(false, false);
        m_Shader = CreateObjectFromCode<Shader>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
        ASSERT_TRUE(m_Shader->SetScript(GetBuiltinShaderText("UI-Default.shader")));
        m_Root = &NewRect("Root");
        m_Canvas = &AddCanvas(*m_Root);
        m_Canvas->UpdateCanvasRectTransform(true);
        m_GL.ClearTo(0, 0, 0, 1);
    }
    void TearDown() override
    {
        // What holds device objects goes while the device is there.
        if (m_Root != nullptr)
            DestroyObjectHighLevel(&m_Root->GetGameObject());
        // Last made first: game objects before the assets they use.
        for (auto object = m_Made.rbegin(); object != m_Made.rend(); ++object)
            DestroyObjectHighLevel(*object);
        if (m_Shader != nullptr)
            m_Shaders.push_back(m_Shader);
        for (Shader* shader : m_Shaders)
        {
            // Destroying a shader does not free its device objects: it frees them first.
            shader->MainThreadCleanup();
            DestroyObjectHighLevel(shader);
        }
        if (m_White != nullptr)
            DestroyObjectHighLevel(m_White);
        m_GL.TearDown();
        SetGfxDevice(&m_Device);
        UITest::TearDown();
    }

    // On the canvas shader unless another is given, with the white texture as its own.
    Quarn::Material& NewMaterial(Shader* shader = nullptr)
    {
        Quarn::Material* material = Quarn::Material::CreateMaterial(shader != nullptr ? *shader : *m_Shader, 0);
        Lumaform::FastPropertyName mainTex;
        mainTex.Init("_MainTex");
        material->SetTexture(mainTex, m_White);
        m_Made.push_back(material);
        return *material;
    }
    Shader& NewShader(const char* resource)
    {
        Shader* shader = CreateObjectFromCode<Shader>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
        EXPECT_TRUE(shader->SetScript(GetBuiltinShaderText(resource)));
        m_Shaders.push_back(shader);
        return *shader;
    }
    Texture2D& NewTexture(RGBA8 texel)
    {
        Texture2D* texture = CreateObjectFromCode<Texture2D>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
        EXPECT_TRUE(texture->InitTexture(1, 1, kTexFormatRGBA32, 0, 1, 0));
        const uint8_t bytes[4] = {texel.r, texel.g, texel.b, texel.a};
        std::copy(bytes, bytes + 4, texture->GetRawImageData());
        texture->Apply(false, false);
        m_Made.push_back(texture);
        return *texture;
    }
    // An element below `parent` drawing the rectangle (x0, y0)-(x1, y1) in screen pixels.
    UI::CanvasRenderer& Element(Transform& parent, Quarn::Material& material, float x0, float y0, float x1, float y1,
                                ColorRGBA32 color)
    {
        UI::RectTransform& rect = NewRect("element", parent);
        std::string error;
        UI::CanvasRenderer& renderer =
            *static_cast<UI::CanvasRenderer*>(AddComponent(rect.GetGameObject(), ClassID_CanvasRenderer, nullptr, &error));
        // Root-canvas coordinates have their origin at the screen's centre.
        const float half = float(kSize) / 2;
        const Vector3f corners[4] = {{x0 - half, y0 - half, 0}, {x0 - half, y1 - half, 0}, {x1 - half, y1 - half, 0}, {x1 - half, y0 - half, 0}};
        std::vector<UIVertex> quad;
        for (const Vector3f& corner : corners)
        {
            UIVertex v = {};
            v.position = corner;
            v.normal = Vector3f(0, 0, -1);
            v.color = color;
            quad.push_back(v);
        }
        renderer.SetVertices(quad.data(), int(quad.size()));
        renderer.SetMaterial(&material, nullptr);
        return renderer;
    }
    void Draw() { UI::GetCanvasManager().RenderOverlays(); }
    RGBA8 Pixel(int x, int y) const { return m_GL.ReadPixel(x, y); }

    QuarnTest::GfxDeviceGLESHarness m_GL;
    Texture2D* m_White = nullptr;
    Shader* m_Shader = nullptr;
    std::vector<Shader*> m_Shaders;
    UI::RectTransform* m_Root = nullptr;
    UI::Canvas* m_Canvas = nullptr;
    std::vector<Object*> m_Made;
};

const RGBA8 kBlack{0, 0, 0, 255};
const RGBA8 kRed{255, 0, 0, 255};
const RGBA8 kGreen{0, 255, 0, 255};
const RGBA8 kBlue{0, 0, 255, 255};
} // namespace

TEST_P(CanvasGLES, AnOverlayQuadFillsExactlyItsRectangle)
{
    Element(*m_Root, NewMaterial(), 8, 12, 20, 20, ColorRGBA32(255, 0, 0, 255));
    Draw();
    const struct
    {
        int x, y;
        RGBA8 expected;
    } points[] = {{8, 12, kRed}, {19, 19, kRed}, {14, 16, kRed}, {7, 12, kBlack}, {20, 12, kBlack}, {8, 11, kBlack}, {8, 20, kBlack}};
    for (const auto& p : points)
        EXPECT_EQ(Pixel(p.x, p.y), p.expected) << p.x << ", " << p.y;
}

TEST_P(CanvasGLES, GroupAlphaBlendsOverWhatIsBehind)
{
    Element(*m_Root, NewMaterial(), 0, 0, 32, 32, ColorRGBA32(255, 255, 255, 255));
    std::string error;
    UI::CanvasGroup& group = *static_cast<UI::CanvasGroup*>(AddComponent(m_Root->GetGameObject(), ClassID_CanvasGroup, nullptr, &error));
    group.SetAlpha(0.5F);
    Draw();
    // Alpha blends too: 0.5 * 0.5 + 1 * 0.5.
    EXPECT_TRUE(QuarnTest::NearlyEqual(Pixel(16, 16), RGBA8{128, 128, 128, 191}, 1)) << Pixel(16, 16);
}

// The mask writes its stencil bit where it draws; a child whose material tests that bit (as the
// masking library sets it) shows only there, though it is larger.
TEST_P(CanvasGLES, AMaskClipsALargerChildThroughTheStencil)
{
    UI::CanvasRenderer& mask = Element(*m_Root, NewMaterial(), 8, 8, 16, 16, ColorRGBA32(0, 0, 255, 255));
    mask.SetIsMask(true);
    Quarn::Material& clipped = NewMaterial();
    const struct
    {
        const char* name;
        float value;
    } stencil[] = {{"_Stencil", 1}, {"_StencilComp", 3}, {"_StencilReadMask", 1}, {"_StencilWriteMask", 0}};
    for (const auto& s : stencil)
    {
        Lumaform::FastPropertyName name;
        name.Init(s.name);
        clipped.SetFloat(name, s.value);
    }
    Element(*mask.QueryComponentTransform(), clipped, 0, 0, 24, 24, ColorRGBA32(255, 0, 0, 255));
    Draw();
    EXPECT_EQ(Pixel(8, 8), kRed);
    EXPECT_EQ(Pixel(15, 15), kRed);
    EXPECT_EQ(Pixel(4, 4), kBlack) << "outside the mask the child is clipped";
    EXPECT_EQ(Pixel(20, 12), kBlack);
}

// The device's frame statistics count one draw call per sub-mesh: two images of one material with a
// text of another between them make two runs apart and three when the text overlaps both.
TEST_P(CanvasGLES, DrawCallsFollowTheRuns)
{
    Quarn::Material& atlas = NewMaterial();
    Quarn::Material& font = NewMaterial();
    const struct
    {
        float textX0, textX1;
        int calls;
    } cases[] = {{20, 30, 2}, {2, 30, 3}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.calls);
        UI::RectTransform& group = NewRect("group", *m_Root);
        Element(group, atlas, 0, 0, 4, 4, ColorRGBA32(255, 0, 0, 255));
        Element(group, font, c.textX0, 0, c.textX1, 4, ColorRGBA32(0, 255, 0, 255));
        Element(group, atlas, 3, 0, 8, 4, ColorRGBA32(255, 0, 0, 255));
        m_GL.Device().GetFrameStats().GetDrawStats() = GfxDeviceStats::DrawStats();
        Draw();
        EXPECT_EQ(m_GL.Device().GetFrameStats().GetDrawStats().calls, c.calls);
        DestroyObjectHighLevel(&group.GetGameObject());
    }
}

// A batch run hands its texture to the shader in a "_MainTex" block, over the material's white one.
TEST_P(CanvasGLES, ARunsTextureReachesTheShaderThroughItsBlock)
{
    Texture2D& halfRed = NewTexture(RGBA8{255, 0, 0, 128});
    const struct
    {
        const char* shader;
        RGBA8 expected;
    } cases[] = {
        {"UI-Default.shader", {128, 0, 0, 191}},       // texel times vertex white, half blended over black
        {"UI-DefaultFont.shader", {128, 128, 128, 191}}, // vertex white, the texel's alpha only
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.shader);
        m_GL.ClearTo(0, 0, 0, 1);
        UI::RectTransform& group = NewRect("group", *m_Root);
        Quarn::Material& material = NewMaterial(&NewShader(c.shader));
        Element(group, material, 0, 0, 32, 32, ColorRGBA32(255, 255, 255, 255)).SetMaterial(&material, &halfRed);
        Draw();
        EXPECT_TRUE(QuarnTest::NearlyEqual(Pixel(16, 16), c.expected, 1)) << Pixel(16, 16);
        DestroyObjectHighLevel(&group.GetGameObject());
    }
}

// A camera draws a camera canvas (left half) and a world canvas (right half) with a full-view sprite
// among its transparent renderers: the sorting keys (order in the high half) put each canvas over
// the sprite or under it, and each flips with its order.
TEST_P(CanvasGLES, CanvasesDrawnByACameraOrderAgainstASpriteBySortingOrder)
{
    Camera& camera = NewCamera("Camera");
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(1.0F);
    camera.SetClearFlags(kCameraClearSolidColor);
    camera.SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
    camera.GetTransform().SetPosition(Vector3f(0, 0, -10));

    // A two-unit sprite over the whole view at z 0, tinted red.
    Sprite& sprite = *CreateObjectFromCode<Sprite>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    m_Made.push_back(&sprite);
    sprite.Initialize(m_White, Rectf(0, 0, 1, 1), Vector2f(0.5F, 0.5F), 0.5F, 0, kSpriteMeshTypeFullRect, Vector4f());
    sprite.AwakeFromLoad(kDefaultAwakeFromLoad);
    Quarn::GameObject& spriteObject = NewGameObject("Sprite");
    std::string error;
    SpriteRenderer& spriteRenderer =
        *static_cast<SpriteRenderer*>(AddComponent(spriteObject, ClassID_SpriteRenderer, nullptr, &error));
    spriteRenderer.SetSprite(PPtr<Sprite>(&sprite));
    spriteRenderer.SetColor(ColorRGBAf(1, 0, 0, 1));
    spriteRenderer.SetMaterialCount(1);
    spriteRenderer.SetMaterial(PPtr<Quarn::Material>(&NewMaterial(&NewShader("Sprites-Default.shader"))), 0);

    // Canvas pixels map to view pixels in both: the camera canvas spans the view, the world canvas's
    // root is scaled to two units over 32 pixels.
    UI::RectTransform& cameraRoot = NewRect("CameraCanvas");
    UI::Canvas& cameraCanvas = AddCanvas(cameraRoot, UI::kScreenSpaceCamera);
    cameraCanvas.SetCamera(&camera);
    cameraCanvas.SetPlaneDistance(5);
    cameraCanvas.UpdateCanvasRectTransform(true);
    Element(cameraRoot, NewMaterial(), 0, 0, 16, 32, ColorRGBA32(0, 255, 0, 255));
    UI::RectTransform& worldRoot = NewRect("WorldCanvas");
    UI::Canvas& worldCanvas = AddCanvas(worldRoot, UI::kWorldSpace);
    worldRoot.SetLocalScale(Vector3f(1.0F / 16, 1.0F / 16, 1.0F / 16));
    Element(worldRoot, NewMaterial(), 16, 0, 32, 32, ColorRGBA32(0, 0, 255, 255));
    for (Object* made : {&camera.GetGameObject(), &spriteObject, &cameraRoot.GetGameObject(), &worldRoot.GetGameObject()})
        m_Made.push_back(made);

    const struct
    {
        int16_t cameraOrder, worldOrder;
        RGBA8 left, right;
    } cases[] = {{1, 1, kGreen, kBlue}, {-1, -1, kRed, kRed}, {1, -1, kGreen, kRed}, {-1, 1, kRed, kBlue}};
    spriteRenderer.SetSortingOrder(0);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.cameraOrder << ", " << c.worldOrder);
        cameraCanvas.SetSortingOrder(c.cameraOrder);
        worldCanvas.SetSortingOrder(c.worldOrder);
        UI::GetCanvasManager().EmitGeometryForCamera(&camera);
        RenderManager::UpdateAllRenderers();
        CullResults results;
        camera.Cull(results);
        camera.Render(results, kCameraRenderActivateTarget);
        camera.GetIntermediateRenderers().Clear(0);
        EXPECT_EQ(Pixel(8, 16), c.left);
        EXPECT_EQ(Pixel(24, 16), c.right);
    }
}

INSTANTIATE_TEST_SUITE_P(GLES, CanvasGLES, QuarnTest::AllGLESVersions(), QuarnTest::GLESVersionName);
