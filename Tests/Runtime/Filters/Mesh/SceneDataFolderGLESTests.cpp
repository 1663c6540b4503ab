// The first scene drawn from a data folder: the builder writes an orthographic camera, a quad game
// object (transform, mesh filter, mesh renderer), its mesh, material and shader; the player loads the
// folder and draws a frame on the real OpenGL ES 2.0 and 3.0 devices. The read-back must equal the
// same scene made in code (a camera and a quad drawn through an intermediate renderer).
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/LodMeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/VBO.h"
#include "Tests/Runtime/Filters/Mesh/FirstPixelsScene.h"
#include "Tests/Runtime/Player/PlayerGLESFixture.h"
#include "Tests/Runtime/Shaders/MaterialGLESScene.h"
#include "Tests/Support/GfxDeviceGLESFixture.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tools/DataBuilder/BuiltinShaders.h"
#include "Tools/DataBuilder/DataBuilder.h"

using Quarn::GameObject;
using QuarnTest::RGBA8;

namespace
{
using FirstPixelsScene::ColorProperty;
using FirstPixelsScene::kQuadColor;

// One quad mesh drawn as it is, without a game object.
class QuadRenderer : public IntermediateRenderer
{
public:
    explicit QuadRenderer(VBO* vbo) : m_VBO(vbo) {}
    void Render(int, const ChannelAssigns& channels) override { m_VBO->DrawVBO(channels, 0, 6, kPrimitiveTriangles, 0, 4); }
    void OnAssetDeleted() override {}

private:
    VBO* m_VBO;
};

class SceneDataFolderGLES : public PlayerGLESFixture
{
protected:
    DataFolderContent Content() const override
    {
        const std::string folder = DataFolder();
        return [folder](SerializedFileWriter& writer, const DataFolderFiles& files) {
            AddGlobalManagers(writer, files);
            AddScriptManager(writer, files);
            AddSceneRenderSettings(writer, files);
            FirstPixelsScene::Write(writer, files);
            // The error and clear shaders the player takes from the built-in resources.
            WriteBuiltinResources(folder);
        };
    }

    std::vector<RGBA8> ReadFrame() const
    {
        std::vector<RGBA8> frame;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                frame.push_back(ReadPixel(x, y));
        return frame;
    }

    // One player frame over a cleared target.
    std::vector<RGBA8> DrawPlayerFrame()
    {
        GetRenderManager().SetWindowRect(Rectf(0, 0, kSize, kSize));
        ClearTo(0, 0, 0, 1);
        m_Clock.Advance(0.02);
        EXPECT_TRUE(PlayerLoop());
        return ReadFrame();
    }

    // The same scene made in code, drawn by its own camera.
    std::vector<RGBA8> DrawSceneMadeInCode()
    {
        GameObject& cameraObject = NewGameObject("Code Camera");
        Camera& camera = FirstPixelsScene::AddCamera(cameraObject);
        Shader* shader = static_cast<Shader*>(Object::Produce(ClassID_Shader, 0, kMemBaseObject, kObjectCreateLocked));
        shader->SetScript(MaterialGLESScene::ColorShaderText(""));
        Quarn::Material* material = Quarn::Material::CreateMaterial(*shader, 0);
        material->SetColor(ColorProperty(), kQuadColor);
        VBO* vbo = MakeQuads({{-0.5F, -0.5F, 0.5F, 0.5F, 5.0F}});
        QuadRenderer* renderer = new QuadRenderer(vbo);
        renderer->Initialize(Matrix4x4f::identity, AABB(Vector3f(0, 0, 5), Vector3f(0.5F, 0.5F, 0)), material, 0, false,
                             false);
        Quarn::GetScene().GetIntermediateRenderers().Add(renderer, 0);
        ClearTo(0, 0, 0, 1);
        {
            // The results hand their arrays back to the camera: they go first.
            CullResults results;
            camera.Cull(results);
            camera.Render(results, kCameraRenderActivateTarget);
        }
        std::vector<RGBA8> frame = ReadFrame();

        Quarn::GetScene().GetIntermediateRenderers().Clear(0);
        Device().DeleteVBO(vbo);
        DestroySingleObject(material);
        shader->MainThreadCleanup();
        DestroySingleObject(shader);
        DestroyObjectHighLevel(&cameraObject, false);
        return frame;
    }

};

TEST_P(SceneDataFolderGLES, TheLoadedSceneDrawsTheSamePixelsAsTheSceneMadeInCode)
{
    ASSERT_TRUE(StartPlayer());
    GameObject* quadObject = FindGameObject("Quad");
    ASSERT_NE(quadObject, nullptr);
    // The references crossed from "mainData" into the shared assets and resolved.
    MeshRenderer* renderer = quadObject->QueryComponent<MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    MeshFilter* filter = quadObject->QueryComponent<MeshFilter>();
    ASSERT_NE(filter, nullptr);
    Mesh* mesh = filter->GetSharedMesh();
    ASSERT_NE(mesh, nullptr) << m_Log.ConsoleText();
    EXPECT_TRUE(mesh->IsPersistent());
    EXPECT_EQ(renderer->GetMeshUsedForRendering(), mesh) << "the filter handed its mesh to the renderer";
    Quarn::Material* material = renderer->GetMaterial(0);
    ASSERT_NE(material, nullptr);
    ASSERT_NE(material->GetShader(), nullptr);
    EXPECT_STREQ(material->GetShader()->GetName(), "Test/Color");
    ASSERT_NE(FindGameObject("Camera"), nullptr);

    const std::vector<RGBA8> loaded = DrawPlayerFrame();
    // The quad covers pixels 8 to 23 on both axes; the camera clears the rest.
    EXPECT_EQ(loaded[16 * kSize + 16], (RGBA8{255, 255, 0, 255}));
    EXPECT_EQ(loaded[8 * kSize + 8], (RGBA8{255, 255, 0, 255}));
    EXPECT_EQ(loaded[23 * kSize + 23], (RGBA8{255, 255, 0, 255}));
    EXPECT_EQ(loaded[16 * kSize + 7], (RGBA8{0, 0, 255, 255}));
    EXPECT_EQ(loaded[16 * kSize + 24], (RGBA8{0, 0, 255, 255}));
    EXPECT_EQ(loaded[0], (RGBA8{0, 0, 255, 255}));

    // The loaded scene steps aside for the one made in code.
    quadObject->SetSelfActive(false);
    FindGameObject("Camera")->SetSelfActive(false);
    const std::vector<RGBA8> madeInCode = DrawSceneMadeInCode();
    int differing = 0;
    for (size_t i = 0; i < loaded.size(); ++i)
        differing += loaded[i] == madeInCode[i] ? 0 : 1;
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
    ExpectOnlyScriptingComplaints();
}

// The player cleans up, the run time with it, and a second engine of the process loads and draws the
// same folder: the shader property names and the built-in name tables survive the first memory
// manager (the builder's process forked from this one interns names too), and the loaded shaders'
// device objects go with the first player (LeakSanitizer in the address build).
TEST_P(SceneDataFolderGLES, ASecondEngineOfTheProcessDrawsTheSameFrameWithTheSameNames)
{
    const Lumaform::FastPropertyName color = ColorProperty();
    ASSERT_TRUE(StartPlayer());
    const std::vector<RGBA8> first = DrawPlayerFrame();
    EXPECT_EQ(first[16 * kSize + 16], (RGBA8{255, 255, 0, 255}));
    Lumaform::FastPropertyName userName;
    userName.Init("_NamedInTheFirstEngine");
    Lumaform::FastPropertyName builtinName;
    builtinName.Init("_Time");
    ASSERT_TRUE(builtinName.IsBuiltinVector());

    TearDown();
    SetUp();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(StartPlayer());
    EXPECT_EQ(DrawPlayerFrame(), first);

    EXPECT_EQ(ColorProperty(), color);
    EXPECT_STREQ(userName.GetName(), "_NamedInTheFirstEngine");
    Lumaform::FastPropertyName again;
    again.Init("_NamedInTheFirstEngine");
    EXPECT_EQ(again, userName);
    again.Init("_Time");
    EXPECT_EQ(again, builtinName);
    again.Init("_WorldSpaceCameraPos");
    EXPECT_TRUE(again.IsBuiltinVector()) << "the built-in look-ups answer in the second engine";
    EXPECT_STREQ(again.GetName(), "_WorldSpaceCameraPos");
    ExpectOnlyScriptingComplaints();
}

INSTANTIATE_TEST_SUITE_P(GLES, SceneDataFolderGLES, QuarnTest::AllGLESVersions(), QuarnTest::GLESVersionName);
} // namespace
