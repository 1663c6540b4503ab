// One layer's evaluation over a 30-bone layout (30 positions, quaternions and scales, 10 floats,
// every mask flag set): ValueArrayBlend of two clips' values into the state's values, then the
// default mask set and one override ValueArrayAdd of the state at weight 0.7 onto the defaults.
// Against it, paired in every iteration, the simplest loop doing the same arithmetic on plain float4
// arrays, without masks and without the quaternion sign checks (goal: at most 1.5x).
//
// Also the engine's quaternion normalisation (an exact 1/√) against the same with the processor's
// reciprocal square-root estimate and two Newton–Raphson steps, which would have to pay for itself
// to be used.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <random>
#include <vector>

#include "Benchmarks/kinetra/KinetraBenchmarkSupport.h"
#include "Runtime/kinetra/LinearScaleBlend.h"
#include "Runtime/kinetra/generic/ValueArray.h"
#include "Runtime/kinetra/memory/ChainedAllocator.h"

using namespace kinetra;
using math::float1;
using math::float4;

namespace
{
const uint32_t kBones = 30;
const uint32_t kFloats = 10;
// The clip weights add up to 1, so the blended positions, scales and floats are true averages of
// the two clips.
const float kBlendWeights[2] = {0.4f, 0.6f};
const float kLayerWeight = 0.7f;
const int kEvaluations = 200;

// This is the engine side of the comparison. The arrays and masks are all created from one
// constant, so their value counts match, and all of them come from the allocator member, which
// must therefore be declared first and outlive them.
struct Layout
{
    memory::ChainedAllocator allocator{262144};
    ValueArrayConstant* constant = nullptr;
    ValueArray* clips[2] = {};
    ValueArray* defaults = nullptr;
    ValueArray* state = nullptr;
    ValueArray* layer = nullptr;
    ValueArrayMask* mask = nullptr;
    ValueArrayMask* defaultMask = nullptr;

    Layout()
    {
        // All 100 entries start out as floats, and the loop below retypes the first 90. Only the
        // last 10 keep the type given here.
        constant = CreateValueArrayConstant(kValueFloat, 3 * kBones + kFloats, allocator);
        const ValueType types[3] = {kValuePosition, kValueQuaternion, kValueScale};
        for (uint32_t i = 0; i < 3 * kBones; ++i)
        {
            // Dividing by the bone count picks the type and the remainder picks the slot within
            // it. Entry 35 gives 35 / 30 = 1, a quaternion, at index 35 % 30 = 5.
            constant->m_ValueArray[i].m_Type = types[i / kBones];
            constant->m_ValueArray[i].m_Index = i % kBones;
        }
        for (uint32_t i = 0; i < kFloats; ++i)
            constant->m_ValueArray[3 * kBones + i].m_Index = i;

        std::mt19937 random(87);
        std::uniform_real_distribution<float> value(-2.0f, 2.0f);
        // The loop variable is a reference to the pointer, so the assignment stores the new array
        // in clips itself.
        for (ValueArray*& array : clips)
        {
            array = CreateValueArray(constant, allocator);
            for (uint32_t i = 0; i < kBones; ++i)
            {
                array->m_PositionValues[i] = float4(value(random), value(random), value(random), 0.0f);
                array->m_QuaternionValues[i] = kinetra_bench::RandomRotation(random);
                array->m_ScaleValues[i] = float4(1.0f + 0.2f * value(random), 1.0f, 1.0f + 0.2f * value(random), 1.0f);
            }
            for (uint32_t i = 0; i < kFloats; ++i)
                array->m_FloatValues[i] = value(random);
        }
        // The defaults keep the values CreateValueArray gives them. The plain side copies them
        // later, so both sides start from the same ones whatever they are.
        defaults = CreateValueArray(constant, allocator);
        state = CreateValueArray(constant, allocator);
        layer = CreateValueArray(constant, allocator);
        mask = CreateValueArrayMask(constant, allocator);
        defaultMask = CreateValueArrayMask(constant, allocator);
        SetValueMask(mask, true);
    }

    // The order matters: the blend writes the state that ValueArrayAdd then lays over the
    // defaults. The default mask is set again in each evaluation, so every pass hands
    // ValueArrayAdd the same starting mask and its cost is part of the measurement.
    void Evaluate()
    {
        ValueArrayBlend(nullptr, state, clips, kBlendWeights, 2, mask);
        SetValueMask(defaultMask, true);
        ValueArrayAdd(defaults, state, mask, kLayerWeight, false, layer, defaultMask);
    }
};

// A rotation joined to the hemisphere of a sum, as the blend does.
float4 JoinSum(const float4& sum, const float4& q)
{
    // The comparison yields a lane mask, and select takes -q where it is set. For a sum of (0, 0,
    // 0, 0.4) and q = (0, 0, 0, -1) the dot product is -0.4, so the result is (0, 0, 0, 1), the
    // same rotation on the nearer side. A dot product of exactly 0 keeps q.
    const float4 d = math::dot(sum, q);
    return math::select(d.v < float4().v, -q, q);
}

// The same arithmetic on plain arrays, in one pass per operation; with SignChecks also the
// quaternion sign checks of the blend and the override.
template<bool SignChecks>
struct PlainLayout
{
    struct Values
    {
        std::vector<float4> positions = std::vector<float4>(kBones), quaternions = std::vector<float4>(kBones), scales = std::vector<float4>(kBones);
        std::vector<float> floats = std::vector<float>(kFloats);
    };
    Values clips[2], defaults, state, layer;

    explicit PlainLayout(const Layout& source)
    {
        // Only the clips and defaults are copied. The state and layer are written by Evaluate
        // before it reads them, so their starting contents don't matter.
        auto copy = [](const ValueArray* from, Values& to) {
            for (uint32_t i = 0; i < kBones; ++i)
            {
                to.positions[i] = from->m_PositionValues[i];
                to.quaternions[i] = from->m_QuaternionValues[i];
                to.scales[i] = from->m_ScaleValues[i];
            }
            for (uint32_t i = 0; i < kFloats; ++i)
                to.floats[i] = from->m_FloatValues[i];
        };
        copy(source.clips[0], clips[0]);
        copy(source.clips[1], clips[1]);
        copy(source.defaults, defaults);
    }

    // The first half blends the two clips into the state and the second lays the state over the
    // defaults, matching the two calls of Layout::Evaluate. Each bone's state must be complete
    // before the second half reads it.
    void Evaluate()
    {
        const float1 w0(kBlendWeights[0]), w1(kBlendWeights[1]), w(kLayerWeight);
        const float4 zero;
        for (uint32_t i = 0; i < kBones; ++i)
        {
            state.positions[i] = zero + clips[0].positions[i] * w0 + clips[1].positions[i] * w1;
            // The choice is made at compile time, so the variant without checks carries no branch
            // for them.
            if constexpr (SignChecks)
            {
                // The second clip's rotation is compared with the first one's after weighting. The
                // weight is positive, so it scales the dot product without changing its sign.
                const float4 first = zero + clips[0].quaternions[i] * w0;
                state.quaternions[i] = math::quatNormalize(first + JoinSum(first, clips[1].quaternions[i]) * w1);
            }
            else
                state.quaternions[i] = math::quatNormalize(zero + clips[0].quaternions[i] * w0 + clips[1].quaternions[i] * w1);
            state.scales[i] = zero + clips[0].scales[i] * w0 + clips[1].scales[i] * w1;
        }
        for (uint32_t i = 0; i < kFloats; ++i)
            state.floats[i] = 0.0f + kBlendWeights[0] * clips[0].floats[i] + kBlendWeights[1] * clips[1].floats[i];
        for (uint32_t i = 0; i < kBones; ++i)
        {
            // This moves from the default towards the state by the layer weight: a default of 1
            // and a state of 2 give 1 + (2 - 1) * 0.7 = 1.7.
            layer.positions[i] = defaults.positions[i] + (state.positions[i] - defaults.positions[i]) * w;
            float4 q = state.quaternions[i];
            // The state's rotation is flipped when its dot product with the default is negative.
            // Without that, interpolating between q and -q, which are the same rotation, would
            // pass near zero length.
            if constexpr (SignChecks)
                q = math::chgsign(q, math::dot(defaults.quaternions[i], q));
            layer.quaternions[i] = math::quatNormalize(defaults.quaternions[i] + (q - defaults.quaternions[i]) * w);
            layer.scales[i] = lsb::scaleLerp(defaults.scales[i], state.scales[i], w);
        }
        // The floats use the two-product form of the same interpolation: 2 * 0.7 + 1 * 0.3 = 1.7.
        for (uint32_t i = 0; i < kFloats; ++i)
            layer.floats[i] = state.floats[i] * kLayerWeight + defaults.floats[i] * (1.0f - kLayerWeight);
    }
};

// quatNormalize with the processor's reciprocal square-root estimate refined by two Newton–Raphson
// steps (r ← r·(3 − d·r²)/2) in place of the exact 1/√ the engine uses.
float4 QuatNormalizeEstimate(const float4& q)
{
    const float4 d = math::dot(q, q);
    // The limit is the smallest normal float. A shorter quaternion has no usable direction, and
    // the reciprocal root of zero would be infinite, so the identity is returned instead.
    if (float(d.x()) < 1.17549435e-38f)
        return math::quatIdentity();
#if defined(__SSE__)
    const math::v4f three = {3.0f, 3.0f, 3.0f, 3.0f}, half = {0.5f, 0.5f, 0.5f, 0.5f};
    // The estimate is good to roughly 12 bits, and each step about doubles the correct bits. For d
    // = 4 a poor guess of 0.49 becomes 0.49 * (3 - 4 * 0.2401) * 0.5 = 0.4997, and the second step
    // brings it within a millionth of the exact 0.5.
    math::v4f r = __builtin_ia32_rsqrtps(d.v);
    r = r * (three - d.v * (r * r)) * half;
    r = r * (three - d.v * (r * r)) * half;
    return q * float4(r);
#else
    // Without SSE both sides run the same function, so their ratio only shows timing noise.
    return math::quatNormalize(q);
#endif
}

// This ties the divisor to this file's own kEvaluations, the count its closures loop by.
void RunAgainstPlain(benchmark::State& state, const std::function<void()>& measured, const std::function<void()>& plain, const char* counter)
{
    kinetra_bench::RunAgainstPlain(state, measured, plain, counter, kEvaluations);
}

// The closure refers to the layer object and doesn't own it, so it must not outlive the benchmark
// function that made both.
template<class Layer>
std::function<void()> Evaluations(Layer& layer, const void* result)
{
    return [&layer, result] {
        for (int i = 0; i < kEvaluations; ++i)
            layer.Evaluate();
        benchmark::DoNotOptimize(result);
        benchmark::ClobberMemory();
    };
}

void BM_LayerEvaluationAgainstPlainLoop(benchmark::State& state)
{
    Layout layout;
    PlainLayout<false> plain(layout);
    RunAgainstPlain(state, Evaluations(layout, layout.layer), Evaluations(plain, plain.layer.quaternions.data()), "x_plain");
}

// The floor the sign checks set: the plain loop with them against the plain loop without.
void BM_PlainLoopWithSignChecksAgainstPlainLoop(benchmark::State& state)
{
    // Both plain layouts copy from one Layout, which only supplies the data here; its own Evaluate
    // is not timed.
    Layout layout;
    PlainLayout<true> signChecked(layout);
    PlainLayout<false> plain(layout);
    RunAgainstPlain(state, Evaluations(signChecked, signChecked.layer.quaternions.data()), Evaluations(plain, plain.layer.quaternions.data()),
                    "x_plain");
}

void BM_QuaternionNormaliseAgainstEstimate(benchmark::State& state)
{
    std::mt19937 random(5);
    std::vector<float4> source(1024), target(1024);
    // The rotations are stretched to length 1.5, a squared length of 2.25, so normalising has real
    // work to do and the early identity return is never taken.
    for (float4& q : source)
        q = kinetra_bench::RandomRotation(random) * float1(1.5f);
    RunAgainstPlain(
        state,
        [&] {
            // One evaluation here is a pass over all 1024 quaternions, so the reported nanoseconds
            // are per 1024 normalisations, not per one. An iteration does 200 * 1024 = 204800 on
            // each side.
            for (int n = 0; n < kEvaluations; ++n)
                for (size_t i = 0; i < source.size(); ++i)
                    target[i] = math::quatNormalize(source[i]);
            benchmark::DoNotOptimize(target.data());
            benchmark::ClobberMemory();
        },
        [&] {
            for (int n = 0; n < kEvaluations; ++n)
                for (size_t i = 0; i < source.size(); ++i)
                    target[i] = QuatNormalizeEstimate(source[i]);
            benchmark::DoNotOptimize(target.data());
            benchmark::ClobberMemory();
        },
        "x_estimate");
}
} // namespace

BENCHMARK(BM_LayerEvaluationAgainstPlainLoop)->UseManualTime()->Unit(benchmark::kNanosecond)->Iterations(301);
BENCHMARK(BM_PlainLoopWithSignChecksAgainstPlainLoop)->UseManualTime()->Unit(benchmark::kNanosecond)->Iterations(301);
BENCHMARK(BM_QuaternionNormaliseAgainstEstimate)->UseManualTime()->Unit(benchmark::kNanosecond)->Iterations(101);

void kinetra_bench::PrintValueArrayGoals(const BenchmarkReport::Recorder& recorder)
{
    BenchmarkReport::PrintGoal("value-array blend and override layer / plain float4 loop (paired median)",
                               recorder.Counter("BM_LayerEvaluationAgainstPlainLoop/manual_time", "x_plain"), 1.5, true);
    // This floor has no goal of its own. It tells how much of the layer ratio above comes from the
    // sign checks, which the plain baseline leaves out.
    const double floor = recorder.Counter("BM_PlainLoopWithSignChecksAgainstPlainLoop/manual_time", "x_plain");
    if (floor > 0)
        std::printf("the plain loop with the quaternion sign checks / without (the floor of the data flow, paired median): %.3g\n", floor);
    // The exact form is the measured side, so a ratio below 1 means it is faster than the
    // estimate, and a ratio above 1 means the estimate would pay for itself.
    BenchmarkReport::PrintGoal("quaternion normalisation with the exact 1/sqrt / with the estimate and two Newton-Raphson steps (paired median)",
                               recorder.Counter("BM_QuaternionNormaliseAgainstEstimate/manual_time", "x_estimate"), 1.0, true);
}
