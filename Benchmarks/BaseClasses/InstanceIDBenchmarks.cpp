// Instance id -> object through the instance-id table (hits and misses) against a std::unordered_map
// holding the same objects, in the same run; and the derived-class test on the cached class id
// against walking the class records from the class-id map.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <unordered_map>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Internal/InstanceIDTable.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Tests/Support/EngineBootstrap.h"

namespace
{
// Classes spread over the hierarchy, so the class tests see a mix of answers.
const int kClasses[] = {ClassID_Transform, ClassID_Camera, ClassID_GameObject, ClassID_MonoBehaviour,
                        ClassID_Mesh, ClassID_Light, ClassID_RectTransform, ClassID_TimeManager};

struct JenkinsHash
{
    size_t operator()(int id) const { return HashInstanceID(id); }
};

struct Scene
{
    std::vector<Object*> objects;
    std::vector<int> hitIDs; // shuffled
    std::vector<int> componentHitIDs; // the components among them, in the same order
    std::vector<int> missIDs; // ids of no object
    std::unordered_map<int, Object*> reference;
    // The same with the table's hash: separates the cost of the hash from that of the container.
    std::unordered_map<int, Object*, JenkinsHash> referenceJenkins;
};

ScopedEngine& Engine()
{
    static ScopedEngine* engine = new ScopedEngine();
    return *engine;
}

const Scene& SceneOf(int count)
{
    static std::unordered_map<int, Scene> scenes;
    Scene& scene = scenes[count];
    if (!scene.objects.empty())
        return scene;
    Engine();
    std::mt19937 random(count);
    for (int i = 0; i < count; ++i)
    {
        Object* obj = Object::Produce(kClasses[i % 8], 0, kMemBaseObject, kObjectCreateLocked);
        scene.objects.push_back(obj);
        scene.hitIDs.push_back(obj->GetInstanceID());
        scene.reference[obj->GetInstanceID()] = obj;
        scene.referenceJenkins[obj->GetInstanceID()] = obj;
        // Positive even ids, as objects of files that are not loaded have.
        scene.missIDs.push_back(2 + 2 * int(random() % 1000000));
    }
    std::shuffle(scene.hitIDs.begin(), scene.hitIDs.end(), random);
    for (int id : scene.hitIDs)
        if (Object::IDToPointerNoThreadCheck(id)->IsDerivedFrom(ClassID_Component))
            scene.componentHitIDs.push_back(id);
    std::shuffle(scene.objects.begin(), scene.objects.end(), random);
    return scene;
}

// Applies the operation to the inputs in turn, round and round.
template<class Input, class Operation>
void RunOver(benchmark::State& state, const std::vector<Input>& inputs, Operation operation)
{
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(operation(inputs[i]));
        if (++i == inputs.size())
            i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

Object* TableLookup(int id)
{
    return Object::IDToPointerNoThreadCheck(id);
}

template<class Map>
Object* MapLookup(const Map& map, int id)
{
    typename Map::const_iterator i = map.find(id);
    return i != map.end() ? i->second : nullptr;
}

void BM_InstanceIDTable_Hit(benchmark::State& state)
{
    RunOver(state, SceneOf(int(state.range(0))).hitIDs, TableLookup);
}

void BM_UnorderedMap_Hit(benchmark::State& state)
{
    const Scene& scene = SceneOf(int(state.range(0)));
    RunOver(state, scene.hitIDs, [&](int id) { return MapLookup(scene.reference, id); });
}

void BM_UnorderedMapJenkinsHash_Hit(benchmark::State& state)
{
    const Scene& scene = SceneOf(int(state.range(0)));
    RunOver(state, scene.hitIDs, [&](int id) { return MapLookup(scene.referenceJenkins, id); });
}

void BM_InstanceIDTable_Miss(benchmark::State& state)
{
    RunOver(state, SceneOf(int(state.range(0))).missIDs, TableLookup);
}

void BM_UnorderedMap_Miss(benchmark::State& state)
{
    const Scene& scene = SceneOf(int(state.range(0)));
    RunOver(state, scene.missIDs, [&](int id) { return MapLookup(scene.reference, id); });
}

void BM_UnorderedMapJenkinsHash_Miss(benchmark::State& state)
{
    const Scene& scene = SceneOf(int(state.range(0)));
    RunOver(state, scene.missIDs, [&](int id) { return MapLookup(scene.referenceJenkins, id); });
}

// A reference dereference of a live object: the table lookup the engine does everywhere.
void BM_PPtrDereference_Hit(benchmark::State& state)
{
    RunOver(state, SceneOf(int(state.range(0))).hitIDs, [](int id) { return static_cast<Object*>(PPtr<Object>(id)); });
}

// The same through typed references to objects of their class (a reference to another class reads
// as null; only damaged data holds one): the lookup plus the class test.
void BM_PPtrDereferenceTyped_Hit(benchmark::State& state)
{
    RunOver(state, SceneOf(int(state.range(0))).componentHitIDs,
            [](int id) { return static_cast<Quarn::Component*>(PPtr<Quarn::Component>(id)); });
}

// A caller uses the object it gets. The lookup and an unchecked cast (what a typed dereference was
// before it tested the class), then a read of the object, against the typed dereference and the
// same read: the class test reads the flag word the caller reads anyway.
void BM_UncheckedCastAndUse_Hit(benchmark::State& state)
{
    RunOver(state, SceneOf(int(state.range(0))).componentHitIDs, [](int id) {
        Quarn::Component* component = static_cast<Quarn::Component*>(Object::IDToPointerNoThreadCheck(id));
        return component != nullptr ? component->GetHideFlags() : -1;
    });
}

void BM_PPtrDereferenceTypedAndUse_Hit(benchmark::State& state)
{
    RunOver(state, SceneOf(int(state.range(0))).componentHitIDs, [](int id) {
        Quarn::Component* component = PPtr<Quarn::Component>(id);
        return component != nullptr ? component->GetHideFlags() : -1;
    });
}

BENCHMARK(BM_InstanceIDTable_Hit)->Arg(1000)->Arg(100000);
BENCHMARK(BM_UnorderedMap_Hit)->Arg(1000)->Arg(100000);
BENCHMARK(BM_UnorderedMapJenkinsHash_Hit)->Arg(1000)->Arg(100000);
BENCHMARK(BM_PPtrDereference_Hit)->Arg(1000)->Arg(100000);
BENCHMARK(BM_PPtrDereferenceTyped_Hit)->Arg(1000)->Arg(100000);
BENCHMARK(BM_UncheckedCastAndUse_Hit)->Arg(1000)->Arg(100000);
BENCHMARK(BM_PPtrDereferenceTypedAndUse_Hit)->Arg(1000)->Arg(100000);
BENCHMARK(BM_InstanceIDTable_Miss)->Arg(1000)->Arg(100000);
BENCHMARK(BM_UnorderedMap_Miss)->Arg(1000)->Arg(100000);
BENCHMARK(BM_UnorderedMapJenkinsHash_Miss)->Arg(1000)->Arg(100000);

// ---- Derived-class test ----------------------------------------------------------------------------

void BM_IsDerivedFrom_Bitmap(benchmark::State& state)
{
    RunOver(state, SceneOf(1000).objects, [](Object* obj) { return obj->IsDerivedFrom(ClassID_Component); });
}

void BM_IsDerivedFrom_ClassChainWalk(benchmark::State& state)
{
    RunOver(state, SceneOf(1000).objects, [](Object* obj) {
        for (const Object::RTTI* r = Object::ClassIDToRTTI(obj->GetClassID()); r != nullptr; r = r->base)
            if (r->classID == ClassID_Component)
                return true;
        return false;
    });
}

BENCHMARK(BM_IsDerivedFrom_Bitmap);
BENCHMARK(BM_IsDerivedFrom_ClassChainWalk);
}
