// The particle update through BeginUpdateAll/EndUpdateAll: 10,000 particles as one system and as ten
// of 1,000, with 0, 1 and 3 workers, each paired with the plainest single-threaded loop doing the
// same maths (gravity, lifetime, integration) over the same arrays. The pipeline adds per step only
// module calls, emission bookkeeping and the bounds pass.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "Benchmarks/ParticleSystem/ParticleEngineSupport.h"
#include "Benchmarks/Support/BenchmarkReport.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Tests/Runtime/ParticleSystem/ParticleTestSettings.h"
#include "Tests/Support/ClassCatalogue.h"
#include "Tests/Support/EngineBootstrap.h"
#include "Tests/Support/ManualClock.h"
#include "Tests/Support/SceneBuilder.h"

namespace
{
// Has to divide evenly by each system count, or the total checked at the end of
// BM_UpdateAgainstPlainLoop would fall short.
const int kParticles = 10000;

// Takes a plain function pointer, which the static Scene::Frame fits. Member functions such as
// Plain are timed by their callers. steady_clock never runs backwards, so a difference is never
// negative.
double SecondsOf(void (*work)())
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Members are built in order and destroyed in reverse, so the engine exists before all the others
// and goes last. systems holds plain pointers; the objects are destroyed through
// DestroyObjectHighLevel in Build.
struct Scene
{
    Scene() : engine(EngineWithParticleSystems())
    {
        EnsureTestTimeManager();
        // Frames of 1/64 s: one sub-step each, the same in every frame.
        for (int i = 0; i < 3; ++i)
        {
            // The clock moves before each Update, so the time manager sees 1/64 s, a value that
            // floats hold exactly. Nothing advances the clock afterwards, so GetDeltaTime keeps
            // returning the same step.
            clock.Advance(1.0 / 64.0);
            GetTimeManager().Update();
        }
    }
    // count systems sharing kParticles, filled by one burst and living far longer than the run.
    void Build(int count)
    {
        // The scene is shared between benchmarks, so the systems of the last one are removed
        // first. Left in place, they would be updated and timed as well.
        for (ParticleSystem* system : systems)
            DestroyObjectHighLevel(&system->GetGameObject());
        systems.clear();
        for (int s = 0; s < count; ++s)
        {
            Quarn::GameObject& gameObject = NewGameObject("Particles");
            ParticleSystem& system = AddComponentOfClass<ParticleSystem>(gameObject, ClassID_ParticleSystem);
            system.GetReadOnlyState().useLocalSpace = false;
            system.GetReadOnlyState().lengthInSec = 1e6f;
            InitialModule& initial = system.GetInitialModule();
            // Floats near 1e6 are 0.0625 apart, so taking off 0.015625 rounds back to the same
            // value. No particle dies, however many frames are run.
            initial.m_StartLifetime = ConstantCurve(1e6f);
            initial.m_GravityModifier = 1.0f;
            // The limit equals the burst, and the rate is zero, so the count cannot grow: ten
            // systems hold 1,000 each.
            initial.m_MaxNumParticles = kParticles / count;
            ParticleSystemEmissionData& emission = system.GetEmissionModule().m_EmissionData;
            emission.rate = ConstantCurve(0.0f);
            // A 16-bit count ends at 65,535, which bounds how far kParticles can be raised for a
            // single system.
            emission.burstParticleCount[0] = uint16_t(kParticles / count);
            emission.burstCount = 1;
            // Seeds run from 1 upwards, so systems differ from each other but repeat from run to
            // run.
            system.SetRandomSeed(uint32_t(s + 1));
            system.Play();
            systems.push_back(&system);
        }
        // Runs the first update outside the timing, so that the bursts have filled the arrays
        // before either side is measured.
        Frame();
    }

    static void Frame()
    {
        ParticleSystem::BeginUpdateAll();
        ParticleSystem::EndUpdateAll();
    }

    // The same maths straight over the same arrays.
    void Plain()
    {
        const float dt = GetTimeManager().GetDeltaTime();
        // The gravity modifier is 1 in Build, so it is left out here. Change it there and this
        // needs the factor too.
        const Vector3f delta = physics.GetGravity() * dt;
        for (ParticleSystem* system : systems)
        {
            ParticleSystemParticles& ps = system->GetParticles();
            const size_t count = ps.array_size();
            Vector3f* position = ps.position.data();
            Vector3f* velocity = ps.velocity.data();
            float* lifetime = ps.lifetime.data();
            for (size_t i = 0; i < count; ++i)
            {
                // Velocity changes before position, so the new velocity moves the particle in the
                // same step. From rest, one step gives a y velocity of about -0.153 and a move of
                // about -0.0024.
                velocity[i] += delta;
                lifetime[i] -= dt;
                position[i] += velocity[i] * dt;
            }
        }
    }

    // The passes the pipeline prescribes, written as plainly: gravity, the animated-velocity reset,
    // lifetime with the kill check, integration, then the bounds. Against Plain this is the floor a
    // single system can reach without leaving that data flow.
    void FourPasses()
    {
        const float dt = GetTimeManager().GetDeltaTime();
        const Vector3f delta = physics.GetGravity() * dt;
        for (ParticleSystem* system : systems)
        {
            ParticleSystemParticles& ps = system->GetParticles();
            size_t count = ps.array_size();
            Vector3f* position = ps.position.data();
            Vector3f* velocity = ps.velocity.data();
            Vector3f* animatedVelocity = ps.animatedVelocity.data();
            float* lifetime = ps.lifetime.data();
            for (size_t i = 0; i < count; ++i)
                velocity[i] += delta;
            for (size_t i = 0; i < count; ++i)
                animatedVelocity[i] = Vector3f::zero;
            // i advances only when the particle survives. A dead one is overwritten by the last,
            // which has not been aged yet, and the same index is then visited again. With 5
            // particles and a death at 2, particle 4 moves to 2 and is aged there.
            for (size_t i = 0; i < count;)
            {
                lifetime[i] -= dt;
                if (lifetime[i] < 0.0f)
                {
                    // Only the local count shrinks, not the arrays. That is enough here because
                    // the lifetimes set in Build never run out.
                    --count;
                    position[i] = position[count];
                    velocity[i] = velocity[count];
                    animatedVelocity[i] = animatedVelocity[count];
                    lifetime[i] = lifetime[count];
                }
                else
                {
                    ++i;
                }
            }
            for (size_t i = 0; i < count; ++i)
                position[i] += (velocity[i] + animatedVelocity[i]) * dt;
            // Starting from reversed infinities lets the first particle set both corners. With no
            // particles the box stays inverted.
            Vector3f min = Vector3f::infinityVec, max = -Vector3f::infinityVec;
            for (size_t i = 0; i < count; ++i)
            {
                min = Vector3f(std::min(min.x, position[i].x), std::min(min.y, position[i].y), std::min(min.z, position[i].z));
                max = Vector3f(std::max(max.x, position[i].x), std::max(max.y, position[i].y), std::max(max.z, position[i].z));
            }
            // Nothing else reads the bounds, so without these two lines the compiler could drop
            // the whole pass.
            benchmark::DoNotOptimize(min);
            benchmark::DoNotOptimize(max);
        }
    }

    ScopedEngine engine;
    ManualClock clock;
    GravityOnlyPhysics physics{Vector3f(0.0f, -9.81f, 0.0f)};
    std::unique_ptr<JobScheduler> scheduler;
    std::vector<ParticleSystem*> systems;
};

// Built on first use and shared by all the benchmarks here, so the engine starts once. Each
// benchmark must call Build before it measures.
Scene& GetScene()
{
    static Scene scene;
    return scene;
}

// state.range(0): systems; state.range(1): workers.
void BM_UpdateAgainstPlainLoop(benchmark::State& state)
{
    Scene& scene = GetScene();
    // The assignment below destroys the old scheduler, so the particle systems have to let go of
    // it first. The new one is registered before Build, which already runs a frame.
    SetParticleSystemJobScheduler(nullptr);
    scene.scheduler = std::make_unique<JobScheduler>(int(state.range(1)), 8, -1);
    SetParticleSystemJobScheduler(scene.scheduler.get());
    scene.Build(int(state.range(0)));

    std::vector<double> ratios, measuredNs, plainNs;
    // Both sides step the same particles in turn. Their values drift, but the work per particle
    // stays the same.
    BenchmarkReport::RunPaired(state, {[] { return SecondsOf(&Scene::Frame); }, [&scene] {
                                           const auto start = std::chrono::steady_clock::now();
                                           scene.Plain();
                                           return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                                       }},
                               [&](const BenchmarkReport::PairedSeconds& seconds) {
                                   ratios.push_back(seconds.measured / seconds.baseline);
                                   measuredNs.push_back(seconds.measured * 1e9 / kParticles);
                                   plainNs.push_back(seconds.baseline * 1e9 / kParticles);
                                   state.SetIterationTime(seconds.measured);
                               });
    state.counters["x_plain"] = BenchmarkReport::Median(ratios);
    state.counters["ns_per_particle"] = BenchmarkReport::Median(measuredNs);
    state.counters["plain_ns_per_particle"] = BenchmarkReport::Median(plainNs);
    size_t particles = 0;
    for (ParticleSystem* system : scene.systems)
        particles += system->GetParticleCount();
    // Checked after the run: if a burst fell short or particles died, the per-particle figures,
    // which divide by kParticles, would be wrong.
    if (particles != size_t(kParticles))
        state.SkipWithError("the systems do not hold 10,000 particles");
}

// One system: the prescribed passes written plainly against the one-pass loop, both on the
// particles the pipeline benchmark steps.
void BM_FourPassesAgainstPlainLoop(benchmark::State& state)
{
    Scene& scene = GetScene();
    scene.Build(1);
    std::vector<double> ratios;
    // Calls either pass through the same kind of member pointer, so the cost of the call is equal
    // on both sides.
    auto timed = [](Scene& s, void (Scene::*work)()) {
        const auto start = std::chrono::steady_clock::now();
        (s.*work)();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    BenchmarkReport::RunPaired(state, {[&] { return timed(scene, &Scene::FourPasses); }, [&] { return timed(scene, &Scene::Plain); }},
                               [&](const BenchmarkReport::PairedSeconds& seconds) {
                                   ratios.push_back(seconds.measured / seconds.baseline);
                                   state.SetIterationTime(seconds.measured);
                               });
    state.counters["x_plain"] = BenchmarkReport::Median(ratios);
}
} // namespace

// Two system counts times three worker counts make six runs. The argument names become part of
// each reported name, such as systems:10/workers:3, so renaming them means changing the lookups in
// main.
BENCHMARK(BM_UpdateAgainstPlainLoop)
    ->ArgsProduct({{1, 10}, {0, 1, 3}})
    ->ArgNames({"systems", "workers"})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(301);
BENCHMARK(BM_FourPassesAgainstPlainLoop)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(301);

int main(int argc, char** argv)
{
    BenchmarkReport::Recorder recorder;
    const int code = BenchmarkReport::Run(argc, argv, recorder);
    std::printf("\n");
    BenchmarkReport::PrintGoal("one system, 0 workers / plain loop (paired median)",
                               recorder.Counter("BM_UpdateAgainstPlainLoop/systems:1/workers:0/manual_time", "x_plain"),
                               1.5, true);
    const double floor = recorder.Counter("BM_FourPassesAgainstPlainLoop/manual_time", "x_plain");
    const double one0 = recorder.Counter("BM_UpdateAgainstPlainLoop/systems:1/workers:0/manual_time", "x_plain");
    if (floor > 0)
    {
        std::printf("one system, the prescribed passes written plainly / plain loop (the floor): %.3g\n", floor);
        // Both figures are ratios to the plain loop, so dividing them cancels it: 1.8 over a floor
        // of 1.5 is 1.2. The outer check also keeps this from dividing by zero.
        if (one0 > 0)
            std::printf("one system, 0 workers / the plain passes (the pipeline's own cost): %.3g\n", one0 / floor);
    }
    const double ten0 = recorder.Counter("BM_UpdateAgainstPlainLoop/systems:10/workers:0/manual_time", "ns_per_particle");
    const double ten3 = recorder.Counter("BM_UpdateAgainstPlainLoop/systems:10/workers:3/manual_time", "ns_per_particle");
    const double ten1 = recorder.Counter("BM_UpdateAgainstPlainLoop/systems:10/workers:1/manual_time", "ns_per_particle");
    // Time without workers over time with one, so a value above 1 is a gain: 6 ns against 3 ns
    // prints 2.
    if (ten1 > 0)
        std::printf("ten systems, 0 workers / 1 worker: %.3g\n", ten0 / ten1);
    // Unlike the cost ratio above, this one is better when larger, and it is the one goal here
    // passed with false.
    if (ten3 > 0)
        BenchmarkReport::PrintGoal("ten systems, 0 workers / 3 workers (speed-up)", ten0 / ten3, 2.0, false);
    return code;
}
