// Lighting through a camera on the real OpenGL ES 2.0 and 3.0 devices, checked by read-back: a
// directional main light in the base pass, a light mask that leaves ambient only, a point light's
// additive pass confined to its screen rectangle, and a point light reaching a vertex-lit pass.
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
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Runtime/Camera/FaceMeshesGLES.h"
#include "Tests/Runtime/Shaders/MaterialGLESScene.h"
#include "Tests/Support/GfxDeviceGLESFixture.h"
#include "Tests/Support/ProbeComponent.h"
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

class LightingGLES : public QuarnTest::GfxDeviceGLESFixture
{
protected:
    void SetUp() override
    {
        QuarnTest::GfxDeviceGLESFixture::SetUp();
        if (HasFatalFailure())
            return;
        RegisterClass_Camera();
        RegisterClass_GraphicsSettings();
        RegisterClass_Shader();
        RegisterClass_Material();
        RegisterClass_Light();
        RegisterClass_RenderSettings();
        RegisterClass_HaloManager();
        RegisterClass_ScriptMapper();
        MaterialGLESScene::SetEngineClassIDs(ProbeEngineOptions({ClassID_Camera, ClassID_GraphicsSettings,
                                                                  ClassID_Shader, ClassID_Material, ClassID_Light,
                                                                  ClassID_RenderSettings, ClassID_HaloManager,
                                                                  ClassID_ScriptMapper})
                                                 .classIDs);
        m_Scene.Start(Device());
        m_Started = true;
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
            DestroySingleObject(m_Settings);
            Quarn::GetScene().GetIntermediateRenderers().Clear(0);
            m_Meshes.Clear(Device());
            m_Scene.Stop(Device());
        }
        QuarnTest::GfxDeviceGLESFixture::TearDown();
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
        m_Meshes.Add(Device(), faces, world, LitMaterial(), layer, false);
    }
    // Draws indexed triangles of (position, normal) vertices with the material.
    void AddTriangles(const std::vector<float>& vertices, const std::vector<uint16_t>& indices, const Matrix4x4f& world,
                      int layer, Quarn::Material& material)
    {
        m_Meshes.AddTriangles(Device(), vertices, indices, world, material, layer, false);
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

    MaterialGLESScene m_Scene;
    bool m_Started = false;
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

INSTANTIATE_TEST_SUITE_P(GLES, LightingGLES, QuarnTest::AllGLESVersions(), QuarnTest::GLESVersionName);
} // namespace
