// Format conversions of a 1024x1024 image, the hot path of texture uploads and screenshots, and
// a half-size bilinear blit. Each iteration also copies the same number of destination bytes
// with memcpy, interleaved so both see the same machine load; "of_memcpy" is the conversion's
// speed as a fraction of memcpy's (1 = as fast as copying the destination bytes).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#include "Runtime/Graphics/Image.h"

namespace
{

const int kSize = 1024;

// The source is always kSize square, so destinationSize alone decides whether the blit scales.
// Rows in both views are packed with no padding: the stride is the width times the bytes of one
// pixel.
void RunConversion(benchmark::State& state, TextureFormat from, TextureFormat to, int destinationSize,
                   ImageReference::BlitMode mode)
{
    const int fromBytes = GetBytesFromTextureFormat(from), toBytes = GetBytesFromTextureFormat(to);
    std::vector<uint8_t> source(size_t(kSize) * kSize * size_t(fromBytes));
    // A fixed seed gives every run the same pixels, so timings can be compared between runs.
    std::mt19937 random(31);
    for (uint8_t& b : source)
        b = uint8_t(random());
    // This one size drives both the blit's output and the memcpy, which makes their times
    // comparable. At half size with 4-byte pixels it is 512 * 512 * 4 = 1048576 bytes.
    const size_t destinationBytes = size_t(destinationSize) * destinationSize * size_t(toBytes);
    std::vector<uint8_t> destination(destinationBytes), copy(destinationBytes), copySource(destinationBytes, 0x5A);
    ImageReference sourceView(kSize, kSize, kSize * fromBytes, from, source.data());
    ImageReference destinationView(destinationSize, destinationSize, destinationSize * toBytes, to, destination.data());

    using Clock = std::chrono::steady_clock;
    double convertSeconds = 0.0, copySeconds = 0.0;
    for (auto _ : state)
    {
        Clock::time_point start = Clock::now();
        destinationView.BlitImage(sourceView, mode);
        // These two calls make the compiler treat the written pixels as used, so the stores can't
        // be dropped or moved past the clock read below.
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
        // One clock reading ends the conversion and starts the copy, so neither time includes the
        // other's work.
        Clock::time_point middle = Clock::now();
        std::memcpy(copy.data(), copySource.data(), destinationBytes);
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
        Clock::time_point end = Clock::now();
        double convert = std::chrono::duration<double>(middle - start).count();
        convertSeconds += convert;
        copySeconds += std::chrono::duration<double>(end - middle).count();
        // Only the conversion counts as the iteration's time. This relies on UseManualTime at
        // registration; otherwise the reported time would include the memcpy.
        state.SetIterationTime(convert);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(destinationBytes));
    // Both sides write the same number of bytes, so the ratio of speeds is the inverse ratio of
    // times: 0.5 s of copying against 2 s of converting gives 0.25.
    state.counters["of_memcpy"] = convertSeconds > 0.0 ? copySeconds / convertSeconds : 0.0;
    state.counters["memcpy_MB/s"] = copySeconds > 0.0 ? double(destinationBytes) * double(state.iterations()) / copySeconds / 1e6 : 0.0;
}

void BM_Convert_RGBA32_to_ARGB32(benchmark::State& state)
{
    RunConversion(state, kTexFormatRGBA32, kTexFormatARGB32, kSize, ImageReference::kBlitCopy);
}

void BM_Convert_RGB24_to_RGBA32(benchmark::State& state)
{
    RunConversion(state, kTexFormatRGB24, kTexFormatRGBA32, kSize, ImageReference::kBlitCopy);
}

void BM_Convert_RGBA32_to_RGB565(benchmark::State& state)
{
    RunConversion(state, kTexFormatRGBA32, kTexFormatRGB565, kSize, ImageReference::kBlitCopy);
}

void BM_Convert_ARGB32_to_ARGBFloat(benchmark::State& state)
{
    RunConversion(state, kTexFormatARGB32, kTexFormatARGBFloat, kSize, ImageReference::kBlitCopy);
}

void BM_HalfSizeBilinear_RGBA32(benchmark::State& state)
{
    // The destination holds a quarter of the source's pixels, and the reported byte rate counts
    // only those written.
    RunConversion(state, kTexFormatRGBA32, kTexFormatRGBA32, kSize / 2, ImageReference::kBlitBilinearScale);
}

} // namespace

BENCHMARK(BM_Convert_RGBA32_to_ARGB32)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Convert_RGB24_to_RGBA32)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Convert_RGBA32_to_RGB565)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Convert_ARGB32_to_ARGBFloat)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HalfSizeBilinear_RGBA32)->UseManualTime()->Unit(benchmark::kMicrosecond);
