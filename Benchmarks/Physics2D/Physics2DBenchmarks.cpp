// 1,000 boxes falling onto a ground for 300 steps of 0.02 s: through the engine's fixed step (the
// world step and the write-back into transforms), and the same bodies in a Box2D world stepped
// directly in the same run (the engine's layer should cost at most 1.2x). And 10,000 ray casts
// into 1,000 colliders through the engine's 2D queries against Box2D's own ray cast on the same
// world (again at most 1.2x).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <vector>

#include <benchmark/benchmark.h>

#include <box2d/box2d.h>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Benchmarks/Support/BenchmarkReport.h"
#include "Tests/Support/ClassCatalogue.h"
#include "Tests/Support/EngineBootstrap.h"
#include "Tests/Support/ManualClock.h"
#include "Tests/Support/SceneBuilder.h"

namespace
{
const int kBodies = 1000;
const int kPerRow = 25;
const int kSteps = 300;
const float kStep = 0.02F;

b2Vec2 BoxPosition(int i)
{
    return b2Vec2(float(i % kPerRow) * 1.5F, 1.0F + float(i / kPerRow) * 1.5F);
}

EngineBootstrapOptions Physics2DEngineOptions()
{
    RegisterClass_Physics2DSettings();
    RegisterClass_Rigidbody2D();
    RegisterClass_Collider2D();
    RegisterClass_BoxCollider2D();
    RegisterClass_PhysicsMaterial2D();
    EngineBootstrapOptions options;
    for (int id : GameClassIDs())
        if (id != ClassID_Physics2DSettings && id != ClassID_Collider2D && id != ClassID_Rigidbody2D &&
            id != ClassID_BoxCollider2D && id != ClassID_PhysicsMaterial2D)
            options.classIDs.push_back(id);
    return options;
}

void StartPhysics2D()
{
    EnsureTestTimeManager();
    GetTimeManager().SetFixedDeltaTime(kStep);
    Object* settings = Object::Produce(ClassID_Physics2DSettings, 0, kMemBaseObject, kObjectCreateLocked);
    settings->Reset();
    SetManagerPtrInContext(kPhysics2DSettings, settings);
    settings->AwakeFromLoad(kDefaultAwakeFromLoad);
}

// The engine's scene: a ground and the boxes as game objects with bodies and colliders.
void BuildEngineBoxes()
{
    StartPhysics2D();
    Quarn::GameObject& ground = NewGameObject("Ground");
    ground.GetComponentTransform().SetPosition(Vector3f(18, -0.5F, 0));
    AddComponentOfClass<BoxCollider2D>(ground, ClassID_BoxCollider2D).SetSize(Vector2f(60, 1));
    for (int i = 0; i < kBodies; ++i)
    {
        Quarn::GameObject& object = NewGameObject("Box");
        object.GetComponentTransform().SetPosition(Vector3f(BoxPosition(i).x, BoxPosition(i).y, 0));
        AddComponentOfClass<Rigidbody2D>(object, ClassID_Rigidbody2D);
        AddComponentOfClass<BoxCollider2D>(object, ClassID_BoxCollider2D);
    }
}

// The same bodies in a Box2D world of their own.
void BuildBox2DBoxes(b2World& world)
{
    b2BodyDef groundDef;
    b2Body* ground = world.CreateBody(&groundDef);
    b2PolygonShape groundShape;
    groundShape.SetAsBox(30.0F, 0.5F, b2Vec2(18.0F, -0.5F), 0.0F);
    b2FixtureDef groundFixture;
    groundFixture.shape = &groundShape;
    groundFixture.friction = 0.4F;
    ground->CreateFixture(&groundFixture);
    b2PolygonShape box;
    box.SetAsBox(0.5F, 0.5F);
    for (int i = 0; i < kBodies; ++i)
    {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position = BoxPosition(i);
        def.angularDamping = 0.05F;
        b2Body* body = world.CreateBody(&def);
        b2FixtureDef fixture;
        fixture.shape = &box;
        fixture.density = 1.0F;
        fixture.friction = 0.4F;
        body->CreateFixture(&fixture);
    }
}

void BM_FallingBoxes2D_Engine(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        {
            ScopedEngine engine(Physics2DEngineOptions());
            BuildEngineBoxes();
            Physics2DManager& manager = *GetPhysics2DManager();
            state.ResumeTiming();
            for (int step = 0; step < kSteps; ++step)
                manager.FixedUpdate();
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}

void BM_FallingBoxes2D_Box2D(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        {
            b2World world(b2Vec2(0.0F, -9.81F));
            BuildBox2DBoxes(world);
            state.ResumeTiming();
            for (int step = 0; step < kSteps; ++step)
                world.Step(kStep, 8, 3);
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}

// Both sides in every iteration, in alternating order; each side returns the seconds it timed
// itself. The ratio is the median of the iterations' own ratios: timed minutes apart, load changes
// moved it by 40 %.
void RunPaired(benchmark::State& state, const std::function<double()>& engineSide, const std::function<double()>& box2dSide)
{
    std::vector<double> ratios;
    BenchmarkReport::RunPaired(state, {engineSide, box2dSide}, [&](const BenchmarkReport::PairedSeconds& seconds) {
        ratios.push_back(seconds.measured / seconds.baseline);
        state.SetIterationTime(seconds.measured);
    });
    state.counters["x_box2d"] = BenchmarkReport::Median(ratios);
}

template<class Work>
double SecondsOf(const Work& work)
{
    const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Both simulations on fresh scenes built outside the timing, so that load changing between the
// two separate benchmarks above cannot move the ratio.
void BM_FallingBoxes2D_Paired(benchmark::State& state)
{
    RunPaired(
        state,
        [] {
            ScopedEngine engine(Physics2DEngineOptions());
            BuildEngineBoxes();
            Physics2DManager& manager = *GetPhysics2DManager();
            return SecondsOf([&] {
                for (int step = 0; step < kSteps; ++step)
                    manager.FixedUpdate();
            });
        },
        [] {
            b2World world(b2Vec2(0.0F, -9.81F));
            BuildBox2DBoxes(world);
            return SecondsOf([&] {
                for (int step = 0; step < kSteps; ++step)
                    world.Step(kStep, 8, 3);
            });
        });
}
// ---- Ray casts ---------------------------------------------------------------------------------

const int kColliders = 1000;
const int kRays = 10000;
const float kField = 100.0F;
const float kRayLength = 20.0F;

struct Ray2D
{
    Vector2f origin;
    Vector2f direction;
};

// A fixed-seed generator: the same scene and rays in every run.
struct Lcg
{
    uint32_t state = 12345u;
    float Next()
    {
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / float(1u << 24);
    }
};

// 1,000 static boxes of random sizes scattered over the field, and 10,000 rays across it.
std::vector<Ray2D> BuildRayScene()
{
    Lcg random;
    for (int i = 0; i < kColliders; ++i)
    {
        Quarn::GameObject& object = NewGameObject("Box");
        object.GetComponentTransform().SetPosition(Vector3f(random.Next() * kField, random.Next() * kField, 0));
        AddComponentOfClass<BoxCollider2D>(object, ClassID_BoxCollider2D).SetSize(Vector2f(0.5F + random.Next(), 0.5F + random.Next()));
    }
    std::vector<Ray2D> rays(kRays);
    for (Ray2D& ray : rays)
    {
        ray.origin = Vector2f(random.Next() * kField, random.Next() * kField);
        const float angle = random.Next() * 6.2831853F;
        ray.direction = Vector2f(std::cos(angle), std::sin(angle));
    }
    return rays;
}

// Box2D's ray cast as a caller uses it for all hits along the segment.
struct AllHits : b2RayCastCallback
{
    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override
    {
        hits.push_back(Hit{fixture, point, normal, fraction});
        return 1.0F;
    }
    struct Hit
    {
        b2Fixture* fixture;
        b2Vec2 point;
        b2Vec2 normal;
        float fraction;
    };
    std::vector<Hit> hits;
};

// Both sides on the same world, paired.
void BM_RayCasts2D(benchmark::State& state)
{
    ScopedEngine engine(Physics2DEngineOptions());
    StartPhysics2D();
    const std::vector<Ray2D> rays = BuildRayScene();
    Physics2DManager& manager = *GetPhysics2DManager();
    b2World& world = *GetPhysics2DWorld();
    dynamic_array<RaycastHit2D> hits;
    AllHits callback;
    callback.hits.reserve(64);
    size_t engineHits = 0, box2dHits = 0;
    auto engineSide = [&] {
        for (const Ray2D& ray : rays)
            engineHits += size_t(manager.RaycastAll(ray.origin, ray.direction, kRayLength, -1, -std::numeric_limits<float>::infinity(),
                                                    std::numeric_limits<float>::infinity(), hits));
    };
    auto box2dSide = [&] {
        for (const Ray2D& ray : rays)
        {
            callback.hits.clear();
            const b2Vec2 start(ray.origin.x, ray.origin.y);
            world.RayCast(&callback, start, start + kRayLength * b2Vec2(ray.direction.x, ray.direction.y));
            box2dHits += callback.hits.size();
        }
    };
    RunPaired(state, [&] { return SecondsOf(engineSide); }, [&] { return SecondsOf(box2dSide); });
    state.counters["hits"] = double(engineHits) / double(state.iterations());
    state.counters["box2d_hits"] = double(box2dHits) / double(state.iterations());
}
} // namespace

BENCHMARK(BM_FallingBoxes2D_Engine)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FallingBoxes2D_Box2D)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FallingBoxes2D_Paired)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_RayCasts2D)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3);

int main(int argc, char** argv)
{
    BenchmarkReport::Recorder recorder;
    const int code = BenchmarkReport::Run(argc, argv, recorder);
    std::printf("\n");
    BenchmarkReport::PrintGoal("engine / Box2D fixed steps", recorder.Ratio("BM_FallingBoxes2D_Engine", "BM_FallingBoxes2D_Box2D"),
                               1.2, true);
    // The steadier figure: both sides in every iteration.
    BenchmarkReport::PrintGoal("engine / Box2D fixed steps, paired per iteration (median)",
                               recorder.Counter("BM_FallingBoxes2D_Paired/manual_time", "x_box2d"), 1.2, true);
    BenchmarkReport::PrintGoal("2D queries / Box2D ray casts", recorder.Counter("BM_RayCasts2D/manual_time", "x_box2d"), 1.2, true);
    return code;
}
