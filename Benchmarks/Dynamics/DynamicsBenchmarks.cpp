// 1,000 box bodies falling onto a ground for 300 steps of 0.02 s: through the physics manager's
// fixed step (the kit step, the write-back into transforms and the report delivery), with and
// without every body listening for "OnCollisionEnter", and the same scene stepped directly on
// Bullet in the same run with the settings the kit gives its worlds and bodies (the engine's layer
// should cost at most 1.3x). Likewise a chain of 100 hinged links swinging down for 300 steps,
// through the hinge joint components and directly on Bullet; and 100 character controllers moved in
// every one of 300 fixed steps. And 10,000 rays against a 20,000-triangle mesh collider through
// the physics manager's raycast, against the same rays on the same triangles directly in Bullet
// (at most 1.3x).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <vector>
#include <initializer_list>

#include "Benchmarks/PhysicsKit/BulletFallingBoxes.h"
#include "Benchmarks/PhysicsKit/BulletHingeChain.h"
#include "Benchmarks/PhysicsKit/TerrainRays.h"
#include "Benchmarks/Support/BenchmarkReport.h"
#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/Joints.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/RaycastHit.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Tests/Support/ClassCatalogue.h"
#include "Tests/Support/EngineBootstrap.h"
#include "Tests/Support/ManualClock.h"
#include "Tests/Support/ProbeComponent.h"
#include "Tests/Support/RecordingGfxDevice.h"
#include "Tests/Support/SceneBuilder.h"

namespace
{
// The engine benchmarks build a scene from game objects and components, then time the physics
// manager's fixed step or its raycast; their Bullet counterparts call shared helpers with the same
// step settings. Each one registers its real classes, starts a ScopedEngine with the rest of the
// catalogue, and calls StartPhysicsManager before making objects. The simulations change their
// scene, so they rebuild it in every iteration with timing paused, while the rays leave theirs
// unchanged and share one. The main function also reports the cloth benchmarks that are defined in
// the neighbouring files.
const int kSteps = 300;
const float kStep = 0.02F;
// The light's class id is borrowed for the listening probe, so it must be among the ids kept out
// of the bootstrap's list.
const int kListenerClass = ClassID_Light;

// Set to zero once a scene is built and read after the benchmark's loop, so it holds the count of
// the last iteration alone.
int gEnters = 0;
void CountEnter(Object*, int, MessageData&)
{
    ++gEnters;
}
// Handed to LeaveProbeClass as the probe class's initialiser; it routes the enter-contact message
// of that class to CountEnter, with a collision as the message's data.
void InitListener()
{
    Quarn::GameObject::RegisterMessageHandler(kListenerClass, kEnterContact, &CountEnter, ClassID_Collision);
}

// The catalogue's classes except those registered for real.
EngineBootstrapOptions OptionsWithout(std::initializer_list<int> registered)
{
    EngineBootstrapOptions options;
    // The caller must pass exactly the ids it has registered itself, since every other catalogue
    // id goes to the bootstrap.
    for (int id : GameClassIDs())
        if (std::find(registered.begin(), registered.end(), id) == registered.end())
            options.classIDs.push_back(id);
    return options;
}

// A time manager stepping kStep and a physics manager in the context.
PhysicsManager& StartPhysicsManager()
{
    // Needs a live ScopedEngine. The time manager and its step come first, so the physics manager
    // wakes with them in place.
    EnsureTestTimeManager();
    GetTimeManager().SetFixedDeltaTime(kStep);
    PhysicsManager& manager = *static_cast<PhysicsManager*>(Object::Produce(ClassID_PhysicsManager, 0, kMemBaseObject, kObjectCreateLocked));
    // The manager is produced in code rather than loaded, so Reset supplies its defaults. The
    // solver iteration count passed to the Bullet falling boxes relies on them.
    manager.Reset();
    SetManagerPtrInContext(kPhysicsManager, &manager);
    manager.AwakeFromLoad(kDefaultAwakeFromLoad);
    return manager;
}

// The classes common to all the engine scenes here. A benchmark that adds joints, controllers or
// mesh colliders registers those itself and names the full set in OptionsWithout.
void RegisterBodyClasses()
{
    RegisterClass_Rigidbody();
    RegisterClass_PhysicsManager();
    RegisterClass_Collider();
    RegisterClass_BoxCollider();
    RegisterClass_PhysicMaterial();
}

// Runs the same scene with or without listeners, so the difference between the two benchmarks is
// the cost of delivering the collision reports.
void FallingBoxesThroughTheEngine(benchmark::State& state, bool listening)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        RegisterBodyClasses();
        // Registered in both variants, so that they differ only in the components on the boxes and
        // not in the engine's set-up.
        LeaveProbeClass<kListenerClass>(ClassID_Component, &InitListener);
        {
            // The inner scope ends the engine while the timer is still paused, which keeps the
            // teardown of 1,000 boxes out of the result.
            ScopedEngine engine(OptionsWithout({ClassID_Rigidbody, ClassID_PhysicsManager, ClassID_Collider, ClassID_BoxCollider,
                                                ClassID_PhysicMaterial, kListenerClass}));
            PhysicsManager& manager = StartPhysicsManager();
            Quarn::GameObject& ground = NewGameObject("Ground", nullptr, false);
            ground.GetComponentTransform().SetPosition(Vector3f(0, -0.5F, 0));
            // One unit high and centred at y = -0.5, so the ground's top lies at y = 0. It gets no
            // rigidbody and therefore stays in place.
            AddComponentOfClass<BoxCollider>(ground, ClassID_BoxCollider).SetSize(Vector3f(200, 1, 200));
            ground.Activate();
            for (int i = 0; i < kFallingBoxes; ++i)
            {
                Quarn::GameObject& box = NewGameObject("Box", nullptr, false);
                // The start positions come from the header shared with the Bullet version, so both
                // sides drop the same pile.
                const FallingBoxPosition p = FallingBoxAt(i);
                box.GetComponentTransform().SetPosition(Vector3f(p.x, p.y, p.z));
                AddComponentOfClass<BoxCollider>(box, ClassID_BoxCollider).SetSize(Vector3f(1, 1, 1));
                AddComponentOfClass<Rigidbody>(box, ClassID_Rigidbody);
                if (listening)
                {
                    // The mask makes the probe claim collision enter and exit messages. It is set
                    // after the component was added, so the box must be told to work out its
                    // supported messages again, or it could go on as if nothing listened.
                    AddComponentOfClass<ProbeComponentBase>(box, kListenerClass).m_SupportedMask = Quarn::kSupportsCollisionEnterExit;
                    box.SetSupportedMessagesDirty();
                }
                box.Activate();
            }
            // Cleared after the scene is built and before the timed steps, so only contacts from
            // those steps are counted.
            gEnters = 0;
            state.ResumeTiming();
            for (int step = 0; step < kSteps; ++step)
                manager.FixedUpdate();
            // Paused inside the scope, before the engine's destructor runs.
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}

void BM_FallingBoxes3D_Engine(benchmark::State& state)
{
    FallingBoxesThroughTheEngine(state, false);
}

void BM_FallingBoxes3D_EngineListening(benchmark::State& state)
{
    // On return gEnters holds the last iteration's count, which the check below compares with one
    // landing per box.
    FallingBoxesThroughTheEngine(state, true);
    // Every box lands once, and some meet their neighbours.
    if (gEnters < kFallingBoxes)
        state.SkipWithError("the listeners heard too few collisions");
}

void BM_FallingBoxes3D_Bullet(benchmark::State& state)
{
    // The bodies of the engine's scene ask for the manager's default 6 solver iterations.
    RunBulletFallingBoxes(state, kSteps, kStep, 6);
}

// Builds the chain link by link along x, each hinged to the one before, then times the fixed
// steps. Only the stepping is timed.
void BM_HingeChain3D_Engine(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        RegisterBodyClasses();
        RegisterClass_Joint();
        RegisterClass_HingeJoint();
        {
            ScopedEngine engine(OptionsWithout({ClassID_Rigidbody, ClassID_PhysicsManager, ClassID_Collider, ClassID_BoxCollider,
                                                ClassID_PhysicMaterial, ClassID_Joint, ClassID_HingeJoint}));
            PhysicsManager& manager = StartPhysicsManager();
            // Null for the first link, whose hinge then has no other body and holds the chain to a
            // fixed point in the world.
            Rigidbody* previous = nullptr;
            for (int i = 0; i < kHingeChainLinks; ++i)
            {
                Quarn::GameObject& link = NewGameObject("Link", nullptr, false);
                link.GetComponentTransform().SetPosition(Vector3f(float(i) * kHingeChainSpacing, kHingeChainHeight, 0));
                AddComponentOfClass<BoxCollider>(link, ClassID_BoxCollider).SetSize(Vector3f(0.4F, 0.1F, 0.1F));
                Rigidbody& body = AddComponentOfClass<Rigidbody>(link, ClassID_Rigidbody);
                Quarn::HingeJoint& hinge = AddComponentOfClass<Quarn::HingeJoint>(link, ClassID_HingeJoint);
                // Half a spacing back along x, which is midway between this link and the previous
                // one: link 3 sits at 3 spacings and its hinge at 2.5.
                hinge.SetAnchor(Vector3f(-0.5F * kHingeChainSpacing, 0, 0));
                // The links lie along x, so turning about z lets the chain swing down in the x-y
                // plane.
                hinge.SetAxis(Vector3f(0, 0, 1));
                hinge.SetConnectedBody(previous);
                // Activated once the anchor, axis and neighbour are set, so the joint is made from
                // its final values; the previous link is already active by then.
                link.Activate();
                previous = &body;
            }
            // The first link's hinge to the world counts too, so 100 links give 100 joints, not
            // 99.
            if (GetDynamicsScene()->getNbJoints() != uint32_t(kHingeChainLinks))
                state.SkipWithError("the chain is missing joints");
            state.ResumeTiming();
            for (int step = 0; step < kSteps; ++step)
                manager.FixedUpdate();
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}

void BM_HingeChain3D_Bullet(benchmark::State& state)
{
    RunBulletHingeChain(state, kSteps, kStep);
}

// 100 character controllers walking among boxes, each moved once per fixed step, for 300 steps
// through the physics manager's fixed step.
void BM_Controllers100_Engine(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        RegisterBodyClasses();
        RegisterClass_CharacterController();
        {
            ScopedEngine engine(OptionsWithout({ClassID_Rigidbody, ClassID_PhysicsManager, ClassID_Collider, ClassID_BoxCollider,
                                                ClassID_PhysicMaterial, ClassID_CharacterController}));
            PhysicsManager& manager = StartPhysicsManager();
            Quarn::GameObject& ground = NewGameObject("Ground", nullptr, false);
            ground.GetComponentTransform().SetPosition(Vector3f(0, -0.5F, 0));
            // The ground reaches from -50 to 50 in x and z with its top at y = 0, which sets the
            // turning limit in the step loop.
            AddComponentOfClass<BoxCollider>(ground, ClassID_BoxCollider).SetSize(Vector3f(100, 1, 100));
            ground.Activate();
            for (int i = 0; i < 50; ++i)
            {
                Quarn::GameObject& box = NewGameObject("Box", nullptr, false);
                // A grid of ten columns and five rows: box 23 gets x = 3 × 8 - 36 = -12 and z = 2
                // × 15 - 30 = 0. The heights run from 1.0 to 1.6 about a centre at 0.5, so the
                // taller boxes reach a little below the ground's top.
                box.GetComponentTransform().SetPosition(Vector3f(float(i % 10) * 8.0F - 36.0F, 0.5F, float(i / 10) * 15.0F - 30.0F));
                AddComponentOfClass<BoxCollider>(box, ClassID_BoxCollider).SetSize(Vector3f(2, 1.0F + 0.2F * float(i % 4), 2));
                box.Activate();
            }
            std::vector<CharacterController*> controllers;
            std::vector<Vector3f> steps;
            for (int i = 0; i < 100; ++i)
            {
                Quarn::GameObject& player = NewGameObject("Player", nullptr, false);
                // The columns are shifted by 4 from those of the boxes, so no player starts inside
                // one: player 23 gets x = 3 × 8 - 40 = -16 and z = 2 × 8 - 40 = -24.
                player.GetComponentTransform().SetPosition(Vector3f(float(i % 10) * 8.0F - 40.0F, 1.1F, float(i / 10) * 8.0F - 40.0F));
                controllers.push_back(&AddComponentOfClass<CharacterController>(player, ClassID_CharacterController));
                player.Activate();
                // Each player walks 0.1 per step in its own direction, i × 0.7 radians, and is
                // pushed down by 0.2 so that it keeps meeting the ground.
                const float angle = float(i) * 0.7F;
                steps.push_back(Vector3f(0.1F * std::cos(angle), -0.2F, 0.1F * std::sin(angle)));
            }
            state.ResumeTiming();
            for (int step = 0; step < kSteps; ++step)
            {
                for (size_t i = 0; i < controllers.size(); ++i)
                {
                    controllers[i]->Move(steps[i]);
                    // Read after the move, so the test sees where the controller really ended up,
                    // including where a box held it back.
                    const Vector3f p = controllers[i]->GetGameObject().GetComponentTransform().GetPosition();
                    if (std::fabs(p.x) > 45.0F || std::fabs(p.z) > 45.0F)
                        steps[i] = Vector3f(-steps[i].x, steps[i].y, -steps[i].z);
                }
                // The moves come before the fixed step in every pass, and both are inside the
                // timing.
                manager.FixedUpdate();
            }
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}
void BM_MeshColliderRays_Bullet(benchmark::State& state)
{
    RunBulletTerrainRays(state);
}

// Raycasts change nothing in the scene, so the engine, mesh and collider are built once before the
// loop and the timer never needs pausing.
void BM_MeshColliderRays_Engine(benchmark::State& state)
{
    RegisterBodyClasses();
    RegisterClass_MeshCollider();
    RecordingGfxDevice device;
    // Set before the engine starts, so a device is there when the mesh is created and filled.
    SetGfxDevice(&device);
    {
        ScopedEngine engine(OptionsWithout({ClassID_Rigidbody, ClassID_PhysicsManager, ClassID_Collider, ClassID_BoxCollider,
                                            ClassID_PhysicMaterial, ClassID_MeshCollider}));
        PhysicsManager& manager = StartPhysicsManager();
        const Terrain terrain;
        const TerrainRays rays;
        Mesh& mesh = *CreateObjectFromCode<Mesh>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
        std::vector<Vector3f> points;
        for (const PhysicsKit::Vec3& p : terrain.points)
            points.push_back(Vector3f(p.x, p.y, p.z));
        mesh.SetVertices(points.data(), int(points.size()));
        // The submesh must exist before SetIndices fills submesh 0, and the vertices its indices
        // refer to are already set.
        mesh.SetSubMeshCount(1);
        const std::vector<uint32_t> indices(terrain.indices.begin(), terrain.indices.end());
        mesh.SetIndices(indices.data(), int(indices.size()), 0, kPrimitiveTriangles);
        Quarn::GameObject& ground = NewGameObject("Terrain", nullptr, false);
        MeshCollider& collider = AddComponentOfClass<MeshCollider>(ground, ClassID_MeshCollider);
        // The mesh is given before activation, so the collider can make its shape as it wakes; the
        // check below stops a run with no shape to hit.
        collider.SetSharedMesh(&mesh);
        ground.Activate();
        if (collider.GetShape() == nullptr)
            state.SkipWithError("the mesh collider made no shape");
        // Adds up over all iterations. It keeps the raycasts from being optimised away and shows
        // afterwards that the rays reached the mesh.
        int hits = 0;
        for (auto _ : state)
        {
            for (int i = 0; i < kTerrainRays; ++i)
            {
                const PhysicsKit::Vec3& o = rays.origins[size_t(i)];
                const PhysicsKit::Vec3& d = rays.directions[size_t(i)];
                RaycastHit hit;
                // A mask of -1 has every bit set, so it filters nothing out.
                if (manager.Raycast(Ray(Vector3f(o.x, o.y, o.z), Vector3f(d.x, d.y, d.z)), kTerrainRayLength, hit, -1))
                    ++hits;
            }
        }
        benchmark::DoNotOptimize(hits);
        if (hits == 0)
            state.SkipWithError("no ray hit the mesh collider");
    }
    // Cleared after the engine's scope has ended, so its teardown still has a device, and before
    // the local device goes.
    SetGfxDevice(nullptr);
}
} // namespace

// The scene benchmarks have fixed counts because every iteration rebuilds an engine outside the
// timing, which the library would not see when choosing a count.
BENCHMARK(BM_FallingBoxes3D_Bullet)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FallingBoxes3D_Engine)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FallingBoxes3D_EngineListening)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_HingeChain3D_Bullet)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_HingeChain3D_Engine)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Controllers100_Engine)->Unit(benchmark::kMillisecond)->Iterations(3);
// The ray benchmarks set no count, so the library picks one from the measured time.
BENCHMARK(BM_MeshColliderRays_Bullet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeshColliderRays_Engine)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    BenchmarkReport::Recorder recorder;
    const int code = BenchmarkReport::Run(argc, argv, recorder);
    // Four workers over one, so lower is better: 0.30 would mean that four workers took 30% of the
    // time. It has no goal and is printed only when the ratio is positive.
    const double clothWorkers = recorder.Ratio("BM_SkinnedCloths16_Workers/4/real_time", "BM_SkinnedCloths16_Workers/1/real_time");
    if (clothWorkers > 0.0)
        std::printf("\nBM_SkinnedCloths16_Workers four workers / one: %.2f\n", clothWorkers);
    std::printf("\n");
    BenchmarkReport::PrintGoal("BM_MeshColliderRays_Engine / BM_MeshColliderRays_Bullet",
                               recorder.Ratio("BM_MeshColliderRays_Engine", "BM_MeshColliderRays_Bullet"), 1.3, true);
    // These two come from ClothBenchmarks.cpp, which has no main function of its own, so renaming
    // them there must be followed here.
    BenchmarkReport::PrintGoal("BM_Cloth64_Engine / BM_Cloth64_Kit", recorder.Ratio("BM_Cloth64_Engine", "BM_Cloth64_Kit"), 1.3, true);
    // The code was fixed by Run before the goals were printed, so a missed goal does not change
    // it.
    return code;
}
