// The first scene drawn from a data folder: the builder writes an orthographic camera, a quad game
// object (transform, mesh filter, mesh renderer), its mesh, material and shader; the player loads the
// folder and draws a frame on the real OpenGL ES 2.0 and 3.0 devices. The read-back must equal the
// same scene made in code (a camera and a quad drawn through an intermediate renderer).
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "External/lumaform/Library/IntShader.h"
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
#include "Tests/Runtime/Player/PlayerTestSupport.h"
#include "Tests/Runtime/Shaders/MaterialGLESScene.h"
#include "Tests/Support/GfxDeviceGLESFixture.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tools/DataBuilder/BuiltinShaders.h"
#include "Tools/DataBuilder/DataBuilder.h"

using Quarn::GameObject;
using QuarnTest::RGBA8;

namespace
{
const ColorRGBAf kBackground(0, 0, 1, 1);

void AddGameObject(SerializedFileWriter& writer, int file, GameObject& gameObject)
{
    writer.AddObject(file, gameObject);
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        writer.AddObject(file, *gameObject.GetComponentPtrAtIndex(i));
}

// An orthographic camera at the origin looking along +z, seeing y from -1 to 1.
Camera& AddFirstPixelsCamera(GameObject& gameObject)
{
    Camera& camera = AddComponentOfClass<Camera>(gameObject, ClassID_Camera);
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(1.0F);
    camera.SetClearFlags(kCameraClearSolidColor);
    camera.SetBackgroundColor(kBackground);
    return camera;
}

// The scene in the builder's process: the game objects in "mainData", the assets they use in
// "sharedassets0.assets", so every reference crosses into the other file.
void WriteFirstPixelsScene(SerializedFileWriter& writer, const DataFolderFiles& files)
{
    Shader* shader = static_cast<Shader*>(Object::Produce(ClassID_Shader, 0, kMemBaseObject, kObjectCreateLocked));
    shader->SetName("Test/Color");
    // Unparsed, as the builder writes shaders: the player parses the text when it loads it.
    shader->SetScriptDontDirty(MaterialGLESScene::ColorShaderText(""));
    writer.AddObject(files.sharedAssets, *shader);

    Quarn::Material* material =
        static_cast<Quarn::Material*>(Object::Produce(ClassID_Material, 0, kMemBaseObject, kObjectCreateLocked));
    material->Reset();
    // The quad takes the shader's default colour, green: property names are not interned in the
    // builder's process, whose name table can outlive an earlier engine of the test process.
    material->SetName("Green");
    material->SetShader(shader);
    writer.AddObject(files.sharedAssets, *material);

    Mesh* quad = static_cast<Mesh*>(Object::Produce(ClassID_Mesh, 0, kMemBaseObject, kObjectCreateLocked));
    quad->Reset();
    quad->SetName("Quad");
    const Vector3f corners[4] = {Vector3f(-0.5F, -0.5F, 0), Vector3f(0.5F, -0.5F, 0), Vector3f(-0.5F, 0.5F, 0),
                                 Vector3f(0.5F, 0.5F, 0)};
    const uint32_t indices[6] = {0, 1, 2, 2, 1, 3};
    quad->SetVertices(corners, 4);
    quad->SetIndices(indices, 6, 0, kPrimitiveTriangles);
    writer.AddObject(files.sharedAssets, *quad);

    GameObject& cameraObject = NewGameObject("Camera");
    AddFirstPixelsCamera(cameraObject);
    AddGameObject(writer, files.mainData, cameraObject);

    GameObject& quadObject = NewGameObject("Quad");
    quadObject.GetComponentTransform().SetPosition(Vector3f(0, 0, 5));
    AddComponentOfClass<MeshFilter>(quadObject, ClassID_MeshFilter).SetSharedMesh(PPtr<Mesh>(quad));
    MeshRenderer& renderer = AddComponentOfClass<MeshRenderer>(quadObject, ClassID_MeshRenderer);
    renderer.SetMaterialCount(1);
    renderer.SetMaterial(PPtr<Quarn::Material>(material), 0);
    AddGameObject(writer, files.mainData, quadObject);
}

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

class SceneDataFolderGLES : public PlayerFixture,
                            public ::testing::WithParamInterface<QuarnTest::GLESVersion>,
                            protected QuarnTest::GfxDeviceGLESHarness
{
protected:
    void SetUp() override
    {
        // One engine a process: the shader property names live on after the player's memory manager
        // is gone, so a second player in this process would read freed tables (ctest runs each case
        // in a process of its own).
        static bool sEngineRan = false;
        if (sEngineRan)
            GTEST_SKIP() << "an earlier case of this process ran the engine; run each case alone";
        sEngineRan = true;
        m_FixtureUp = true;
        PlayerFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(GfxDeviceGLESHarness::SetUp(GetParam())) << GetError();
        m_DeviceUp = true;
    }
    void TearDown() override
    {
        if (!m_FixtureUp)
            return;
        // The player lets go of its objects while the device that holds their buffers still lives.
        if (m_Started)
        {
            ReleaseShaderDeviceObjects();
            PlayerCleanup(true, true);
        }
        m_Started = false;
        SetPlayerLoopClock(nullptr);
        if (m_DeviceUp)
            GfxDeviceGLESHarness::TearDown();
        PlayerFixture::TearDown();
    }
    DataFolderContent Content() const override
    {
        const std::string folder = DataFolder();
        return [folder](SerializedFileWriter& writer, const DataFolderFiles& files) {
            AddGlobalManagers(writer, files);
            AddScriptManager(writer, files);
            AddFirstScene(writer, files);
            WriteFirstPixelsScene(writer, files);
            // The error and clear shaders the player takes from the built-in resources.
            WriteBuiltinResources(folder);
        };
    }

    // Destroying a shader leaves its passes' device objects (texture combiners) alive: the loaded
    // shaders free theirs first, the default internal shader that several share once.
    static void ReleaseShaderDeviceObjects()
    {
        std::vector<Object*> shaders;
        Object::FindObjectsOfType(ClassID_Shader, &shaders, false);
        std::set<Lumaform::IntShader*> released;
        for (Object* object : shaders)
            if (Lumaform::IntShader* internal = static_cast<Shader*>(object)->GetLumaformShader())
                if (released.insert(internal).second)
                    internal->MainThreadCleanup();
    }

    std::vector<RGBA8> ReadFrame() const
    {
        std::vector<RGBA8> frame;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                frame.push_back(ReadPixel(x, y));
        return frame;
    }

    // The same scene made in code, drawn by its own camera.
    std::vector<RGBA8> DrawSceneMadeInCode()
    {
        GameObject& cameraObject = NewGameObject("Code Camera");
        Camera& camera = AddFirstPixelsCamera(cameraObject);
        Shader* shader = static_cast<Shader*>(Object::Produce(ClassID_Shader, 0, kMemBaseObject, kObjectCreateLocked));
        shader->SetScript(MaterialGLESScene::ColorShaderText(""));
        Quarn::Material* material = Quarn::Material::CreateMaterial(*shader, 0);
        VBO* vbo = MakeQuads({{-0.5F, -0.5F, 0.5F, 0.5F, 5.0F}});
        QuadRenderer* renderer = new QuadRenderer(vbo);
        renderer->Initialize(Matrix4x4f::identity, AABB(Vector3f(0, 0, 5), Vector3f(0.5F, 0.5F, 0)), material, 0, false,
                             false);
        Quarn::GetScene().GetIntermediateRenderers().Add(renderer, 0);
        ClearTo(0, 0, 0, 1);
        CullResults results;
        camera.Cull(results);
        camera.Render(results, kCameraRenderActivateTarget);
        std::vector<RGBA8> frame = ReadFrame();

        Quarn::GetScene().GetIntermediateRenderers().Clear(0);
        Device().DeleteVBO(vbo);
        DestroySingleObject(material);
        shader->MainThreadCleanup();
        DestroySingleObject(shader);
        DestroyObjectHighLevel(&cameraObject, false);
        return frame;
    }

    bool m_FixtureUp = false;
    bool m_DeviceUp = false;
};

TEST_P(SceneDataFolderGLES, TheLoadedSceneDrawsTheSamePixelsAsTheSceneMadeInCode)
{
    ASSERT_TRUE(StartPlayer());
    GetRenderManager().SetWindowRect(Rectf(0, 0, kSize, kSize));
    GameObject* quadObject = FindGameObject("Quad");
    ASSERT_NE(quadObject, nullptr);
    // The references crossed from "mainData" into the shared assets and resolved.
    MeshRenderer* renderer = quadObject->QueryComponent<MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    MeshFilter* filter = quadObject->QueryComponent<MeshFilter>();
    ASSERT_NE(filter, nullptr);
    Mesh* mesh = filter->GetSharedMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_TRUE(mesh->IsPersistent());
    EXPECT_EQ(renderer->GetMeshUsedForRendering(), mesh) << "the filter handed its mesh to the renderer";
    Quarn::Material* material = renderer->GetMaterial(0);
    ASSERT_NE(material, nullptr);
    ASSERT_NE(material->GetShader(), nullptr);
    EXPECT_STREQ(material->GetShader()->GetName(), "Test/Color");
    ASSERT_NE(FindGameObject("Camera"), nullptr);

    ClearTo(0, 0, 0, 1);
    m_Clock.Advance(0.02);
    ASSERT_TRUE(PlayerLoop());
    const std::vector<RGBA8> loaded = ReadFrame();
    // The quad covers pixels 8 to 23 on both axes; the camera clears the rest.
    EXPECT_EQ(loaded[16 * kSize + 16], (RGBA8{0, 255, 0, 255}));
    EXPECT_EQ(loaded[8 * kSize + 8], (RGBA8{0, 255, 0, 255}));
    EXPECT_EQ(loaded[23 * kSize + 23], (RGBA8{0, 255, 0, 255}));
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
    // The player's scripting stand-in reports the script classes it lacks; nothing else may complain.
    for (const std::string& message : m_Log.Messages())
        if (message.find("Unable to find") == std::string::npos && message.find("Mono Class") == std::string::npos)
            ADD_FAILURE() << message;
}

INSTANTIATE_TEST_SUITE_P(GLES, SceneDataFolderGLES, QuarnTest::AllGLESVersions(), QuarnTest::GLESVersionName);
} // namespace
