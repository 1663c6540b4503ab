// Producing objects, the instance-id table, lookups, low-level destruction and the script-side
// wrapper link.

#include <algorithm>
#include <sparsehash/dense_hash_map>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/BaseClasses/Internal/InstanceIDTable.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingObjectOfType.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"

uint64_t Object::ms_IDTableErasures = 0;

namespace
{
// The key carries the object's class id beside its instance id, so that searches by class read
// only the table, not every object; hashing and equality look at the instance id alone.
struct InstanceIDKey
{
    int instanceID;
    int classID;
};

struct InstanceIDHashFunctor
{
    size_t operator()(const InstanceIDKey& key) const { return HashInstanceID(key.instanceID); }
};

struct InstanceIDEqual
{
    bool operator()(const InstanceIDKey& a, const InstanceIDKey& b) const { return a.instanceID == b.instanceID; }
};

// The table's storage under the STL label, with the allocator members the hash map expects.
template<class T>
struct InstanceIDTableAllocator : stl_allocator<T, kMemSTLId>
{
    typedef T* pointer;
    typedef const T* const_pointer;
    typedef T& reference;
    typedef const T& const_reference;
    template<class U> struct rebind
    {
        typedef InstanceIDTableAllocator<U> other;
    };

    InstanceIDTableAllocator() {}
    template<class U> InstanceIDTableAllocator(const InstanceIDTableAllocator<U>&) {}

    size_t max_size() const { return size_t(-1) / sizeof(T); }
};

typedef google::dense_hash_map<InstanceIDKey, Object*, InstanceIDHashFunctor, InstanceIDEqual,
                               InstanceIDTableAllocator<std::pair<const InstanceIDKey, Object*> > >
    InstanceIdToObjectPtrHashMap;

enum
{
    kInstanceIDEmptyKey = -1,
    kInstanceIDDeletedKey = -2,
    kInitialInstanceIDBuckets = 0x20000,
    kFirstRuntimeInstanceIDCounter = -10,
    kRuntimeInstanceIDCounterAfterManagers = -10000
};

InstanceIdToObjectPtrHashMap* gIDToPointer = nullptr;
int gLowestInstanceID = kFirstRuntimeInstanceIDCounter;
Mutex gCreateObjectMutex;
bool gDisableImmediateDestruction = false;

void CountIDTableErasure()
{
    __atomic_fetch_add(&Object::ms_IDTableErasures, 1, __ATOMIC_RELAXED);
}

InstanceIDKey KeyOf(int instanceID)
{
    return InstanceIDKey{instanceID, 0};
}

Object* LookupInTable(int instanceID)
{
    if (gIDToPointer == nullptr)
        return nullptr;
    InstanceIdToObjectPtrHashMap::const_iterator i = gIDToPointer->find(KeyOf(instanceID));
    return i != gIDToPointer->end() ? i->second : nullptr;
}

// Append is called with the entry's instance id and object.
template<class Output, class Append>
int CollectDerivedObjects(int classID, Output* out, Append append)
{
    if (gIDToPointer == nullptr)
        return 0;
    int count = 0;
    for (InstanceIdToObjectPtrHashMap::const_iterator i = gIDToPointer->begin(); i != gIDToPointer->end(); ++i)
    {
        if (i->second == nullptr || !Object::IsDerivedFromClassID(i->first.classID, classID))
            continue;
        ++count;
        if (out != nullptr)
            append(*out, i->first.instanceID, i->second);
    }
    return count;
}
}

// ---- Run-time set-up -------------------------------------------------------------------------------

void Object::StaticInitialize()
{
    // The table sizes itself to keep at most half its buckets full; ask for the item count that
    // gives 131,072 buckets.
    gIDToPointer = QUARN_NEW(InstanceIdToObjectPtrHashMap, kMemSTL)(kInitialInstanceIDBuckets / 2 - 1);
    gIDToPointer->set_empty_key(KeyOf(kInstanceIDEmptyKey));
    gIDToPointer->set_deleted_key(KeyOf(kInstanceIDDeletedKey));
    CountIDTableErasure();
    // A fresh table holds no object, so no id handed out before can still be referenced.
    gLowestInstanceID = kFirstRuntimeInstanceIDCounter;
}

void Object::StaticDestroy()
{
    QUARN_DELETE(gIDToPointer, kMemSTL);
    CountIDTableErasure();
}

size_t GetInstanceIDTableBucketCount()
{
    return gIDToPointer != nullptr ? gIDToPointer->bucket_count() : 0;
}

// ---- Producing objects and giving them ids ---------------------------------------------------------

Object* Object::Produce(int classID, int instanceID, MemLabelId label, ObjectCreationMode mode)
{
    RTTI* rtti = ClassIDToRTTI(classID);
    if (rtti == nullptr || rtti->factory == nullptr)
        return nullptr;

    Object* obj = rtti->factory(label, mode);
    if (obj == nullptr)
        return nullptr;

    if (instanceID != 0)
    {
        obj->SetInstanceID(instanceID);
        if (mode == kObjectCreateLocked)
        {
            Mutex::AutoLock lock(gCreateObjectMutex);
            InsertObjectInMap(obj);
        }
        else if (mode == kObjectCreateUnlocked)
        {
            InsertObjectInMap(obj);
        }
        // Loading thread: the loader enters the object when the main thread integrates it.
    }
    else if (mode == kObjectCreateUnlocked)
    {
        gLowestInstanceID -= 2;
        obj->SetInstanceID(gLowestInstanceID);
        InsertObjectInMap(obj);
    }
    else
    {
        AllocateAndAssignInstanceID(obj);
    }
    return obj;
}

void Object::AllocateAndAssignInstanceID(Object* obj)
{
    Mutex::AutoLock lock(gCreateObjectMutex);
    gLowestInstanceID -= 2;
    obj->SetInstanceID(gLowestInstanceID);
    InsertObjectInMap(obj);
}

void Object::RegisterInstanceID(Object* obj)
{
    Mutex::AutoLock lock(gCreateObjectMutex);
    RegisterInstanceIDNoLock(obj);
}

void Object::RegisterInstanceIDNoLock(Object* obj)
{
    obj->CacheClassID();
    InsertObjectInMap(obj);
}

void ReserveInstanceIDsNoLock(size_t count)
{
    // One rehash for a whole batch instead of one per doubling (the table shrinks after a scene
    // is destroyed and would grow back step by step).
    if (gIDToPointer != nullptr)
        gIDToPointer->resize(gIDToPointer->size() + count);
}

void Object::InsertObjectInMap(Object* obj)
{
    const int instanceID = obj->GetInstanceID();
    AssertMsg(instanceID != 0 && instanceID != kInstanceIDEmptyKey && instanceID != kInstanceIDDeletedKey,
              "Instance id %d of a '%s' cannot be entered in the id table", instanceID, obj->GetClassName().c_str());
    if (gIDToPointer == nullptr || instanceID == kInstanceIDEmptyKey || instanceID == kInstanceIDDeletedKey)
        return;
    // An id that is already present keeps the object first entered under it.
    gIDToPointer->insert(std::make_pair(InstanceIDKey{instanceID, obj->GetClassID()}, obj));
}

void Object::DoneLoadingManagers()
{
    Mutex::AutoLock lock(gCreateObjectMutex);
    // Ids above -10000 stay with what was made while the managers loaded.
    if (gLowestInstanceID >= kRuntimeInstanceIDCounterAfterManagers + 1)
        gLowestInstanceID = kRuntimeInstanceIDCounterAfterManagers;
}

// ---- Lookups ---------------------------------------------------------------------------------------

Object* Object::IDToPointerNoThreadCheck(int instanceID)
{
    return LookupInTable(instanceID);
}

Object* Object::IDToPointerThreadSafe(int instanceID)
{
    Mutex::AutoLock lock(gCreateObjectMutex);
    return LookupInTable(instanceID);
}

void Object::CheckInstanceIDsLoaded(int* instanceIDs, int count)
{
    if (gIDToPointer == nullptr)
        return;
    for (int i = 0; i < count; ++i)
        if (gIDToPointer->find(KeyOf(instanceIDs[i])) != gIDToPointer->end())
            instanceIDs[i] = 0;
}

int Object::FindAllDerivedObjects(int classID, std::vector<int>* out, bool sorted)
{
    const int count = CollectDerivedObjects(classID, out, [](std::vector<int>& v, int id, Object*) { v.push_back(id); });
    if (out != nullptr && sorted && count != 0)
        std::sort(out->begin(), out->end());
    return count;
}

int Object::FindObjectsOfType(int classID, std::vector<Object*>* out, bool sorted)
{
    const int count = CollectDerivedObjects(classID, out, [](std::vector<Object*>& v, int, Object* o) { v.push_back(o); });
    if (out != nullptr && sorted && count != 0)
        std::sort(out->begin(), out->end(), CompareInstanceID);
    return count;
}

void LockObjectCreation()
{
    gCreateObjectMutex.Lock();
}

void UnlockObjectCreation()
{
    gCreateObjectMutex.Unlock();
}

Object* ReadObjectFromPersistentManager(int instanceID)
{
    // Run-time ids are never loaded.
    if (instanceID <= 0)
        return nullptr;
    return GetPersistentManager().ReadObject(instanceID);
}

Object* InstanceIDToObjectThreadSafe(int instanceID)
{
    if (CurrentThreadIsMainThread())
        return PPtr<Object>(instanceID);

    Object* obj = Object::IDToPointerThreadSafe(instanceID);
    if (obj != nullptr)
        return obj;
    return GetPersistentManager().ReadObjectThreaded(instanceID);
}

bool IsObjectAvailable(int instanceID)
{
    if (LookupInTable(instanceID) != nullptr)
        return true;
    return GetPersistentManager().IsObjectAvailable(instanceID);
}

void InstanceIDToLocalSerializedObjectIdentifier(int instanceID, LocalSerializedObjectIdentifier& identifier)
{
    GetPersistentManager().InstanceIDToLocalSerializedObjectIdentifierInternal(instanceID, identifier);
}

void LocalSerializedObjectIdentifierToInstanceID(const LocalSerializedObjectIdentifier& identifier, int& instanceID, int expectedClassID)
{
    GetPersistentManager().LocalSerializedObjectIdentifierToInstanceIDInternal(identifier, instanceID, expectedClassID);
}

std::string DescribeStoredObject(int instanceID)
{
    PersistentManager* manager = GetPersistentManagerPtr();
    return manager != nullptr ? manager->DescribeStoredObject(instanceID) : "instance id " + std::to_string(instanceID);
}

// ---- Low-level destruction -------------------------------------------------------------------------

void DestroySingleObject(Object* obj)
{
    if (obj == nullptr)
        return;
    if (obj->IsPersistent())
        GetPersistentManager().MakeObjectUnpersistent(obj->GetInstanceID(), kDestroyFromFile);

    Mutex::AutoLock lock(gCreateObjectMutex);
    delete_object_internal(obj);
}

void delete_object_internal(Object* obj)
{
    if (obj == nullptr)
        return;
    delete_object_internal_step1(obj);
    delete_object_internal_step2(obj);
}

void delete_object_internal_step1(Object* obj)
{
    if (obj->m_EventIndex != nullptr)
    {
        obj->InvokeEvent(kObjectEventWillDestroy);
        // Callbacks added while the event ran are discarded with the rest of the list.
        GetEventManager().RemoveEvent(obj->m_EventIndex);
        obj->m_EventIndex = nullptr;
    }
    if (gIDToPointer != nullptr)
        gIDToPointer->erase(KeyOf(obj->GetInstanceID()));
    CountIDTableErasure();
    obj->m_InstanceID = 0;
}

void delete_object_internal_step2(Object* obj)
{
    const MemLabelId label = obj->GetMemoryLabel();
    // The allocation starts at the most derived object.
    void* memory = dynamic_cast<void*>(obj);
    obj->~Object();
    QUARN_FREE(label, memory);
}

void SetDisableImmediateDestruction(bool disable)
{
    gDisableImmediateDestruction = disable;
}

bool GetDisableImmediateDestruction()
{
    return gDisableImmediateDestruction;
}

// ---- The script-side wrapper -----------------------------------------------------------------------

void Object::SetCachedScriptingObject(ScriptingObject* wrapper)
{
    if (wrapper != nullptr)
    {
        m_ScriptingObjectHandle = int(scripting_gchandle_new(wrapper));
        m_CachedScriptingObject = wrapper;
        return;
    }
    if (m_CachedScriptingObject != nullptr)
    {
        Scripting::SetCachedPtrOnScriptingWrapper(m_CachedScriptingObject, nullptr);
        scripting_gchandle_free(uint32_t(m_ScriptingObjectHandle));
        m_ScriptingObjectHandle = 0;
        m_CachedScriptingObject = nullptr;
    }
}

template<> bool ScriptingObjectOfType<Object>::IsValidObjectReference() const
{
    ScriptingObject* wrapper = GetScriptingObject();
    if (wrapper == nullptr)
        return false;
    if (Scripting::GetCachedPtrFromScriptingWrapper(wrapper) != nullptr)
        return true;

    Object* obj = PPtr<Object>(Scripting::GetInstanceIDFromScriptingWrapper(wrapper));
    if (obj == nullptr)
        return false;
    // A script component reached only through its id has lost its script instance.
    return obj->GetClassID() != ClassID_MonoBehaviour;
}

Object* Scripting::ResolveScriptingWrapperInstanceID(int instanceID, int classID)
{
    if (instanceID == 0)
        return nullptr;
    Object* object = PPtr<Object>(instanceID);
    if (object == nullptr || !object->IsDerivedFrom(classID))
        return nullptr;
    return object;
}

Object& Scripting::ResolveScriptingWrapperReference(ScriptingObject* proxy, int classID)
{
    // Reached when the proxy has no cached pointer to use: its id decides, and an id of 0 is no object.
    Object* object = proxy != nullptr ? ResolveScriptingWrapperInstanceID(ProxyWordsOf(proxy).instanceID, classID) : nullptr;
    if (object == nullptr)
        RaiseNullExceptionObject(proxy);
    return *object;
}

bool Scripting::CompareBaseObjects(ScriptingObject* lhs, ScriptingObject* rhs)
{
    const bool lhsNull = !ScriptingObjectOfType<Object>(lhs).IsValidObjectReference();
    const bool rhsNull = !ScriptingObjectOfType<Object>(rhs).IsValidObjectReference();
    if (lhsNull || rhsNull)
        return lhsNull == rhsNull;
    return GetInstanceIDFromScriptingWrapper(lhs) == GetInstanceIDFromScriptingWrapper(rhs);
}
