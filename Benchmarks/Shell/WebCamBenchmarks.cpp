// 640x480 BGRA camera frames through the web-camera texture (the camera stand-in queues the frame,
// the shell samples it through the texture cache on the main queue, the engine points its texture
// at the result, then the frame update binds it) against one bare glTexSubImage2D of the same
// pixels into a kept texture in the same context. Both wait for the GPU (glFinish) each iteration.
// The ratio to watch: web camera / bare <= 1.2.

#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstdio>
#include <cstdlib>

#include "Benchmarks/Shell/BenchmarkShell.h"
#include "Benchmarks/Support/BenchmarkReport.h"
#include "Platform/CameraCapture/CaptureDevice.h"
#include "Platform/CoreVideo/CoreVideo.h"
#include "Platform/UIKit/MainQueue.h"
#include "PlatformDependent/iPhonePlayer/WebCamTexture.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/GfxDevice/opengles30/GfxDeviceGLES30.h"
#include "Tests/Support/EngineBootstrap.h"

namespace
{
const int kWidth = 640, kHeight = 480;

// The engine's OpenGL ES 3.0 device on the benchmark shell's context, a playing web camera and
// one frame with varied bytes.
struct CameraScene
{
    CameraScene()
    {
        GetBenchmarkShellDisplay();
        RegisterClass_WebCamTexture();
        EngineBootstrapOptions options;
        options.classIDs = {ClassID_Texture};
        engine = new ScopedEngine(options);
        gles::ForgetGLExtensions();
        TextureIdMap::Initialize();
        GfxDevice* device = CreateGLES30GfxDevice();
        if (device == nullptr)
        {
            std::fprintf(stderr, "no OpenGL ES 3.0 device\n");
            std::exit(1);
        }
        SetRealGfxDevice(device);
        SetGfxDevice(device);
        camera = AVCaptureAddDevice("Back Camera", AVCaptureDevicePositionBack);
        texture = static_cast<WebCamTexture*>(Object::Produce(ClassID_WebCamTexture, 0, kMemBaseObject, kObjectCreateLocked));
        texture->SetRequestedWidth(kWidth);
        texture->SetRequestedHeight(kHeight);
        texture->Play();
        frame = CVPixelBufferCreate(kWidth, kHeight);
        uint8_t* pixels = CVPixelBufferPixels(frame);
        for (size_t i = 0; i < size_t(kWidth) * kHeight * 4; ++i)
            pixels[i] = uint8_t(i * 7);
    }
    ScopedEngine* engine = nullptr;
    std::shared_ptr<AVCaptureDevice> camera;
    WebCamTexture* texture = nullptr;
    CVPixelBuffer* frame = nullptr;
};

CameraScene& GetScene()
{
    static CameraScene scene;
    return scene;
}

void BM_CameraFrameToWebCamTexture(benchmark::State& state)
{
    CameraScene& scene = GetScene();
    if (!scene.texture->IsRunning())
    {
        state.SkipWithError("the camera did not open");
        return;
    }
    for (auto _ : state)
    {
        AVCaptureDeliverFrame(*scene.camera, scene.frame);
        RunMainQueueOnce();
        BaseVideoTexture::UpdateVideoTextures();
        glFinish();
    }
    if (scene.texture->GetDataWidth() != kWidth)
        state.SkipWithError("no frame reached the texture");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CameraFrameToWebCamTexture)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_BareTexSubImage2D(benchmark::State& state)
{
    CameraScene& scene = GetScene();
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kWidth, kHeight, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE, nullptr);
    for (auto _ : state)
    {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWidth, kHeight, GL_BGRA_EXT, GL_UNSIGNED_BYTE, CVPixelBufferPixels(scene.frame));
        glFinish();
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &texture);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareTexSubImage2D)->Unit(benchmark::kMicrosecond)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    BenchmarkReport::Recorder recorder;
    const int code = BenchmarkReport::Run(argc, argv, recorder);
    std::printf("\n");
    BenchmarkReport::PrintGoal("640x480 camera frame, web-camera texture / bare glTexSubImage2D",
                               recorder.Ratio("BM_CameraFrameToWebCamTexture/real_time", "BM_BareTexSubImage2D/real_time"), 1.2, true);
    BenchmarkReport::PrintGoal("1280x720 frame, bare glTexImage2D / sampling through the texture cache",
                               recorder.Ratio("BM_BareTexImage2D/real_time", "BM_SampleFrameThroughTextureCache/real_time"), 0.9, false);
    benchmark::Shutdown();
    return code;
}
