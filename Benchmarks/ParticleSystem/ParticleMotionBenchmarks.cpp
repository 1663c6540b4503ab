// The velocity, force and speed-limit modules in their order of the step, and eight wind zones,
// over 100,000 particles, each paired with plain loops doing the same work over the same arrays:
// one loop per module with the constants, or with the same two-segment cubics written inline, and
// the same zone snapshot. The modules should add only their batch set-up.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>
#include "Benchmarks/ParticleSystem/ParticleBenchmarkSupport.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ClampVelocityModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ExternalForcesModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ForceModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/VelocityModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"

namespace
{
using namespace ParticleBenchmarks;

// Both sides of a pair must use this step. Only the force and wind modules take it. The velocity
// module adds a velocity and the speed limit works on speed, so neither needs a time.
const float kDt = 0.02f;

// Sets the scalar and leaves every other field at its default, so the curve's mode is whatever
// MinMaxCurve starts with.
MinMaxCurve Constant(float value)
{
    MinMaxCurve curve;
    curve.m_Scalar = value;
    return curve;
}

// Holds one particle set and the three modules, so that both sides of a pair work on the same
// arrays. The function returned by Reset captures this, so the fixture must stay in place and
// outlive it.
struct MotionFixture
{
    MotionFixture()
    {
        // A fixed seed gives every benchmark in this file the same starting data.
        std::mt19937 rng(125);
        std::uniform_real_distribution<float> spread(-6.0f, 6.0f);
        start.resize(kParticles);
        for (size_t i = 0; i < kParticles; ++i)
        {
            start[i] = Vector3f(spread(rng), spread(rng), spread(rng));
            // Doubling a spread of -6 to 6 puts positions within -12 to 12, the box given to the
            // state below. Change the spread, the factor and the box together.
            ps.position[i] = start[i] * 2.0f;
        }
        state.minMaxAABB = MinMaxAABB(Vector3f(-12, -12, -12), Vector3f(12, 12, 12));
    }
    // The modules and the plain loops add to the velocities in place, so without a reset each pass
    // would start from the result of the last. Positions and lifetimes are not restored, since the
    // plain loops only read them.
    std::function<void()> Reset()
    {
        return [this] {
            for (size_t i = 0; i < kParticles; ++i)
            {
                ps.velocity[i] = start[i];
                ps.animatedVelocity[i] = Vector3f::zero;
            }
        };
    }

    // Filled by its initialiser before the constructor body runs, which is why the body can index
    // position at once. It must hold at least kParticles entries.
    ParticleSystemParticles ps = MakeParticles();
    std::vector<Vector3f> start;
    ParticleSystemReadOnlyState roState;
    ParticleSystemState state;
    VelocityModule velocity;
    ForceModule force;
    ClampVelocityModule clamp;
};

// Evaluates a curve made of two cubics by Horner's rule. The second cubic takes time measured from
// the split: with a split of 0.5, t = 0.7 is evaluated at x = 0.2. A t equal to the split belongs
// to the first.
inline float Cubic(const OptimizedPolynomialCurve& form, float t)
{
    const PolynomialSegment s0 = form.segments[0], s1 = form.segments[1];
    const float split = form.splitTime;
    if (t <= split)
        return ((s0.a * t + s0.b) * t + s0.c) * t + s0.d;
    const float x = t - split;
    return ((s1.a * x + s1.b) * x + s1.c) * x + s1.d;
}

// Limits the sum of both velocities but stores only the simulated part, so the animated part is
// subtracted again at the end. A sum shorter than 0.00001 has no usable direction and becomes
// zero, which leaves velocity at -animated.
inline void LimitSpeed(Vector3f& velocity, const Vector3f& animated, float limit, float dampen)
{
    const Vector3f v = velocity + animated;
    float s = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    const Vector3f u = s > 0.00001f ? v / s : Vector3f::zero;
    // Dampen moves the speed part of the way to the limit and does not cut it off there: speed 9
    // with limit 5 and dampen 0.5 gives 4.5 + 2.5 = 7. Only dampen 1 lands on the limit.
    if (s > limit)
        s = s * (1.0f - dampen) + limit * dampen;
    velocity = u * s - animated;
}

// The same curves on every axis and the limit, in either form.
void SetThreeKeyCurves(MotionFixture& f, bool polynomial)
{
    f.velocity.m_X = ThreeKeyCurve(polynomial, 0.5f);
    f.velocity.m_Y = ThreeKeyCurve(polynomial, 1.0f);
    f.velocity.m_Z = ThreeKeyCurve(polynomial, -0.25f);
    f.force.m_X = ThreeKeyCurve(polynomial, 1.0f);
    f.force.m_Y = ThreeKeyCurve(polynomial, -9.81f);
    f.force.m_Z = ThreeKeyCurve(polynomial, 2.0f);
    f.clamp.m_Magnitude = ThreeKeyCurve(polynomial, 5.0f);
    f.clamp.m_Dampen = 0.5f;
}

// The order matters. The speed limit acts on the sum of animated and simulated velocity, so it has
// to run after the velocity module has filled the first and the force module has changed the
// second.
void RunModules(MotionFixture& f)
{
    f.velocity.Update(f.roState, f.state, f.ps, 0, kParticles);
    f.force.Update(f.roState, f.state, f.ps, 0, kParticles, kDt);
    f.clamp.Update(f.roState, f.state, f.ps, 0, kParticles);
}

void BM_MotionScalarAgainstPlainLoops(benchmark::State& state)
{
    MotionFixture f;
    // These constants are written again as literals in the plain loops below. Change both, or the
    // two sides no longer do the same work.
    f.velocity.m_X = Constant(0.5f);
    f.velocity.m_Y = Constant(1.0f);
    f.velocity.m_Z = Constant(-0.25f);
    f.force.m_X = Constant(0.0f);
    f.force.m_Y = Constant(-9.81f);
    f.force.m_Z = Constant(2.0f);
    f.clamp.m_Magnitude = Constant(5.0f);
    f.clamp.m_Dampen = 0.5f;
    RunAgainstPlain(
        state, f.Reset(), [&] { RunModules(f); },
        [&] {
            const size_t count = RuntimeCount();
            Vector3f* velocity = f.ps.velocity.data();
            Vector3f* animated = f.ps.animatedVelocity.data();
            const Vector3f v(0.5f, 1.0f, -0.25f);
            for (size_t i = 0; i < count; ++i)
                animated[i] += v;
            // The product with the step is taken once, outside the loop, giving (0, -0.1962, 0.04)
            // for each particle.
            const Vector3f delta = Vector3f(0.0f, -9.81f, 2.0f) * kDt;
            for (size_t i = 0; i < count; ++i)
                velocity[i] += delta;
            for (size_t i = 0; i < count; ++i)
                LimitSpeed(velocity[i], animated[i], 5.0f, 0.5f);
        });
    benchmark::DoNotOptimize(f.ps.velocity.data());
}

void BM_MotionPolynomialAgainstInlineCubics(benchmark::State& state)
{
    MotionFixture f;
    SetThreeKeyCurves(f, true);
    // Copied after the curves are set, so the plain loops read local cubics and not the modules.
    // Only the max curve of each pair is taken.
    const OptimizedPolynomialCurve vx = f.velocity.m_X.m_PolyCurves.max, vy = f.velocity.m_Y.m_PolyCurves.max,
                                   vz = f.velocity.m_Z.m_PolyCurves.max;
    const OptimizedPolynomialCurve fx = f.force.m_X.m_PolyCurves.max, fy = f.force.m_Y.m_PolyCurves.max,
                                   fz = f.force.m_Z.m_PolyCurves.max;
    const OptimizedPolynomialCurve limit = f.clamp.m_Magnitude.m_PolyCurves.max;
    RunAgainstPlain(
        state, f.Reset(), [&] { RunModules(f); },
        [&] {
            const size_t count = RuntimeCount();
            Vector3f* velocity = f.ps.velocity.data();
            Vector3f* animated = f.ps.animatedVelocity.data();
            const float* lifetime = f.ps.lifetime.data();
            const float* startLifetime = f.ps.startLifetime.data();
            // One loop per module, not one fused loop, to keep the same passes over memory. Each
            // loop therefore computes the age again.
            for (size_t i = 0; i < count; ++i)
            {
                // Normalised age, 0 at birth and 1 at death: a start lifetime of 5 with 4 left
                // gives 0.2. The start lifetime must not be zero.
                const float t = (startLifetime[i] - lifetime[i]) / startLifetime[i];
                animated[i] += Vector3f(Cubic(vx, t), Cubic(vy, t), Cubic(vz, t));
            }
            for (size_t i = 0; i < count; ++i)
            {
                const float t = (startLifetime[i] - lifetime[i]) / startLifetime[i];
                velocity[i] += Vector3f(Cubic(fx, t), Cubic(fy, t), Cubic(fz, t)) * kDt;
            }
            for (size_t i = 0; i < count; ++i)
            {
                const float t = (startLifetime[i] - lifetime[i]) / startLifetime[i];
                LimitSpeed(velocity[i], animated[i], Cubic(limit, t), 0.5f);
            }
        });
    benchmark::DoNotOptimize(f.ps.velocity.data());
}

// The general mode reads the animation curves per particle: reported, no target.
void BM_MotionGeneralCurves(benchmark::State& state)
{
    MotionFixture f;
    SetThreeKeyCurves(f, false);
    // The reset runs with the timer paused, so only the modules are counted. There is no paired
    // side here, and the library's own clock is used.
    const std::function<void()> reset = f.Reset();
    for (auto _ : state)
    {
        state.PauseTiming();
        reset();
        state.ResumeTiming();
        RunModules(f);
        benchmark::DoNotOptimize(f.ps.velocity.data());
    }
    // The inverted rate is time per particle in seconds, which is why main multiplies it by 1e9
    // before printing. A pass of 1 ms over 100,000 particles gives 1e-8, printed as 10 ns.
    state.counters["ns_per_particle"] =
        benchmark::Counter(double(kParticles), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_WindZonesAgainstPlainLoops(benchmark::State& state)
{
    MotionFixture f;
    // Four directional zones and four spherical ones, all touching the particles' bounds.
    std::vector<ParticleSystemExternalCachedForce> zones;
    for (int k = 0; k < 8; ++k)
    {
        ParticleSystemExternalCachedForce zone;
        zone.position = Vector3f(float(k) - 4.0f, 2.0f, float(k % 3));
        zone.direction = Vector3f(0.3f * float(k), 1.0f, -0.5f);
        // Even k gives mode 0, the directional branch of the plain loop; odd k gives mode 1, the
        // spherical one. The spherical radii are thus 7, 9, 11 and 13.
        zone.mode = k % 2;
        zone.radius = 6.0f + float(k);
        zone.force = 1.5f + 0.25f * float(k);
        zones.push_back(zone);
    }
    // The state gets a bare pointer into the vector, so zones must not grow or go away while the
    // module runs.
    f.state.cachedForces = zones.data();
    f.state.numCachedForces = int(zones.size());
    ExternalForcesModule module;
    module.m_Multiplier = 0.8f;
    RunAgainstPlain(
        state, f.Reset(), [&] { module.Update(f.roState, f.state, f.ps, 0, kParticles, kDt); },
        [&] {
            const size_t count = RuntimeCount();
            Vector3f* velocity = f.ps.velocity.data();
            const Vector3f* position = f.ps.position.data();
            for (const ParticleSystemExternalCachedForce& zone : zones)
            {
                // 0.8 repeats m_Multiplier set above.
                const float force = zone.force * 0.8f;
                if (zone.mode == 0)
                {
                    // The direction is used at its own length, not normalised. For k = 0 the force
                    // is 1.5 * 0.8 = 1.2, and the step adds (0, 0.024, -0.012).
                    const Vector3f delta = zone.direction * force * kDt;
                    for (size_t i = 0; i < count; ++i)
                        velocity[i] += delta;
                    continue;
                }
                for (size_t i = 0; i < count; ++i)
                {
                    // Points from the particle to the centre, so a positive force pulls inwards. A
                    // particle at the centre gets a zero direction instead of a division by zero.
                    const Vector3f v = zone.position - position[i];
                    const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
                    const Vector3f u = l > 0.00001f ? v / l : Vector3f::zero;
                    float q = l / zone.radius;
                    // Clamping to 1 makes the falloff 1 - q * q reach zero at the radius and stay
                    // there beyond it. Half way out, q = 0.5 leaves 0.75 of the force.
                    q = q < 0.0f ? 0.0f : (q < 1.0f ? q : 1.0f);
                    velocity[i] += u * force * (1.0f - q * q) * kDt;
                }
            }
        });
    // zones is declared after f and so is destroyed first; clearing the pointer and count keeps
    // the state from referring to freed memory.
    f.state.cachedForces = nullptr;
    f.state.numCachedForces = 0;
    benchmark::DoNotOptimize(f.ps.velocity.data());
}
} // namespace

// UseManualTime adds /manual_time to the reported name, and the lookups in main include that
// suffix. The general benchmark is registered without it and is looked up by its bare name.
BENCHMARK(BM_MotionScalarAgainstPlainLoops)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(201);
BENCHMARK(BM_MotionPolynomialAgainstInlineCubics)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(201);
BENCHMARK(BM_WindZonesAgainstPlainLoops)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(101);
BENCHMARK(BM_MotionGeneralCurves)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    BenchmarkReport::Recorder recorder;
    // Has to come before the lookups below, which read what the run left in the recorder.
    const int code = BenchmarkReport::Run(argc, argv, recorder);
    std::printf("\n");
    BenchmarkReport::PrintGoal("velocity, force, speed limit, scalar / plain loops (paired median)",
                               recorder.Counter("BM_MotionScalarAgainstPlainLoops/manual_time", "x_plain"), 1.5, true);
    BenchmarkReport::PrintGoal("velocity, force, speed limit, polynomial / inline cubics (paired median)",
                               recorder.Counter("BM_MotionPolynomialAgainstInlineCubics/manual_time", "x_plain"), 1.5,
                               true);
    BenchmarkReport::PrintGoal("eight wind zones / plain loops over the snapshot (paired median)",
                               recorder.Counter("BM_WindZonesAgainstPlainLoops/manual_time", "x_plain"), 1.5, true);
    const double general = recorder.Counter("BM_MotionGeneralCurves", "ns_per_particle");
    if (general > 0)
        std::printf("velocity, force, speed limit, general curves: %.3g ns per particle\n", general * 1e9);
    // The exit status is the one Run returned; the goals printed above do not feed into it.
    return code;
}
