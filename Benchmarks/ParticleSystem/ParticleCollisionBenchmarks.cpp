// World collision of 10,000 particles per step against the test raycaster: medium quality (100 rays
// a step, the rest read from the plane cache) paired with high quality (a ray per particle) in the
// same run. Every particle crosses the floor in the step, so both sides run the response for all of
// them; the difference is rays against cache look-ups. The floor alone makes a ray nearly as cheap
// as a look-up; the second scene adds 63 static boxes the raycaster tests every ray against, closer
// to what a ray costs in a physics scene.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Benchmarks/ParticleSystem/ParticleEngineSupport.h"
#include "Benchmarks/Support/BenchmarkReport.h"
#include "Runtime/Graphics/ParticleSystem/Modules/CollisionModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Input/TimeManager.h"
#include "Tests/Support/ClassCatalogue.h"
#include "Tests/Support/EngineBootstrap.h"
#include "Tests/Support/ManualClock.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tests/Support/TestRaycaster.h"

namespace
{
const int kParticles = 10000;
const int kMediumRays = 100;
const float kDt = 0.02f;

struct Scene
{
    Scene() : engine(EngineWithParticleSystems())
    {
        EnsureTestTimeManager();
        medium = &NewColliding(1);
        high = &NewColliding(0);
    }

    void SetBoxes(bool boxes)
    {
        // The old one unregisters itself when it goes: gone before the new one registers.
        raycaster.reset();
        raycaster = std::make_unique<TestRaycaster>();
        raycaster->AddStaticPlane(Plane(Vector3f(0, 1, 0), 0.0f), {11, 11});
        if (boxes)
            for (int b = 0; b < 63; ++b)
                raycaster->AddStaticBox(MinMaxAABB(Vector3f(float(b) * 3.0f, 2, 100), Vector3f(float(b) * 3.0f + 1, 3, 101)),
                                        {20 + b, 20 + b});
        medium->GetCollisionModule().m_PlaneCache.Clear();
        // Warm the cache: a full cycle of ray windows.
        for (int i = 0; i < kParticles / kMediumRays; ++i)
            Step(*medium, kMediumRays);
    }

    static ParticleSystem& NewColliding(int quality)
    {
        Quarn::GameObject& gameObject = NewGameObject("Particles");
        ParticleSystem& system = AddComponentOfClass<ParticleSystem>(gameObject, ClassID_ParticleSystem);
        system.GetReadOnlyState().useLocalSpace = false;
        CollisionModule& collision = system.GetCollisionModule();
        collision.SetEnabled(true);
        collision.m_Type = kCollisionTypeWorld;
        collision.m_Quality = quality;
        collision.m_VoxelSize = 0.5f;
        system.GetParticles().array_resize(kParticles);
        return system;
    }

    // 100 × 100 particles 0.5 apart, each crossing the floor in this step.
    static void Reset(ParticleSystem& system)
    {
        ParticleSystemParticles& ps = system.GetParticles();
        ps.array_resize(kParticles);
        for (int i = 0; i < kParticles; ++i)
        {
            ps.position[i] = Vector3f(float(i % 100) * 0.5f + 0.25f, -0.005f, float(i / 100) * 0.5f + 0.25f);
            ps.velocity[i] = Vector3f(0, -1, 0);
            ps.animatedVelocity[i] = Vector3f::zero;
            ps.lifetime[i] = ps.startLifetime[i] = 100.0f;
        }
    }

    // The timed part: one collision step after the frame's preparation.
    static double Step(ParticleSystem& system, int rayBudget)
    {
        Reset(system);
        ParticleSystemState& state = system.GetState();
        system.GetCollisionModule().AllocateAndCache(system.GetReadOnlyState(), state);
        state.rayBudget = rayBudget;
        const auto start = std::chrono::steady_clock::now();
        system.GetCollisionModule().Update(system.GetReadOnlyState(), state, system.GetParticles(), 0, kDt);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        CollisionModule::FreeCache(state);
        return seconds;
    }

    ScopedEngine engine;
    std::unique_ptr<TestRaycaster> raycaster;
    ParticleSystem* medium = nullptr;
    ParticleSystem* high = nullptr;
};

Scene& GetScene()
{
    static Scene scene;
    return scene;
}

// state.range(0): 0 the floor alone, 1 with 63 boxes.
void BM_MediumAgainstHighQuality(benchmark::State& state)
{
    Scene& scene = GetScene();
    scene.SetBoxes(state.range(0) != 0);
    std::vector<double> ratios, mediumUs, highUs;
    BenchmarkReport::RunPaired(state,
                               {[&scene] { return Scene::Step(*scene.medium, kMediumRays); },
                                [&scene] { return Scene::Step(*scene.high, kParticles); }},
                               [&](const BenchmarkReport::PairedSeconds& seconds) {
                                   ratios.push_back(seconds.measured / seconds.baseline);
                                   mediumUs.push_back(seconds.measured * 1e6);
                                   highUs.push_back(seconds.baseline * 1e6);
                                   state.SetIterationTime(seconds.measured);
                               });
    state.counters["x_high"] = BenchmarkReport::Median(ratios);
    state.counters["medium_us"] = BenchmarkReport::Median(mediumUs);
    state.counters["high_us"] = BenchmarkReport::Median(highUs);
    // Both sides must have bounced every particle.
    for (ParticleSystem* system : {scene.medium, scene.high})
        if (system->GetParticleCount() != size_t(kParticles) || system->GetParticles().velocity[kParticles - 1].y <= 0.0f)
            state.SkipWithError("not every particle collided");
}

// The floor of medium quality within its data flow: the 10,000 cache look-ups alone (key, hash,
// table probe), without rays or responses, against the same high-quality step.
void BM_CacheLookupsAgainstHighQuality(benchmark::State& state)
{
    Scene& scene = GetScene();
    scene.SetBoxes(state.range(0) != 0);
    const PlaneColliderCache_dense_hashmap& cache = scene.medium->GetCollisionModule().GetPlaneCache();
    auto lookups = [&] {
        Scene::Reset(*scene.medium);
        const ParticleSystemParticles& ps = scene.medium->GetParticles();
        int found = 0;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kParticles; ++i)
        {
            const Vector3f p0 = ps.position[i] - ps.velocity[i] * kDt;
            Plane plane;
            int collider = 0, body = 0;
            found += cache.Find(p0, ps.position[i] - p0, plane, collider, body, 0.5f) ? 1 : 0;
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(found);
        return seconds;
    };
    std::vector<double> ratios;
    BenchmarkReport::RunPaired(state, {lookups, [&scene] { return Scene::Step(*scene.high, kParticles); }},
                               [&](const BenchmarkReport::PairedSeconds& seconds) {
                                   ratios.push_back(seconds.measured / seconds.baseline);
                                   state.SetIterationTime(seconds.measured);
                               });
    state.counters["x_high"] = BenchmarkReport::Median(ratios);
}
} // namespace

BENCHMARK(BM_CacheLookupsAgainstHighQuality)->Arg(0)->Arg(1)->ArgName("boxes")->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(201);
BENCHMARK(BM_MediumAgainstHighQuality)->Arg(0)->Arg(1)->ArgName("boxes")->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(201);

int main(int argc, char** argv)
{
    BenchmarkReport::Recorder recorder;
    const int code = BenchmarkReport::Run(argc, argv, recorder);
    std::printf("\n");
    for (const char* name : {"BM_MediumAgainstHighQuality/boxes:0/manual_time", "BM_MediumAgainstHighQuality/boxes:1/manual_time"})
    {
        std::printf("%s: medium %.1f us, high %.1f us\n", name, recorder.Counter(name, "medium_us"),
                    recorder.Counter(name, "high_us"));
        BenchmarkReport::PrintGoal(name, recorder.Counter(name, "x_high"), 0.1, true);
    }
    for (const char* name : {"BM_CacheLookupsAgainstHighQuality/boxes:0/manual_time",
                             "BM_CacheLookupsAgainstHighQuality/boxes:1/manual_time"})
        std::printf("%s (the look-ups alone / high quality): %.3g\n", name, recorder.Counter(name, "x_high"));
    return code;
}
