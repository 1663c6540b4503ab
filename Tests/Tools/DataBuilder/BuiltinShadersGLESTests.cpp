// The camera's depth-texture shaders of the game's data build and run on real OpenGL ES 2.0 and 3.0
// contexts (their programs compile and link, so the shaders are supported), and the sprites'
// shader draws what a sprite hands it.
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Graphics/SpriteFrame.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Runtime/Shaders/MaterialGLESFixture.h"
#include "Tests/Support/GfxDeviceGLESFixture.h"
#include "Tests/Support/ProbeComponent.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tools/DataBuilder/BuiltinShaders.h"

namespace
{
// Adds nothing to the base fixture, but gives the suite a name of its own to be instantiated under
// for each GLES version.
class DepthTextureShadersGLES : public MaterialGLESFixture
{
};

TEST_P(DepthTextureShadersGLES, BothAreSupported)
{
    for (const char* resource : {"Camera-DepthTexture.shader", "Camera-DepthNormalTexture.shader", "BlitCopy.shader",
                                 "Internal-Halo.shader", "Internal-Flare.shader", "Shadow-ScreenBlur.shader",
                                 "Shadow-ScreenBlurRotated.shader",
                                 "Internal-PrePassLighting.shader", "Internal-PrePassCollectShadows.shader",
                                 "Internal-CombineDepthNormals.shader"})
    {
        SCOPED_TRACE(resource);
        Shader* shader = m_Scene.NewMaterial(GetBuiltinShaderText(resource)).GetShader();
        ASSERT_NE(shader, nullptr);
        EXPECT_TRUE(shader->IsSupported());
    }
    // Read once after the loop, so a GL error reported here is not tied to one resource, unlike
    // the failures above.
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

INSTANTIATE_TEST_SUITE_P(GLES, DepthTextureShadersGLES, QuarnTest::AllGLESVersions(), QuarnTest::GLESVersionName);

class SpriteShaderGLES : public MaterialGLESFixture
{
protected:
    // The same six classes stand in catalogueIDs and in registerRealClasses, so a class this suite
    // comes to need goes into both lists.
    MaterialGLESScene::EngineClasses Classes() const override
    {
        MaterialGLESScene::EngineClasses classes;
        classes.catalogueIDs = ProbeEngineOptions({ClassID_Camera, ClassID_GraphicsSettings, ClassID_Shader,
                                                   ClassID_Material, ClassID_ScriptMapper, ClassID_Skybox}).classIDs;
        classes.registerRealClasses = [] {
            RegisterClass_Camera();
            RegisterClass_GraphicsSettings();
            RegisterClass_Shader();
            RegisterClass_Material();
            RegisterClass_ScriptMapper();
            RegisterClass_Skybox();
        };
        return classes;
    }
    void SetUp() override
    {
        MaterialGLESFixture::SetUp();
        // A fatal assertion in the base SetUp returns only from that function; this check keeps
        // the code below from running on an engine that did not start.
        if (HasFatalFailure())
            return;
        GetRenderManager().SetWindowRect(Rectf(0, 0, kSize, kSize));
    }
    void TearDown() override
    {
        // The test adds its sprite renderer to the scene directly, so it is cleared here, before
        // the base class takes the engine down. After a failed start there is no scene to clear.
        if (m_Started)
            Quarn::GetScene().GetIntermediateRenderers().Clear(0);
        MaterialGLESFixture::TearDown();
    }
};

// A sprite drawn with "Sprites/Default" shows its own texture, which its renderer's property block
// carries as "_MainTex", times the tint, over the material's red texture.
TEST_P(SpriteShaderGLES, TheSpritesTexelsTimesTheTintReplaceTheMaterialsTexture)
{
    auto newTexture = [](int size, const QuarnTest::RGBA8* texels) {
        Texture2D& texture = *CreateObjectFromCode<Texture2D>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
        EXPECT_TRUE(texture.InitTexture(size, size, kTexFormatRGBA32, 0, 1, 0));
        // The copy is size times size texels: 16 bytes for the 2 by 2 sprite texture, 4 for the
        // single red texel.
        std::memcpy(texture.GetRawImageData(), texels, size_t(size * size) * sizeof(QuarnTest::RGBA8));
        // Nearest filtering gives each pixel one exact texel; a blend of neighbours would fail the
        // exact comparisons below.
        texture.GetSettings().m_FilterMode = kTexFilterNearest;
        texture.Apply(false, false);
        return &texture;
    };
    const QuarnTest::RGBA8 texels[4] = {{200, 100, 40, 255}, {60, 220, 120, 255}, {20, 40, 240, 255}, {250, 250, 250, 255}};
    const QuarnTest::RGBA8 red = {255, 0, 0, 255};
    Texture2D* spriteTexture = newTexture(2, texels);
    Texture2D* materialTexture = newTexture(1, &red);
    Quarn::Material& material = m_Scene.NewMaterial(GetBuiltinShaderText("Sprites-Default.shader"));
    ASSERT_TRUE(material.GetShader()->IsSupported());
    Lumaform::FastPropertyName mainTex;
    mainTex.Init("_MainTex");
    // Were this texture drawn, each pixel of the sprite would read (255, 0, 0) after the tint.
    material.SetTexture(mainTex, materialTexture);
    // Two texels per unit about the centre: the sprite spans one unit, 16 pixels of the camera.
    Sprite& sprite = *CreateObjectFromCode<Sprite>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    sprite.Initialize(spriteTexture, Rectf(0, 0, 2, 2), Vector2f(0.5F, 0.5F), 2, 0, kSpriteMeshTypeFullRect, Vector4f());
    sprite.AwakeFromLoad(kDefaultAwakeFromLoad);

    Quarn::GameObject& gameObject = NewGameObject("Camera");
    Camera& camera = AddComponentOfClass<Camera>(gameObject, ClassID_Camera);
    camera.SetOrthographic(true);
    // Half the view's height: 2 units in all, so 32 pixels at 16 pixels a unit.
    camera.SetOrthographicSize(1.0f);
    camera.SetClearFlags(kCameraClearSolidColor);
    camera.SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
    camera.SetTargetTexture(nullptr);
    Matrix4x4f right;
    // Half a unit right of centre, the sprite covers x from 0 to 1 and y from -0.5 to 0.5, which
    // is pixels 16 to 32 across and 8 to 24 up.
    right.SetTranslate(Vector3f(0.5f, 0.0f, 5.0f));
    AddSpriteIntermediateRenderer(right, &sprite, &material, 0, ColorRGBAf(1, 0, 1, 1), &camera);
    ClearTo(0, 0, 0, 1);
    {
        // The block ends the cull results before the camera they were made for is destroyed.
        CullResults results;
        camera.Cull(results);
        camera.Render(results, kCameraRenderActivateTarget);
    }

    // The tint (1, 0, 1) removes green and keeps the rest: texel 0, (200, 100, 40), is expected as
    // (200, 0, 40).
    auto tinted = [&](int texel) { return QuarnTest::RGBA8{texels[texel].r, 0, texels[texel].b, 255}; };
    // Each texel covers 8 by 8 pixels, and the four points read are the middles of those squares,
    // texel 0 at the lower left.
    EXPECT_EQ(ReadPixel(20, 12), tinted(0));
    EXPECT_EQ(ReadPixel(28, 12), tinted(1));
    EXPECT_EQ(ReadPixel(20, 20), tinted(2));
    EXPECT_EQ(ReadPixel(28, 20), tinted(3));
    // Left of the sprite, so the camera's black background has to remain.
    EXPECT_EQ(ReadPixel(8, 16), (QuarnTest::RGBA8{0, 0, 0, 255}));
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);

    DestroyObjectHighLevel(&gameObject);
    DestroySingleObject(&sprite);
    DestroySingleObject(spriteTexture);
    DestroySingleObject(materialTexture);
}

INSTANTIATE_TEST_SUITE_P(GLES, SpriteShaderGLES, QuarnTest::AllGLESVersions(), QuarnTest::GLESVersionName);
} // namespace
