#pragma once
// What the particle module benchmarks share: 100,000 seeded particles, a three-key curve in either
// form, and the paired run of a module against the plainest loop doing its work.

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <random>
#include <vector>
#include "Benchmarks/Support/BenchmarkReport.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticle.h"

namespace ParticleBenchmarks
{
inline const size_t kParticles = 100000;

// The modules take their range at run time; the plain loops do too, so neither is compiled for a
// known count (which would let the compiler vectorize one side only).
inline size_t RuntimeCount()
{
    size_t count = kParticles;
    benchmark::DoNotOptimize(count);
    return count;
}

inline ParticleSystemParticles MakeParticles()
{
    std::mt19937 rng(115);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    ParticleSystemParticles ps;
    ps.array_resize(kParticles);
    for (size_t i = 0; i < kParticles; ++i)
    {
        ps.position[i] = ps.velocity[i] = ps.animatedVelocity[i] = Vector3f(0.0f, 0.0f, 0.0f);
        ps.rotation[i] = 0.0f;
        ps.size[i] = 0.5f + unit(rng);
        ps.color[i] = ColorRGBA32(uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), 255);
        ps.randomSeed[i] = uint32_t(rng());
        ps.startLifetime[i] = 1.0f + 4.0f * unit(rng);
        ps.lifetime[i] = ps.startLifetime[i] * unit(rng);
    }
    return ps;
}

// Three keys over [0, 1]: two cubic segments split at 0.4, all values times scale.
inline MinMaxCurve ThreeKeyCurve(bool polynomial, float scale = 1.0f)
{
    MinMaxCurve c;
    c.m_Scalar = scale;
    c.m_Mode = kCurveModeCurve;
    Keyframe keys[3] = {Keyframe(0.0f, 0.2f), Keyframe(0.4f, 1.5f), Keyframe(1.0f, 0.7f)};
    keys[0].outSlope = 3.0f;
    keys[1].inSlope = keys[1].outSlope = 0.5f;
    keys[2].inSlope = -1.0f;
    c.m_Curves.max.Assign(keys, keys + 3);
    c.m_Curves.max.InvalidateCache();
    c.m_UsePolynomial = polynomial;
    if (polynomial)
    {
        c.m_PolyCurves.max.BuildOptimizedCurve(c.m_Curves.max, c.m_Scalar);
        c.m_PolyCurves.min = c.m_PolyCurves.max;
    }
    return c;
}

inline double SecondsOf(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Both sides start from the state reset restores in every iteration.
inline void RunAgainstPlain(benchmark::State& state, const std::function<void()>& reset,
                            const std::function<void()>& measured, const std::function<void()>& plain)
{
    std::vector<double> ratios, measuredNs, plainNs;
    BenchmarkReport::PairedSides sides([&] { return SecondsOf(measured); }, [&] { return SecondsOf(plain); });
    sides.beforeEach = reset;
    BenchmarkReport::RunPaired(state, sides, [&](const BenchmarkReport::PairedSeconds& seconds) {
        ratios.push_back(seconds.measured / seconds.baseline);
        measuredNs.push_back(seconds.measured * 1e9 / double(kParticles));
        plainNs.push_back(seconds.baseline * 1e9 / double(kParticles));
        state.SetIterationTime(seconds.measured);
    });
    state.counters["x_plain"] = BenchmarkReport::Median(ratios);
    state.counters["ns_per_particle"] = BenchmarkReport::Median(measuredNs);
    state.counters["plain_ns_per_particle"] = BenchmarkReport::Median(plainNs);
}
} // namespace ParticleBenchmarks
