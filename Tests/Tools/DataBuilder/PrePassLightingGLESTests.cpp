// The game's pre-pass shaders lighting a scene through a pre-pass camera on the real OpenGL ES 3.0
// device, checked by read-back: a cube in front of a wall, final passes decoding the light buffer
// with the data's own decoder.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderLoops/PrePassRenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureWrapMode.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Runtime/Camera/FaceMeshesGLES.h"
#include "Tests/Runtime/Camera/ProbeLitQuads.h"
#include "Tests/Runtime/Shaders/MaterialGLESFixture.h"
#include "Tests/Support/GfxDeviceGLESFixture.h"
#include "Tests/Support/ProbeComponent.h"
#include "Tests/Support/RenderTextureSetup.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tools/DataBuilder/BuiltinShaders.h"
#include "Tools/DataBuilder/LightResources.h"
#include "Tools/DataBuilder/PrePassShaders.h"

namespace
{
using QuarnTest::RGBA8;

// GLSL of one program for both versions, under the keyword when one is given.
std::string SubPrograms(const std::string& glsl, const char* keyword = nullptr)
{
    std::string text;
    for (const char* api : {"gles", "gles3"})
    {
        text += std::string("SubProgram \"") + api + " \" { ";
        if (keyword != nullptr)
            text += std::string("Keywords { \"") + keyword + "\" } ";
        text += std::string("\"!!") + (std::string(api) == "gles" ? "GLES" : "GLES3") + "\n" +
                (keyword != nullptr ? std::string("#define ") + keyword + "\n" : std::string()) + glsl + "\" } ";
    }
    return text;
}

// The base pass writes world normals; the final pass adds the decoded light to the ambient the
// spherical harmonics carry.
const char kBaseGLSL[] = "#ifdef VERTEX\n"
                         "attribute vec4 _glesVertex;\n"
                         "attribute vec3 _glesNormal;\n"
                         "uniform mat4 glstate_matrix_mvp;\n"
                         "uniform mat4 _Object2World;\n"
                         "varying mediump vec3 n;\n"
                         "void main() {\n"
                         "  gl_Position = glstate_matrix_mvp * _glesVertex;\n"
                         "  n = normalize((_Object2World * vec4(_glesNormal, 0.0)).xyz);\n"
                         "}\n"
                         "#endif\n"
                         "#ifdef FRAGMENT\n"
                         "varying mediump vec3 n;\n"
                         "void main() { gl_FragColor = vec4(normalize(n) * 0.5 + 0.5, 1.0); }\n"
                         "#endif\n";

std::string FinalGLSL()
{
    return std::string("#ifdef VERTEX\n"
                       "attribute vec4 _glesVertex;\n"
                       "uniform mat4 glstate_matrix_mvp;\n"
                       "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
                       "#endif\n"
                       "#ifdef FRAGMENT\n"
                       "precision highp float;\n"
                       "uniform sampler2D _LightBuffer;\n"
                       "uniform vec4 _ScreenParams;\n"
                       "uniform vec4 quarn_SHAr;\n"
                       "uniform vec4 quarn_SHAg;\n"
                       "uniform vec4 quarn_SHAb;\n") +
           kPrePassLightBufferDecodeGLSL +
           "void main() {\n"
           "  vec3 light = DecodeLightBuffer(texture2D(_LightBuffer, gl_FragCoord.xy / _ScreenParams.xy));\n"
           "  gl_FragColor = vec4(light + vec3(quarn_SHAr.w, quarn_SHAg.w, quarn_SHAb.w), 1.0);\n"
           "}\n"
           "#endif\n";
}

// Shadow casters write depth only; into a point light's cube they write their distance from the
// light over its range, which the lighting shader compares.
const char kCasterGLSL[] = "#ifdef VERTEX\n"
                           "attribute vec4 _glesVertex;\n"
                           "uniform mat4 glstate_matrix_mvp;\n"
                           "uniform mat4 _Object2World;\n"
                           "varying highp vec3 world;\n"
                           "void main() {\n"
                           "  gl_Position = glstate_matrix_mvp * _glesVertex;\n"
                           "  world = (_Object2World * _glesVertex).xyz;\n"
                           "}\n"
                           "#endif\n"
                           "#ifdef FRAGMENT\n"
                           "precision highp float;\n"
                           "uniform vec4 _LightPositionRange;\n"
                           "varying highp vec3 world;\n"
                           "void main() {\n"
                           "#ifdef SHADOWS_CUBE\n"
                           "  gl_FragColor = vec4(length(world - _LightPositionRange.xyz) * _LightPositionRange.w);\n"
                           "#else\n"
                           "  gl_FragColor = vec4(0.0);\n"
                           "#endif\n"
                           "}\n"
                           "#endif\n";

std::string PrePassShaderText()
{
    return "Shader \"Test/PrePassLit\" { SubShader {"
           " Pass { Tags { \"LightMode\" = \"PrePassBase\" } Cull Off Program \"vp\" { " +
           SubPrograms(kBaseGLSL) +
           "} }"
           " Pass { Tags { \"LightMode\" = \"PrePassFinal\" } Cull Off ZWrite Off Program \"vp\" { " +
           SubPrograms(FinalGLSL()) + SubPrograms(FinalGLSL(), "HDR_LIGHT_PREPASS_ON") +
           "} }"
           " Pass { Name \"ShadowCaster\" Tags { \"LightMode\" = \"ShadowCaster\" } Cull Off ZTest LEqual ZWrite On"
           " Program \"vp\" { " +
           SubPrograms(kCasterGLSL) + SubPrograms(kCasterGLSL, "SHADOWS_CUBE") + "} } } }";
}

// A forward-only object: plain red.
const char kRedGLSL[] = "#ifdef VERTEX\n"
                        "attribute vec4 _glesVertex;\n"
                        "uniform mat4 glstate_matrix_mvp;\n"
                        "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
                        "#endif\n"
                        "#ifdef FRAGMENT\n"
                        "void main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }\n"
                        "#endif\n";

// Shows the depth-normals texture where it is drawn.
const char kShowDepthNormalsGLSL[] = "#ifdef VERTEX\n"
                                     "attribute vec4 _glesVertex;\n"
                                     "uniform mat4 glstate_matrix_mvp;\n"
                                     "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
                                     "#endif\n"
                                     "#ifdef FRAGMENT\n"
                                     "precision highp float;\n"
                                     "uniform sampler2D _CameraDepthNormalsTexture;\n"
                                     "uniform vec4 _ScreenParams;\n"
                                     "void main() { gl_FragColor = texture2D(_CameraDepthNormalsTexture,"
                                     " gl_FragCoord.xy / _ScreenParams.xy); }\n"
                                     "#endif\n";

class PrePassLightingGLES : public MaterialGLES30Fixture
{
protected:
    MaterialGLESScene::EngineClasses Classes() const override
    {
        MaterialGLESScene::EngineClasses classes;
        classes.catalogueIDs = ProbeEngineOptions({ClassID_Camera, ClassID_GraphicsSettings, ClassID_Shader,
                                                   ClassID_Material, ClassID_Light, ClassID_RenderSettings,
                                                   ClassID_ScriptMapper, ClassID_Mesh, ClassID_Texture2D,
                                                   ClassID_QualitySettings}).classIDs;
        classes.registerRealClasses = [] {
            RegisterClass_Camera();
            RegisterClass_GraphicsSettings();
            RegisterClass_Shader();
            RegisterClass_Material();
            RegisterClass_Light();
            RegisterClass_RenderSettings();
            RegisterClass_ScriptMapper();
            RegisterClass_Mesh();
            RegisterClass_Texture2D();
            RegisterClass_QualitySettings();
        };
        return classes;
    }
    void SetUp() override
    {
        MaterialGLES30Fixture::SetUp();
        if (HasFatalFailure())
            return;
        GetRenderManager().SetWindowRect(Rectf(0, 0, kSize, kSize));
        m_BufferManager.Start();
        m_Settings = static_cast<RenderSettings*>(
            Object::Produce(ClassID_RenderSettings, 0, kMemBaseObject, kObjectCreateLocked));
        m_Settings->Reset();
        m_Settings->m_AmbientLight = ColorRGBAf(0.2f, 0.2f, 0.2f, 1);
        SetManagerPtrInContext(kRenderSettings, m_Settings);
        m_Mapper =
            static_cast<ScriptMapper*>(Object::Produce(ClassID_ScriptMapper, 0, kMemBaseObject, kObjectCreateLocked));
        SetManagerPtrInContext(kScriptMapper, m_Mapper);
        for (const char* name : {"BlitCopy", "Internal-PrePassLighting", "Internal-PrePassCollectShadows",
                                 "Internal-CombineDepthNormals", "Shadow-ScreenBlur"})
            m_Mapper->AddShader(m_Scene.NewMaterial(GetBuiltinShaderText((std::string(name) + ".shader").c_str())).GetShader(),
                                ("Hidden/" + std::string(name)).c_str());
        // The device set-up finishes the capabilities so (the harness only initialises the device).
        gGraphicsCaps.SharedCapsPostInitialize();
        ASSERT_TRUE(gGraphicsCaps.hasDeferredLighting) << "the OpenGL ES 3.0 device offers the pre-pass";
    }
    void TearDown() override
    {
        if (m_Started)
        {
            // The engine lives for the process: lights made here must not light the next test.
            for (Light* light : m_Lights)
                light->SetEnabled(false);
            SetManagerPtrInContext(kRenderSettings, nullptr);
            SetManagerPtrInContext(kScriptMapper, nullptr);
            SetManagerPtrInContext(kQualitySettings, nullptr);
            if (m_Quality != nullptr)
                DestroySingleObject(m_Quality);
            DestroySingleObject(m_Settings);
            DestroySingleObject(m_Mapper);
            SetPrePassLightVolumeMeshes(nullptr, nullptr, nullptr);
            for (Mesh* mesh : m_Volumes)
                DestroySingleObject(mesh);
            Quarn::GetScene().GetIntermediateRenderers().Clear(0);
            m_Meshes.Clear(Device());
            m_BufferManager.End();
        }
        MaterialGLES30Fixture::TearDown();
    }

    // A perspective pre-pass camera at the origin looking along +z.
    static Camera& NewCamera(bool hdr)
    {
        Quarn::GameObject& gameObject = NewGameObject("Camera");
        Camera& camera = AddComponentOfClass<Camera>(gameObject, ClassID_Camera);
        camera.SetFov(60.0f);
        camera.SetNear(0.3f);
        camera.SetFar(20.0f);
        camera.SetClearFlags(kCameraClearSolidColor);
        camera.SetBackgroundColor(ColorRGBAf(0, 0, 1, 1));
        camera.SetTargetTexture(nullptr);
        camera.SetRenderingPath(kRenderPathPrePass);
        camera.SetHDR(hdr);
        return camera;
    }
    Light& NewLight(int type, const Vector3f& position, const ColorRGBAf& color, float intensity)
    {
        Quarn::GameObject& gameObject = NewGameObject("Light");
        gameObject.GetComponentTransform().SetPosition(position);
        Light& light = AddComponentOfClass<Light>(gameObject, ClassID_Light);
        light.SetType(type);
        light.SetColor(color);
        light.SetIntensity(intensity);
        m_Lights.push_back(&light);
        return light;
    }
    IntermediateRenderer& AddMesh(const std::vector<Face>& faces, Quarn::Material& material, int layer,
                                  bool castShadows = false)
    {
        return m_Meshes.Add(Device(), faces, Matrix4x4f::identity, material, layer, true, castShadows);
    }
    // A square facing the camera at depth z (clockwise on screen: a front face).
    IntermediateRenderer& AddSquare(Quarn::Material& material, float x0, float y0, float x1, float y1, float z,
                                    int layer = 0)
    {
        return AddMesh({Face{{Vector3f(x0, y0, z), Vector3f(x0, y1, z), Vector3f(x1, y1, z), Vector3f(x1, y0, z)},
                             Vector3f(0, 0, -1)}},
                       material, layer);
    }
    // The wall at z = 10 filling the view and a cube of side 1 centred at z = 5 (pixels 13 to 18).
    void AddWallAndCube(int cubeLayer)
    {
        Quarn::Material& lit = m_Scene.NewMaterial(PrePassShaderText());
        AddSquare(lit, -10, -10, 10, 10, 10.0f);
        AddMesh(CubeFaces(Vector3f(0, 0, 5)), lit, cubeLayer);
    }

    void UseLightVolumes(bool use)
    {
        if (use && m_Volumes.empty())
            for (LightVolume volume : {kLightVolumeIcosahedron, kLightVolumeIcosphere, kLightVolumePyramid})
                m_Volumes.push_back(NewLightVolumeMesh(volume));
        if (use)
            SetPrePassLightVolumeMeshes(m_Volumes[0], m_Volumes[1], m_Volumes[2]);
        else
            SetPrePassLightVolumeMeshes(nullptr, nullptr, nullptr);
    }

    static void Render(Camera& camera)
    {
        CullResults results;
        camera.Cull(results);
        camera.Render(results, kCameraRenderActivateTarget);
    }

    QualitySettings::QualitySetting& CurrentQuality()
    {
        if (m_Quality == nullptr)
        {
            m_Quality = static_cast<QualitySettings*>(
                Object::Produce(ClassID_QualitySettings, 0, kMemBaseObject, kObjectCreateLocked));
            m_Quality->Reset();
            SetManagerPtrInContext(kQualitySettings, m_Quality);
        }
        return const_cast<QualitySettings::QualitySetting&>(m_Quality->GetCurrent());
    }

    QualitySettings* m_Quality = nullptr;
    OwnedRenderBufferManager m_BufferManager;
    FaceMeshes m_Meshes;
    RenderSettings* m_Settings = nullptr;
    ScriptMapper* m_Mapper = nullptr;
    std::vector<Light*> m_Lights;
    std::vector<Mesh*> m_Volumes;
};

bool Near(const RGBA8& a, const RGBA8& b)
{
    return QuarnTest::NearlyEqual(a, b, 3);
}

const RGBA8 kAmbient = {51, 51, 51, 255};

TEST_F(PrePassLightingGLES, APointLightLightsOnlyPixelsWithinRangeAlikeInLDRAndHDR)
{
    AddWallAndCube(0);
    // Half a unit in front of the wall at x = 3 (pixel 24), reaching 2 units.
    NewLight(kLightPoint, Vector3f(3, 0, 9.5f), ColorRGBAf(1, 1, 1, 1), 1.0f).SetRange(2.0f);
    RGBA8 lit[2];
    // Drawn as its sphere (marked in the stencil first), and as a screen rectangle without meshes.
    for (bool volumes : {true, false})
    for (bool hdr : {false, true})
    {
        SCOPED_TRACE(hdr ? "HDR" : "LDR");
        SCOPED_TRACE(volumes ? "sphere" : "screen rectangle");
        UseLightVolumes(volumes);
        Camera& camera = NewCamera(hdr);
        ASSERT_EQ(camera.CalculateRenderingPath(), kRenderPathPrePass);
        ClearTo(0, 0, 0, 1);
        Render(camera);
        ASSERT_EQ(camera.GetUsingHDR(), hdr);
        lit[hdr] = ReadPixel(24, 16);
        // Ambient 0.2 plus 2 x cos 21 degrees x the fall-off at 0.53 units of 2: 0.87.
        EXPECT_PRED2(Near, lit[hdr], (RGBA8{222, 222, 222, 255}));
        EXPECT_EQ(lit[hdr].r, lit[hdr].g);
        EXPECT_PRED2(Near, ReadPixel(8, 16), kAmbient) << "the wall beyond the light's range";
        EXPECT_PRED2(Near, ReadPixel(31, 16), kAmbient) << "the wall just beyond the range";
        EXPECT_PRED2(Near, ReadPixel(16, 16), kAmbient) << "the cube, 5 units from the light";
        EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
    }
    EXPECT_PRED2(Near, lit[0], lit[1]) << "HDR from black with pass 1 and LDR from white with pass 0 agree";
}

TEST_F(PrePassLightingGLES, ASpotLightLightsItsCookiesCircleInsideItsPyramid)
{
    AddWallAndCube(0);
    // A round cookie: opaque within 0.9 of the middle.
    Texture2D* cookie = CreateObjectFromCode<Texture2D>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    ASSERT_TRUE(cookie->InitTexture(16, 16, kTexFormatRGBA32, 0, 1, 0));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            const float dx = (x + 0.5f) / 8.0f - 1.0f, dy = (y + 0.5f) / 8.0f - 1.0f;
            uint8_t* texel = cookie->GetRawImageData() + (y * 16 + x) * 4;
            texel[0] = texel[1] = texel[2] = 255;
            texel[3] = dx * dx + dy * dy < 0.81f ? 255 : 0;
        }
    cookie->GetSettings().m_WrapMode = kTexWrapClamp;
    cookie->Apply(false, false);
    // Three units in front of the wall at x = 3 (pixel 24), shining along +z in a 40 degree cone.
    Light& spot = NewLight(kLightSpot, Vector3f(3, 0, 7), ColorRGBAf(1, 1, 1, 1), 1.0f);
    spot.SetRange(6.0f);
    spot.SetSpotAngle(40.0f);
    spot.SetCookie(cookie);
    for (bool volumes : {true, false})
    {
        SCOPED_TRACE(volumes ? "pyramid" : "screen rectangle");
        UseLightVolumes(volumes);
        Camera& camera = NewCamera(false);
        ClearTo(0, 0, 0, 1);
        Render(camera);
        // Ambient 0.2 plus 2 x the fall-off at 3 units of 6 (0.137).
        EXPECT_PRED2(Near, ReadPixel(24, 16), (RGBA8{121, 121, 121, 255}));
        EXPECT_PRED2(Near, ReadPixel(20, 16), kAmbient) << "outside the cookie's circle";
        EXPECT_PRED2(Near, ReadPixel(28, 16), kAmbient) << "outside the cookie's circle";
        EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
    }
    spot.SetCookie(nullptr);
    DestroySingleObject(cookie);
}

TEST_F(PrePassLightingGLES, ALightWhoseMaskLeavesOutTheCubesLayerLeavesTheCubeUnlit)
{
    AddWallAndCube(5);
    // Shining along +z onto the wall and the cube's front face alike.
    Light& sun = NewLight(kLightDirectional, Vector3f(0, 0, 0), ColorRGBAf(1, 1, 1, 1), 0.25f);
    Camera& camera = NewCamera(false);
    ClearTo(0, 0, 0, 1);
    Render(camera);
    const RGBA8 wall = ReadPixel(4, 16);
    EXPECT_PRED2(Near, wall, (RGBA8{178, 178, 178, 255})) << "ambient 0.2 plus 0.5";
    EXPECT_PRED2(Near, ReadPixel(16, 16), wall);

    sun.SetCullingMask(~(1u << 5));
    ClearTo(0, 0, 0, 1);
    Render(camera);
    EXPECT_PRED2(Near, ReadPixel(4, 16), wall);
    EXPECT_PRED2(Near, ReadPixel(16, 16), kAmbient);
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

TEST_F(PrePassLightingGLES, WithoutLightsTheFinalPassReadsANeutralBufferAndForwardObjectsStillDraw)
{
    AddWallAndCube(0);
    // A forward-only square in front of the cube's upper right, pixels 21 to 29.
    AddSquare(m_Scene.NewMaterial("Shader \"Test/ForwardRed\" { SubShader { Pass { Tags { \"LightMode\" = "
                                  "\"ForwardBase\" } Cull Off Program \"vp\" { " +
                                  SubPrograms(kRedGLSL) + "} } } }"),
              0.5f, 0.5f, 1.5f, 1.5f, 3.0f);
    for (bool hdr : {false, true})
    {
        SCOPED_TRACE(hdr ? "HDR" : "LDR");
        Camera& camera = NewCamera(hdr);
        ClearTo(0, 0, 0, 1);
        Render(camera);
        ASSERT_EQ(camera.GetUsingHDR(), hdr);
        // A white (LDR) or black (HDR) buffer decodes to no light: ambient alone.
        EXPECT_PRED2(Near, ReadPixel(4, 16), kAmbient);
        EXPECT_PRED2(Near, ReadPixel(16, 16), kAmbient);
        EXPECT_EQ(ReadPixel(25, 25), (RGBA8{255, 0, 0, 255})) << "drawn by the forward leftovers";
        EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
    }
}

// The pre-pass lights what it draws from the lights themselves: culling makes per-object light lists
// only for the renderers whose shaders send them to the forward pass, and none when no renderer
// goes there.
TEST_F(PrePassLightingGLES, OnlyRenderersLeftToTheForwardPassGetLightLists)
{
    IntermediateRenderer& wall = AddSquare(m_Scene.NewMaterial(PrePassShaderText()), -10, -10, 10, 10, 10.0f);
    // Shining along +z onto the wall.
    NewLight(kLightDirectional, Vector3f(0, 0, 0), ColorRGBAf(1, 1, 1, 1), 0.25f);
    Camera& camera = NewCamera(false);
    {
        CullResults results;
        camera.Cull(results);
        EXPECT_FALSE(wall.GetNeedsForwardInDeferred());
        EXPECT_TRUE(results.forwardLightOffsets.empty()) << "no renderer is left to the forward pass";
        EXPECT_TRUE(results.forwardLightIndices.empty());
    }

    IntermediateRenderer& red =
        AddSquare(m_Scene.NewMaterial("Shader \"Test/ForwardRed\" { SubShader { Pass { Tags { \"LightMode\" = "
                                      "\"ForwardBase\" } Cull Off Program \"vp\" { " +
                                      SubPrograms(kRedGLSL) + "} } } }"),
                  0.5f, 0.5f, 1.5f, 1.5f, 3.0f);
    CullResults results;
    camera.Cull(results);
    EXPECT_TRUE(red.GetNeedsForwardInDeferred());
    EXPECT_FALSE(wall.GetNeedsForwardInDeferred());
    ASSERT_EQ(results.visibleNodes.size(), 2u);
    ASSERT_EQ(results.forwardLightOffsets.size(), 3u);
    for (size_t i = 0; i < 2; ++i)
    {
        const uint32_t lights = results.forwardLightOffsets[i + 1] - results.forwardLightOffsets[i];
        EXPECT_EQ(lights, results.visibleNodes[i].renderer == &red ? 1u : 0u) << "node " << i;
    }
    camera.Render(results, kCameraRenderActivateTarget);
    EXPECT_PRED2(Near, ReadPixel(4, 16), (RGBA8{178, 178, 178, 255})) << "the pre-pass lights the wall: 0.2 plus 0.5";
    EXPECT_EQ(ReadPixel(25, 25), (RGBA8{255, 0, 0, 255})) << "drawn by the forward leftovers";
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

// A probe set built in code reaches the final pass by each mesh renderer's position; without a set
// the ambient is all it gets.
TEST_F(PrePassLightingGLES, ProbesLightAMeshRendererByItsPositionAndWithoutASetTheAmbientStays)
{
    ProbeLitQuads quads;
    // Quads 0.9 wide about x = -0.5 and 0.5 at z = 5 (pixels 11 to 15 and 16 to 21); the probe box
    // spans x from -1.4 to 1.4, level 0 to 2.
    ASSERT_TRUE(quads.Build(m_Scene.NewMaterial(PrePassShaderText()), 0.5f, 0.45f, 5.0f, 2.0f));
    auto withProbe = [](float level) {
        const uint8_t v = uint8_t(std::lround(255.0f * (0.2f + level * 0.28209479f)));
        return RGBA8{v, v, v, 255};
    };
    Camera& camera = NewCamera(false);
    ClearTo(0, 0, 0, 1);
    Render(camera);
    EXPECT_PRED2(Near, ReadPixel(12, 16), withProbe(2.0f * 0.9f / 2.8f));
    EXPECT_PRED2(Near, ReadPixel(19, 16), withProbe(2.0f * 1.9f / 2.8f));

    quads.UseProbes(false);
    ClearTo(0, 0, 0, 1);
    Render(camera);
    EXPECT_PRED2(Near, ReadPixel(12, 16), kAmbient);
    EXPECT_PRED2(Near, ReadPixel(19, 16), kAmbient);
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
    quads.Destroy();
}

TEST_F(PrePassLightingGLES, TheDepthNormalsTextureIsCombinedWhenAskedAndTakesTheForwardObjects)
{
    m_Mapper->AddShader(m_Scene.NewMaterial(GetBuiltinShaderText("Camera-DepthNormalTexture.shader")).GetShader(),
                        "Hidden/Camera-DepthNormalTexture");
    AddWallAndCube(0);
    // A forward-only opaque square in front of the cube's upper right, pixels 21 to 29.
    AddSquare(m_Scene.NewMaterial("Shader \"Test/ForwardRed\" { SubShader { Tags { \"RenderType\" = \"Opaque\" }"
                                  " Pass { Tags { \"LightMode\" = \"ForwardBase\" } Cull Off Program \"vp\" { " +
                                  SubPrograms(kRedGLSL) + "} } } }"),
              0.5f, 0.5f, 1.5f, 1.5f, 3.0f);
    Quarn::Material& show = m_Scene.NewMaterial("Shader \"Test/ShowDepthNormals\" { SubShader { Tags { \"Queue\" = "
                                                "\"Transparent\" } Pass { ZTest Always ZWrite Off Cull Off Program "
                                                "\"vp\" { " +
                                                SubPrograms(kShowDepthNormalsGLSL) + "} } } }");
    AddSquare(show, -2, -2, 2, 2, 1.0f);
    Camera& camera = NewCamera(false);
    camera.SetDepthTextureMode(kDepthTexDepthNormalsBit);
    ClearTo(0, 0, 0, 1);
    Render(camera);
    // The cube, the wall and the forward square all face the camera: view normal (0, 0, 1) encodes as
    // (0.5, 0.5); linear depth in b + a / 255.
    const struct
    {
        int x;
        float depth;
    } points[] = {{16, 4.5f / 20.0f}, {4, 10.0f / 20.0f}, {25, 3.0f / 20.0f}};
    for (const auto& p : points)
    {
        SCOPED_TRACE(p.x);
        const RGBA8 c = ReadPixel(p.x, p.x == 25 ? 25 : 16);
        EXPECT_NEAR(c.r, 128, 2);
        EXPECT_NEAR(c.g, 128, 2);
        EXPECT_NEAR(c.b / 255.0f + c.a / (255.0f * 255.0f), p.depth, 0.01f);
    }
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}
struct PrePassShadowCase
{
    const char* name;
    int lightType;
    Vector3f lightPosition;
    float yawDegrees;
    float intensity;
    int cascades;
    // The quality level's shadow projection: 0 close fit (split by view depth), 1 stable fit (split spheres).
    int projection;
    // Wall pixels (row 16) in the box's shadow and beside it, lit alike without shadows.
    int shadowedX, litX;
    // Soft shadows on a quality level that allows them: the collected texture is blurred.
    bool soft = false;
};

// A box (2 x 2 x 1 around (-1, 0, 7)) casts onto the wall at z = 10. The directional light shines
// along (0.5, 0, 0.87): the shadow falls right of the box, on wall pixels 16 to 21. The spot light
// stands right of the box shining along +z, the point light at the same place: the shadow falls left,
// beside the box's own pixels.
const PrePassShadowCase kPrePassShadowCases[] = {
    {"directional", kLightDirectional, Vector3f(0, 0, 0), 30.0f, 0.25f, 1, 0, 19, 27},
    {"directional, four cascades", kLightDirectional, Vector3f(0, 0, 0), 30.0f, 0.25f, 4, 0, 19, 27},
    {"directional, four cascades in split spheres", kLightDirectional, Vector3f(0, 0, 0), 30.0f, 0.25f, 4, 1, 19, 27},
    {"directional, soft", kLightDirectional, Vector3f(0, 0, 0), 30.0f, 0.25f, 1, 0, 20, 27, true},
    {"spot", kLightSpot, Vector3f(1, 0, 5), 0.0f, 2.0f, 1, 0, 5, 26},
    {"point", kLightPoint, Vector3f(1, 0, 5), 0.0f, 2.0f, 1, 0, 5, 26},
};

class PrePassShadowsGLES : public PrePassLightingGLES
{
protected:
    // The wall at z = 10 and the box in front of it.
    void AddWallAndBox()
    {
        Quarn::Material& lit = m_Scene.NewMaterial(PrePassShaderText());
        AddSquare(lit, -10, -10, 10, 10, 10.0f);
        std::vector<Face> box = CubeFaces(Vector3f(0, 0, 0));
        for (Face& face : box)
            for (Vector3f& corner : face.corners)
                corner = Vector3f(corner.x * 2.0f - 1.0f, corner.y * 2.0f, corner.z + 7.0f);
        AddMesh(box, lit, 0, true);
    }
    Light& NewShadowedLight(const PrePassShadowCase& scene)
    {
        QualitySettings::QualitySetting& quality = CurrentQuality();
        quality.shadows = 1;
        quality.shadowDistance = 15.0f;
        quality.shadowCascades = scene.cascades;
        quality.shadowProjection = scene.projection;
        // Directional maps get cascades only on devices that collect forward shadows on screen.
        gGraphicsCaps.forwardShadowFlag = scene.cascades > 1;
        Light& light = NewLight(scene.lightType, scene.lightPosition, ColorRGBAf(1, 1, 1, 1), scene.intensity);
        light.GetGameObject().GetComponentTransform().SetRotation(
            EulerToQuaternion(Vector3f(0, scene.yawDegrees * 3.14159265f / 180.0f, 0)));
        light.SetShadows(scene.soft ? kShadowSoft : kShadowHard);
        light.GetShadowSettingsForEdit().m_Resolution = 3;
        light.SetRange(20.0f);
        light.SetSpotAngle(120.0f);
        return light;
    }
    void SetUp() override
    {
        PrePassLightingGLES::SetUp();
        m_Build = static_cast<BuildSettings*>(Object::Produce(ClassID_BuildSettings, 0, kMemBaseObject, kObjectCreateLocked));
        m_Build->Reset();
        SetManagerPtrInContext(kBuildSettings, m_Build);
    }
    void TearDown() override
    {
        SetManagerPtrInContext(kBuildSettings, nullptr);
        gGraphicsCaps.forwardShadowFlag = false;
        PrePassLightingGLES::TearDown();
    }

    BuildSettings* m_Build = nullptr;
};

TEST_F(PrePassShadowsGLES, AShadowedLightDarkensTheWallBehindABoxUntilShadowsAreOff)
{
    AddWallAndBox();
    for (const PrePassShadowCase& scene : kPrePassShadowCases)
    {
        SCOPED_TRACE(scene.name);
        QualitySettings::QualitySetting& quality = CurrentQuality();
        Light& light = NewShadowedLight(scene);
        // The quality level's shadows, then the build's switches: shadows at all, and shadows of
        // spot and point lights.
        const struct
        {
            const char* name;
            bool quality, build, local;
        } settings[] = {
            {"shadows on", true, true, true},
            {"shadows 0", false, true, true},
            {"a build without shadows", true, false, true},
            {"a build without shadows of local lights", true, true, false},
        };
        for (const auto& setting : settings)
        {
            SCOPED_TRACE(setting.name);
            quality.shadows = setting.quality ? (scene.soft ? 2 : 1) : 0;
            m_Build->hasShadows = setting.build;
            m_Build->hasLocalLightShadows = setting.local;
            const bool shadows = setting.quality && setting.build && (setting.local || scene.lightType == kLightDirectional);
            Camera& camera = NewCamera(false);
            ClearTo(0, 0, 0, 1);
            Render(camera);
            const RGBA8 shadowed = ReadPixel(scene.shadowedX, 16), beside = ReadPixel(scene.litX, 16);
            EXPECT_GT(int(beside.r), int(kAmbient.r) + 30) << "the wall beside the shadow is lit";
            if (shadows)
            {
                EXPECT_GT(int(beside.r), int(shadowed.r) + 30) << "the wall in the box's shadow is darker";
                if (!scene.soft)
                {
                    EXPECT_PRED2(Near, shadowed, kAmbient) << "in shadow: the ambient only";
                }
            }
            else
                EXPECT_GT(int(shadowed.r), int(kAmbient.r) + 30) << "without shadows the same spot is lit";
            EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0u) << "every temporary texture goes back";
            EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
        }
        light.SetEnabled(false);
    }
}

// Shadows fade out over the last fifth of the shadow distance, by view depth under close fit: the
// wall (view depth 10) is before the fade at distance 15 and about half way through it at 11.
TEST_F(PrePassShadowsGLES, ShadowsFadeOutTowardsTheShadowDistance)
{
    AddWallAndBox();
    const PrePassShadowCase& scene = kPrePassShadowCases[0];
    NewShadowedLight(scene);
    int shadowed[2] = {}, beside[2] = {};
    const float distances[2] = {15.0f, 11.0f};
    for (int i = 0; i < 2; ++i)
    {
        CurrentQuality().shadowDistance = distances[i];
        Camera& camera = NewCamera(false);
        ClearTo(0, 0, 0, 1);
        Render(camera);
        shadowed[i] = ReadPixel(scene.shadowedX, 16).r;
        beside[i] = ReadPixel(scene.litX, 16).r;
        EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
    }
    EXPECT_NEAR(shadowed[0], int(kAmbient.r), 3) << "before the fade: fully shadowed";
    EXPECT_NEAR(beside[1], beside[0], 3) << "the lit wall does not change";
    // (10 - 8.8) / 2.2 of the light comes back.
    const float expected = float(kAmbient.r) + (float(beside[1]) - float(kAmbient.r)) * (1.2f / 2.2f);
    EXPECT_NEAR(float(shadowed[1]), expected, 12.0f) << "half way through the fade";
}
} // namespace
