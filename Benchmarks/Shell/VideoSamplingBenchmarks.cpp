// 1280x720 BGRA frames sampled through the texture cache (previous texture released, cache flushed,
// a texture made from the new buffer, filtering and wrapping set) against one bare glTexImage2D of
// the same buffer into a kept texture in the same context. Both wait for the GPU (glFinish) each
// iteration; frames per second are the items per second. The ratio to watch: sampling / bare >= 0.9.

#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include "Benchmarks/Shell/BenchmarkShell.h"
#include "Classes/Quarn/CMVideoSampling.h"
#include "Platform/CoreVideo/CoreMedia.h"
#include "Platform/CoreVideo/CoreVideo.h"

namespace
{
const int kWidth = 1280, kHeight = 720;

// One 1280x720 frame with varied bytes, on the benchmark shell's context.
struct Frame
{
    Frame()
    {
        GetBenchmarkShellDisplay();
        frame = CVPixelBufferCreate(kWidth, kHeight);
        uint8_t* pixels = CVPixelBufferPixels(frame);
        for (size_t i = 0; i < size_t(kWidth) * kHeight * 4; ++i)
            pixels[i] = uint8_t(i * 7);
    }
    CVPixelBuffer* frame = nullptr;
};

Frame& GetShell()
{
    static Frame frame;
    return frame;
}

void BM_SampleFrameThroughTextureCache(benchmark::State& state)
{
    Frame& shell = GetShell();
    CMVideoSampling sampling;
    CMVideoSampling_Initialize(&sampling);
    CMSampleBuffer* sample = CMSampleBufferCreateForImageBuffer(shell.frame, kCMTimeZero);
    unsigned width = 0, height = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(CMVideoSampling_SampleBuffer(&sampling, sample, &width, &height));
        glFinish();
    }
    CMSampleBufferRelease(sample);
    CMVideoSampling_Uninitialize(&sampling);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SampleFrameThroughTextureCache)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareTexImage2D(benchmark::State& state)
{
    Frame& shell = GetShell();
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    for (auto _ : state)
    {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kWidth, kHeight, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE,
                     CVPixelBufferPixels(shell.frame));
        glFinish();
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &texture);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareTexImage2D)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
