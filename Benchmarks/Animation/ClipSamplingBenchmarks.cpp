// Clip sampling: a built clip of 300 streamed curves (irregular keys, 10 s) sampled forwards at 60 Hz
// through EvaluateClip, against the simplest loop over the same cubic segments kept per curve in a
// flat array with a plain cursor, paired in every iteration (goal at most 1.5x: decoding the key
// stream's frame records is the only extra work). Beside it, the same 300 curves built as dense
// frames against a plain interpolation loop over a flat frame array.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <vector>

#include "Benchmarks/Support/BenchmarkReport.h"
#include "Runtime/kinetra/animation/Clip.h"
#include "Runtime/kinetra/animation/ClipMuscle.h"
#include "Runtime/kinetra/animation/ClipSampling.h"
#include "Runtime/kinetra/memory/Allocator.h"
#include "Tools/DataBuilder/ClipBuilder.h"

using namespace kinetra::animation;

namespace
{
// Both sides of each pair work on this grid: sample s is taken at s / 60 seconds. The + 1 counts
// both ends, so 10 s at 60 Hz gives 601 samples, the last at exactly 10 s.
const uint32_t kCurves = 300;
const float kLength = 10.0f;
const float kRate = 60.0f;
const int kSamples = int(kLength * kRate) + 1;

class HeapAllocator : public kinetra::memory::Allocator
{
public:
    // std::aligned_alloc expects a size that is a multiple of the alignment, so the size is
    // rounded up: 20 bytes at alignment 16 become (20 + 15) / 16 * 16 = 32. The memory is plain C
    // heap memory, which is why Deallocate can hand it to std::free.
    void* Allocate(size_t size, size_t alignment) override { return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment); }
    void Deallocate(void* pointer) override { std::free(pointer); }
};

std::vector<AnimationCurve> SourceCurves()
{
    // The fixed seed makes each call return the same curves, so the streamed and the dense
    // benchmark work on the same data.
    std::mt19937 random(95);
    std::uniform_real_distribution<float> step(0.1f, 0.6f), value(-2.0f, 2.0f);
    std::vector<AnimationCurve> curves(kCurves);
    for (AnimationCurve& curve : curves)
        for (float time = 0.0f;; time += step(random))
        {
            // The key time is clamped but the loop tests the unclamped time. A step from 9.8 to
            // 10.2 therefore stores its key at 10 and then ends the loop, so each curve finishes
            // with one key exactly at kLength.
            Keyframe key(std::min(time, kLength), value(random));
            key.inSlope = value(random);
            key.outSlope = value(random);
            curve.AddKey(key);
            if (time >= kLength)
                break;
        }
    return curves;
}

// One cubic piece. The coefficients run from the cube down to the constant and apply to the time
// since the segment's own start, not to clip time.
struct Segment
{
    float time;
    float coeff[4];
};

// Each curve's segments as the builder keys them, in time order.
std::vector<std::vector<Segment> > FlatSegments(const std::vector<AnimationCurve>& curves)
{
    std::vector<std::vector<Segment> > segments(curves.size());
    for (size_t c = 0; c < curves.size(); ++c)
    {
        const AnimationCurve& curve = curves[c];
        // Each neighbouring pair of keys gives one segment, so n keys give n - 1 here.
        for (int i = 0; i + 1 < curve.GetKeyCount(); ++i)
        {
            AnimationCurve::Cache cache;
            curve.CalculateCacheData(cache, i, i + 1, 0.0f);
            segments[c].push_back(Segment{curve.GetKey(i).time, {cache.coefficients[0], cache.coefficients[1], cache.coefficients[2], cache.coefficients[3]}});
        }
        // A closing segment with only a constant term holds the last value from the last key on.
        // The sample at 10 s lands on it. The curve must have at least one key, which SourceCurves
        // ensures by starting at time 0.
        const Keyframe& last = curve.GetKey(curve.GetKeyCount() - 1);
        segments[c].push_back(Segment{last.time, {0.0f, 0.0f, 0.0f, last.value}});
    }
    return segments;
}

double SecondsOf(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each side runs a whole pass of 601 samples per call. The ratio compares whole passes, while the
// counters and the iteration time are divided by kSamples: a pass of 601 microseconds is reported
// as 1000 ns.
void RunAgainstPlain(benchmark::State& state, const std::function<void()>& measured, const std::function<void()>& plain)
{
    std::vector<double> ratios, measuredNs, plainNs;
    BenchmarkReport::RunPaired(state, {[&] { return SecondsOf(measured); }, [&] { return SecondsOf(plain); }},
                               [&](const BenchmarkReport::PairedSeconds& seconds) {
                                   ratios.push_back(seconds.measured / seconds.baseline);
                                   measuredNs.push_back(seconds.measured * 1e9 / kSamples);
                                   plainNs.push_back(seconds.baseline * 1e9 / kSamples);
                                   state.SetIterationTime(seconds.measured / kSamples);
                               });
    state.counters["x_plain"] = BenchmarkReport::Median(ratios);
    state.counters["measured_ns"] = BenchmarkReport::Median(measuredNs);
    state.counters["baseline_ns"] = BenchmarkReport::Median(plainNs);
}

// The built clip sampled from a fresh memory over the whole clip.
std::function<void()> ClipPlayback(const Clip* clip, std::vector<float>& output, HeapAllocator& allocator)
{
    // The returned function keeps the clip pointer and references to the output and the allocator,
    // so all three must outlive it.
    return [clip, &output, &allocator] {
        // New memory makes each pass start without state from the previous one, which ended at 10
        // s. Creating and destroying it falls inside the timed work, spread over the 601
        // evaluations.
        ClipMemory* memory = CreateClipMemory(clip, int32_t(output.size()), allocator);
        ClipOutput result;
        result.m_Values = output.data();
        for (int s = 0; s < kSamples; ++s)
        {
            ClipInput input;
            input.m_Time = float(s) / kRate;
            EvaluateClip(clip, &input, memory, &result);
            // These two calls make the compiler treat the output as read after each sample, so no
            // evaluation can be dropped because the next one overwrites it.
            benchmark::DoNotOptimize(output.data());
            benchmark::ClobberMemory();
        }
        DestroyClipMemory(memory, allocator);
    };
}

void BM_StreamedClipAgainstFlatSegments(benchmark::State& state)
{
    const std::vector<AnimationCurve> curves = SourceCurves();
    // One binding per curve here, so value c of the output belongs to curve c, as the comparison
    // at the end requires.
    std::vector<ClipBuilder::Binding> bindings(kCurves);
    for (uint32_t c = 0; c < kCurves; ++c)
        bindings[c].curves.push_back(ClipBuilder::Curve{curves[c], -1});
    HeapAllocator allocator;
    const ClipBuilder::BuiltClip built = ClipBuilder::Build(bindings, ClipBuilder::Settings(), allocator);
    const std::vector<std::vector<Segment> > segments = FlatSegments(curves);
    std::vector<float> output(kCurves), plainOutput(kCurves);
    std::vector<uint32_t> cursors(kCurves);
    RunAgainstPlain(state, ClipPlayback(built.constant->m_Clip.Get(), output, allocator), [&] {
        // Cursors only move forwards, so each pass must take them back to the first segment before
        // it restarts at time 0.
        std::fill(cursors.begin(), cursors.end(), 0u);
        for (int s = 0; s < kSamples; ++s)
        {
            const float time = float(s) / kRate;
            for (uint32_t c = 0; c < kCurves; ++c)
            {
                const std::vector<Segment>& own = segments[c];
                uint32_t cursor = cursors[c];
                // The size test stops the cursor on the closing segment. The <= makes a sample
                // that falls on a key use the segment starting there: with keys at 0 and 0.25,
                // sample 14 (0.233 s) stays on segment 0 and sample 15 moves to segment 1 with u =
                // 0.
                while (cursor + 1 < own.size() && own[cursor + 1].time <= time)
                    ++cursor;
                cursors[c] = cursor;
                const Segment& segment = own[cursor];
                const float u = time - segment.time;
                plainOutput[c] = ((segment.coeff[0] * u + segment.coeff[1]) * u + segment.coeff[2]) * u + segment.coeff[3];
            }
            benchmark::DoNotOptimize(plainOutput.data());
            benchmark::ClobberMemory();
        }
    });
    // Both buffers hold the values of the last sample, at 10 s, once the passes are over. The
    // comparison is exact, without a tolerance.
    if (output != plainOutput)
        state.SkipWithError("the clip and the flat segments disagree");
}

void BM_DenseClipAgainstPlainLerp(benchmark::State& state)
{
    const std::vector<AnimationCurve> curves = SourceCurves();
    std::vector<ClipBuilder::Binding> bindings(1);
    for (uint32_t c = 0; c < kCurves; ++c)
        bindings[0].curves.push_back(ClipBuilder::Curve{curves[c], -1});
    bindings[0].dense = true;
    HeapAllocator allocator;
    const ClipBuilder::BuiltClip built = ClipBuilder::Build(bindings, ClipBuilder::Settings(), allocator);
    const DenseClip& dense = built.constant->m_Clip->m_DenseClip;
    // A flat copy in which the value of curve c in frame i sits at i * kCurves + c, the layout the
    // row pointers below rely on.
    const std::vector<float> frames(dense.m_SampleArray.Get(), dense.m_SampleArray.Get() + dense.m_SampleArraySize);
    const int32_t last = dense.m_FrameCount - 1;
    std::vector<float> output(kCurves), plainOutput(kCurves);
    RunAgainstPlain(state, ClipPlayback(built.constant->m_Clip.Get(), output, allocator), [&] {
        for (int s = 0; s < kSamples; ++s)
        {
            // Position in frames, computed from the same rounded time in seconds that the clip is
            // given.
            const float x = float(s) / kRate * kRate;
            // Both indices are held at the last frame so the end of the clip reads no row past the
            // array. There the two rows coincide and the fraction has no effect. Elsewhere x =
            // 2.25 blends rows 2 and 3 by 0.25, so values 1 and 3 give 1.5.
            const int32_t i0 = std::min(int32_t(x), last);
            const int32_t i1 = std::min(i0 + 1, last);
            const float fraction = x - float(int32_t(x));
            const float* lower = frames.data() + size_t(i0) * kCurves;
            const float* upper = frames.data() + size_t(i1) * kCurves;
            for (uint32_t c = 0; c < kCurves; ++c)
                plainOutput[c] = lower[c] + (upper[c] - lower[c]) * fraction;
            benchmark::DoNotOptimize(plainOutput.data());
            benchmark::ClobberMemory();
        }
    });
}
} // namespace

// Manual time is needed because the callback reports the measured side alone; the library's own
// timer would also count the plain loop.
BENCHMARK(BM_StreamedClipAgainstFlatSegments)->UseManualTime()->Unit(benchmark::kNanosecond)->Iterations(101);
BENCHMARK(BM_DenseClipAgainstPlainLerp)->UseManualTime()->Unit(benchmark::kNanosecond)->Iterations(101);

int main(int argc, char** argv)
{
    BenchmarkReport::Recorder recorder;
    const int code = BenchmarkReport::Run(argc, argv, recorder);
    std::printf("\n");
    BenchmarkReport::PrintGoal("streamed clip forwards at 60 Hz / flat segments with a plain cursor (paired median)",
                               recorder.Counter("BM_StreamedClipAgainstFlatSegments/manual_time", "x_plain"), 1.5, true);
    // The dense ratio has no goal; it is only printed, and only when positive.
    const double dense = recorder.Counter("BM_DenseClipAgainstPlainLerp/manual_time", "x_plain");
    if (dense > 0)
        std::printf("dense clip at 60 Hz / plain interpolation loop (paired median): %.3g\n", dense);
    return code;
}
