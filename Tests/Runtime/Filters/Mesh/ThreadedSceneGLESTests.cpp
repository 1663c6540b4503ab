// One scene from a data folder drawn by the player's camera loop twice: on the real OpenGL ES
// device made directly, and through a threaded client whose render thread owns the context and
// replays onto the same kind of device. The folder's scene has twenty small cubes the loop may
// batch besides the quad; once it is loaded, a camera drawing into a render texture, a textured
// quad and two tinted sprites join it. Both read-backs (the back buffer and the render texture)
// must be byte-identical; over the threadable recorder the two logs must be the same calls.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/LodMeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/GfxDevice/opengles20/ContextHooksGLES20.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/opengles20/RenderSurfaceGLES20.h"
#include "Runtime/GfxDevice/opengles30/DataBufferGLES30.h"
#include "Runtime/GfxDevice/opengles30/GfxDeviceGLES30.h"
#include "Runtime/GfxDevice/opengles30/RenderSurfaceGLES30.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Filters/Mesh/SpriteRenderer.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/SpriteFrame.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Tests/Runtime/Filters/Mesh/FirstPixelsScene.h"
#include "Tests/Runtime/Player/PlayerTestSupport.h"
#include "Tests/Support/GLContextFixture.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tests/Support/SettingsSeams.h"
#include "Tests/Support/ThreadableRecordingGfxDevice.h"
#include "Tools/DataBuilder/BuiltinShaders.h"
#include "Tools/DataBuilder/DataBuilder.h"

using Quarn::GameObject;
using QuarnTest::GLESVersion;

namespace
{
constexpr int kSize = 32;
constexpr int kTargetSize = 16;

// The context the render thread takes through the devices' hooks; never current on two threads.
const QuarnTest::HeadlessGLContext* s_Context = nullptr;
std::atomic<int> s_CurrentOn{0};
std::atomic<bool> s_SharedOnce{false};

void Acquire()
{
    if (s_CurrentOn.fetch_add(1) != 0)
        s_SharedOnce = true;
    s_Context->MakeCurrent();
}

void Release()
{
    s_Context->ReleaseCurrent();
    s_CurrentOn.fetch_sub(1);
}

// A cube of half-size h around the origin, eight corners.
Mesh* WriteCube(SerializedFileWriter& writer, int file, float h)
{
    Mesh* cube = static_cast<Mesh*>(Object::Produce(ClassID_Mesh, 0, kMemBaseObject, kObjectCreateLocked));
    cube->Reset();
    cube->SetName("Cube");
    Vector3f corners[8];
    for (int i = 0; i < 8; ++i)
        corners[i] = Vector3f(i & 1 ? h : -h, i & 2 ? h : -h, i & 4 ? h : -h);
    const uint32_t indices[36] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                  2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    cube->SetVertices(corners, 8);
    cube->SetIndices(indices, 36, 0, kPrimitiveTriangles);
    writer.AddObject(file, *cube);
    return cube;
}

// The first scene and twenty cubes sharing the quad's material.
void WriteScene(SerializedFileWriter& writer, const DataFolderFiles& files)
{
    Quarn::Material* material = nullptr;
    FirstPixelsScene::Write(writer, files, &material);

    Mesh* cube = WriteCube(writer, files.sharedAssets, 0.0625F);
    for (int i = 0; i < 20; ++i)
    {
        GameObject& cubeObject = NewGameObject("Cube");
        cubeObject.GetComponentTransform().SetPosition(
            Vector3f(-0.75F + 0.375F * float(i % 5), -0.75F + 0.5F * float(i / 5), 4.0F));
        AddComponentOfClass<MeshFilter>(cubeObject, ClassID_MeshFilter).SetSharedMesh(PPtr<Mesh>(cube));
        MeshRenderer& renderer = AddComponentOfClass<MeshRenderer>(cubeObject, ClassID_MeshRenderer);
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(PPtr<Quarn::Material>(material), 0);
        FirstPixelsScene::AddGameObject(writer, files.mainData, cubeObject);
    }
}

class SceneFixture : public PlayerFolderFixture
{
protected:
    DataFolderContent Content() const override
    {
        const std::string folder = DataFolder();
        return [folder](SerializedFileWriter& writer, const DataFolderFiles& files) {
            AddGlobalManagers(writer, files);
            AddScriptManager(writer, files);
            AddSceneRenderSettings(writer, files);
            WriteScene(writer, files);
            WriteBuiltinResources(folder);
        };
    }

    // One player frame over a cleared target.
    void DrawFrame()
    {
        GetRecordingScreenManager()->SetScreen(kSize, kSize, false);
        GetRenderManager().SetWindowRect(Rectf(0, 0, kSize, kSize));
        const float black[4] = {0, 0, 0, 1};
        GetGfxDevice().Clear(7, black, 1.0F, 0);
        m_Clock.Advance(1.0 / 60.0);
        ASSERT_TRUE(PlayerLoop());
    }

    // A textured quad and two tinted sprites that may batch, over one 2 x 2 texture, drawn by a
    // texture-times-vertex-colour shader.
    TextureID AddTexturedObjects()
    {
        Texture2D& texture = *CreateObjectFromCode<Texture2D>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
        EXPECT_TRUE(texture.InitTexture(2, 2, kTexFormatRGBA32, 0, 1, 0));
        const uint8_t texels[16] = {200, 100, 40, 255, 60, 220, 120, 255, 20, 40, 240, 255, 250, 250, 250, 255};
        std::memcpy(texture.GetRawImageData(), texels, sizeof(texels));
        texture.GetSettings().m_FilterMode = kTexFilterNearest;
        texture.Apply(false, false);
        Shader* shader = static_cast<Shader*>(Object::Produce(ClassID_Shader, 0, kMemBaseObject, kObjectCreateLocked));
        shader->SetScript(TintedTextureShaderText());
        Quarn::Material* material = Quarn::Material::CreateMaterial(*shader, 0);
        Lumaform::FastPropertyName mainTex;
        mainTex.Init("_MainTex");
        material->SetTexture(mainTex, &texture);

        Mesh& quad = *CreateObjectFromCode<Mesh>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
        const Vector3f positions[4] = {{0.6F, 0.6F, 0}, {1, 0.6F, 0}, {1, 1, 0}, {0.6F, 1, 0}};
        const Vector2f uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        const ColorRGBA32 white[4] = {ColorRGBA32(255, 255, 255, 255), ColorRGBA32(255, 255, 255, 255),
                                      ColorRGBA32(255, 255, 255, 255), ColorRGBA32(255, 255, 255, 255)};
        quad.SetVertices(positions, 4);
        quad.SetUv(0, uv, 4);
        quad.SetColors(white, 4);
        const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
        quad.SetIndices(indices, 6, 0, kPrimitiveTriangles);
        GameObject& quadObject = NewGameObject("Textured Quad");
        quadObject.GetComponentTransform().SetPosition(Vector3f(0, 0, 3));
        AddComponentOfClass<MeshFilter>(quadObject, ClassID_MeshFilter).SetSharedMesh(PPtr<Mesh>(&quad));
        MeshRenderer& quadRenderer = AddComponentOfClass<MeshRenderer>(quadObject, ClassID_MeshRenderer);
        quadRenderer.SetMaterialCount(1);
        quadRenderer.SetMaterial(PPtr<Quarn::Material>(material), 0);

        Sprite& sprite = *CreateObjectFromCode<Sprite>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
        // Eight pixels per unit: the sprite spans a quarter of a unit.
        sprite.Initialize(&texture, Rectf(0, 0, 2, 2), Vector2f(0.5F, 0.5F), 8, 0, kSpriteMeshTypeFullRect, Vector4f());
        sprite.AwakeFromLoad(kDefaultAwakeFromLoad);
        for (const float x : {-0.8F, -0.5F})
        {
            GameObject& spriteObject = NewGameObject("Sprite");
            spriteObject.GetComponentTransform().SetPosition(Vector3f(x, 0.85F, 3));
            SpriteRenderer& renderer = AddComponentOfClass<SpriteRenderer>(spriteObject, ClassID_SpriteRenderer);
            renderer.SetSprite(PPtr<Sprite>(&sprite));
            renderer.SetColor(ColorRGBAf(1.0F, 0.0F, 1.0F, 1.0F));
            renderer.SetMaterialCount(1);
            renderer.SetMaterial(PPtr<Quarn::Material>(material), 0);
        }
        return texture.GetTextureID();
    }

    static std::string TintedTextureShaderText()
    {
        const std::string program =
            "#ifdef VERTEX\nattribute vec4 _glesVertex;\nattribute vec4 _glesColor;\nattribute vec4 _glesMultiTexCoord0;\n"
            "uniform mat4 glstate_matrix_mvp;\nvarying lowp vec4 color;\nvarying vec2 uv;\n"
            "void main() { color = _glesColor; uv = _glesMultiTexCoord0.xy; gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
            "#endif\n#ifdef FRAGMENT\nuniform sampler2D _MainTex;\nvarying lowp vec4 color;\nvarying vec2 uv;\n"
            "void main() { gl_FragColor = texture2D(_MainTex, uv) * color; }\n#endif\n";
        return "Shader \"Test/TintedTexture\" { Properties { _MainTex (\"Texture\", 2D) = \"white\" {} } SubShader { Pass "
               "{ Cull Off ZTest Always ZWrite Off Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n" +
               program + "\" } SubProgram \"gles3 \" { \"!!GLES3\n" + program + "\" } } } } }";
    }

    // A camera drawing the loaded scene into a render texture before the main camera.
    RenderTexture* AddTargetCamera()
    {
        RenderTexture* target =
            CreateObjectFromCode<RenderTexture>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
        target->SetWidth(kTargetSize);
        target->SetHeight(kTargetSize);
        GameObject& targetCamera = NewGameObject("Target Camera");
        Camera& camera = FirstPixelsScene::AddCamera(targetCamera);
        camera.SetBackgroundColor(ColorRGBAf(0, 1, 0, 1));
        camera.SetDepth(-1);
        camera.SetTargetTexture(target);
        return target;
    }

    // The player let go of its objects while the device that holds their buffers still lives.
    void StopPlayer()
    {
        if (m_Started)
            PlayerCleanup(true, true);
        m_Started = false;
        SetPlayerLoopClock(nullptr);
    }
};

// The real OpenGL ES device, made directly (creation flag 0x4) or under a threaded client (0x1).
class ThreadedSceneGLES : public SceneFixture, public testing::WithParamInterface<GLESVersion>
{
protected:
    bool ES3() const { return GetParam() == GLESVersion::kGLES3; }
    GfxDeviceRenderer Renderer() const { return ES3() ? kGfxRendererOpenGLES30 : kGfxRendererOpenGLES20; }

    void MakeDevice(uint32_t flags)
    {
        QuarnTest::GLContextParams params;
        params.version = GetParam();
        params.width = params.height = kSize;
        params.depthBuffer = params.stencilBuffer = true;
        m_Context = std::make_unique<QuarnTest::HeadlessGLContext>(params);
        ASSERT_TRUE(m_Context->IsValid()) << m_Context->GetError();
        s_Context = m_Context.get();
        s_CurrentOn = 1;
        s_SharedOnce = false;
        m_Threaded = (flags & kGfxCreateThreaded) != 0;
        ContextHooksGLES20 hooks = ES3() ? GetContextHooksGLES30() : GetContextHooksGLES20();
        hooks.acquire = Acquire;
        hooks.release = Release;
        SetHooks(m_Threaded ? &hooks : nullptr);
        m_SavedCaps = gGraphicsCaps;
        gles::ForgetGLExtensions();
        TextureIdMap::Initialize();
        if (ES3())
            RegisterGLES30GfxDevice();
        else
            RegisterGLES20GfxDevice();
        {
            LogCapture quiet;
            m_Device = CreateClientGfxDevice(Renderer(), flags);
        }
        ASSERT_NE(nullptr, m_Device);
        if (!m_Threaded)
            SetRealGfxDevice(m_Device);
        SetGfxDevice(m_Device);
        gGraphicsCaps.maxTextureSize = 4096;

        // The view's surfaces are made on the thread that holds the context.
        m_Device->AcquireThreadOwnership();
        const unsigned fbo = m_Context->GetFramebuffer();
        if (ES3())
        {
            m_Color = QuarnCreateUpdateExternalColorSurfaceGLES30(nullptr, 0, 0, kSize, kSize, true, 1, true);
            m_Depth = QuarnCreateUpdateExternalDepthSurfaceGLES30(nullptr, 0, 0, kSize, kSize, true, 1, true);
            internal::RegisterExternalFBOGLES30(m_Color, m_Depth, fbo);
            internal::SetExternalDefaultFBOGLES30(m_Color, m_Depth);
        }
        else
        {
            m_Color = QuarnCreateUpdateExternalColorSurfaceGLES2(nullptr, 0, 0, kSize, kSize, true, 1, true);
            m_Depth = QuarnCreateUpdateExternalDepthSurfaceGLES2(nullptr, 0, 0, kSize, kSize, true, 1, true);
            gles2::RegisterExternalFBO(m_Color, m_Depth, fbo);
            gles2::SetExternalDefaultFBO(m_Color, m_Depth);
        }
        m_Device->ReleaseThreadOwnership();
        m_Device->BeginFrame();
        m_Device->SetViewport(0, 0, kSize, kSize);
    }

    void DestroyDevice()
    {
        if (!m_Device)
            return;
        m_Device->FinishRendering();
        m_Device->AcquireThreadOwnership();
        if (ES3())
        {
            ClearFixedFunctionProgramsGLES30();
            QuarnDestroyExternalColorSurfaceGLES30(m_Color);
            QuarnDestroyExternalDepthSurfaceGLES30(m_Depth);
        }
        else
            ClearFixedFunctionPrograms();
        m_Device->ReleaseThreadOwnership();
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
        delete m_Device;
        m_Device = nullptr;
        // The render thread gave the context up as it ended.
        if (!m_Context->IsCurrent())
            m_Context->MakeCurrent();
        if (ES3())
            GetBufferManagerGLES30().DeleteAll();
        else
        {
            QuarnDestroyExternalColorSurfaceGLES2(m_Color);
            QuarnDestroyExternalDepthSurfaceGLES2(m_Depth);
        }
        EXPECT_FALSE(s_SharedOnce.load()) << "the context was current on two threads at once";
        SetGfxThreadingMode(kGfxThreadingModeDirect);
        RegisterGfxDeviceCreator(Renderer(), nullptr);
        SetHooks(nullptr);
        gGraphicsCaps = m_SavedCaps;
        m_Context.reset();
        s_Context = nullptr;
    }

    void SetHooks(const ContextHooksGLES20* hooks)
    {
        if (ES3())
            SetContextHooksGLES30(hooks);
        else
            SetContextHooksGLES20(hooks);
    }

    void TearDown() override
    {
        StopPlayer();
        DestroyDevice();
        SceneFixture::TearDown();
    }

    // What the frame left in the render texture and on the back buffer, read through the device.
    struct Frame
    {
        std::vector<uint8_t> target;
        std::vector<uint8_t> back;
    };
    Frame DrawAndRead()
    {
        Frame frame;
        RenderTexture* target = AddTargetCamera();
        AddTexturedObjects();
        DrawFrame();
        frame.target.assign(size_t(kTargetSize * kTargetSize * 4), 0);
        EXPECT_TRUE(RenderTexture::SetActive(target));
        EXPECT_TRUE(GetGfxDevice().CaptureScreenshot(0, 0, kTargetSize, kTargetSize, frame.target.data()));
        EXPECT_TRUE(RenderTexture::SetActive(nullptr));
        frame.back.assign(size_t(kSize * kSize * 4), 0);
        EXPECT_TRUE(GetGfxDevice().CaptureScreenshot(0, 0, kSize, kSize, frame.back.data()));
        return frame;
    }

    Frame RunWith(uint32_t flags)
    {
        MakeDevice(flags);
        if (HasFatalFailure())
            return Frame();
        if (m_Threaded)
        {
            auto* client = dynamic_cast<GfxDeviceClient*>(m_Device);
            EXPECT_TRUE(client && client->IsThreaded() && client->GetGfxDeviceWorker()->HasThread());
        }
        EXPECT_TRUE(StartPlayer()) << m_Log.ConsoleText();
        Frame frame = DrawAndRead();
        StopPlayer();
        DestroyDevice();
        return frame;
    }

    std::unique_ptr<QuarnTest::HeadlessGLContext> m_Context;
    GfxDevice* m_Device = nullptr;
    bool m_Threaded = false;
    GraphicsCaps m_SavedCaps;
    RenderSurfaceBase* m_Color = nullptr;
    RenderSurfaceBase* m_Depth = nullptr;
};

std::vector<uint8_t> Pixel(const std::vector<uint8_t>& rgba, int size, int x, int y)
{
    const size_t at = size_t(y * size + x) * 4;
    return std::vector<uint8_t>(rgba.begin() + long(at), rgba.begin() + long(at) + 4);
}

TEST_P(ThreadedSceneGLES, TheThreadedClientReadsBackTheBytesOfTheDeviceMadeDirectly)
{
    const Frame direct = RunWith(kGfxCreateRealDevice);
    ASSERT_FALSE(HasFailure());
    // The frame drew at all: the quad's centre, a cube, the cleared corner, the textured quad's
    // texels and a sprite's tinted texel; the render texture's camera cleared green around its quad.
    const std::vector<uint8_t> yellow = {255, 255, 0, 255};
    ASSERT_EQ(size_t(kSize * kSize * 4), direct.back.size());
    EXPECT_EQ(yellow, Pixel(direct.back, kSize, 16, 16));
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 255, 255}), Pixel(direct.back, kSize, 0, 31));
    EXPECT_EQ(yellow, Pixel(direct.back, kSize, 4, 4)) << "the first cube";
    EXPECT_EQ(yellow, Pixel(direct.target, kTargetSize, 8, 8));
    EXPECT_EQ((std::vector<uint8_t>{250, 250, 250, 255}), Pixel(direct.back, kSize, 30, 30)) << "the textured quad";
    EXPECT_EQ((std::vector<uint8_t>{20, 40, 240, 255}), Pixel(direct.back, kSize, 26, 30));
    EXPECT_EQ((std::vector<uint8_t>{200, 0, 40, 255}), Pixel(direct.back, kSize, 2, 28)) << "a sprite, tinted";
    EXPECT_EQ((std::vector<uint8_t>{0, 255, 0, 255}), Pixel(direct.target, kTargetSize, 0, 15));

    SceneFixture::TearDown();
    SceneFixture::SetUp();
    ASSERT_FALSE(HasFatalFailure());
    const Frame threaded = RunWith(kGfxCreateThreaded);
    EXPECT_EQ(direct.back, threaded.back);
    EXPECT_EQ(direct.target, threaded.target);
}

// The threadable recorder as the real device: a frame of the loaded scene with the render-texture
// camera and the textured objects gives the same calls, in the same order with the same arguments, made directly and
// replayed by the render thread. The client's own answers are no calls of the device: a state
// object of a description it made before, and an invert flag equal to the current one.
class ThreadedSceneRecorder : public SceneFixture
{
protected:
    std::vector<std::string> RunWith(uint32_t flags)
    {
        RegisterThreadableRecordingGfxDevice();
        GfxDevice* device;
        {
            LogCapture quiet;
            device = CreateClientGfxDevice(kGfxRendererNull, flags);
        }
        EXPECT_NE(nullptr, device);
        if (!device)
            return {};
        if ((flags & kGfxCreateThreaded) == 0)
            SetRealGfxDevice(device);
        SetGfxDevice(device);
        ThreadableRecordingGfxDevice* recorder = LastThreadableRecordingGfxDevice();
        EXPECT_TRUE(StartPlayer()) << m_Log.ConsoleText();
        RenderTexture* target = AddTargetCamera();
        const TextureID textured = AddTexturedObjects();
        // The recorder makes colour surfaces of the render texture's size and format.
        gGraphicsCaps.maxRenderTextureSize = 4096;
        gGraphicsCaps.supportsRenderTextureFormat[target->GetColorFormat()] = true;
        device->FinishRendering();
        recorder->ClearCalls();
        DrawFrame();
        device->FinishRendering();
        std::vector<std::string> calls = recorder->Calls();
        const TextureID targetID = target->GetTextureID(); // made with its surfaces
        StopPlayer();
        device->FinishRendering();
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
        delete device;
        SetGfxThreadingMode(kGfxThreadingModeDirect);
        RegisterGfxDeviceCreator(kGfxRendererNull, nullptr);
        return Normalized(calls, {targetID, textured});
    }

    // Texture ids count on through the process: the render texture's is "T", the sprite texture's
    // "S", also where a property block carries it as a float's bits.
    static std::vector<std::string> Normalized(const std::vector<std::string>& calls, const std::vector<TextureID>& ids)
    {
        std::map<std::string, std::string> names;
        const char* const letters[] = {"T", "S"};
        for (size_t i = 0; i < ids.size() && i < 2; ++i)
        {
            names[std::to_string(ids[i].m_ID)] = letters[i];
            names["rs" + std::to_string(ids[i].m_ID)] = std::string("rs") + letters[i];
            float bits;
            std::memcpy(&bits, &ids[i].m_ID, sizeof(bits));
            names[RecordedFloats(&bits, 1)] = letters[i];
        }
        std::vector<std::string> out;
        std::set<std::string> madeStates;
        std::string invert = "SetInvertProjectionMatrix 0"; // as both devices start
        for (std::string call : calls)
        {
            if (call == "FinishRendering")
                continue;
            if (call.rfind("Create", 0) == 0 && call.find("State ") != std::string::npos && !madeStates.insert(call).second)
                continue;
            if (call.rfind("SetInvertProjectionMatrix", 0) == 0)
            {
                if (call == invert)
                    continue;
                invert = call;
            }
            // The threadable form carries the first stage's colour besides the handle.
            if (call.rfind("SetTextureCombinersThreadable ", 0) == 0)
                call = "SetTextureCombiners " + call.substr(30, call.find(' ', 30) - 30);
            std::string named;
            size_t start = 0;
            while (start <= call.size())
            {
                const size_t end = std::min(call.find(' ', start), call.size());
                const std::string token = call.substr(start, end - start);
                const auto found = names.find(token);
                named += found != names.end() ? found->second : token;
                if (end < call.size())
                    named += ' ';
                start = end + 1;
            }
            out.push_back(named);
        }
        return out;
    }
};

TEST_F(ThreadedSceneRecorder, AFrameGivesTheDeviceTheSameCallsDirectlyAndThroughTheRenderThread)
{
    const std::vector<std::string> direct = RunWith(kGfxCreateRealDevice);
    ASSERT_FALSE(HasFailure());
    SceneFixture::TearDown();
    SceneFixture::SetUp();
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<std::string> threaded = RunWith(kGfxCreateThreaded);
    auto count = [&](const char* prefix) {
        int n = 0;
        for (const std::string& call : direct)
            n += call.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    };
    EXPECT_GE(count("SetRenderTargets 1 rsT"), 1) << "the render texture";
    EXPECT_GE(count("SetRenderTargets 1 back"), 1);
    EXPECT_GE(count("VBO.DrawVBO") + count("EndDynamicBatching"), 2);
    EXPECT_EQ(direct, threaded);
}

INSTANTIATE_TEST_SUITE_P(GLES, ThreadedSceneGLES, QuarnTest::AllGLESVersions(), QuarnTest::GLESVersionName);
} // namespace
