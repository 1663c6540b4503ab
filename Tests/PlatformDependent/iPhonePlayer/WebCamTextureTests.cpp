// The web-camera texture over the shell's camera capture and the camera stand-in, with the engine's
// OpenGL ES 3.0 device on the shell's main context: frames arrive on the main queue as real
// textures the engine texture is pointed at.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "Classes/CameraCapture.h"
#include "Classes/Quarn/CVTextureCache.h"
#include "Classes/Quarn/DisplayManager.h"
#include "Platform/CoreVideo/CoreVideo.h"
#include "Platform/EAGL/EAGL.h"
#include "Platform/Metal/Metal.h"
#include "Platform/UIKit/MainQueue.h"
#include "PlatformDependent/iPhonePlayer/WebCamTexture.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/TexturesMetal.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/GfxDevice/opengles30/DataBufferGLES30.h"
#include "Runtime/GfxDevice/opengles30/GfxDeviceGLES30.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Classes/ShellFixture.h"
#include "Tests/Support/GLContextFixture.h"
#include "Tests/Support/EngineBootstrap.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// Runs the shell, an engine and a real OpenGL ES 3.0 device together, so a camera frame can be
// followed from delivery to drawn pixels. Delivery only queues work: a test has to run the main
// queue and then UpdateVideoTextures before the engine texture shows the frame.
class WebCam : public QuarnTest::ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        AVCaptureStandInReset();
        CVStandInReset();
        Launch(apiOpenGLES3, true);
        InitGraphics();
        // The device is created on whichever context is current, so the shell's main context must
        // be set before CreateGLES30GfxDevice runs.
        EAGLContext::SetCurrentContext(QuarnGetMainScreenContextGLES());
        RegisterClass_WebCamTexture();
        EngineBootstrapOptions options;
        options.classIDs = {ClassID_Texture};
        m_Engine = new ScopedEngine(options);
        // Taken before the device is created and put back after it is deleted, so changes to the
        // global capabilities stay inside one test.
        m_SavedCaps = gGraphicsCaps;
        gles::ForgetGLExtensions();
        TextureIdMap::Initialize();
        {
            // Swallows the messages of device creation, so they don't mix with the logs a test
            // checks.
            LogCapture quiet;
            m_Device = CreateGLES30GfxDevice();
        }
        ASSERT_NE(nullptr, m_Device);
        SetRealGfxDevice(m_Device);
        SetGfxDevice(m_Device);
    }
    void TearDown() override
    {
        // Frames still queued are run while the engine and the device exist. Left in the queue,
        // they would run during a later test.
        while (RunMainQueueOnce() > 0)
        {
        }
        // The engine goes first, while the device is still registered, so cleanup of its objects
        // that reaches for the device finds one.
        delete m_Engine;
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
        delete m_Device;
        GetBufferManagerGLES30().DeleteAll();
        gGraphicsCaps = m_SavedCaps;
        AVCaptureStandInReset();
        CVStandInReset();
        ShellFixture::TearDown();
    }
    // Relies on the class registration in SetUp. A test that checks what destruction does calls
    // DestroySingleObject itself.
    static WebCamTexture* NewWebCam()
    {
        return static_cast<WebCamTexture*>(Object::Produce(ClassID_WebCamTexture, 0, kMemBaseObject, kObjectCreateLocked));
    }
    // Valid only while a session is open: after a failed Play or after a stop the capture record
    // is null.
    static CameraCaptureController& Controller(const WebCamTexture& texture)
    {
        return *static_cast<CameraCaptureController*>(texture.GetCaptureRecord()->session);
    }
    static std::array<int, 4> PatternBGRA(uint32_t frame, int x, int y)
    {
        uint8_t bgra[4];
        AVCapturePatternPixel(frame, x, y, bgra);
        return {bgra[0], bgra[1], bgra[2], bgra[3]};
    }

    // Draws whatever texture unit 0 has bound over a width x height target and reads it back (RGBA,
    // rows bottom first).
    static std::vector<uint8_t> DrawBoundTexture(int width, int height)
    {
        std::string log;
        // The shader maps clip positions -1..1 to texture coordinates 0..1. With a target as large
        // as the texture, each pixel centre falls on a texel centre, so the colours can be
        // compared exactly.
        const GLuint program = QuarnTest::BuildGLProgram(
            "attribute vec2 pos; varying vec2 uv; void main() { uv = pos * 0.5 + 0.5; gl_Position = vec4(pos, 0.0, 1.0); }",
            "precision mediump float; uniform sampler2D tex; varying vec2 uv; void main() { gl_FragColor = texture2D(tex, uv); }",
            log, {"pos"});
        if (program == 0)
        {
            ADD_FAILURE() << log;
            return {};
        }
        GLuint target = 0, framebuffer = 0;
        // The target is created on unit 1 because binding it on unit 0 would replace the texture
        // under test.
        glActiveTexture(GL_TEXTURE1);
        glGenTextures(1, &target);
        glBindTexture(GL_TEXTURE_2D, target);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
        glActiveTexture(GL_TEXTURE0);
        // With the default vertex array bound, the quad's attribute setup can't alter a vertex
        // array owned by the engine.
        glBindVertexArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        // Any of these could drop or change fragments if the engine left it enabled, and the
        // read-back would then differ from the texture.
        for (GLenum state : {GL_BLEND, GL_DEPTH_TEST, GL_CULL_FACE, GL_SCISSOR_TEST, GL_STENCIL_TEST})
            glDisable(state);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glViewport(0, 0, width, height);
        glUseProgram(program);
        glUniform1i(glGetUniformLocation(program, "tex"), 0);
        QuarnTest::DrawFullScreenQuad(0);
        std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4, 0);
        // An RGBA row is a multiple of four bytes, so the default pack alignment adds no padding.
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glUseProgram(0);
        glDeleteProgram(program);
        // Deleting the bound framebuffer makes framebuffer 0 current. The binding from before the
        // call is not restored.
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &target);
        return pixels;
    }

    ScopedEngine* m_Engine = nullptr;
    GfxDevice* m_Device = nullptr;
    GraphicsCaps m_SavedCaps;
};

TEST_F(WebCam, DevicesGetUniqueNamesAndOnlyAListedNameOpensASession)
{
    auto back = AVCaptureAddDevice("X", AVCaptureDevicePositionBack);
    auto front = AVCaptureAddDevice("X", AVCaptureDevicePositionFront);
    AVCaptureAddDevice("X", AVCaptureDevicePositionBack);
    AVCaptureAddDevice("X 1", AVCaptureDevicePositionBack);
    std::vector<std::pair<std::string, bool>> listed;
    for (const MonoWebCamDevice& device : WebCamTexture::GetDevices())
        listed.emplace_back(device.name, device.frontFacing);
    // A taken name gets " 1", then " 2" and so on appended to what is already there until it is
    // unique. The third device goes from "X" to "X 1" to "X 1 2", and the fourth, itself named "X
    // 1", becomes "X 1 1".
    EXPECT_THAT(listed, ::testing::ElementsAre(std::make_pair(std::string("X"), false), std::make_pair(std::string("X 1"), true),
                                               std::make_pair(std::string("X 1 2"), false),
                                               std::make_pair(std::string("X 1 1"), false)));

    WebCamTexture* unknown = NewWebCam();
    unknown->SetDevice("Z");
    {
        LogCapture log;
        unknown->Play();
        EXPECT_THAT(log.Messages(), ::testing::ElementsAre("Cannot find webcam device Z."));
    }
    EXPECT_FALSE(unknown->IsRunning());
    EXPECT_TRUE(unknown->IsPlaying()) << "a failed open still counts as playing";
    EXPECT_EQ(nullptr, unknown->GetCaptureRecord());
    EXPECT_TRUE(AVCaptureSessions().empty());
    // The texture counts as playing without a capture record, so the frame update must cope with a
    // null one. The width stays at its initial 16.
    BaseVideoTexture::UpdateVideoTextures();
    EXPECT_EQ(16, unknown->GetDataWidth());

    WebCamTexture* named = NewWebCam();
    named->SetDevice("X 1");
    named->Play();
    ASSERT_TRUE(named->IsRunning());
    EXPECT_EQ(front, Controller(*named).captureDevice);
    named->Stop();
    // The name is read when Play opens a session, so the texture is stopped before it is changed.
    named->SetDevice("");
    named->Play();
    ASSERT_TRUE(named->IsRunning());
    EXPECT_EQ(back, Controller(*named).captureDevice) << "no name: the first device";
    DestroySingleObject(named);
    EXPECT_TRUE(AVCaptureSessions().empty()) << "destruction closes the session";

    // Removes all the devices added above, which leaves nothing to open.
    AVCaptureStandInReset();
    WebCamTexture* none = NewWebCam();
    LogCapture log;
    none->Play();
    EXPECT_THAT(log.Messages(), ::testing::ElementsAre("No available webcams are found. Either there is no webcam connected, or they "
                                                       "are all in use by other applications (like Skype)."));
    EXPECT_FALSE(none->IsRunning());
}

TEST_F(WebCam, UnderMetalAnOpenedCameraRegistersItsTextureWithTheMetalDevice)
{
    // Static so that the lambda below can return it without a capture.
    static MTLDevice* s_MetalDevice = nullptr;
    s_MetalDevice = new MTLDevice;
    MetalShellHooks hooks;
    hooks.device = [] { return s_MetalDevice; };
    SetMetalShellHooks(&hooks);
    GfxDeviceMetal* metal = nullptr;
    {
        LogCapture quiet;
        metal = CreateMetalGfxDevice();
    }
    ASSERT_NE(nullptr, metal);
    AVCaptureAddDevice("Back Camera", AVCaptureDevicePositionBack);
    // Only the selected API changes between the cases, while the OpenGL device stays installed
    // throughout. Registration must therefore follow the selection.
    const struct Case
    {
        int api;
        bool registered;
    } cases[] = {{apiOpenGLES3, false}, {apiMetal, true}};
    for (const Case& c : cases)
    {
        SetSelectedRenderingAPI(c.api, nullptr);
        WebCamTexture* texture = NewWebCam();
        texture->Play();
        ASSERT_TRUE(texture->IsRunning());
        EXPECT_EQ(c.registered, TexturesMetal::FindRecord(texture->GetTextureID()) != nullptr) << "api " << c.api;
        // Destroyed before the next case switches the API, so the texture is cleaned up under the
        // one it was opened with.
        DestroySingleObject(texture);
    }
    // The selection goes back to OpenGL ES before the Metal device is deleted, and the MTLDevice
    // is released last because the Metal device was created on it.
    SetSelectedRenderingAPI(apiOpenGLES3, nullptr);
    delete metal;
    SetMetalShellHooks(nullptr);
    MTLRelease(s_MetalDevice);
    s_MetalDevice = nullptr;
}

TEST_F(WebCam, PlayThenOneFrameShowsTheCameraPictureAndReadsItOncePerFrame)
{
    auto camera = AVCaptureAddDevice("Back Camera", AVCaptureDevicePositionBack);
    WebCamTexture* texture = NewWebCam();
    // The requested size is only a wish: the camera delivers 8 x 4 below, and the texture must
    // take its size from the frame.
    texture->SetRequestedWidth(640);
    texture->SetRequestedHeight(480);
    texture->Play();
    ASSERT_TRUE(texture->IsRunning());
    EXPECT_FALSE(texture->IsReadable());
    EXPECT_EQ(kTexFormatBGRA32, texture->GetBufferTextureFormat());

    // The result is the number of sessions that took the frame. The frame itself is only queued,
    // and newFrame is set once the main queue has run.
    ASSERT_EQ(1, AVCaptureDeliverPatternFrame(*camera, 8, 4));
    RunMainQueueOnce();
    ASSERT_TRUE(texture->GetCaptureRecord()->newFrame);
    // Whatever the shell bound while making the frame's texture is not what draws.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    BaseVideoTexture::UpdateVideoTextures();
    EXPECT_FALSE(texture->GetCaptureRecord()->newFrame);
    EXPECT_EQ(8, texture->GetDataWidth());
    EXPECT_EQ(4, texture->GetDataHeight());
    EXPECT_EQ(8, texture->GetTextureWidth());
    EXPECT_EQ(4, texture->GetPaddedHeight());

    // The engine's texture id now names the camera's texture, and the frame update bound it:
    // drawing with it shows the camera's picture.
    const intptr_t native = TextureIdMap::QueryNativeTexture(texture->GetTextureID());
    ASSERT_NE(0, native);
    EXPECT_EQ(texture->GetCaptureRecord()->nativeTexture, native);
    GLint bound = 0;
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(native, intptr_t(bound));
    const std::vector<uint8_t> drawn = DrawBoundTexture(8, 4);
    ASSERT_EQ(size_t(8 * 4 * 4), drawn.size());
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
        {
            // Both row orders start at the bottom here: the first camera row is the texture's
            // first row, which OpenGL draws lowest. Only the channels differ, so blue and red are
            // swapped for the comparison.
            const std::array<int, 4> bgra = PatternBGRA(1, x, y);
            const uint8_t* rgba = &drawn[size_t(y * 8 + x) * 4];
            ASSERT_EQ((std::array<int, 4>{bgra[2], bgra[1], bgra[0], bgra[3]}), (std::array<int, 4>{rgba[0], rgba[1], rgba[2], rgba[3]}))
                << x << "," << y;
        }
    EXPECT_EQ(0u, QuarnTest::TakeGLError());

    // The read-back: BGRA, rows bottom-up, read from the camera once per frame.
    uint32_t* pixels = texture->GetImageBuffer();
    ASSERT_NE(nullptr, pixels);
    std::array<uint8_t, 4> first;
    std::memcpy(first.data(), pixels, 4);
    // Unlike the drawn texture, the read-back starts with the last camera row, so pixel 0 is x = 0
    // of row 3 in a picture four rows high.
    EXPECT_EQ(PatternBGRA(1, 0, 3), (std::array<int, 4>{first[0], first[1], first[2], first[3]}));
    // A marker written into the buffer: another read from the camera in the same frame would
    // overwrite it.
    pixels[0] = 0x12345678;
    EXPECT_EQ(pixels, texture->GetImageBuffer());
    EXPECT_EQ(0x12345678u, texture->GetImageBuffer()[0]) << "the second call in a frame does not read again";
    // The copy is the picture the texture gives out.
    std::vector<uint32_t> extracted(8 * 4, 0);
    // The row size is in bytes: 8 pixels of 4 bytes each.
    ImageReference image(8, 4, 8 * 4, kTexFormatBGRA32, extracted.data());
    ASSERT_TRUE(texture->ExtractImage(&image, 0));
    EXPECT_EQ(0x12345678u, extracted[0]);
    EXPECT_EQ(pixels[31], extracted[31]);

    // A larger frame: only the video size follows until a read-back resizes the buffer.
    ASSERT_EQ(1, AVCaptureDeliverPatternFrame(*camera, 16, 8));
    RunMainQueueOnce();
    BaseVideoTexture::UpdateVideoTextures();
    // The video is already 16 wide while the texture still reports 8. GetImageBuffer may move the
    // buffer when it resizes, so the pointer is fetched again below.
    EXPECT_EQ(16, texture->GetDataWidth());
    EXPECT_EQ(8, texture->GetTextureWidth());
    pixels = texture->GetImageBuffer();
    EXPECT_EQ(16, texture->GetTextureWidth());
    EXPECT_EQ(8, texture->GetPaddedHeight());
    // At the new width of 16, index 15 is the right end of the first row, which is camera row 7 of
    // 8. The pattern number is 2 because this is the second delivery.
    std::memcpy(first.data(), pixels + 15, 4);
    EXPECT_EQ(PatternBGRA(2, 15, 7), (std::array<int, 4>{first[0], first[1], first[2], first[3]}));

    // Paused sessions deliver nothing; stopping closes the session.
    BaseVideoTexture::PauseVideoTextures();
    EXPECT_FALSE(texture->IsPlaying());
    EXPECT_EQ(0, AVCaptureDeliverPatternFrame(*camera, 8, 4));
    texture->Play();
    // Queued on purpose without running the main queue, so that the stop below overtakes the
    // frame.
    EXPECT_EQ(1, AVCaptureDeliverPatternFrame(*camera, 8, 4));
    // The session closes before its queued frame arrives: the frame never reaches the texture.
    const intptr_t shown = TextureIdMap::QueryNativeTexture(texture->GetTextureID());
    BaseVideoTexture::StopVideoTextures();
    EXPECT_FALSE(texture->IsRunning());
    EXPECT_EQ(nullptr, texture->GetCaptureRecord());
    EXPECT_TRUE(AVCaptureSessions().empty());
    // Runs the late frame after its session has closed. The texture id must still name the texture
    // that was shown before the stop.
    while (RunMainQueueOnce() > 0)
    {
    }
    EXPECT_EQ(shown, TextureIdMap::QueryNativeTexture(texture->GetTextureID()));
}

TEST_F(WebCam, ReadableStateChangesOnlyWhenNotPlaying)
{
    AVCaptureAddDevice("Back Camera", AVCaptureDevicePositionBack);
    WebCamTexture* texture = NewWebCam();
    struct Case
    {
        bool readable, cache, answer;
        const char* warning;
    };
    // Without the texture cache, the only refused request is to make the texture unreadable.
    // Readable needs no cache, and unreadable is accepted as soon as the cache is available.
    for (const Case& c : {Case{true, false, true, nullptr}, Case{false, true, true, nullptr},
                          Case{false, false, false, "Can't change readable state because CVOpenGLESTextureCache is not supported."}})
    {
        SetCanUseCVTextureCache(c.cache);
        LogCapture log;
        EXPECT_EQ(c.answer, texture->CanSetReadable(c.readable)) << c.readable << c.cache;
        if (c.warning)
            EXPECT_TRUE(log.HasEntry(c.warning, kWarning));
        else
            EXPECT_EQ(0u, log.EntryCount());
    }
    texture->Play();
    LogCapture log;
    // The same request was accepted in the first case with the cache off, as it still is here, so
    // the refusal comes from playing alone.
    EXPECT_FALSE(texture->CanSetReadable(true));
    EXPECT_TRUE(log.HasEntry("Can't change readable state while already playing.", kError));
    // The setting is global and the loop ended with it off, so it is switched on again for the
    // tests that follow.
    SetCanUseCVTextureCache(true);
}
} // namespace
