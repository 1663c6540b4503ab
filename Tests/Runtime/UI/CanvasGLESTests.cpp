// Overlay canvases drawn by the OpenGL ES 2.0 and 3.0 devices with the built-in "UI/Default"
// shader, read back: a quad fills exactly its rectangle, group alpha blends, a mask clips a larger
// child through the stencil buffer.

#include <string>
#include <vector>

#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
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
        for (Object* object : m_Made)
            DestroyObjectHighLevel(object);
        if (m_Shader != nullptr)
        {
            // Destroying a shader does not free its device objects: it frees them first.
            m_Shader->MainThreadCleanup();
            DestroyObjectHighLevel(m_Shader);
        }
        if (m_White != nullptr)
            DestroyObjectHighLevel(m_White);
        m_GL.TearDown();
        SetGfxDevice(&m_Device);
        UITest::TearDown();
    }

    Quarn::Material& NewMaterial()
    {
        // The texture is the material's: the 2.0 device's fixed-function passes take no "_MainTex" from a
        // renderer's property block.
        Quarn::Material* material = Quarn::Material::CreateMaterial(*m_Shader, 0);
        Lumaform::FastPropertyName mainTex;
        mainTex.Init("_MainTex");
        material->SetTexture(mainTex, m_White);
        m_Made.push_back(material);
        return *material;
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
    UI::RectTransform* m_Root = nullptr;
    UI::Canvas* m_Canvas = nullptr;
    std::vector<Object*> m_Made;
};

const RGBA8 kBlack{0, 0, 0, 255};
const RGBA8 kRed{255, 0, 0, 255};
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

INSTANTIATE_TEST_SUITE_P(GLES, CanvasGLES, QuarnTest::AllGLESVersions(), QuarnTest::GLESVersionName);
