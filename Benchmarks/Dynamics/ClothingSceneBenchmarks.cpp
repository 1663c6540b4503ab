// 16 skinned cloths of 32 × 32 particles, one per clothing scene of four processors, through 50
// frames of the physics manager's skinned-cloth update (each occupied scene one job), on a job
// scheduler of four workers against one; the calling thread joins in while it waits. The kit
// cloths stand for the skinned cloth components: pinned along one edge, never asleep.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Dynamics/Internal/ClothingScenes.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Tests/Platform/PhysicsKit/PhysicsKitTestSupport.h"
#include "Tests/Support/ClassCatalogue.h"
#include "Tests/Support/EngineBootstrap.h"
#include "Tests/Support/ManualClock.h"

namespace
{
const int kCloths = 16;
const int kClothSide = 32;
const int kFrames = 50;

void SkinnedCloths(benchmark::State& state)
{
    RegisterClass_PhysicsManager();
    EngineBootstrapOptions options;
    for (int id : GameClassIDs())
        if (id != ClassID_PhysicsManager)
            options.classIDs.push_back(id);
    ScopedEngine engine(options);
    ManualClock clock;
    EnsureTestTimeManager();
    PhysicsManager& manager = *static_cast<PhysicsManager*>(Object::Produce(ClassID_PhysicsManager, 0, kMemBaseObject, kObjectCreateLocked));
    manager.Reset();
    SetManagerPtrInContext(kPhysicsManager, &manager);
    manager.AwakeFromLoad(kDefaultAwakeFromLoad);
    // Frames of 0.02 s from here on.
    for (int i = 0; i < 3; ++i)
    {
        clock.Advance(0.02);
        GetTimeManager().Update();
    }
    ResetClothingScenes(4);
    JobScheduler scheduler(int(state.range(0)), 4, -1);
    SetClothingSceneJobScheduler(&scheduler);
    std::vector<std::unique_ptr<GridCloth>> cloths;
    for (int i = 0; i < kCloths; ++i)
    {
        cloths.push_back(std::make_unique<GridCloth>());
        PhysicsKit::ClothDesc desc;
        desc.flags |= PhysicsKit::kClothDisableCollision | PhysicsKit::kClothBending;
        desc.sleepLinearVelocity = 0.0F;
        desc.globalPose.position = PhysicsKit::Vec3{float(i) * 2.0F, 0.0F, 0.0F};
        GridCloth& cloth = *cloths.back();
        cloth.Create(*GetDynamicsSDK(), *manager.GetClothingScene(), kClothSide, 0.03F, desc);
        for (int c = 0; c < kClothSide; ++c)
            cloth.cloth->attachVertexToGlobalPosition(uint32_t(c), cloth.positions[size_t(c)]);
    }
    for (auto _ : state)
        for (int frame = 0; frame < kFrames; ++frame)
        {
            manager.UpdateSkinnedClothes();
            manager.FinishUpdatingSkinnedClothes();
        }
    state.counters["freeCornerY"] = cloths.back()->positions[size_t(kClothSide * kClothSide - 1)].y;
    for (std::unique_ptr<GridCloth>& cloth : cloths)
        cloth->Release();
    SetClothingSceneJobScheduler(nullptr);
}

void BM_SkinnedCloths16_Workers(benchmark::State& state)
{
    SkinnedCloths(state);
}
} // namespace

BENCHMARK(BM_SkinnedCloths16_Workers)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
