// The render-time modules over 100,000 particles, each paired with the plainest loop doing the same
// work over the same arrays: the module should add only its batch set-up (mode choice, gradient
// conversion) and nothing per particle.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <vector>
#include "Benchmarks/ParticleSystem/ParticleBenchmarkSupport.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ColorModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/SizeModule.h"

namespace
{
using namespace ParticleBenchmarks;

// Keeps the particles unchanged and gives the modules a separate size array to write to.
struct SizeFixture
{
    ParticleSystemParticles ps = MakeParticles();
    // Written with parentheses because braces would make a vector holding the single value 100000.
    std::vector<float> sizes = std::vector<float>(kParticles);
    std::function<void()> Reset()
    {
        // The lambda captures this, so the fixture must outlive it and stay in place. The array
        // already has the full length, so refilling it does not reallocate.
        return [this] { sizes.assign(ps.size.begin(), ps.size.end()); };
    }
};

void BM_SizeScalarAgainstPlainProduct(benchmark::State& state)
{
    SizeFixture f;
    SizeModule module;
    module.m_Curve.m_Scalar = 1.25f;
    // Both sides multiply in place, so without the reset before each one the products would build
    // up from run to run.
    RunAgainstPlain(
        state, f.Reset(), [&] { module.Update(f.ps, f.sizes.data(), 0, kParticles); },
        [&] {
            const float factor = module.m_Curve.m_Scalar;
            float* sizes = f.sizes.data();
            const size_t count = RuntimeCount();
            for (size_t i = 0; i < count; ++i)
                sizes[i] *= factor;
        });
    benchmark::DoNotOptimize(f.sizes.data());
}

void BM_SizePolynomialAgainstInlineCubic(benchmark::State& state)
{
    SizeFixture f;
    SizeModule module;
    module.m_Curve = ThreeKeyCurve(true);
    const OptimizedPolynomialCurve form = module.m_Curve.m_PolyCurves.max;
    RunAgainstPlain(
        state, f.Reset(), [&] { module.Update(f.ps, f.sizes.data(), 0, kParticles); },
        [&] {
            float* sizes = f.sizes.data();
            const float* lifetime = f.ps.lifetime.data();
            const float* startLifetime = f.ps.startLifetime.data();
            // Local copies, so that writes through sizes cannot force the coefficients to be read
            // again for each particle.
            const PolynomialSegment s0 = form.segments[0], s1 = form.segments[1];
            const float split = form.splitTime;
            const size_t count = RuntimeCount();
            for (size_t i = 0; i < count; ++i)
            {
                // Lifetime counts down, so this is the share already lived: 3 left of 4 gives
                // 0.25. MakeParticles keeps startLifetime at 1 or more, so the division is
                // defined.
                const float t = (startLifetime[i] - lifetime[i]) / startLifetime[i];
                // The second cubic takes time measured from the split: with a split at 0.4, t =
                // 0.7 is evaluated at 0.3. A t equal to the split still belongs to the first.
                const float v = t <= split ? ((s0.a * t + s0.b) * t + s0.c) * t + s0.d
                                           : ((s1.a * (t - split) + s1.b) * (t - split) + s1.c) * (t - split) + s1.d;
                // A curve value of zero or below gives size 0, never a negative size.
                sizes[i] = v > 0.0f ? sizes[i] * v : 0.0f;
            }
        });
    benchmark::DoNotOptimize(f.sizes.data());
}

// The general mode goes through the animation curve per particle: reported, no target.
void BM_SizeGeneralCurve(benchmark::State& state)
{
    SizeFixture f;
    SizeModule module;
    module.m_Curve = ThreeKeyCurve(false);
    for (auto _ : state)
    {
        state.PauseTiming();
        // The first call builds the reset function and the second runs it, with the timer paused.
        f.Reset()();
        state.ResumeTiming();
        module.Update(f.ps, f.sizes.data(), 0, kParticles);
        benchmark::DoNotOptimize(f.sizes.data());
    }
    // The flags multiply by the iterations, divide by the time and invert, leaving time per
    // particle: 1 ms per iteration is 10 ns each.
    state.counters["ns_per_particle"] =
        benchmark::Counter(double(kParticles), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Key times are 16-bit fractions with 65535 as the end, so the middle colour sits at about 0.46.
// Alpha comes from the alpha of the first two entries at its own two times and falls from 255 to 0
// over the whole range.
GradientNEW FourKeyGradient()
{
    GradientNEW g;
    g.m_NumColorKeys = 3;
    g.m_NumAlphaKeys = 2;
    g.m_KeyColors[0] = ColorRGBA32(255, 40, 0, 255);
    g.m_KeyColors[1] = ColorRGBA32(20, 255, 90, 0);
    g.m_KeyColors[2] = ColorRGBA32(0, 30, 255, 0);
    g.m_ColorKeyTimes[0] = 0;
    g.m_ColorKeyTimes[1] = 30000;
    g.m_ColorKeyTimes[2] = 65535;
    g.m_AlphaKeyTimes[0] = 0;
    g.m_AlphaKeyTimes[1] = 65535;
    return g;
}

void BM_ColorGradientAgainstInlineFixedPoint(benchmark::State& state)
{
    const ParticleSystemParticles ps = MakeParticles();
    std::vector<ColorRGBA32> colors(kParticles);
    ColorModule module;
    module.m_Gradient.m_Mode = kGradientModeGradient;
    module.m_Gradient.m_MaxGradient = FourKeyGradient();
    OptimizedGradient g;
    // Converted once here, outside the timing, so the plain loop pays for no set-up.
    module.m_Gradient.m_MaxGradient.InitializeOptimized(g);
    RunAgainstPlain(
        state, [&] { colors.assign(ps.color.begin(), ps.color.end()); },
        [&] { module.Update(ps, colors.data(), 0, kParticles); },
        [&] {
            const float* lifetime = ps.lifetime.data();
            const float* startLifetime = ps.startLifetime.data();
            ColorRGBA32* out = colors.data();
            const size_t count = RuntimeCount();
            for (size_t i = 0; i < count; ++i)
            {
                const float t = (startLifetime[i] - lifetime[i]) / startLifetime[i];
                // Rounds to the nearest 16-bit time after limiting t to 0 to 1; t = 0.5 gives
                // 32768.
                uint32_t T = t > 1.0f ? 65535u : uint32_t((t > 0.0f ? t : 0.0f) * 65535.0f + 0.5f);
                // Holding T between the first and last key keeps the unsigned subtraction below
                // from wrapping.
                T = T < g.keyTimes[0] ? g.keyTimes[0] : (T > g.keyTimes[g.keyCount - 1] ? g.keyTimes[g.keyCount - 1] : T);
                // k is the key that ends the segment, so it starts at 1 and the gradient needs at
                // least two keys.
                uint32_t k = 1;
                while (k < g.keyCount - 1 && T > g.keyTimes[k])
                    ++k;
                // The blend position within the segment, used below in 256ths.
                const int f = int(((T - g.keyTimes[k - 1]) * g.timeScales[k]) >> 16);
                const ColorRGBA32 a = g.keyColors[k - 1], b = g.keyColors[k];
                // The differences are signed, so falling channels work too: red from 255 to 20 at
                // f = 128 gives 255 - 118 = 137, as the shift rounds down.
                const ColorRGBA32 tint(uint8_t(a.r + (((b.r - a.r) * f) >> 8)), uint8_t(a.g + (((b.g - a.g) * f) >> 8)),
                                       uint8_t(a.b + (((b.b - a.b) * f) >> 8)), uint8_t(a.a + (((b.a - a.a) * f) >> 8)));
                const ColorRGBA32 c = out[i];
                // Adding 1 makes a tint of 255 leave the channel as it is (c * 256 >> 8 = c),
                // while a tint of 0 still gives 0.
                out[i] = ColorRGBA32(uint8_t((c.r * (tint.r + 1)) >> 8), uint8_t((c.g * (tint.g + 1)) >> 8),
                                     uint8_t((c.b * (tint.b + 1)) >> 8), uint8_t((c.a * (tint.a + 1)) >> 8));
            }
        });
    benchmark::DoNotOptimize(colors.data());
}
} // namespace

// With an odd number of iterations the median is one measured ratio, not a mean of two.
BENCHMARK(BM_SizeScalarAgainstPlainProduct)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(201);
BENCHMARK(BM_SizePolynomialAgainstInlineCubic)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(201);
BENCHMARK(BM_ColorGradientAgainstInlineFixedPoint)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(201);
// Has no paired side and pauses the library's timer itself, so it takes neither manual time nor a
// fixed iteration count.
BENCHMARK(BM_SizeGeneralCurve)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    BenchmarkReport::Recorder recorder;
    const int code = BenchmarkReport::Run(argc, argv, recorder);
    std::printf("\n");
    BenchmarkReport::PrintGoal("size module, scalar / plain product (paired median)",
                               recorder.Counter("BM_SizeScalarAgainstPlainProduct/manual_time", "x_plain"),
                               1.5, true);
    BenchmarkReport::PrintGoal("size module, two-segment polynomial / inline cubic (paired median)",
                               recorder.Counter("BM_SizePolynomialAgainstInlineCubic/manual_time", "x_plain"),
                               1.5, true);
    // Reported without a target, and only when a ratio was recorded, since a filter can leave the
    // benchmark out.
    const double color = recorder.Counter("BM_ColorGradientAgainstInlineFixedPoint/manual_time", "x_plain");
    if (color > 0)
        std::printf("colour module, optimized gradient / inline fixed-point loop (paired median): %.3g\n", color);
    return code;
}
