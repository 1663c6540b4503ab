// One unloading pass over a 20,000-object scene against one plain walk of the instance-id table,
// in the same run (goal: the pass within 25 walks). The scene: game objects with transforms and
// renderers, the renderers' materials, assets that a DontSave holder keeps, each with a texture,
// and 1,000 unused assets made again before every pass (not timed).

#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Tests/Support/EngineBootstrap.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tests/Support/SerializedFileScenarios.h"

namespace
{
enum
{
    kSceneObjects = 2000, // each a game object, a transform and a renderer
    kKeptAssets = 6000,   // each with a texture
    kUnusedAssets = 1000
};

ScopedEngine& Engine()
{
    static ScopedEngine* engine = [] {
        RegisterSerializedTestClasses();
        return new ScopedEngine();
    }();
    return *engine;
}

Object& MakeAsset(int classID, int& nextID)
{
    Object* object = Object::Produce(classID, nextID, kMemBaseObject, kObjectCreateLocked);
    nextID += 2;
    object->SetIsPersistent(true);
    return *object;
}

// Builds the scene once; answers the first id of the unused assets.
int BuildScene()
{
    static int firstUnused = 0;
    if (firstUnused != 0)
        return firstUnused;
    Engine();
    int nextID = 2;
    for (int i = 0; i < kSceneObjects; ++i)
    {
        Quarn::GameObject& gameObject = NewGameObject("Scene");
        Renderer& renderer = AddComponentOfClass<Renderer>(gameObject, ClassID_MeshRenderer);
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(PPtr<Quarn::Material>(MakeAsset(ClassID_Material, nextID).GetInstanceID()), 0);
    }
    SerializedTestAsset& holder = static_cast<SerializedTestAsset&>(MakeAsset(kSerializedTestAssetClassID, nextID));
    holder.SetHideFlags(Object::kDontSave);
    for (int i = 0; i < kKeptAssets; ++i)
    {
        SerializedTestAsset& asset = static_cast<SerializedTestAsset&>(MakeAsset(kSerializedTestAssetClassID, nextID));
        asset.m_References.push_back(PPtr<Object>(MakeAsset(ClassID_Texture2D, nextID).GetInstanceID()));
        holder.m_References.push_back(PPtr<Object>(asset.GetInstanceID()));
    }
    firstUnused = nextID;
    return nextID;
}

void MakeUnusedAssets(int firstID)
{
    int nextID = firstID;
    for (int i = 0; i < kUnusedAssets; ++i)
        MakeAsset(ClassID_Texture2D, nextID);
}

void BM_UnloadUnusedAssetsPass(benchmark::State& state)
{
    const int firstUnused = BuildScene();
    LogCapture quiet;
    for (auto _ : state)
    {
        state.PauseTiming();
        MakeUnusedAssets(firstUnused);
        quiet.Clear();
        state.ResumeTiming();
        GarbageCollectSharedAssets(true);
    }
    state.counters["objects"] = double(Object::FindAllDerivedObjects(ClassID_Object, nullptr, false) + kUnusedAssets);
}

void BM_InstanceIDTableWalk(benchmark::State& state)
{
    BuildScene();
    MakeUnusedAssets(BuildScene());
    for (auto _ : state)
        benchmark::DoNotOptimize(Object::FindAllDerivedObjects(ClassID_Object, nullptr, false));
    LogCapture quiet;
    GarbageCollectSharedAssets(true);
}
}

BENCHMARK(BM_InstanceIDTableWalk)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UnloadUnusedAssetsPass)->Unit(benchmark::kMicrosecond);
