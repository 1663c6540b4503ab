// Lighting through a camera on the real OpenGL ES 2.0 and 3.0 devices, checked by read-back: a
// directional main light in the base pass, a light mask that leaves ambient only, a point light's
// additive pass confined to its screen rectangle, a point light reaching a vertex-lit pass, light
// probes lighting mesh renderers by position (and a baked light leaving them to their probes), and
// the shadows a box casts on a wall under directional, spot and point lights (and those lightmapped
// casters leave to the lightmaps).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/HaloManager.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Quaternion.h"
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

namespace
{
using QuarnTest::RGBA8;

// The base pass adds the main light's diffuse term to the ambient the spherical harmonics carry;
// the additive pass adds half the light's colour wherever it is drawn.
const char kLitShader[] =
    "Shader \"Test/Lit\" { SubShader {"
    " Pass { Tags { \"LightMode\" = \"ForwardBase\" } Cull Off ZTest LEqual ZWrite On"
    "  Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n@BASE\" } SubProgram \"gles3 \" { \"!!GLES3\n@BASE\" } } }"
    " Pass { Tags { \"LightMode\" = \"ForwardAdd\" } Cull Off ZTest LEqual ZWrite Off Blend One One"
    "  Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n@ADD\" } SubProgram \"gles3 \" { \"!!GLES3\n@ADD\" } } }"
    " } }";

const char kBaseGLSL[] = "#ifdef VERTEX\n"
                         "attribute vec4 _glesVertex;\n"
                         "attribute vec3 _glesNormal;\n"
                         "uniform mat4 glstate_matrix_mvp;\n"
                         "uniform mat4 _Object2World;\n"
                         "uniform vec4 _WorldSpaceLightPos0;\n"
                         "uniform vec4 _LightColor0;\n"
                         "uniform vec4 quarn_SHAr;\n"
                         "uniform vec4 quarn_SHAg;\n"
                         "uniform vec4 quarn_SHAb;\n"
                         "varying lowp vec3 color;\n"
                         "void main() {\n"
                         "  gl_Position = glstate_matrix_mvp * _glesVertex;\n"
                         "  vec3 n = normalize((_Object2World * vec4(_glesNormal, 0.0)).xyz);\n"
                         "  float diffuse = max(0.0, dot(n, _WorldSpaceLightPos0.xyz));\n"
                         "  color = vec3(quarn_SHAr.w, quarn_SHAg.w, quarn_SHAb.w) + _LightColor0.rgb * diffuse;\n"
                         "}\n"
                         "#endif\n"
                         "#ifdef FRAGMENT\n"
                         "varying lowp vec3 color;\n"
                         "void main() { gl_FragColor = vec4(color, 1.0); }\n"
                         "#endif\n";

const char kAddGLSL[] = "#ifdef VERTEX\n"
                        "attribute vec4 _glesVertex;\n"
                        "uniform mat4 glstate_matrix_mvp;\n"
                        "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
                        "#endif\n"
                        "#ifdef FRAGMENT\n"
                        "uniform lowp vec4 _LightColor0;\n"
                        "void main() { gl_FragColor = vec4(_LightColor0.rgb * 0.5, 0.0); }\n"
                        "#endif\n";

std::string Replace(std::string text, const std::string& what, const std::string& with)
{
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

class LightingGLES : public MaterialGLESFixture
{
protected:
    MaterialGLESScene::EngineClasses Classes() const override
    {
        MaterialGLESScene::EngineClasses classes;
        classes.catalogueIDs = ProbeEngineOptions({ClassID_Camera, ClassID_GraphicsSettings, ClassID_Shader,
                                                   ClassID_Material, ClassID_Light, ClassID_RenderSettings,
                                                   ClassID_HaloManager, ClassID_ScriptMapper, ClassID_QualitySettings}).classIDs;
        classes.registerRealClasses = [] {
            RegisterClass_Camera();
            RegisterClass_GraphicsSettings();
            RegisterClass_Shader();
            RegisterClass_Material();
            RegisterClass_Light();
            RegisterClass_RenderSettings();
            RegisterClass_HaloManager();
            RegisterClass_ScriptMapper();
            RegisterClass_QualitySettings();
        };
        return classes;
    }
    void SetUp() override
    {
        MaterialGLESFixture::SetUp();
        if (HasFatalFailure())
            return;
        GetRenderManager().SetWindowRect(Rectf(0, 0, kSize, kSize));
        m_Settings = static_cast<RenderSettings*>(
            Object::Produce(ClassID_RenderSettings, 0, kMemBaseObject, kObjectCreateLocked));
        m_Settings->Reset();
        m_Settings->m_AmbientLight = ColorRGBAf(0.2f, 0.2f, 0.2f, 1);
        SetManagerPtrInContext(kRenderSettings, m_Settings);
    }
    void TearDown() override
    {
        if (m_Started)
        {
            // The engine lives for the process: lights made here must not light the next test.
            for (Light* light : m_Lights)
                light->SetEnabled(false);
            SetManagerPtrInContext(kRenderSettings, nullptr);
            SetManagerPtrInContext(kHaloManager, nullptr);
            SetManagerPtrInContext(kScriptMapper, nullptr);
            SetManagerPtrInContext(kQualitySettings, nullptr);
            if (m_Quality != nullptr)
                DestroySingleObject(m_Quality);
            DestroySingleObject(m_Settings);
            Quarn::GetScene().GetIntermediateRenderers().Clear(0);
            m_Meshes.Clear(Device());
        }
        MaterialGLESFixture::TearDown();
    }

    // An orthographic camera at the origin looking along +z, seeing x and y from -1 to 1.
    static Camera& NewCamera()
    {
        Quarn::GameObject& gameObject = NewGameObject("Camera");
        Camera& camera = AddComponentOfClass<Camera>(gameObject, ClassID_Camera);
        camera.SetOrthographic(true);
        camera.SetOrthographicSize(1.0f);
        camera.SetClearFlags(kCameraClearSolidColor);
        camera.SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
        camera.SetTargetTexture(nullptr);
        return camera;
    }
    Light& NewLight(int type, const Vector3f& position, float yawDegrees)
    {
        Quarn::GameObject& gameObject = NewGameObject("Light");
        Transform& transform = gameObject.GetComponentTransform();
        transform.SetPosition(position);
        transform.SetRotation(EulerToQuaternion(Vector3f(0, yawDegrees * 3.14159265f / 180.0f, 0)));
        Light& light = AddComponentOfClass<Light>(gameObject, ClassID_Light);
        light.SetType(type);
        m_Lights.push_back(&light);
        return light;
    }
    Quarn::Material& LitMaterial()
    {
        return m_Scene.NewMaterial(Replace(Replace(kLitShader, "@BASE", kBaseGLSL), "@ADD", kAddGLSL));
    }

    // Draws the faces with the world matrix on the layer.
    void AddMesh(const std::vector<Face>& faces, const Matrix4x4f& world, int layer)
    {
        AddMesh(faces, world, layer, LitMaterial(), false, false);
    }
    IntermediateRenderer& AddMesh(const std::vector<Face>& faces, const Matrix4x4f& world, int layer,
                                  Quarn::Material& material, bool castShadows, bool receiveShadows)
    {
        return m_Meshes.Add(Device(), faces, world, material, layer, receiveShadows, castShadows);
    }
    // Draws indexed triangles of (position, normal) vertices with the material.
    void AddTriangles(const std::vector<float>& vertices, const std::vector<uint16_t>& indices, const Matrix4x4f& world,
                      int layer, Quarn::Material& material, bool castShadows = false, bool receiveShadows = false)
    {
        m_Meshes.AddTriangles(Device(), vertices, indices, world, material, layer, receiveShadows, castShadows);
    }
    // The six faces of an axis-aligned box around the origin.
    static std::vector<Face> BoxFaces(const Vector3f& half)
    {
        std::vector<Face> faces;
        for (int axis = 0; axis < 3; ++axis)
            for (float sign : {-1.0f, 1.0f})
            {
                Vector3f n(0, 0, 0), u(0, 0, 0), v(0, 0, 0);
                (&n.x)[axis] = sign;
                (&u.x)[(axis + 1) % 3] = (&half.x)[(axis + 1) % 3];
                (&v.x)[(axis + 2) % 3] = (&half.x)[(axis + 2) % 3];
                if (sign < 0)
                    std::swap(u, v);
                const Vector3f c = Scale(n, half);
                faces.push_back(Face{{c - u - v, c + u - v, c + u + v, c - u + v}, n});
            }
        return faces;
    }
    // A unit cube turned 45 degrees about y at z = 5: its -z face looks towards the camera from the
    // left (normal (-0.707, 0, -0.707)), its +x face from the right (normal (0.707, 0, -0.707)).
    void AddTurnedCube(int layer)
    {
        Matrix4x4f rotation, translation, world;
        QuaternionToMatrix(EulerToQuaternion(Vector3f(0, 3.14159265f / 4.0f, 0)), rotation);
        translation.SetTranslate(Vector3f(0, 0, 5));
        MultiplyMatrices4x4(&translation, &rotation, &world);
        AddMesh(CubeFaces(Vector3f(0, 0, 0)), world, layer);
    }

    static void Render(Camera& camera)
    {
        CullResults results;
        camera.Cull(results);
        camera.Render(results, kCameraRenderActivateTarget);
    }

    QualitySettings& Quality()
    {
        if (m_Quality == nullptr)
        {
            m_Quality = static_cast<QualitySettings*>(
                Object::Produce(ClassID_QualitySettings, 0, kMemBaseObject, kObjectCreateLocked));
            m_Quality->Reset();
            SetManagerPtrInContext(kQualitySettings, m_Quality);
        }
        return *m_Quality;
    }
    QualitySettings::QualitySetting& CurrentQuality()
    {
        return const_cast<QualitySettings::QualitySetting&>(Quality().GetCurrent());
    }

    QualitySettings* m_Quality = nullptr;
    FaceMeshes m_Meshes;
    RenderSettings* m_Settings = nullptr;
    std::vector<Light*> m_Lights;
};

bool NearPixel(const RGBA8& a, const RGBA8& b)
{
    return QuarnTest::NearlyEqual(a, b, 2);
}

TEST_P(LightingGLES, ADirectionalLightLightsTheFaceTurnedTowardsIt)
{
    Camera& camera = NewCamera();
    AddTurnedCube(0);
    // Shining along +x: the face on the left (normal -x -z) is turned towards it at 45 degrees.
    Light& sun = NewLight(kLightDirectional, Vector3f(0, 0, 0), 90.0f);
    ASSERT_NEAR(sun.GetWorldDirection().x, 1.0f, 1e-5f);
    ClearTo(0, 0, 0, 1);
    Render(camera);
    const RGBA8 lit = ReadPixel(12, 16), away = ReadPixel(20, 16);
    // Ambient 0.2 everywhere; the lit face adds cos 45 degrees.
    EXPECT_PRED2(NearPixel, lit, (RGBA8{231, 231, 231, 255}));
    EXPECT_PRED2(NearPixel, away, (RGBA8{51, 51, 51, 255}));
    EXPECT_EQ(ReadPixel(2, 16), (RGBA8{0, 0, 0, 255})) << "beside the cube: the clear colour";
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

TEST_P(LightingGLES, ALightMaskWithoutTheCubesLayerLeavesAmbientOnly)
{
    Camera& camera = NewCamera();
    AddTurnedCube(5);
    Light& sun = NewLight(kLightDirectional, Vector3f(0, 0, 0), 90.0f);
    sun.SetCullingMask(~(1u << 5));
    ClearTo(0, 0, 0, 1);
    Render(camera);
    EXPECT_PRED2(NearPixel, ReadPixel(12, 16), (RGBA8{51, 51, 51, 255}));
    EXPECT_PRED2(NearPixel, ReadPixel(20, 16), (RGBA8{51, 51, 51, 255}));
}

TEST_P(LightingGLES, APointLightsAdditivePassStaysInsideItsScreenRectangle)
{
    Camera& camera = NewCamera();
    // A wall facing the camera at z = 5, filling the view.
    AddMesh({Face{{Vector3f(-1, -1, 0), Vector3f(1, -1, 0), Vector3f(1, 1, 0), Vector3f(-1, 1, 0)}, Vector3f(0, 0, -1)}},
            Matrix4x4f().SetTranslate(Vector3f(0, 0, 5)), 0);
    Light& lamp = NewLight(kLightPoint, Vector3f(0.5f, 0.5f, 4.8f), 0.0f);
    lamp.SetRange(0.4f);
    lamp.SetColor(ColorRGBAf(1, 0.5f, 0, 1));
    ClearTo(0, 0, 0, 1);
    Render(camera);
    // The light's box spans x and y 0.1 to 0.9: pixels 17.6 to 30.4.
    EXPECT_PRED2(NearPixel, ReadPixel(24, 24), (RGBA8{51 + 128, 51 + 64, 51, 255}));
    EXPECT_PRED2(NearPixel, ReadPixel(19, 29), (RGBA8{51 + 128, 51 + 64, 51, 255}));
    EXPECT_PRED2(NearPixel, ReadPixel(16, 24), (RGBA8{51, 51, 51, 255})) << "left of the rectangle";
    EXPECT_PRED2(NearPixel, ReadPixel(24, 15), (RGBA8{51, 51, 51, 255})) << "below it";
    EXPECT_PRED2(NearPixel, ReadPixel(8, 8), (RGBA8{51, 51, 51, 255}));
    EXPECT_FALSE(Device().IsScissorEnabled()) << "the scissor is cleared after the light";

    // Out of range of the wall: culled per object, nothing is added.
    lamp.GetGameObject().GetComponentTransform().SetPosition(Vector3f(0.5f, 0.5f, 4.0f));
    ClearTo(0, 0, 0, 1);
    Render(camera);
    EXPECT_PRED2(NearPixel, ReadPixel(24, 24), (RGBA8{51, 51, 51, 255}));
}

// The vertex-lit pass: ambient plus the first vertex light's diffuse term with its attenuation,
// computed in view space as the device hands the light over.
const char kVertexLitGLSL[] = "#ifdef VERTEX\n"
                              "attribute vec4 _glesVertex;\n"
                              "attribute vec3 _glesNormal;\n"
                              "uniform mat4 glstate_matrix_mvp;\n"
                              "uniform mat4 glstate_matrix_modelview0;\n"
                              "uniform vec4 glstate_lightmodel_ambient;\n"
                              "uniform vec4 quarn_LightColor0;\n"
                              "uniform vec4 quarn_LightPosition0;\n"
                              "uniform vec4 quarn_LightAtten0;\n"
                              "varying lowp vec3 color;\n"
                              "void main() {\n"
                              "  gl_Position = glstate_matrix_mvp * _glesVertex;\n"
                              "  vec3 p = (glstate_matrix_modelview0 * _glesVertex).xyz;\n"
                              "  vec3 n = normalize((glstate_matrix_modelview0 * vec4(_glesNormal, 0.0)).xyz);\n"
                              "  vec3 toLight = quarn_LightPosition0.xyz - p * quarn_LightPosition0.w;\n"
                              "  float distSqr = max(dot(toLight, toLight), 1e-6);\n"
                              "  float atten = 1.0 / (1.0 + quarn_LightAtten0.z * distSqr);\n"
                              "  float diffuse = max(0.0, dot(n, toLight * inversesqrt(distSqr)));\n"
                              "  color = glstate_lightmodel_ambient.rgb + quarn_LightColor0.rgb * diffuse * atten;\n"
                              "}\n"
                              "#endif\n"
                              "#ifdef FRAGMENT\n"
                              "varying lowp vec3 color;\n"
                              "void main() { gl_FragColor = vec4(color, 1.0); }\n"
                              "#endif\n";

// A sphere of (position, normal) vertices: rings from pole to pole.
void MakeSphere(float radius, std::vector<float>& vertices, std::vector<uint16_t>& indices)
{
    const int rings = 16, segments = 24;
    for (int r = 0; r <= rings; ++r)
    {
        const float theta = 3.14159265f * float(r) / rings;
        for (int s = 0; s <= segments; ++s)
        {
            const float phi = 2.0f * 3.14159265f * float(s) / segments;
            const Vector3f n(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
            vertices.insert(vertices.end(), {n.x * radius, n.y * radius, n.z * radius, n.x, n.y, n.z});
        }
    }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s)
        {
            const uint16_t a = uint16_t(r * (segments + 1) + s), b = uint16_t(a + segments + 1);
            for (uint16_t i : {a, b, uint16_t(a + 1), uint16_t(a + 1), b, uint16_t(b + 1)})
                indices.push_back(i);
        }
}

TEST_P(LightingGLES, AVertexLitSphereIsBrighterOnTheSideTowardsAPointLight)
{
    const std::string text = std::string("Shader \"Test/VertexLit\" { SubShader {"
                                         " Pass { Tags { \"LightMode\" = \"Vertex\" } Cull Off ZTest LEqual ZWrite On"
                                         "  Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n") +
                             kVertexLitGLSL + "\" } SubProgram \"gles3 \" { \"!!GLES3\n" + kVertexLitGLSL +
                             "\" } } } } }";
    std::vector<float> vertices;
    std::vector<uint16_t> indices;
    MakeSphere(0.8f, vertices, indices);
    AddTriangles(vertices, indices, Matrix4x4f().SetTranslate(Vector3f(0, 0, 5)), 0, m_Scene.NewMaterial(text));
    Camera& camera = NewCamera();
    camera.SetRenderingPath(kRenderPathVertex);
    Light& lamp = NewLight(kLightPoint, Vector3f(2, 0, 5), 0.0f);
    lamp.SetRange(6.0f);

    // Pixels 5 and 26 of row 16 lie on the sphere's left and right, 0.66 from its middle.
    const int left = 5, right = 26, row = 16;
    lamp.SetEnabled(false);
    ClearTo(0, 0, 0, 1);
    Render(camera);
    const RGBA8 ambient = ReadPixel(left, row);
    EXPECT_GT(ambient.r, 0) << "the ambient light reaches the vertex-lit pass";
    EXPECT_PRED2(NearPixel, ReadPixel(right, row), ambient) << "no light: both sides alike";

    lamp.SetEnabled(true);
    ClearTo(0, 0, 0, 1);
    Render(camera);
    const RGBA8 lit = ReadPixel(right, row);
    EXPECT_GT(int(lit.r), int(ambient.r) + 40) << "the side towards the light";
    EXPECT_EQ(lit.r, lit.g);
    EXPECT_PRED2(NearPixel, ReadPixel(left, row), ambient) << "the side turned away keeps the ambient only";
    EXPECT_EQ(ReadPixel(1, 1), (RGBA8{0, 0, 0, 255})) << "beside the sphere: the clear colour";

    // The light on the other side lights the other half.
    lamp.GetGameObject().GetComponentTransform().SetPosition(Vector3f(-2, 0, 5));
    ClearTo(0, 0, 0, 1);
    Render(camera);
    EXPECT_PRED2(NearPixel, ReadPixel(left, row), lit);
    EXPECT_PRED2(NearPixel, ReadPixel(right, row), ambient);
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

// The grey the lit shader shows for an L0 probe level on top of the 0.2 ambient: the level reaches
// the shader as quarn_SHAr.w = level / (2 sqrt(pi)).
RGBA8 AmbientPlusProbe(float level)
{
    const uint8_t v = uint8_t(std::lround(255.0f * (0.2f + level * 0.28209479f)));
    return RGBA8{v, v, v, 255};
}

// A probe set built in code lights each mesh renderer that uses probes by where it stands, through
// the forward base pass; without a set the ambient is all it gets.
TEST_P(LightingGLES, ProbesLightAMeshRendererByItsPositionAndWithoutASetTheAmbientStays)
{
    Camera& camera = NewCamera();
    ProbeLitQuads quads;
    // Quads 0.8 wide about x = -0.5 and 0.5; the probe box spans x from -1.3 to 1.3, level 0 to 2.
    ASSERT_TRUE(quads.Build(LitMaterial(), 0.5f, 0.4f, 5.0f, 2.0f));
    ClearTo(0, 0, 0, 1);
    Render(camera);
    EXPECT_PRED2(NearPixel, ReadPixel(8, 16), AmbientPlusProbe(2.0f * 0.8f / 2.6f));
    EXPECT_PRED2(NearPixel, ReadPixel(24, 16), AmbientPlusProbe(2.0f * 1.8f / 2.6f));
    EXPECT_EQ(ReadPixel(16, 16), (RGBA8{0, 0, 0, 255})) << "between the quads";

    quads.UseProbes(false);
    ClearTo(0, 0, 0, 1);
    Render(camera);
    EXPECT_PRED2(NearPixel, ReadPixel(8, 16), (RGBA8{51, 51, 51, 255}));
    EXPECT_PRED2(NearPixel, ReadPixel(24, 16), (RGBA8{51, 51, 51, 255}));
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
    quads.Destroy();
}

// A light whose light is baked (lightmapping 1) leaves probe-lit renderers to their probes in
// single-lightmap mode: culling keeps it out of their lights. A real-time light lights them, and so
// does the baked one with dual lightmaps.
TEST_P(LightingGLES, ABakedLightLeavesProbeLitRenderersToTheirProbesWithSingleLightmaps)
{
    Camera& camera = NewCamera();
    ProbeLitQuads quads;
    ASSERT_TRUE(quads.Build(LitMaterial(), 0.5f, 0.4f, 5.0f, 2.0f));
    // Shining along +z onto the quads' faces, adding 0.5 where it lights them.
    Light& sun = NewLight(kLightDirectional, Vector3f(0, 0, 0), 0.0f);
    sun.SetColor(ColorRGBAf(0.5f, 0.5f, 0.5f, 1));
    sun.SetIntensity(1.0f);
    sun.SetActuallyLightmapped(true);
    const float level = 2.0f * 0.8f / 2.6f;
    const uint8_t litGrey = uint8_t(std::lround(255.0f * (0.2f + level * 0.28209479f + 0.5f)));
    const struct
    {
        const char* name;
        int lightmapping;
        int lightmapsMode;
        bool lit;
    } cases[] = {
        {"real-time light, single lightmaps", 0, LightmapSettings::kSingleLightmapsMode, true},
        {"baked light, single lightmaps", 1, LightmapSettings::kSingleLightmapsMode, false},
        {"baked light, dual lightmaps", 1, LightmapSettings::kDualLightmapsMode, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        sun.SetLightmapping(c.lightmapping);
        quads.settings->SetLightmapsMode(c.lightmapsMode);
        ClearTo(0, 0, 0, 1);
        Render(camera);
        const RGBA8 expected = c.lit ? RGBA8{litGrey, litGrey, litGrey, 255} : AmbientPlusProbe(level);
        EXPECT_PRED2(NearPixel, ReadPixel(8, 16), expected);
    }
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
    quads.Destroy();
}

// The halo shader's stand-in: the vertex colour fading out from the middle of the texture coordinates.
const char kHaloGLSL[] = "#ifdef VERTEX\n"
                         "attribute vec4 _glesVertex;\n"
                         "attribute vec4 _glesColor;\n"
                         "attribute vec4 _glesMultiTexCoord0;\n"
                         "uniform mat4 glstate_matrix_mvp;\n"
                         "varying lowp vec4 color;\n"
                         "varying mediump vec2 uv;\n"
                         "void main() {\n"
                         "  gl_Position = glstate_matrix_mvp * _glesVertex;\n"
                         "  color = _glesColor;\n"
                         "  uv = _glesMultiTexCoord0.xy;\n"
                         "}\n"
                         "#endif\n"
                         "#ifdef FRAGMENT\n"
                         "varying lowp vec4 color;\n"
                         "varying mediump vec2 uv;\n"
                         "void main() {\n"
                         "  mediump vec2 d = (uv - 0.5) * 2.0;\n"
                         "  gl_FragColor = vec4(color.rgb * max(0.0, 1.0 - dot(d, d)), 0.0);\n"
                         "}\n"
                         "#endif\n";

TEST_P(LightingGLES, ALightsHaloGlowsAroundItsScreenPosition)
{
    ScriptMapper* mapper =
        static_cast<ScriptMapper*>(Object::Produce(ClassID_ScriptMapper, 0, kMemBaseObject, kObjectCreateLocked));
    SetManagerPtrInContext(kScriptMapper, mapper);
    const std::string text = std::string("Shader \"Hidden/Internal-Halo\" { SubShader { Pass {"
                                         " ZWrite Off Cull Off Blend One One Program \"vp\" {"
                                         " SubProgram \"gles \" { \"!!GLES\n") +
                             kHaloGLSL + "\" } SubProgram \"gles3 \" { \"!!GLES3\n" + kHaloGLSL + "\" } } } } }";
    mapper->AddShader(m_Scene.NewMaterial(text).GetShader(), "Hidden/Internal-Halo");
    HaloManager* halos =
        static_cast<HaloManager*>(Object::Produce(ClassID_HaloManager, 0, kMemBaseObject, kObjectCreateLocked));
    halos->AwakeFromLoad(kDefaultAwakeFromLoad);
    SetManagerPtrInContext(kHaloManager, halos);

    Camera& camera = NewCamera();
    // Halo strength 0.5 and range 0.8: a halo of half-width 0.4 (6.4 pixels) centred on the middle
    // of pixel (22, 12).
    m_Settings->m_HaloStrength = 0.5f;
    Light& lamp = NewLight(kLightPoint, Vector3f(22.5f / 16 - 1, 12.5f / 16 - 1, 5), 0.0f);
    lamp.SetColor(ColorRGBAf(1, 1, 1, 1));
    lamp.SetRange(0.8f);
    lamp.SetDrawHalo(true);
    ASSERT_EQ(halos->GetHalos().size(), 1u);
    ClearTo(0, 0, 0, 1);
    Render(camera);

    const RGBA8 centre = ReadPixel(22, 12);
    EXPECT_GT(centre.r, 100) << "the glow's brightest part sits on the light";
    EXPECT_EQ(centre.r, centre.g);
    EXPECT_EQ(centre.b, centre.g);
    // Equally bright at equal distances either side of the light, darker further out, black outside.
    EXPECT_PRED2(NearPixel, ReadPixel(19, 12), ReadPixel(25, 12));
    EXPECT_PRED2(NearPixel, ReadPixel(22, 9), ReadPixel(22, 15));
    EXPECT_LT(ReadPixel(19, 12).r, centre.r);
    EXPECT_LT(ReadPixel(16, 12).r, ReadPixel(19, 12).r);
    EXPECT_EQ(ReadPixel(12, 12), (RGBA8{0, 0, 0, 255}));
    EXPECT_EQ(ReadPixel(22, 24), (RGBA8{0, 0, 0, 255}));
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);

    lamp.SetEnabled(false);
    EXPECT_TRUE(halos->GetHalos().empty());
    SetManagerPtrInContext(kHaloManager, nullptr);
    DestroySingleObject(halos);
}

// A lit shader with shadows. Receivers sample the light-space map through _World2Shadow: a depth
// texture compared by hand, or the native comparison with SHADOWS_NATIVE; the point light's cube
// map holds the caster's distance over the range in red. The base pass shows the ambient plus the
// main light's diffuse term when unshadowed; the additive pass adds half the light's colour when
// unshadowed.
const char kShadowedCommonGLSL[] =
    "#ifdef VERTEX\n"
    "ATTRIBUTE vec4 _glesVertex;\n"
    "ATTRIBUTE vec3 _glesNormal;\n"
    "uniform mat4 glstate_matrix_mvp;\n"
    "uniform mat4 _Object2World;\n"
    "uniform vec4 _WorldSpaceLightPos0;\n"
    "uniform vec4 _LightColor0;\n"
    "uniform vec4 quarn_SHAr;\n"
    "uniform vec4 quarn_SHAg;\n"
    "uniform vec4 quarn_SHAb;\n"
    "VARYING_OUT vec3 ambient;\n"
    "VARYING_OUT vec3 lit;\n"
    "VARYING_OUT vec4 world;\n"
    "void main() {\n"
    "  gl_Position = glstate_matrix_mvp * _glesVertex;\n"
    "  world = _Object2World * _glesVertex;\n"
    "  vec3 n = normalize((_Object2World * vec4(_glesNormal, 0.0)).xyz);\n"
    "  ambient = vec3(quarn_SHAr.w, quarn_SHAg.w, quarn_SHAb.w);\n"
    "  lit = _LightColor0.rgb * max(0.0, dot(n, _WorldSpaceLightPos0.xyz));\n"
    "}\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "FRAGMENT_HEADER\n"
    "VARYING_IN vec3 ambient;\n"
    "VARYING_IN vec3 lit;\n"
    "VARYING_IN vec4 world;\n"
    "uniform vec4 _LightColor0;\n"
    "#if defined(DEPTH_MAP) || defined(NATIVE_MAP)\n"
    "uniform mat4 _World2Shadow;\n"
    "#endif\n"
    "#ifdef DEPTH_MAP\n"
    "uniform sampler2D _ShadowMapTexture;\n"
    "float Atten() { vec4 c = _World2Shadow * world; vec3 p = c.xyz / c.w;\n"
    "  return p.z - 0.01 > TEXTURE_2D(_ShadowMapTexture, p.xy).r ? 0.0 : 1.0; }\n"
    "#elif defined(NATIVE_MAP)\n"
    "uniform highp sampler2DShadow _ShadowMapTexture;\n"
    "float Atten() { vec4 c = _World2Shadow * world; vec3 p = c.xyz / c.w;\n"
    "  return SHADOW_2D(_ShadowMapTexture, vec3(p.xy, p.z - 0.01)); }\n"
    "#elif defined(CUBE_MAP)\n"
    "uniform samplerCube _ShadowMapTexture;\n"
    "uniform vec4 _LightPositionRange;\n"
    "float Atten() { vec3 d = world.xyz - _LightPositionRange.xyz;\n"
    "  return length(d) * _LightPositionRange.w - 0.03 > TEXTURE_CUBE(_ShadowMapTexture, d).r ? 0.0 : 1.0; }\n"
    "#else\n"
    "float Atten() { return 1.0; }\n"
    "#endif\n"
    "void main() {\n"
    "#ifdef ADD_PASS\n"
    "  FRAG_COLOR = vec4(_LightColor0.rgb * 0.5 * Atten(), 0.0);\n"
    "#else\n"
    "  FRAG_COLOR = vec4(ambient + lit * Atten(), 1.0);\n"
    "#endif\n"
    "}\n"
    "#endif\n";

// The caster writes depth; into a cube map it also writes its distance over the light's range.
const char kShadowCasterGLSL[] = "#ifdef VERTEX\n"
                                 "ATTRIBUTE vec4 _glesVertex;\n"
                                 "uniform mat4 glstate_matrix_mvp;\n"
                                 "uniform mat4 _Object2World;\n"
                                 "VARYING_OUT vec4 world;\n"
                                 "void main() {\n"
                                 "  gl_Position = glstate_matrix_mvp * _glesVertex;\n"
                                 "  world = _Object2World * _glesVertex;\n"
                                 "}\n"
                                 "#endif\n"
                                 "#ifdef FRAGMENT\n"
                                 "FRAGMENT_HEADER\n"
                                 "VARYING_IN vec4 world;\n"
                                 "uniform vec4 _LightPositionRange;\n"
                                 "void main() {\n"
                                 "#ifdef CUBE_MAP\n"
                                 "  FRAG_COLOR = vec4(length(world.xyz - _LightPositionRange.xyz) * _LightPositionRange.w);\n"
                                 "#else\n"
                                 "  FRAG_COLOR = vec4(0.0);\n"
                                 "#endif\n"
                                 "}\n"
                                 "#endif\n";

// The words the two language versions spell differently.
const char kGLSL100Words[] = "#define ATTRIBUTE attribute\n#define VARYING_OUT varying\n#define VARYING_IN varying\n"
                             "#define TEXTURE_2D texture2D\n#define SHADOW_2D shadow2DEXT\n"
                             "#define TEXTURE_CUBE textureCube\n#define FRAG_COLOR gl_FragColor\n";
const char kGLSL300Words[] = "#version 300 es\n#define ATTRIBUTE in\n#define VARYING_OUT out\n#define VARYING_IN in\n"
                             "#define TEXTURE_2D texture\n#define SHADOW_2D texture\n#define TEXTURE_CUBE texture\n"
                             "#define FRAG_COLOR fragColor\n";

// Sub-programs for both versions, one per keyword set, each with the defines that select its body.
std::string ShadowVariants(const std::string& body,
                           const std::vector<std::pair<std::string, std::string>>& keywordsAndDefines)
{
    std::string text;
    for (const bool gles3 : {false, true})
        for (const auto& [keywords, defines] : keywordsAndDefines)
        {
            const bool native = defines.find("NATIVE_MAP") != std::string::npos;
            std::string header = gles3 ? "out highp vec4 fragColor;\nprecision highp float;"
                                       : (native ? "#extension GL_EXT_shadow_samplers : require\nprecision highp float;"
                                                 : "precision highp float;");
            text += std::string(" SubProgram \"") + (gles3 ? "gles3 " : "gles ") + "\" { Keywords { " + keywords +
                    " } \"!!" + (gles3 ? "GLES3" : "GLES") + "\n" + (gles3 ? kGLSL300Words : kGLSL100Words) + defines +
                    Replace(body, "FRAGMENT_HEADER", header) + "\" }";
        }
    return text;
}
std::string ShadowedLitShaderText()
{
    return "Shader \"Test/ShadowedLit\" { SubShader {"
           " Pass { Tags { \"LightMode\" = \"ForwardBase\" } Cull Off ZTest LEqual ZWrite On Program \"vp\" {" +
           ShadowVariants(kShadowedCommonGLSL, {{"\"SHADOWS_OFF\"", ""},
                                                {"\"SHADOWS_SCREEN\"", "#define DEPTH_MAP 1\n"},
                                                {"\"SHADOWS_SCREEN\" \"SHADOWS_NATIVE\"", "#define NATIVE_MAP 1\n"}}) +
           " } }"
           " Pass { Tags { \"LightMode\" = \"ForwardAdd\" } Cull Off ZTest LEqual ZWrite Off Blend One One"
           " Program \"vp\" {" +
           ShadowVariants(kShadowedCommonGLSL, {{"\"SHADOWS_OFF\"", "#define ADD_PASS 1\n"},
                                                {"\"SHADOWS_DEPTH\"", "#define ADD_PASS 1\n#define DEPTH_MAP 1\n"},
                                                {"\"SHADOWS_DEPTH\" \"SHADOWS_NATIVE\"",
                                                 "#define ADD_PASS 1\n#define NATIVE_MAP 1\n"},
                                                {"\"SHADOWS_CUBE\"", "#define ADD_PASS 1\n#define CUBE_MAP 1\n"}}) +
           " } }"
           " Pass { Name \"ShadowCaster\" Tags { \"LightMode\" = \"ShadowCaster\" } Cull Off ZTest LEqual ZWrite On"
           " Program \"vp\" {" +
           ShadowVariants(kShadowCasterGLSL, {{"\"SHADOWS_DEPTH\"", ""}, {"\"SHADOWS_CUBE\"", "#define CUBE_MAP 1\n"}}) +
           " } }"
           " } }";
}

struct ShadowScene
{
    const char* name;
    int lightType;
    Vector3f lightPosition;
    float lightYaw;
    Vector3f boxCentre;
    // Points on the wall (pixels) in the box's shadow and beside it, both lit without shadows.
    int shadowedX, litX;
    // The quality level's shadow projection: 0 close fit, 1 stable fit.
    int projection = 0;
};

class ShadowsGLES : public LightingGLES
{
protected:
    void SetUp() override
    {
        LightingGLES::SetUp();
        if (!HasFatalFailure())
            m_BufferManager.Start();
    }
    void TearDown() override
    {
        m_BufferManager.End();
        LightingGLES::TearDown();
    }

    // A wall at z = 5 filling the view, receiving; a box in front of it, casting (answered).
    IntermediateRenderer& BuildScene(const ShadowScene& scene)
    {
        Quarn::Material& material = m_Scene.NewMaterial(ShadowedLitShaderText());
        AddMesh({Face{{Vector3f(-1, -1, 0), Vector3f(1, -1, 0), Vector3f(1, 1, 0), Vector3f(-1, 1, 0)}, Vector3f(0, 0, -1)}},
                Matrix4x4f().SetTranslate(Vector3f(0, 0, 5)), 0, material, false, true);
        IntermediateRenderer& box = AddMesh(BoxFaces(Vector3f(0.2f, 0.2f, 0.2f)), Matrix4x4f().SetTranslate(scene.boxCentre),
                                            0, material, true, false);
        Light& light = NewLight(scene.lightType, scene.lightPosition, scene.lightYaw);
        light.SetShadows(kShadowHard);
        light.GetShadowSettingsForEdit().m_Resolution = 3;
        light.SetRange(5.0f);
        light.SetSpotAngle(100.0f);
        light.SetColor(ColorRGBAf(1, 1, 1, 1));
        QualitySettings::QualitySetting& quality = CurrentQuality();
        quality.shadows = 1;
        quality.shadowProjection = scene.projection;
        quality.shadowDistance = 15.0f;
        quality.pixelLightCount = 4;
        return box;
    }
    bool HasShadowMaps(int lightType) const
    {
        if (lightType == kLightPoint)
            return GetVersion() == QuarnTest::GLESVersion::kGLES3;
        return gGraphicsCaps.supportsRenderTextureFormat[kRTFormatDepth];
    }

    OwnedRenderBufferManager m_BufferManager;
};

// Directional light shining along (0.5, 0, 0.87): the box's shadow falls right of it on the wall.
// The spot and the point light stand in front of the wall on the right, so the shadow falls left.
const ShadowScene kShadowScenes[] = {
    {"directional", kLightDirectional, Vector3f(0, 0, 0), 30.0f, Vector3f(-0.3f, 0, 4), 21, 29},
    {"directional, stable fit", kLightDirectional, Vector3f(0, 0, 0), 30.0f, Vector3f(-0.3f, 0, 4), 21, 29, 1},
    {"spot", kLightSpot, Vector3f(0.8f, 0, 3), 0.0f, Vector3f(0.2f, 0, 4), 9, 28},
    {"point", kLightPoint, Vector3f(0.8f, 0, 3), 0.0f, Vector3f(0.2f, 0, 4), 9, 28},
};

TEST_P(ShadowsGLES, ABoxDarkensTheWallBehindItUnderEachShadowedLight)
{
    for (const ShadowScene& scene : kShadowScenes)
    {
        SCOPED_TRACE(scene.name);
        BuildScene(scene);
        if (!HasShadowMaps(scene.lightType))
        {
            for (Light* light : m_Lights)
                light->SetEnabled(false);
            Quarn::GetScene().GetIntermediateRenderers().Clear(0);
            continue;
        }
        Camera& camera = NewCamera();
        ClearTo(0, 0, 0, 1);
        Render(camera);
        const RGBA8 shadowed = ReadPixel(scene.shadowedX, 16), lit = ReadPixel(scene.litX, 16);
        EXPECT_GT(int(lit.r), int(shadowed.r) + 60) << "the wall in the box's shadow is darker than beside it";
        EXPECT_PRED2(NearPixel, shadowed, (RGBA8{51, 51, 51, 255})) << "in shadow: the ambient only";
        EXPECT_EQ(QuarnTest::TakeGLError(), 0u);

        // Without shadows on the quality level the same spot is lit like its neighbour.
        CurrentQuality().shadows = 0;
        ClearTo(0, 0, 0, 1);
        Render(camera);
        EXPECT_PRED2(NearPixel, ReadPixel(scene.shadowedX, 16), lit) << "shadows 0 leaves the wall evenly lit";
        EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0u) << "shadow maps go back to the pool";

        for (Light* light : m_Lights)
            light->SetEnabled(false);
        Quarn::GetScene().GetIntermediateRenderers().Clear(0);
    }
}

// With single lightmaps the forward path leaves lightmapped casters out of the real-time shadows
// (their shadows are in the lightmaps); dual lightmaps in forward keep them in.
TEST_P(ShadowsGLES, ALightmappedBoxCastsARealTimeShadowOnlyWithDualLightmapsInForward)
{
    const struct
    {
        const char* name;
        int lightmapIndex;
        int lightmapsMode; // -1: no lightmap settings
        bool dualInForward;
        bool shadowed;
    } cases[] = {
        {"not lightmapped, single lightmaps", -1, LightmapSettings::kSingleLightmapsMode, false, true},
        {"lightmapped, no lightmap settings", 0, -1, false, false},
        {"lightmapped, single lightmaps", 0, LightmapSettings::kSingleLightmapsMode, true, false},
        {"lightmapped, dual lightmaps not used in forward", 0, LightmapSettings::kDualLightmapsMode, false, false},
        {"lightmapped, dual lightmaps in forward", 0, LightmapSettings::kDualLightmapsMode, true, true},
    };
    const ShadowScene& scene = kShadowScenes[0];
    ASSERT_TRUE(HasShadowMaps(scene.lightType));
    IntermediateRenderer& box = BuildScene(scene);
    Camera& camera = NewCamera();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        box.SetLightmapIndexIntNoDirty(c.lightmapIndex);
        LightmapSettings* settings = nullptr;
        if (c.lightmapsMode >= 0)
        {
            settings = static_cast<LightmapSettings*>(
                Object::Produce(ClassID_LightmapSettings, 0, kMemBaseObject, kObjectCreateLocked));
            settings->Reset();
            settings->SetLightmapsMode(c.lightmapsMode);
            settings->SetUseDualLightmapsInForwardFlag(c.dualInForward);
            settings->AwakeFromLoad(kDefaultAwakeFromLoad);
            SetManagerPtrInContext(kLightmapSettings, settings);
        }
        ClearTo(0, 0, 0, 1);
        Render(camera);
        const RGBA8 shadowed = ReadPixel(scene.shadowedX, 16), lit = ReadPixel(scene.litX, 16);
        if (c.shadowed)
            EXPECT_PRED2(NearPixel, shadowed, (RGBA8{51, 51, 51, 255})) << "in the box's shadow: the ambient only";
        else
            EXPECT_PRED2(NearPixel, shadowed, lit) << "no real-time shadow";
        EXPECT_GT(int(lit.r), 51 + 60);
        if (settings != nullptr)
        {
            SetManagerPtrInContext(kLightmapSettings, nullptr);
            DestroySingleObject(settings);
        }
    }
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

INSTANTIATE_TEST_SUITE_P(GLES, ShadowsGLES, QuarnTest::AllGLESVersions(), QuarnTest::GLESVersionName);

INSTANTIATE_TEST_SUITE_P(GLES, LightingGLES, QuarnTest::AllGLESVersions(), QuarnTest::GLESVersionName);
} // namespace
