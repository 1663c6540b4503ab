// A 1024 x 1024 RGB24 upload through the Metal device on the stand-in (conversion to RGBA32 and
// the copy into the texture) against a memcpy of the converted bytes, paired in every iteration.

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Benchmarks/GfxDevice/MetalBenchmarkShell.h"
#include "Benchmarks/Support/BenchmarkReport.h"
#include "Platform/Metal/Metal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"

namespace
{
constexpr int kSize = 1024;
// Set by main from StartShell before the benchmark runs, and handed back to StopShell at the end.
GfxDeviceMetal* g_Device = nullptr;
// Gains one entry per iteration and is not cleared between calls of the benchmark, so main's
// median covers all of them.
std::vector<double> g_Ratios;

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

void BM_UploadRGB24_1024(benchmark::State& state)
{
    std::vector<uint8_t> rgb(size_t(kSize) * kSize * 3);
    // The cast wraps at 256, so byte 9 is 279 - 256 = 23 and the pixels vary.
    for (size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = uint8_t(i * 31);
    // Only the size matters to the baseline: 4 MiB, against 3 MiB of RGB24 input.
    std::vector<uint8_t> converted(size_t(kSize) * kSize * 4, 7), copy(converted.size());
    const TextureID id = g_Device->CreateTextureID();
    // The first upload makes the texture; the timed ones reuse it as every later upload does.
    g_Device->UploadTexture2D(id, kTexDim2D, rgb.data(), kSize, kSize, kTexFormatRGB24, 1, 0, 0, 0);
    // The first function is the measured side and the second the baseline. Each reads the clock
    // itself, so the pairing code around them stays out of the times.
    BenchmarkReport::PairedSides sides(
        [&] {
            const auto t0 = std::chrono::steady_clock::now();
            g_Device->UploadTexture2D(id, kTexDim2D, rgb.data(), kSize, kSize, kTexFormatRGB24, 1, 0, 0, 0);
            const auto t1 = std::chrono::steady_clock::now();
            return Seconds(t0, t1);
        },
        [&] {
            const auto t0 = std::chrono::steady_clock::now();
            std::memcpy(copy.data(), converted.data(), converted.size());
            benchmark::DoNotOptimize(copy.data());
            benchmark::ClobberMemory();
            const auto t1 = std::chrono::steady_clock::now();
            return Seconds(t0, t1);
        });
    double upload = 0, memcpySeconds = 0;
    BenchmarkReport::RunPaired(state, sides, [&](const BenchmarkReport::PairedSeconds& s) {
        upload += s.measured;
        memcpySeconds += s.baseline;
        g_Ratios.push_back(s.measured / s.baseline);
    });
    // Both rates count the 4 MiB of converted bytes, not the input. Ten iterations are 40 MB; 0.02
    // s of uploading would give 2,000 MB/s.
    const double megabytes = double(converted.size()) / (1024.0 * 1024.0) * double(state.iterations());
    state.counters["upload_MBps"] = upload > 0 ? megabytes / upload : 0;
    state.counters["memcpy_MBps"] = memcpySeconds > 0 ? megabytes / memcpySeconds : 0;
    g_Device->DeleteTexture(id);
}
BENCHMARK(BM_UploadRGB24_1024)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    g_Device = metalbench::StartShell();
    if (g_Device == nullptr)
        return 1;
    // Keeps the counters of the run, so they can be printed by name afterwards.
    BenchmarkReport::Recorder recorder;
    const int result = BenchmarkReport::Run(argc, argv, recorder);
    std::printf("\nupload %.0f MB/s, memcpy of the converted bytes %.0f MB/s\n",
                recorder.Counter("BM_UploadRGB24_1024", "upload_MBps"), recorder.Counter("BM_UploadRGB24_1024", "memcpy_MBps"));
    // This ratio is upload time over memcpy time, so lower is better, the reverse of the MB/s
    // figures.
    BenchmarkReport::PrintGoal("upload / memcpy (median of iterations)", BenchmarkReport::Median(g_Ratios), 3.0, true);
    metalbench::StopShell(g_Device);
    return result;
}
