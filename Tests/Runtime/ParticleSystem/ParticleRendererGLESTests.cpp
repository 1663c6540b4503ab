// Particle renderers drawn inside a camera's render on the real OpenGL ES 2.0 and 3.0 devices,
// checked by read-back through the data builder's particle shader: a billboard's square, the sheet cell the index picks, a mesh particle's
// silhouette and a stretched particle's bar.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Graphics/ParticleSystem/Modules/UVModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Runtime/ParticleSystem/ParticleTestSettings.h"
#include "Tools/DataBuilder/BuiltinShaders.h"
#include "Tests/Runtime/Shaders/InternName.h"
#include "Tests/Runtime/Shaders/MaterialGLESFixture.h"
#include "Tests/Support/GfxDeviceGLESFixture.h"
#include "Tests/Support/ProbeComponent.h"
#include "Tests/Support/SceneBuilder.h"

namespace
{
using QuarnTest::RGBA8;

// Draws a particle renderer as the camera's render loop reaches it.
class ParticleProxy : public IntermediateRenderer
{
public:
    explicit ParticleProxy(ParticleSystemRenderer& renderer) : m_Renderer(renderer) {}
    void Render(int, const ChannelAssigns& channels) override { m_Renderer.Render(0, channels); }
    void OnAssetDeleted() override {}

private:
    ParticleSystemRenderer& m_Renderer;
};

class ParticleRendererGLES : public MaterialGLESFixture
{
protected:
    MaterialGLESScene::EngineClasses Classes() const override
    {
        MaterialGLESScene::EngineClasses classes;
        classes.catalogueIDs =
            ProbeEngineOptions({ClassID_Camera, ClassID_GraphicsSettings, ClassID_Shader, ClassID_Material,
                                ClassID_ScriptMapper, ClassID_Skybox, ClassID_ParticleSystem,
                                ClassID_ParticleSystemRenderer})
                .classIDs;
        classes.registerRealClasses = [] {
            RegisterClass_Camera();
            RegisterClass_GraphicsSettings();
            RegisterClass_Shader();
            RegisterClass_Material();
            RegisterClass_ScriptMapper();
            RegisterClass_Skybox();
            RegisterClass_ParticleSystem();
            RegisterClass_ParticleSystemRenderer();
        };
        return classes;
    }
    void SetUp() override
    {
        MaterialGLESFixture::SetUp();
        if (HasFatalFailure())
            return;
        GetRenderManager().SetWindowRect(Rectf(0, 0, kSize, kSize));
    }
    void TearDown() override
    {
        if (m_Started)
            Quarn::GetScene().GetIntermediateRenderers().Clear(0);
        MaterialGLESFixture::TearDown();
    }

    // An orthographic camera at the origin looking along +z, seeing 4 units: 8 pixels per unit.
    Camera& NewCamera()
    {
        Quarn::GameObject& gameObject = NewGameObject("Camera");
        Camera& camera = AddComponentOfClass<Camera>(gameObject, ClassID_Camera);
        camera.SetOrthographic(true);
        camera.SetOrthographicSize(2.0f);
        camera.SetClearFlags(kCameraClearSolidColor);
        camera.SetBackgroundColor(ColorRGBAf(0, 0, 1, 1));
        camera.SetTargetTexture(nullptr);
        return camera;
    }

    static Texture2D& NewTexture(const RGBA8* texels, int width, int height)
    {
        Texture2D& texture = *CreateObjectFromCode<Texture2D>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
        EXPECT_TRUE(texture.InitTexture(width, height, kTexFormatRGBA32, 0, 1, 0));
        std::memcpy(texture.GetRawImageData(), texels, sizeof(RGBA8) * size_t(width * height));
        texture.GetSettings().m_FilterMode = kTexFilterNearest;
        texture.Apply(false, false);
        return texture;
    }

    // Without a texture: a white one, so the particle colour shows as it is.
    Quarn::Material& ParticleMaterial(Texture2D* texture = nullptr)
    {
        if (texture == nullptr)
        {
            const RGBA8 white{255, 255, 255, 255};
            texture = &NewTexture(&white, 1, 1);
        }
        Quarn::Material& material = m_Scene.NewMaterial(GetBuiltinShaderText("Particle-SheetBlended.shader"));
        material.SetTexture(InternName("_MainTex"), texture);
        return material;
    }

    // One world-space particle of the given size and colour at position on a new system.
    ParticleSystem& System(const Vector3f& position, float size, ColorRGBA32 color)
    {
        Quarn::GameObject& gameObject = NewGameObject("Particles");
        ParticleSystem& system = AddComponentOfClass<ParticleSystem>(gameObject, ClassID_ParticleSystem);
        system.GetReadOnlyState().useLocalSpace = false;
        ParticleSystemRenderer& renderer =
            AddComponentOfClass<ParticleSystemRenderer>(gameObject, ClassID_ParticleSystemRenderer);
        renderer.GetData().maxParticleSize = 1.0f;
        ParticleSystemParticles& ps = system.GetParticles();
        ps.array_resize(1);
        ps.position[0] = position;
        ps.velocity[0] = ps.animatedVelocity[0] = Vector3f::zero;
        ps.rotation[0] = 0.0f;
        ps.size[0] = size;
        ps.color[0] = color;
        ps.randomSeed[0] = 3;
        ps.lifetime[0] = ps.startLifetime[0] = 1.0f;
        return system;
    }

    // objectMatrix: what the render loop loads as the object's matrix before the renderer draws.
    void Draw(ParticleSystem& system, Quarn::Material& material, const Matrix4x4f& objectMatrix = Matrix4x4f::identity)
    {
        ParticleProxy* proxy = new ParticleProxy(*GetParticleSystemRenderer(system));
        proxy->Initialize(objectMatrix, AABB(Vector3f(0, 0, 5), Vector3f(8, 8, 8)), &material, 0, false, false);
        Quarn::GetScene().GetIntermediateRenderers().Add(proxy, 0);
        Camera& camera = NewCamera();
        ClearTo(0, 0, 0, 1);
        CullResults results;
        camera.Cull(results);
        camera.Render(results, kCameraRenderActivateTarget);
    }

    static constexpr RGBA8 kClear{0, 0, 255, 255};
    static constexpr RGBA8 kRed{255, 0, 0, 255};
};

TEST_P(ParticleRendererGLES, BillboardIsASquareOfItsSizeOnTheClearColour)
{
    ParticleSystem& system = System(Vector3f(0, 0, 5), 2.0f, ColorRGBA32(255, 0, 0, 255));
    // The renderer's game object away from the world-space particles: its matrix moves nothing.
    Matrix4x4f objectMatrix;
    objectMatrix.SetTranslate(Vector3f(1.5f, 0.5f, 0.0f));
    Draw(system, ParticleMaterial(), objectMatrix);
    // Two units: pixels 8 to 23 on both axes.
    for (int p : {8, 16, 23})
    {
        EXPECT_EQ(ReadPixel(p, 16), kRed) << p;
        EXPECT_EQ(ReadPixel(16, p), kRed) << p;
    }
    for (int p : {7, 24})
    {
        EXPECT_EQ(ReadPixel(p, 16), kClear) << p;
        EXPECT_EQ(ReadPixel(16, p), kClear) << p;
    }
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

TEST_P(ParticleRendererGLES, SheetIndexShowsTheCellItPicks)
{
    // A 2 x 2 sheet; frame 0 is the top-left cell, so texel rows run bottom up.
    const RGBA8 texels[4] = {{200, 0, 0, 255}, {0, 200, 0, 255}, {0, 0, 200, 255}, {200, 200, 0, 255}};
    Quarn::Material& material = ParticleMaterial(&NewTexture(texels, 2, 2));

    struct Case
    {
        float value;
        RGBA8 expected;
    };
    // Frame = value x 4: 0 top left, 1 top right, 2 bottom left, 3 bottom right; frame 0.5 is half
    // way from the first cell to the next, through the tangent stream.
    for (const Case& c : {Case{0.0f, texels[2]}, Case{0.25f, texels[3]}, Case{0.5f, texels[0]}, Case{0.75f, texels[1]}})
    {
        ParticleSystem& system = System(Vector3f(0, 0, 5), 2.0f, ColorRGBA32(255, 255, 255, 255));
        UVModule& uv = system.GetUVModule();
        uv.SetEnabled(true);
        uv.SetTiles(2, 2);
        uv.m_FrameOverTime = ConstantCurve(c.value);
        Draw(system, material);
        EXPECT_TRUE(QuarnTest::NearlyEqual(ReadPixel(16, 16), c.expected, 2)) << c.value;
        EXPECT_EQ(ReadPixel(4, 16), kClear);
        Quarn::GetScene().GetIntermediateRenderers().Clear(0);
    }
}

TEST_P(ParticleRendererGLES, SheetBlendMixesTwoCells)
{
    const RGBA8 texels[4] = {{200, 0, 0, 255}, {0, 200, 0, 255}, {0, 0, 200, 255}, {200, 200, 0, 255}};
    Quarn::Material& material = ParticleMaterial(&NewTexture(texels, 2, 2));
    ParticleSystem& system = System(Vector3f(0, 0, 5), 2.0f, ColorRGBA32(255, 255, 255, 255));
    UVModule& uv = system.GetUVModule();
    uv.SetEnabled(true);
    uv.SetTiles(2, 2);
    uv.m_FrameOverTime = ConstantCurve(0.125f);
    Draw(system, material);
    const RGBA8 pixel = ReadPixel(16, 16);
    EXPECT_TRUE(QuarnTest::NearlyEqual(pixel, RGBA8{100, 100, 100, 255}, 2))
        << int(pixel.r) << ", " << int(pixel.g) << ", " << int(pixel.b) << ", " << int(pixel.a);
}

TEST_P(ParticleRendererGLES, CubeMeshParticleShowsTheCubesSilhouette)
{
    // A unit cube of 8 corners and 12 triangles, without colours: it draws in the particle colour.
    Mesh& mesh = *CreateObjectFromCode<Mesh>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    Vector3f corners[8];
    for (int i = 0; i < 8; ++i)
        corners[i] = Vector3f(float(i & 1) - 0.5f, float((i >> 1) & 1) - 0.5f, float((i >> 2) & 1) - 0.5f);
    mesh.SetVertices(corners, 8);
    const uint32_t indices[36] = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                                  2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
    ASSERT_TRUE(mesh.SetIndices(indices, 36, 0, kPrimitiveTriangles));

    ParticleSystem& system = System(Vector3f(0, 0, 5), 2.0f, ColorRGBA32(255, 0, 0, 255));
    // A quarter of a half turn about the view axis: a diamond reaching sqrt(2) units from the centre.
    system.GetParticles().rotation[0] = 0.7853982f;
    system.SetUsesAxisOfRotation();
    system.GetParticles().axisOfRotation[0] = Vector3f(0, 0, 1);
    ParticleSystemRenderer& renderer = *GetParticleSystemRenderer(system);
    renderer.GetData().renderMode = kParticleRenderMesh;
    renderer.SetMesh(0, &mesh);
    Draw(system, ParticleMaterial());
    EXPECT_EQ(ReadPixel(16, 16), kRed);
    EXPECT_EQ(ReadPixel(16, 6), kRed) << "the diamond's tip, 1.25 units below the centre";
    EXPECT_EQ(ReadPixel(6, 16), kRed);
    EXPECT_EQ(ReadPixel(9, 9), kClear) << "the unturned square's corner lies outside the diamond";
    EXPECT_EQ(ReadPixel(23, 23), kClear);
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

TEST_P(ParticleRendererGLES, StretchedParticleMovingAlongXDrawsABar)
{
    ParticleSystem& system = System(Vector3f(1, 0, 5), 0.5f, ColorRGBA32(255, 0, 0, 255));
    system.GetParticles().velocity[0] = Vector3f(4, 0, 0);
    ParticleSystemRendererData& data = GetParticleSystemRenderer(system)->GetData();
    data.renderMode = kParticleRenderStretched;
    data.velocityScale = 0.5f;
    data.lengthScale = 0.0f;
    Draw(system, ParticleMaterial());
    // Two units long behind the particle (x from -1 to 1), half a unit wide.
    for (int x : {9, 16, 22})
        EXPECT_EQ(ReadPixel(x, 16), kRed) << x;
    EXPECT_EQ(ReadPixel(4, 16), kClear);
    EXPECT_EQ(ReadPixel(27, 16), kClear);
    EXPECT_EQ(ReadPixel(16, 11), kClear) << "a bar, not a square";
    EXPECT_EQ(ReadPixel(16, 21), kClear);
}

INSTANTIATE_TEST_SUITE_P(GLES, ParticleRendererGLES, QuarnTest::AllGLESVersions(), QuarnTest::GLESVersionName);
} // namespace
