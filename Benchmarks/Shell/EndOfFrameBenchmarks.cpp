// The end of a frame for one 640x1136 display on OpenGL ES 3.0 with 4 samples (multisample
// resolve by blit, depth and stencil discard, the discards after the frame, present), against
// one bare glBlitFramebuffer of the same size from a 4-sample framebuffer in the same context.
// Both wait for the GPU (glFinish) each iteration, so the figures compare work, not queueing.

#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <cstdio>
#include <cstdlib>
#include "Classes/Quarn/DisplayManager.h"
#include "Classes/Quarn/EngineEntryPoints.h"
#include "Classes/QuarnAppController.h"
#include "Platform/EAGL/EAGL.h"
#include "Platform/UIKit/Device.h"
#include "Tests/Support/RecordingEngine.h"
#include "Tests/Support/ShellLaunch.h"
#include "Benchmarks/Shell/BenchmarkShell.h"

namespace
{
const int kWidth = 640, kHeight = 1136, kSamples = 4;

// The shell as launch and graphics start leave it (the same steps as the shell's tests).
struct Shell
{
    Shell()
    {
        SetDeviceProfile(DeviceProfile());
        QuarnTest::ResetRecordingEngine();
        QuarnTest::Engine().qualityMSAA = kSamples;
        data = EAGLContext::Create(kEAGLRenderingAPIOpenGLES3);
        if (!data)
        {
            fprintf(stderr, "no OpenGL ES 3.0 context\n");
            exit(1);
        }
        main = QuarnTest::LaunchShell(app, apiOpenGLES3, data);
        QuarnTest::StartShellGraphics();
        QuarnRepaint();
        // The display's own context stays current, so the guards switch nothing and glFinish
        // waits for the display's work.
        EAGLContext::SetCurrentContext(main->SurfaceGLES()->context);
    }

    QuarnAppController app;
    std::shared_ptr<EAGLContext> data;
    DisplayConnection* main = nullptr;
};

Shell& GetShell()
{
    static Shell shell;
    return shell;
}

void BM_EndOfFrame(benchmark::State& state)
{
    Shell& shell = GetShell();
    const QuarnDisplaySurfaceGLES* s = shell.main->SurfaceGLES();
    if (!s->msaaFramebuffer || s->systemWidth != unsigned(kWidth) || s->systemHeight != unsigned(kHeight))
    {
        state.SkipWithError("the display is not a 640x1136 4-sample surface");
        return;
    }
    for (auto _ : state)
    {
        shell.main->Present();
        glFinish();
    }
}
BENCHMARK(BM_EndOfFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_BareBlit(benchmark::State& state)
{
    GetShell();
    GLuint renderbuffers[2], framebuffers[2];
    glGenRenderbuffers(2, renderbuffers);
    glGenFramebuffers(2, framebuffers);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[0]);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, kSamples, GL_RGBA8, kWidth, kHeight);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffers[0]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffers[0]);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffers[1]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffers[1]);
    glFinish();
    for (auto _ : state)
    {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffers[0]);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffers[1]);
        glBlitFramebuffer(0, 0, kWidth, kHeight, 0, 0, kWidth, kHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glFinish();
    }
    glDeleteFramebuffers(2, framebuffers);
    glDeleteRenderbuffers(2, renderbuffers);
}
BENCHMARK(BM_BareBlit)->Unit(benchmark::kMicrosecond)->UseRealTime();
} // namespace

DisplayConnection* GetBenchmarkShellDisplay()
{
    return GetShell().main;
}
