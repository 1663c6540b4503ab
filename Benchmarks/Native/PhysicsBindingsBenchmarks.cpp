// 1,000 Physics.Raycast and 1,000 Physics2D.Raycast calls from scripts (the single-hit forms) against
// the simplest loop doing the same work: the same manager queries made in C++ over the same scene
// with the same rays, paired in every iteration. The script side adds the script member, the slot's
// call, the binding's unit ray (3D) and the hit record's conversion with the collider's proxy.
// "x_native" is the median of the iterations' ratios of the script side's time over the C++ loop's;
// the same iterations time the data flow's floor, the binding's own conversion written in C++
// beside the native query ("floor_x_native"). Goal: at most 1.3x, and nothing allocated by the
// script side (heap and collected bytes, counted over every iteration; a test holds it at zero too).

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <vector>

#include <benchmark/benchmark.h>

#include "Benchmarks/Support/BenchmarkReport.h"
#include "Classes/Native/InternalCallRegistration.h"
#include "Platform/Oxbind/OxbindApi.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/RaycastHit.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Scripts/QuarnEngine/Collider.h"
#include "Scripts/QuarnEngine/Collider2D.h"
#include "Scripts/QuarnEngine/Physics.h"
#include "Scripts/QuarnEngine/Physics2D.h"
#include "Tests/Support/ClassCatalogue.h"
#include "Tests/Support/EngineBootstrap.h"
#include "Tests/Support/ManualClock.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tests/Support/TestScripting.h"

// Scene starts the engine with the physics classes and managers, then scatters matching 3D and 2D
// boxes and draws one set of rays from a seeded generator. Each benchmark converts the rays to its
// own vector types up front and hands three callbacks to Paired: script call, manager query, and
// query plus conversion. Paired warms them up, times them in rotating order, checks that their hit
// counts agree and publishes the counters. main looks those counters up by benchmark name and
// prints them against the goal.
void RegisterClass_Rigidbody();
void RegisterClass_PhysicsManager();
void RegisterClass_Collider();
void RegisterClass_BoxCollider();
void RegisterClass_PhysicMaterial();
void RegisterClass_Physics2DSettings();
void RegisterClass_Rigidbody2D();
void RegisterClass_Collider2D();
void RegisterClass_BoxCollider2D();
void RegisterClass_PhysicsMaterial2D();

namespace
{
const int kRays = 1000;
// This many boxes of each kind, so the scene holds 200 3D and 200 2D colliders.
const int kColliders = 200;
const float kField = 50.0f;
// Shorter than the field's side of 50, so a ray can end before it reaches a box further along its
// line.
const float kRayLength = 30.0f;
// As a 32-bit mask, -1 has every bit set, so no layer is filtered out.
const int32_t kAllLayers = -1;
// Passed as the pair -kInfinity, kInfinity to the 2D manager's query, a range with no limit at
// either end.
const float kInfinity = std::numeric_limits<float>::infinity();

// A fixed-seed generator: the same scene and rays in every run.
struct Lcg
{
    uint32_t state = 2024u;
    float Next()
    {
        // Unsigned arithmetic wraps modulo 2^32 by definition. From the seed 2024 the first state
        // is 87935527.
        state = state * 1664525u + 1013904223u;
        // The top 24 bits fit a float exactly, so the result lies in [0, 1) and cannot round up to
        // 1. The first state, 87935527, gives 343498 / 16777216, about 0.0205.
        return float(state >> 8) / float(1u << 24);
    }
};

struct Rays
{
    // Parallel lists: entry i of both makes one ray. z is 0 throughout, which lets the 2D
    // benchmark drop it without changing the ray.
    std::vector<Vector3f> origins, directions; // unit directions
};

// Boxes scattered over a field (3D: in the z = 0 plane, 2D: in the x-y plane), and rays from random
// points of the field in random directions of that plane: most hit, some miss.
struct Scene
{
    // Runs once per process, since it registers classes and installs managers globally. The engine
    // has to be up before the managers are produced, and the managers in place before colliders
    // are added.
    Scene()
    {
        RegisterClass_Rigidbody();
        RegisterClass_PhysicsManager();
        RegisterClass_Collider();
        RegisterClass_BoxCollider();
        RegisterClass_PhysicMaterial();
        RegisterClass_Physics2DSettings();
        RegisterClass_Rigidbody2D();
        RegisterClass_Collider2D();
        RegisterClass_BoxCollider2D();
        RegisterClass_PhysicsMaterial2D();
        // Has to mirror the registrations above: the bootstrap is given every catalogue class
        // except these, so a class missing from this list would be handed to it as well.
        const std::vector<int> registered = {ClassID_Rigidbody,         ClassID_PhysicsManager, ClassID_Collider,   ClassID_BoxCollider,
                                             ClassID_PhysicMaterial,    ClassID_Physics2DSettings, ClassID_Rigidbody2D, ClassID_Collider2D,
                                             ClassID_BoxCollider2D,     ClassID_PhysicsMaterial2D};
        EngineBootstrapOptions options;
        for (int id : AllCatalogueClassIDs())
            if (std::find(registered.begin(), registered.end(), id) == registered.end())
                options.classIDs.push_back(id);
        // The physics rows before the run time starts, as the player's start-up registers them.
        RegisterPhysicsInternalCalls();
        EnsureProcessEngine(options);
        EnsureTestScriptManager();
        EnsureTestTimeManager();

        physics = static_cast<PhysicsManager*>(Object::Produce(ClassID_PhysicsManager, 0, kMemBaseObject, kObjectCreateLocked));
        physics->Reset();
        // The manager is made reachable through the context before AwakeFromLoad runs, so code
        // called from there can already find it.
        SetManagerPtrInContext(kPhysicsManager, physics);
        physics->AwakeFromLoad(kDefaultAwakeFromLoad);
        Object* settings = Object::Produce(ClassID_Physics2DSettings, 0, kMemBaseObject, kObjectCreateLocked);
        settings->Reset();
        SetManagerPtrInContext(kPhysics2DSettings, settings);
        settings->AwakeFromLoad(kDefaultAwakeFromLoad);
        // Fetched only now, because the lookup depends on the manager set in the context just
        // above.
        physics2D = GetPhysics2DManager();

        // One sequence feeds both boxes and rays. Each box takes four draws and each ray three, so
        // the rays start after 800 draws; changing kColliders or adding a draw moves every ray
        // too.
        Lcg random;
        for (int i = 0; i < kColliders; ++i)
        {
            const Vector3f at(random.Next() * kField, random.Next() * kField, 0);
            // Each side is between 0.5 and 1.5 units long.
            const float w = 0.5f + random.Next(), h = 0.5f + random.Next();
            Quarn::GameObject& box = NewGameObject("Box");
            box.GetComponentTransform().SetPosition(at);
            // The depth of 1 gives the box thickness across the z = 0 plane, in which the rays
            // travel.
            AddComponentOfClass<BoxCollider>(box, ClassID_BoxCollider).SetSize(Vector3f(w, h, 1));
            // The 2D box gets its own game object with the same position and size, so both
            // benchmarks face the same layout.
            Quarn::GameObject& box2D = NewGameObject("Box2D");
            box2D.GetComponentTransform().SetPosition(at);
            AddComponentOfClass<BoxCollider2D>(box2D, ClassID_BoxCollider2D).SetSize(Vector2f(w, h));
        }
        for (int i = 0; i < kRays; ++i)
        {
            rays.origins.push_back(Vector3f(random.Next() * kField, random.Next() * kField, 0));
            const float angle = random.Next() * 6.2831853f;
            // Cosine and sine of one angle give a unit vector, so no normalising is needed and
            // kRayLength is a true distance. A draw of 0.25 gives an angle of about 1.57 and the
            // direction (0, 1), up to rounding.
            rays.directions.push_back(Vector3f(std::cos(angle), std::sin(angle), 0));
        }
    }
    // Both managers are borrowed pointers; Scene has no destructor that releases them.
    PhysicsManager* physics = nullptr;
    Physics2DManager* physics2D = nullptr;
    Rays rays;
};

// Built on the first call and shared by both benchmarks and all their repetitions. It is not
// deleted, so references to it stay valid until the process ends.
Scene& TheScene()
{
    static Scene* s_Scene = new Scene();
    return *s_Scene;
}

using Clock = std::chrono::steady_clock;

struct Side
{
    // All sides go through std::function, so the cost of that one indirect call per run is the
    // same for each.
    std::function<int()> run; // returns the hits it saw
    // Holds the latest iteration only; Paired turns it into ratios before the next one overwrites
    // it.
    double seconds = 0;
    int hits = 0;
};

// The sides in every iteration, in rotating order: the script side (0), the C++ loop (1), the floor
// (2). Fails the run when the sides disagree on the hits.
void Paired(benchmark::State& state, std::vector<Side> sides)
{
    std::vector<double> ratios, floorRatios;
    uint64_t heapAllocations = 0;
    int64_t collectedBytes = 0;
    // Index of the side that starts the current iteration.
    size_t first = 0;
    for (Side& side : sides)
        side.run(); // the proxies of the colliders hit are made here, before anything is counted
    for (auto _ : state)
    {
        for (size_t k = 0; k < sides.size(); ++k)
        {
            // With three sides and first at 1, the order is 1, 2, 0.
            const size_t index = (first + k) % sides.size();
            Side& side = sides[index];
            // Both counters are read before the clock starts, for every side alike, so the
            // readings stay out of the timed span.
            const uint64_t heapBefore = GetThreadHeapAllocationCount();
            const int64_t bytesBefore = oxbind_gc_get_total_allocated_bytes();
            const Clock::time_point start = Clock::now();
            side.hits = side.run();
            side.seconds = std::chrono::duration<double>(Clock::now() - start).count();
            // Tested on index, not k: the script side keeps index 0 wherever the rotation places
            // it.
            if (index == 0)
            {
                heapAllocations += GetThreadHeapAllocationCount() - heapBefore;
                collectedBytes += oxbind_gc_get_total_allocated_bytes() - bytesBefore;
            }
        }
        // Each side takes each place in turn, 100 times over 300 iterations, so none profits from
        // always running first or last.
        first = (first + 1) % sides.size();
        // Different hit counts would mean different work and a ratio without meaning. With no hits
        // at all, the record's conversion would not be exercised.
        if (sides[0].hits != sides[1].hits || sides[2].hits != sides[1].hits || sides[1].hits == 0)
        {
            // SkipWithError does not leave the loop by itself, hence the break after it.
            state.SkipWithError("the sides saw different hits, or none");
            break;
        }
        // Side 1 is the divisor of both ratios: 130 us for the scripts over 100 us for the C++
        // loop gives 1.3. Dividing within an iteration lets a slow spell of the machine weigh on
        // both numbers.
        ratios.push_back(sides[0].seconds / sides[1].seconds);
        floorRatios.push_back(sides[2].seconds / sides[1].seconds);
        state.SetIterationTime(sides[0].seconds);
    }
    state.SetItemsProcessed(state.iterations() * kRays);
    state.counters["x_native"] = BenchmarkReport::Median(ratios);
    state.counters["floor_x_native"] = BenchmarkReport::Median(floorRatios);
    // The scene does not change between iterations, so the last count stands for the run.
    state.counters["hits"] = sides[1].hits;
    // With 300 iterations the divisor is 300,000 calls; one allocation per run of 1,000 rays would
    // show as 0.001.
    state.counters["heap_allocations_per_call"] = double(heapAllocations) / (double(state.iterations()) * kRays);
    state.counters["collected_bytes_per_call"] = double(collectedBytes) / (double(state.iterations()) * kRays);
}

QuarnEngine::Vector3 ScriptVector(const Vector3f& v)
{
    return QuarnEngine::Vector3(v.x, v.y, v.z);
}

void BM_Physics_Raycast(benchmark::State& state)
{
    Scene& scene = TheScene();
    const Rays& rays = scene.rays;
    // Converted before Paired starts, so the timed script side does not pay for turning native
    // vectors into script ones.
    std::vector<QuarnEngine::Vector3> origins, directions;
    for (int i = 0; i < kRays; ++i)
    {
        origins.push_back(ScriptVector(rays.origins[size_t(i)]));
        directions.push_back(ScriptVector(rays.directions[size_t(i)]));
    }
    PhysicsManager& manager = *scene.physics;
    // The order of the callbacks is fixed by Paired: scripts, C++ loop, floor. They capture locals
    // by reference, which holds because Paired runs them before it returns. Each inner brace sets
    // only Side::run; the other members keep their defaults.
    Paired(state,
           {{[&] {
                 int hits = 0;
                 // One record is reused for all rays, so it is not built anew for each call.
                 QuarnEngine::RaycastHit hit;
                 for (int i = 0; i < kRays; ++i)
                     hits += QuarnEngine::Physics::Raycast(origins[size_t(i)], directions[size_t(i)], hit, kRayLength, kAllLayers);
                 return hits;
             }},
            {[&] {
                 int hits = 0;
                 ::RaycastHit hit;
                 for (int i = 0; i < kRays; ++i)
                     hits += manager.Raycast(Ray(rays.origins[size_t(i)], rays.directions[size_t(i)]), kRayLength, hit, kAllLayers);
                 return hits;
             }},
            // The native query, then what the binding's conversion writes, in plain C++: the
            // record's fields and the collider's proxy looked up.
            {[&] {
                 int hits = 0;
                 ::RaycastHit hit;
                 QuarnEngine::RaycastHit out;
                 for (int i = 0; i < kRays; ++i)
                     if (manager.Raycast(Ray(rays.origins[size_t(i)], rays.directions[size_t(i)]), kRayLength, hit, kAllLayers))
                     {
                         out.m_Point = ScriptVector(hit.m_Point);
                         out.m_Normal = ScriptVector(hit.m_Normal);
                         out.m_FaceID = int32_t(hit.m_FaceID);
                         out.m_Distance = hit.m_Distance;
                         out.m_UV = QuarnEngine::Vector2(hit.m_UV.x, hit.m_UV.y);
                         // The lookup finds a proxy that already exists, since Paired's first
                         // untimed pass has met the same colliders.
                         out.m_Collider = Oxbind::Ref<QuarnEngine::Collider>::FromObject(Scripting::ScriptingWrapperFor(hit.m_Collider));
                         ++hits;
                     }
                 // Keeps the record observable; otherwise the compiler could drop the field writes
                 // this side is there to time.
                 benchmark::DoNotOptimize(out);
                 return hits;
             }}});
}
BENCHMARK(BM_Physics_Raycast)->UseManualTime()->Iterations(300)->Repetitions(3)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

void BM_Physics2D_Raycast(benchmark::State& state)
{
    Scene& scene = TheScene();
    const Rays& rays = scene.rays;
    std::vector<QuarnEngine::Vector2> origins, directions;
    // The manager takes 2D vectors of its own type, so both forms are prepared here and neither
    // timed loop converts its input.
    std::vector<Vector2f> nativeOrigins, nativeDirections;
    for (int i = 0; i < kRays; ++i)
    {
        const Vector3f& o = rays.origins[size_t(i)];
        const Vector3f& d = rays.directions[size_t(i)];
        origins.push_back(QuarnEngine::Vector2(o.x, o.y));
        directions.push_back(QuarnEngine::Vector2(d.x, d.y));
        nativeOrigins.push_back(Vector2f(o.x, o.y));
        nativeDirections.push_back(Vector2f(d.x, d.y));
    }
    Physics2DManager& manager = *scene.physics2D;
    Paired(state,
           {{[&] {
                 int hits = 0;
                 for (int i = 0; i < kRays; ++i)
                 {
                     const QuarnEngine::RaycastHit2D hit =
                         QuarnEngine::Physics2D::Raycast(origins[size_t(i)], directions[size_t(i)], kRayLength, kAllLayers);
                     // This form returns the record instead of a bool, so a miss is recognised by
                     // its null collider.
                     hits += hit.m_Collider.GetObject() != nullptr;
                 }
                 return hits;
             }},
            {[&] {
                 // Room for one result, matching the capacity of 1 passed to the query. The
                 // returned count is therefore 0 or 1 and can be added to the hits directly.
                 int hits = 0;
                 ::RaycastHit2D hit;
                 for (int i = 0; i < kRays; ++i)
                     hits += manager.Raycast(nativeOrigins[size_t(i)], nativeDirections[size_t(i)], kRayLength, kAllLayers, -kInfinity,
                                             kInfinity, &hit, 1);
                 return hits;
             }},
            {[&] {
                 int hits = 0;
                 ::RaycastHit2D hit;
                 // Fields are written only on a hit, so after a miss the record keeps the previous
                 // hit's values; only the hit count leaves the loop.
                 QuarnEngine::RaycastHit2D out;
                 for (int i = 0; i < kRays; ++i)
                     if (manager.Raycast(nativeOrigins[size_t(i)], nativeDirections[size_t(i)], kRayLength, kAllLayers, -kInfinity,
                                         kInfinity, &hit, 1) == 1)
                     {
                         out.m_Centroid = QuarnEngine::Vector2(hit.m_Centroid.x, hit.m_Centroid.y);
                         out.m_Point = QuarnEngine::Vector2(hit.m_Point.x, hit.m_Point.y);
                         out.m_Normal = QuarnEngine::Vector2(hit.m_Normal.x, hit.m_Normal.y);
                         out.m_Distance = hit.m_Distance;
                         out.m_Fraction = hit.m_Fraction;
                         out.m_Collider = Oxbind::Ref<QuarnEngine::Collider2D>::FromObject(Scripting::ScriptingWrapperFor(hit.m_Collider));
                         ++hits;
                     }
                 benchmark::DoNotOptimize(out);
                 return hits;
             }}});
}
// The iteration count is fixed, so each of the three repetitions has the same number of samples
// behind its medians.
BENCHMARK(BM_Physics2D_Raycast)->UseManualTime()->Iterations(300)->Repetitions(3)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    BenchmarkReport::Recorder recorder;
    const int code = BenchmarkReport::Run(argc, argv, recorder);
    std::printf("\n");
    struct Row
    {
        const char* name;
        const char* label;
    };
    // The names carry the suffix that UseManualTime adds to a benchmark's name, so they have to
    // change with the registrations above.
    for (const Row& row : {Row{"BM_Physics_Raycast/manual_time", "1,000 Physics.Raycast from scripts / the same manager queries in C++"},
                           Row{"BM_Physics2D_Raycast/manual_time", "1,000 Physics2D.Raycast from scripts / the same manager queries in C++"}})
    {
        // A benchmark that did not run, for example because of a command-line filter, has no
        // record and its row is left out.
        if (recorder.Find(row.name) == nullptr)
            continue;
        BenchmarkReport::PrintGoal(row.label, recorder.Counter(row.name, "x_native"), 1.3, true);
        // Shows how much of the ratio comes from the conversion itself: a floor of 1.1 beside an
        // x_native of 1.25 leaves 0.15 for the script call path.
        std::printf("  the query plus the binding's conversion in C++ (the data flow's floor, information): %.3g\n",
                    recorder.Counter(row.name, "floor_x_native"));
        std::printf("  per call on the script side: heap allocations %g, collected bytes %g (goal 0)\n",
                    recorder.Counter(row.name, "heap_allocations_per_call"), recorder.Counter(row.name, "collected_bytes_per_call"));
    }
    benchmark::Shutdown();
    // The exit code is the one from Run; the rows printed above do not alter it.
    return code;
}
