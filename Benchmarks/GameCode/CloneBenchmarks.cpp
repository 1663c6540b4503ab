// Instantiating and destroying a 100-object prefab (25 game objects, each with a Transform, a
// behaviour and a collider, in a tree of branching 4) through cloning, against making the same
// objects one by one through the class registry and destroying them the same way.

#include <benchmark/benchmark.h>

#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Tests/Support/ClassCatalogue.h"
#include "Tests/Support/EngineBootstrap.h"
#include "Tests/Support/SceneBuilder.h"

using Quarn::GameObject;

namespace
{
const int kGameObjects = 25;
const int kBranching = 4;
const int kObjectsPerPrefab = kGameObjects * 4;

Vector3f LocalPosition(int index)
{
    const float f = float(index % 7);
    return Vector3f(f * 0.5f, 1.0f - f * 0.25f, float(index));
}

// The prefab's game objects, built through the registry: each node produced, reset, named,
// awakened, given its components and parented (local values kept).
GameObject& BuildOneByOne()
{
    std::vector<Transform*> nodes;
    nodes.reserve(kGameObjects);
    for (int i = 0; i < kGameObjects; ++i)
    {
        Transform* parent = i == 0 ? nullptr : nodes[size_t((i - 1) / kBranching)];
        GameObject& gameObject = NewGameObject("Node", parent, false);
        Transform& transform = gameObject.GetComponentTransform();
        transform.SetLocalPosition(LocalPosition(i));
        AddComponentOfClass(gameObject, ClassID_Light);
        AddComponentOfClass(gameObject, ClassID_BoxCollider);
        nodes.push_back(&transform);
    }
    GameObject& root = nodes[0]->GetGameObject();
    root.Activate();
    return root;
}

struct Engine
{
    Engine()
    {
        EngineBootstrapOptions options;
        options.classIDs = AllCatalogueClassIDs();
        engine = new ScopedEngine(options);
        prefab = &BuildOneByOne();
        prefab->Deactivate(Quarn::kDeactivateNormal);
    }
    ScopedEngine* engine;
    GameObject* prefab;
};

GameObject& Prefab()
{
    static Engine engine;
    return *engine.prefab;
}

void BM_InstantiateAndDestroyPrefab(benchmark::State& state)
{
    GameObject& prefab = Prefab();
    const Vector3f position(1.0f, 2.0f, 3.0f);
    const Quaternionf rotation(0.0f, 0.0f, 0.0f, 1.0f);
    for (auto _ : state)
    {
        Object* clone = InstantiateObject(prefab, position, rotation);
        DestroyObjectHighLevel(clone);
    }
    state.SetItemsProcessed(state.iterations() * kObjectsPerPrefab);
}
BENCHMARK(BM_InstantiateAndDestroyPrefab)->Iterations(1000)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

void BM_CreateOneByOneAndDestroy(benchmark::State& state)
{
    Prefab();
    for (auto _ : state)
    {
        GameObject& root = BuildOneByOne();
        DestroyObjectHighLevel(&root);
    }
    state.SetItemsProcessed(state.iterations() * kObjectsPerPrefab);
}
BENCHMARK(BM_CreateOneByOneAndDestroy)->Iterations(1000)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
}
