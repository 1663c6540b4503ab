// The game's two soft-shadow blur shaders drawn by the screen-space shadow blur on real OpenGL ES
// 2.0 and 3.0 devices: a dark pixel spreads to its neighbours, and the kernel follows the window
// size, the rotated shader's softness and the softness fade.
#include <gtest/gtest.h>

#include <vector>

#include "External/lumaform/Library/PropertySheet.h"
#include "External/lumaform/Library/ShaderProps.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/ScreenSpaceShadows.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Runtime/Shaders/MaterialGLESFixture.h"
#include "Tests/Support/GfxDeviceGLESFixture.h"
#include "Tests/Support/ProbeComponent.h"
#include "Tests/Support/RenderTextureSetup.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tools/DataBuilder/BuiltinShaders.h"

namespace
{
using QuarnTest::RGBA8;

// Builds a property name from text so that the lookups below can take it inline.
Lumaform::FastPropertyName Name(const char* text)
{
    Lumaform::FastPropertyName name;
    name.Init(text);
    return name;
}

// Supplies what the blur works with: a manager for temporary buffers, a map from names to shaders
// and a current camera. No blur shader is registered in SetUp; each test adds its own through
// AddBlurShader, and which names are in the map decides whether the plain or the rotated shader is
// expected.
class ShadowBlurGLES : public MaterialGLESFixture
{
protected:
    // The id list and the registration calls name the same five classes. A class that the tests
    // come to need belongs in both.
    MaterialGLESScene::EngineClasses Classes() const override
    {
        MaterialGLESScene::EngineClasses classes;
        classes.catalogueIDs = ProbeEngineOptions({ClassID_Camera, ClassID_GraphicsSettings, ClassID_Shader,
                                                   ClassID_Material, ClassID_ScriptMapper}).classIDs;
        classes.registerRealClasses = [] {
            RegisterClass_Camera();
            RegisterClass_GraphicsSettings();
            RegisterClass_Shader();
            RegisterClass_Material();
            RegisterClass_ScriptMapper();
        };
        return classes;
    }
    // The base class goes first because the steps after it use m_Scene. A fatal assertion inside
    // the base call leaves only that call, so the check is needed to stop here too.
    void SetUp() override
    {
        MaterialGLESFixture::SetUp();
        if (HasFatalFailure())
            return;
        m_BufferManager.Start();
        m_Mapper = static_cast<ScriptMapper*>(Object::Produce(ClassID_ScriptMapper, 0, kMemBaseObject, kObjectCreateLocked));
        SetManagerPtrInContext(kScriptMapper, m_Mapper);
        // The screen copy reads the blurred texture back.
        m_Mapper->AddShader(m_Scene.NewMaterial(GetBuiltinShaderText("BlitCopy.shader")).GetShader(), "Hidden/BlitCopy");
        SetWindow(kSize, kSize);
        Quarn::GameObject& gameObject = NewGameObject("Camera");
        m_Camera = &AddComponentOfClass<Camera>(gameObject, ClassID_Camera);
        m_Camera->SetTargetTexture(nullptr);
        // The expected values of quarn_ShadowBlurParams divide by this 50, so the two change
        // together.
        m_Camera->SetFar(50.0f);
        GetRenderManager().SetCurrentCamera(m_Camera);
    }
    // Undoes SetUp in reverse: the camera and the mapper slot are cleared before the mapper is
    // destroyed, so the slot never points at a dead object, and the base class goes last.
    void TearDown() override
    {
        if (m_Started)
        {
            RenderTexture::SetActive(nullptr);
            GetRenderManager().SetCurrentCamera(nullptr);
            SetManagerPtrInContext(kScriptMapper, nullptr);
            DestroySingleObject(m_Mapper);
            m_BufferManager.End();
        }
        MaterialGLESFixture::TearDown();
    }

    // Changes only the render manager's rectangle. The textures of WhiteWithOneDarkPixel stay
    // kSize by kSize, so a test can vary the screen factor without varying the texel size.
    static void SetWindow(int width, int height) { GetRenderManager().SetWindowRect(Rectf(0, 0, float(width), float(height))); }
    // The scene material made here uses the returned shader as well, so the blur's own material
    // cannot be found by its shader alone; see MaterialOf.
    Shader* AddBlurShader(const char* resource, const char* name)
    {
        Shader* shader = m_Scene.NewMaterial(GetBuiltinShaderText(resource)).GetShader();
        m_Mapper->AddShader(shader, name);
        return shader;
    }
    // A white screen-sized texture with one black pixel at (16, 16).
    RenderTexture* WhiteWithOneDarkPixel()
    {
        RenderTexture* texture = GetRenderBufferManager().GetTempBuffer(kSize, kSize, kDepthFormatNone, kRTFormatARGB32);
        // ASSERT_NE works only in functions that return void, so the failure is recorded here and
        // null is returned for the caller to handle.
        EXPECT_NE(texture, nullptr);
        if (texture == nullptr)
            return nullptr;
        RenderTexture::SetActive(texture);
        const float white[4] = {1, 1, 1, 1}, black[4] = {0, 0, 0, 1};
        Device().Clear(1, white, 1.0f, 0);
        // The scissor limits the second clear to one pixel, leaving the rest white. It has to be
        // switched off again, or later clears would touch that pixel alone.
        Device().SetScissorRect(16, 16, 1, 1);
        Device().Clear(1, black, 1.0f, 0);
        Device().DisableScissor();
        return texture;
    }
    // Blurs the texture and copies the result to the screen; true when a new texture came back.
    bool BlurToScreen(RenderTexture* texture, float softness, float fade = 1.0f)
    {
        // The blur gives the source back to the buffer manager when it returns a new texture. Only
        // the returned texture is left to release, and the source pointer is merely compared
        // afterwards.
        RenderTexture* blurred = BlurScreenShadowMap(texture, m_Camera->GetFar(), softness, fade);
        RenderTexture::SetActive(nullptr);
        // The screen starts black, so a copy that draws nothing cannot pass the checks for white
        // pixels.
        ClearTo(0, 0, 0, 1);
        ImageFilters::Blit(blurred, nullptr);
        GetRenderBufferManager().ReleaseTempBuffer(blurred);
        return blurred != texture;
    }
    // The blur material made for that shader (one per shader, hidden and never saved).
    static Quarn::Material* MaterialOf(Shader* shader)
    {
        std::vector<Object*> materials;
        Object::FindObjectsOfType(ClassID_Material, &materials, true);
        Quarn::Material* found = nullptr;
        for (Object* object : materials)
        {
            Quarn::Material* material = static_cast<Quarn::Material*>(object);
            // The hide flags separate the blur's material from the scene material that
            // AddBlurShader made with the same shader. The result is null when the blur has not
            // used this shader.
            if (material->GetShader() == shader && material->GetHideFlags() == Object::kHideAndDontSave)
            {
                EXPECT_EQ(found, nullptr) << "one material per shader";
                found = material;
            }
        }
        return found;
    }

    OwnedRenderBufferManager m_BufferManager;
    ScriptMapper* m_Mapper = nullptr;
    Camera* m_Camera = nullptr;
};

// Alpha is left out; only the colour channels count.
bool IsWhite(const RGBA8& pixel)
{
    return pixel.r == 255 && pixel.g == 255 && pixel.b == 255;
}

// With one dark pixel on white, a result tells how many samples were dark: two of nine leave 255 *
// 7 / 9 = 198 at the centre, and the tolerance of 1 takes up rounding.
TEST_P(ShadowBlurGLES, ADarkPixelSpreadsToItsNeighbours)
{
    AddBlurShader("Shadow-ScreenBlur.shader", "Hidden/Shadow-ScreenBlur");
    ASSERT_TRUE(BlurToScreen(WhiteWithOneDarkPixel(), 1.0f));
    // Nine samples averaged: the pixel itself and the one short offset that stays inside it are
    // dark, seven are white.
    EXPECT_NEAR(ReadPixel(16, 16).r, 255 * 7 / 9, 1);
    // These need only be darker than white, because the number of dark samples differs with the
    // direction of each offset.
    for (const auto& at : {std::pair{15, 16}, std::pair{17, 16}, std::pair{16, 15}, std::pair{16, 17}})
        EXPECT_LT(ReadPixel(at.first, at.second).r, 255) << at.first << "," << at.second;
    // Samples reach at most one texel at softness 1 on a small window.
    for (const auto& at : {std::pair{18, 16}, std::pair{14, 16}, std::pair{16, 18}, std::pair{16, 14}, std::pair{0, 0}})
        EXPECT_TRUE(IsWhite(ReadPixel(at.first, at.second))) << at.first << "," << at.second;
    EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0u) << "the unblurred texture went back";
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

// Both shaders are registered here, and the blur is expected to prefer the rotated one. The checks
// are looser than for the plain shader: no exact grey is expected, only that the dark pixel is
// softened and its surroundings are touched.
TEST_P(ShadowBlurGLES, TheRotatedShaderSpreadsTheDarkPixelToo)
{
    AddBlurShader("Shadow-ScreenBlur.shader", "Hidden/Shadow-ScreenBlur");
    Shader* rotated = AddBlurShader("Shadow-ScreenBlurRotated.shader", "Hidden/Shadow-ScreenBlurRotated");
    ASSERT_TRUE(rotated->IsSupported());
    ASSERT_TRUE(BlurToScreen(WhiteWithOneDarkPixel(), 1.0f));
    EXPECT_NE(MaterialOf(rotated), nullptr) << "the rotated shader was chosen";
    const RGBA8 center = ReadPixel(16, 16);
    EXPECT_GT(center.r, 0);
    EXPECT_LT(center.r, 255);
    // Counts the darkened pixels among the eight around the centre. One is enough, as the test
    // does not fix which of them the rotated samples reach.
    int darkened = 0;
    for (int y = 15; y <= 17; ++y)
        for (int x = 15; x <= 17; ++x)
            darkened += (x != 16 || y != 16) && ReadPixel(x, y).r < 255 ? 1 : 0;
    EXPECT_GT(darkened, 0);
    // Both points lie three texels from the dark pixel, beyond the blur's expected reach at
    // softness 1.
    EXPECT_TRUE(IsWhite(ReadPixel(19, 16)));
    EXPECT_TRUE(IsWhite(ReadPixel(16, 13)));
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

// Checks the numbers handed to the shaders instead of the pixels: the sample offsets on the
// material and the depth parameters among the global properties.
TEST_P(ShadowBlurGLES, KernelByWindowSizeRotationAndSoftnessFade)
{
    Shader* plain = AddBlurShader("Shadow-ScreenBlur.shader", "Hidden/Shadow-ScreenBlur");
    // The factors in the labels agree with width * height / 307200: 320 x 240 gives 0.25 and is
    // raised to 1, 2048 x 1536 gives 10.24 and is held at 2, and 1280 x 480 gives 2 as it stands.
    const struct
    {
        const char* what;
        int width, height;
        bool rotated;
        float softness, fade;
        float expectedScale;  // softness times screen factor
        // Four times the fade over the far distance of 50: fade 1 gives 0.08, fade 0.5 gives 0.04.
        float expectedFadeParam;
    } cases[] = {
        {"320 x 240: factor 1 (from 0.25)", 320, 240, false, 1.0f, 1.0f, 1.0f, 4.0f / 50.0f},
        {"2048 x 1536: factor 2 (from 10.24)", 2048, 1536, false, 1.0f, 1.0f, 2.0f, 4.0f / 50.0f},
        {"1280 x 480: factor 2 exactly", 1280, 480, false, 3.0f, 1.0f, 6.0f, 4.0f / 50.0f},
        {"no softness fade", 320, 240, false, 2.0f, 0.0f, 2.0f, 0.0f},
        {"rotated: softness 4 acts as 3.2", 320, 240, true, 4.0f, 0.5f, 3.2f, 2.0f / 50.0f},
    };
    // The rotated shader is registered only when its first case comes up, because once present it
    // is preferred. Rotated cases therefore have to stay at the end of the table.
    Shader* rotated = nullptr;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.rotated && rotated == nullptr)
            rotated = AddBlurShader("Shadow-ScreenBlurRotated.shader", "Hidden/Shadow-ScreenBlurRotated");
        SetWindow(c.width, c.height);
        RenderTexture* source = WhiteWithOneDarkPixel();
        ASSERT_NE(source, nullptr);
        // Read before the blur, which gives the source back.
        const float texelX = source->GetTexelSizeX(), texelY = source->GetTexelSizeY();
        RenderTexture* blurred = BlurScreenShadowMap(source, m_Camera->GetFar(), c.softness, c.fade);
        ASSERT_NE(blurred, source);
        // Unbinds the render target first, so that the released buffer is not left active.
        RenderTexture::SetActive(nullptr);
        GetRenderBufferManager().ReleaseTempBuffer(blurred);

        Quarn::Material* material = MaterialOf(c.rotated ? rotated : plain);
        ASSERT_NE(material, nullptr);
        // The colour's r and g carry the x and y offsets in texture coordinates. In the 1280 x 480
        // case the scale is 3 * 2 = 6, so r is -0.957152 * 6 = -5.742912 texels times texelX.
        const ColorRGBAf first = material->GetColor(Name("_BlurOffsets0"));
        EXPECT_FLOAT_EQ(first.r, -0.957152f * c.expectedScale * texelX);
        EXPECT_FLOAT_EQ(first.g, -0.387798f * c.expectedScale * texelY);
        const ColorRGBAf last = material->GetColor(Name("_BlurOffsets7"));
        EXPECT_FLOAT_EQ(last.r, -0.455428f * c.expectedScale * texelX);
        EXPECT_FLOAT_EQ(last.g, 0.317178f * c.expectedScale * texelY);
        EXPECT_EQ(last.b, 0.0f);
        EXPECT_EQ(material->GetTexture(Name("_MainTex")), source);

        // The x value is 0.2 / 50 = 0.004 in every case; only y follows the fade.
        const Vector4f params = Lumaform::g_GlobalProperties->GetVector(Name("quarn_ShadowBlurParams"));
        EXPECT_FLOAT_EQ(params.x, 0.2f / 50.0f);
        EXPECT_FLOAT_EQ(params.y, c.expectedFadeParam);
        EXPECT_EQ(params.z, 0.0f);
        EXPECT_EQ(params.w, 0.0f);
    }
    // After all cases no buffer is still taken, so each source was given back by the blur and each
    // result by the loop.
    EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0u);
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

// Runs each test above once for every version in the list, with the version in the test's name.
INSTANTIATE_TEST_SUITE_P(GLES, ShadowBlurGLES, QuarnTest::AllGLESVersions(), QuarnTest::GLESVersionName);
} // namespace
