/*
 * Marks the loaded objects that can be reached from a set of roots, then destroys the listed ones
 * left unmarked. The list drops scene game objects and transforms, roots are marked by position,
 * id-to-position tables are built for the rest, and a work stack is drained through
 * MarkDependencies. References found by the typed cases, by the transfer functor or by the script
 * walk's callback all end in MarkIndex, which sets the bit and queues an entry at most once. The
 * order matters: ids resolve only after the tables are built, and an entry must keep its position
 * once its index has been stored.
 */
#include "Runtime/Misc/GarbageCollectSharedAssets.h"

#include <algorithm>
#include <vector>

#include <sparsehash/dense_hash_map>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Mesh/LodMeshFilter.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Profiler/TimeHelper.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// One listed object: the object and a word with its class id (bits 0-28), the marked bit (29) and
// the persistent bit (30).
struct ObjectState
{
    enum : uint32_t
    {
        kClassIDMask = (1u << 29) - 1,
        kMarkedBit = 1u << 29,
        kPersistentBit = 1u << 30
    };

    Object* object;
    // Packing class id and flags in one word lets the mark loop test them without touching the
    // object. With class id 4, a persistent object holds 4 + 2^30 = 1073741828; marking adds 2^29,
    // giving 1610612740, and GetClassID still masks out 4.
    uint32_t bits;

    int GetClassID() const { return int(bits & kClassIDMask); }
    bool IsMarked() const { return (bits & kMarkedBit) != 0; }
    bool IsPersistent() const { return (bits & kPersistentBit) != 0; }
};

// Classes whose own references are never followed (they hold none worth keeping alive, or, as the
// bundle and the Resources container, must not keep their contents loaded).
bool IsNotFollowed(int classID)
{
    // A listed class can still be marked and so survive; MarkIndex merely keeps it off the work
    // stack, so what it refers to needs another path from a root.
    switch (classID)
    {
        case ClassID_Texture:
        case ClassID_Texture2D:
        case ClassID_Mesh:
        case ClassID_TagManager:
        case ClassID_RenderTexture:
        case ClassID_Cubemap:
        case ClassID_ScriptMapper:
        case ClassID_MonoScript:
        case ClassID_Texture3D:
        case ClassID_AssetBundle:
        case ClassID_ResourceManager:
        case ClassID_PreloadData:
        case ClassID_WebCamTexture:
            return true;
        default:
            return false;
    }
}

struct GarbageCollectorState;

// The reference pass's functor: every reference the pass visits marks its target, strong or not.
class GenericSlowGarbageCollector : public GenerateIDFunctor
{
public:
    explicit GenericSlowGarbageCollector(GarbageCollectorState& state) : m_State(&state) {}
    int GenerateInstanceID(int instanceID, TransferMetaFlags metaFlags) override;

private:
    GarbageCollectorState* m_State;
};

// Instance ids are even: spread them over the buckets.
struct InstanceIDHash
{
    // The cast to unsigned comes first so that a negative id wraps modulo 2^32 in the
    // multiplication instead of overflowing a signed int.
    size_t operator()(int key) const { return size_t(uint32_t(key) * 2654435761u); }
};

void RegisterFilteredObjectCallback(ScriptingObject** objects, int count, void* userData);

// The remap pass points to the collector member and the collector points back to this state, so an
// instance has to stay where it was constructed; a copy would keep marking through the original.
struct GarbageCollectorState
{
    enum
    {
        // Positive candidate ids resolve through the direct table while the largest is below this.
        kDirectTableLimit = 64000,
        kEmptyKey = -1,
        kDeletedKey = -2
    };

    explicit GarbageCollectorState(bool countScripts)
        : scriptWalk(nullptr), countScripts(countScripts), collector(*this), remapPass(0, false)
    {
        // dense_hash_map needs its empty key before the first insertion, and that key can never be
        // stored. -1 is odd, so no even instance id collides with it.
        idMap.set_empty_key(kEmptyKey);
        idMap.set_deleted_key(kDeletedKey);
        remapPass.SetGenerateIDFunctor(&collector);
    }

    // Returns the position in objects, or -1 for an id that is null or not a mapped candidate.
    // With a largest positive candidate of 120 the direct table has 121 slots: id 120 reads its
    // slot, id 500 is out of range and gives -1. Negative ids go to the hash map, as do positive
    // ones when the direct table is empty.
    int Lookup(int instanceID) const
    {
        if (instanceID == 0)
            return -1;
        if (instanceID > 0 && !directTable.empty())
            return size_t(instanceID) < directTable.size() ? directTable[size_t(instanceID)] : -1;
        IDMap::const_iterator found = idMap.find(instanceID);
        return found != idMap.end() ? found->second : -1;
    }

    // The bit is set before the entry is queued, so objects that refer to each other in a cycle
    // are followed once and the drain ends. An index of -1 from Lookup is ignored, which is how
    // references to scene objects drop out.
    void MarkIndex(int index)
    {
        if (index < 0)
            return;
        ObjectState& entry = objects[size_t(index)];
        if (entry.IsMarked())
            return;
        entry.bits |= ObjectState::kMarkedBit;
        if (!IsNotFollowed(entry.GetClassID()))
            workStack.push_back(index);
    }

    void MarkInstanceIDAsRoot(int instanceID) { MarkIndex(Lookup(instanceID)); }
    void MarkObjectAsRootUnknownMarkState(Object* object)
    {
        if (object != nullptr)
            MarkInstanceIDAsRoot(object->GetInstanceID());
    }
    void MarkObject(Object* object) { MarkObjectAsRootUnknownMarkState(object); }

    void MarkDependencies(int index);

    typedef google::dense_hash_map<int, int, InstanceIDHash> IDMap;
    IDMap idMap;
    std::vector<int, stl_allocator<int, kMemTempAllocId> > directTable;
    // The tables and the work stack store positions in this vector, not pointers, so it may not be
    // reordered once they are filled.
    std::vector<ObjectState, stl_allocator<ObjectState, kMemTempAllocId> > objects;
    std::vector<int, stl_allocator<int, kMemTempAllocId> > workStack;
    // Non-null only between the begin and end calls of the script walk; MarkDependencies tests it
    // before walking managed objects.
    OxbindLivenessState* scriptWalk;
    bool countScripts;
    GenericSlowGarbageCollector collector;
    RemapPPtrTransfer remapPass;
};

// Hands the id back unchanged, so the remapping pass serves purely as a visitor of references.
int GenericSlowGarbageCollector::GenerateInstanceID(int instanceID, TransferMetaFlags)
{
    m_State->MarkInstanceIDAsRoot(instanceID);
    return instanceID;
}

// Receives batches of managed objects from the script walk. Their engine ids are marked through
// the same path as other references, so newly found assets join the work stack and are followed in
// turn.
void RegisterFilteredObjectCallback(ScriptingObject** objects, int count, void* userData)
{
    GarbageCollectorState& state = *static_cast<GarbageCollectorState*>(userData);
    for (int i = 0; i < count; ++i)
        state.MarkInstanceIDAsRoot(Scripting::GetInstanceIDFromScriptingWrapper(objects[i]));
}

// Resolving the owner reference may read the game object from disk; the pass reports that later.
Quarn::GameObject* GameObjectOf(Object& component)
{
    return static_cast<Quarn::Component&>(component).GetGameObjectPtr();
}

// Marks the direct references of one popped entry; anything deeper waits on the work stack. The
// typed cases read the references straight from the object and return, while a case that breaks
// falls through to the general transfer at the end.
void GarbageCollectorState::MarkDependencies(int index)
{
    Object& object = *objects[size_t(index)].object;
    switch (objects[size_t(index)].GetClassID())
    {
        case ClassID_GameObject:
        {
            Quarn::GameObject& gameObject = static_cast<Quarn::GameObject&>(object);
            // Bounds read again each time: resolving a component may repair the list.
            for (int i = 0; i < gameObject.GetComponentCount(); ++i)
                MarkObject(gameObject.GetComponentPtrAtIndex(i));
            return;
        }
        case ClassID_Transform:
        {
            // Marking the game object, the children and the parent means that reaching one
            // transform of a persistent hierarchy keeps the whole hierarchy.
            Transform& transform = static_cast<Transform&>(object);
            MarkObject(GameObjectOf(object));
            for (int i = 0; i < transform.GetChildrenCount(); ++i)
                MarkObject(static_cast<Transform*>(transform.GetChildrenInternal()[size_t(i)]));
            MarkObject(transform.GetParent());
            return;
        }
        case ClassID_MeshRenderer:
        {
            Renderer& renderer = static_cast<Renderer&>(static_cast<Quarn::Component&>(object));
            MarkObject(GameObjectOf(object));
            const Renderer::MaterialArray& materials = renderer.GetMaterialArray();
            // Works from the ids held by the references, so the material objects themselves are
            // not needed here.
            for (size_t i = 0; i < materials.size(); ++i)
                MarkInstanceIDAsRoot(materials[i].GetInstanceID());
            MarkInstanceIDAsRoot(renderer.GetLightProbeAnchor().GetInstanceID());
            return;
        }
        case ClassID_MeshFilter:
            MarkObject(GameObjectOf(object));
            MarkInstanceIDAsRoot(static_cast<MeshFilter&>(object).GetSharedMesh().GetInstanceID());
            return;
        case ClassID_MonoBehaviour:
            // With script references counted, the component's fields are covered by walking its
            // managed object. Without them the case breaks, and the general transfer visits the
            // references the component serializes.
            if (countScripts)
            {
                MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(object);
                MarkObject(GameObjectOf(object));
                MarkObject(behaviour.GetScript());
                if (scriptWalk != nullptr)
                {
                    scripting_liveness_calculation_from_root(behaviour.GetCachedScriptingObject(), scriptWalk);
                    // A running coroutine's enumerator holds what its suspended steps still use.
                    const List<Coroutine>& coroutines = behaviour.GetRunningCoroutines();
                    for (List<Coroutine>::Node* node = coroutines.begin(); node != coroutines.end(); node = node->GetNext())
                        if (ScriptingObject* enumerator = node->GetData()->m_Enumerator)
                            scripting_liveness_calculation_from_root(enumerator, scriptWalk);
                }
                return;
            }
            break;
        case ClassID_MeshCollider:
        case ClassID_BoxCollider:
        {
            MarkObject(GameObjectOf(object));
            IPhysics* physics = GetIPhysics();
            // Without a physics module the collider's material and mesh cannot be asked for, so
            // the general transfer visits its references instead.
            if (physics == nullptr)
                break;
            Quarn::Component& collider = static_cast<Quarn::Component&>(object);
            MarkInstanceIDAsRoot(physics->GetColliderMaterialInstanceID(collider));
            if (objects[size_t(index)].GetClassID() == ClassID_MeshCollider)
                MarkInstanceIDAsRoot(physics->GetColliderSharedMeshInstanceID(collider));
            return;
        }
        default:
            break;
    }
    object.VirtualRedirectTransfer(remapPass);
}

// The number of live entries of the instance-id table.
int CountLoadedObjects()
{
    return Object::FindAllDerivedObjects(ClassID_Object, nullptr, false);
}

float MillisecondsBetween(ProfileTimeFormat from, ProfileTimeFormat to)
{
    // Scaled in double before narrowing to float, to keep the precision of large tick values. A
    // profile time of 2500000 becomes 0.0025 and then 2.5.
    const float seconds = float(double(GetProfileTime(to - from)) * 1e-9);
    return seconds * 1000.0f;
}
}

void GarbageCollectSharedAssets(bool includeScriptReferences)
{
    const ProfileTimeFormat start = GetProfileTicks();
    GarbageCollectorState state(includeScriptReferences);

    // The object list, in the table's order.
    std::vector<Object*> loaded;
    Object::FindObjectsOfType(ClassID_Object, &loaded, false);
    const int loadedAtStart = int(loaded.size());
    state.objects.reserve(loaded.size());
    for (Object* object : loaded)
    {
        ObjectState entry;
        entry.object = object;
        entry.bits = (uint32_t(object->GetClassID()) & ObjectState::kClassIDMask) |
                     (object->IsPersistent() ? uint32_t(ObjectState::kPersistentBit) : 0u);
        state.objects.push_back(entry);
    }
    // Swapping with an empty vector releases the pointer list's memory at once; clear() would keep
    // the capacity through the rest of the collection.
    std::vector<Object*>().swap(loaded);

    // Roots and candidates. Scene game objects and transforms leave the list: they stay, and
    // references to them are ignored.
    for (size_t i = 0; i < state.objects.size();)
    {
        ObjectState& entry = state.objects[i];
        const int classID = entry.GetClassID();
        if (!entry.IsPersistent() && (classID == ClassID_GameObject || classID == ClassID_Transform))
        {
            // The last entry fills the gap and i stays put, so the moved entry is examined next.
            // Entries below i never move, which keeps the indices already pushed by MarkIndex
            // valid. For example, removing position 1 of three entries puts the third at position
            // 1 and leaves position 0 alone.
            entry = state.objects.back();
            state.objects.pop_back();
            continue;
        }
        bool root = false;
        // A script object without a game object is not a root: it survives only if something
        // reachable refers to it. This test has to precede the general component test, which would
        // otherwise take it in.
        if (!entry.IsPersistent() && classID == ClassID_MonoBehaviour)
            root = GameObjectOf(*entry.object) != nullptr;
        else if (!entry.IsPersistent() && Object::IsDerivedFromClassID(classID, ClassID_Component))
            root = true;
        if (classID == ClassID_AssetBundle || entry.object->IsDontSave())
            root = true;
        // Marked by position rather than by id, because the lookup tables are still empty at this
        // point.
        if (root)
            state.MarkIndex(int(i));
        ++i;
    }
    const ProfileTimeFormat listed = GetProfileTicks();

    // Mapping of the candidates.
    int largestPositive = 0;
    for (size_t i = 0; i < state.objects.size(); ++i)
    {
        // Marked entries need no mapping. A later reference to one yields -1 from Lookup and is
        // ignored, which loses nothing since the entry is already marked and, if its class is
        // followed, queued.
        if (state.objects[i].IsMarked())
            continue;
        const int instanceID = state.objects[i].object->GetInstanceID();
        if (instanceID <= 0)
            state.idMap[instanceID] = int(i);
        else
            largestPositive = std::max(largestPositive, instanceID);
    }
    // A largest id of 63998 gives a direct table of 63999 slots. From 64000 on, the positive ids
    // go to the hash map and the direct table stays empty, which is the condition Lookup tests.
    if (largestPositive >= GarbageCollectorState::kDirectTableLimit)
    {
        for (size_t i = 0; i < state.objects.size(); ++i)
        {
            const int instanceID = state.objects[i].object->GetInstanceID();
            if (!state.objects[i].IsMarked() && instanceID > 0)
                state.idMap[instanceID] = int(i);
        }
    }
    else
    {
        // The extra slot lets the largest id index the table directly. It also makes the table
        // non-empty when there are no positive candidates, so Lookup answers -1 for positive ids
        // without searching the hash map.
        state.directTable.assign(size_t(largestPositive) + 1, -1);
        for (size_t i = 0; i < state.objects.size(); ++i)
        {
            const int instanceID = state.objects[i].object->GetInstanceID();
            if (!state.objects[i].IsMarked() && instanceID > 0)
                state.directTable[size_t(instanceID)] = int(i);
        }
    }
    const ProfileTimeFormat mapped = GetProfileTicks();

    // Roots from the managers and from scripts, then everything reachable from the roots.
    for (int slot = 0; slot < kManagerCount; ++slot)
        state.MarkObjectAsRootUnknownMarkState(GetManagerContext().m_Managers[slot]);
    // The filter stays null when script references are not counted or there is no scripting
    // manager; the walk is then skipped and only engine-side references are followed.
    ScriptingManager* scriptingManager = includeScriptReferences ? GetScriptingManagerPtr() : nullptr;
    ScriptingClass* filter = scriptingManager != nullptr ? scriptingManager->ClassIDToScriptingClass(ClassID_Object) : nullptr;
    if (filter != nullptr)
    {
        // The walk has to be open before the stack is drained, because MarkDependencies feeds
        // script components into it, and it is closed only after the drain.
        state.scriptWalk = scripting_liveness_calculation_begin(filter, int(state.objects.size()) * 2,
                                                                &RegisterFilteredObjectCallback, &state);
        scripting_liveness_calculation_from_statics(state.scriptWalk);
    }
    // The index is popped before its references are marked, since marking pushes onto the same
    // stack.
    while (!state.workStack.empty())
    {
        const int index = state.workStack.back();
        state.workStack.pop_back();
        state.MarkDependencies(index);
    }
    if (state.scriptWalk != nullptr)
    {
        scripting_liveness_calculation_end(state.scriptWalk);
        state.scriptWalk = nullptr;
    }
    const ProfileTimeFormat marked = GetProfileTicks();

    // Marking is expected to leave the number of live objects unchanged. A difference in either
    // direction is logged as an error, and the sweep goes ahead.
    if (CountLoadedObjects() != loadedAtStart)
        DebugStringToFile("UnloadUnusedAssets incorrect caused some assets to load. This can easily cause deadlocks or crashes.", 0,
                          "", __LINE__, kError, 0);

    // Sweep.
    const ProfileTimeFormat sweepStart = GetProfileTicks();
    std::vector<int, stl_allocator<int, kMemTempAllocId> > unused;
    for (const ObjectState& entry : state.objects)
        if (!entry.IsMarked())
            unused.push_back(entry.object->GetInstanceID());
    // All unused script objects are told first and deletion follows as one batch, so none of them
    // is notified after this sweep has begun destroying others. Each id is resolved again because
    // an earlier notification may have removed the object.
    for (size_t i = 0; i < unused.size(); ++i)
    {
        Object* object = Object::IDToPointerNoThreadCheck(unused[i]);
        if (object != nullptr && object->GetClassID() == ClassID_MonoBehaviour)
            static_cast<MonoBehaviour*>(object)->WillUnloadScriptableObject();
    }
    BatchDeleteObjectInternal(unused.data(), int(unused.size()));
    const ProfileTimeFormat deleted = GetProfileTicks();
    const int loadedAfterSweep = CountLoadedObjects();

    GetPersistentManager().UnloadNonDirtyStreams();
    const ProfileTimeFormat end = GetProfileTicks();

    // The first number is the net change up to the end of the sweep: 5000 objects at the start and
    // 4200 after it print 800. The second is counted afresh, after the streams were unloaded.
    printf_console("\nUnloading %d unused Assets to reduce memory usage. Loaded Objects now: %d.\n", loadedAtStart - loadedAfterSweep,
                   CountLoadedObjects());
    // The four parts need not add up to the total, which also covers the object count check and
    // the unloading of streams.
    printf_console("Total: %f ms (FindLiveObjects: %f ms CreateObjectMapping: %f ms MarkObjects: %f ms  DeleteObjects: %f ms)\n\n",
                   double(MillisecondsBetween(start, end)), double(MillisecondsBetween(start, listed)),
                   double(MillisecondsBetween(listed, mapped)), double(MillisecondsBetween(mapped, marked)),
                   double(MillisecondsBetween(sweepStart, deleted)));
}
