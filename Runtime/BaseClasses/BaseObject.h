#pragma once

// The root class of every engine object, the class registry and the instance-id table.
//
// An object is produced by class id (Object::Produce), carries an instance id (negative for objects
// made at run time, positive for objects read from files) and is found through the instance-id table.
// Its class id is cached in the flag word when it receives its id; class tests read it there and
// answer from a precomputed derived-from bitmap, never by walking the class chain.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"

class ProxyTransfer;
class RemapPPtrTransfer;
template<bool kSwap> class StreamedBinaryRead;
template<bool kSwap> class StreamedBinaryWrite;
struct EventEntry;
struct LocalSerializedObjectIdentifier;

enum ObjectCreationMode
{
    // Ordinary creation on the main thread; the id-table insertion takes the object-creation lock.
    kObjectCreateLocked = 0,
    // Creation on a loading thread: an object that comes with an instance id is entered in the
    // id table later, by the loader.
    kObjectCreateOnLoadingThread = 1,
    // The caller already holds the object-creation lock.
    kObjectCreateUnlocked = 2
};

// Bits passed to AwakeFromLoad. Callers pass values beyond the named bits too (16 once animation
// has written an object's values, -1 while cloning), so every int is a value of the type.
enum AwakeFromLoadMode : int
{
    kDefaultAwakeFromLoad = 0,
    kDidLoadFromDisk = 1 << 0,
    kDidLoadThreaded = 1 << 1,
    kInstantiateOrCreateFromCodeAwakeFromLoad = 1 << 2,
    kActivateAwakeFromLoad = 1 << 3
};

// Codes passed to the callbacks of an object's event list.
enum ObjectEventCode
{
    kObjectEventBecameVisible = 0,
    kObjectEventBecameInvisible = 1,
    kObjectEventWillDestroy = 2,
    kObjectEventAnimatorCleared = 3
};

class Object
{
public:
    typedef Object* FactoryFunction(MemLabelId label, ObjectCreationMode mode);
    typedef void EventCallback(void* userData, void* sender, int eventCode);

    enum HideFlags
    {
        kHideFlagsNone = 0,
        kHideInHierarchy = 1,
        kHideInInspector = 2,
        kDontSave = 4,
        kNotEditable = 8,
        kHideAndDontSave = 13
    };

    // One record per registered class, owned by the registry. Its address never changes once
    // registered, so records point to their super class's record.
    struct RTTI
    {
        RTTI* base;
        FactoryFunction* factory;
        int classID;
        std::string className;
        int size;
        bool isAbstract;
    };

    // The derived-from bitmap covers class ids 0 .. ms_MaxClassID - 1.
    enum { kLargestClassID = 236 };

    Object(MemLabelId label, ObjectCreationMode mode);

    // Virtual operations, in slot order.
    virtual ~Object();
    virtual void MainThreadCleanup() {}
    virtual void AwakeFromLoad(AwakeFromLoadMode) {}
    virtual void AwakeFromLoadThreaded() {}
    virtual void CheckConsistency() {}
    virtual void Reset() {}
    virtual void SmartReset() {}
    virtual char const* GetName() const { return ""; }
    virtual void SetName(char const*) {}
    virtual bool ShouldIgnoreInGarbageDependencyTracking() { return false; }
    virtual void SetHideFlags(int flags);
    virtual int GetRuntimeMemorySize() const { return 0; }
    virtual int GetClassIDVirtualInternal() const { return ClassID_Object; }
    virtual bool GetNeedsPerObjectTypeTree() const { return false; }
    // Serialized classes route these to their Transfer.
    virtual void VirtualRedirectTransfer(StreamedBinaryWrite<false>&) {}
    virtual void VirtualRedirectTransfer(StreamedBinaryRead<false>&) {}
    virtual void VirtualRedirectTransfer(RemapPPtrTransfer&) {}
    virtual void VirtualRedirectTransfer(ProxyTransfer&) {}

    // Object stores no fields; every serialized class calls this first.
    template<class TransferFunction> void Transfer(TransferFunction&) {}

    static int GetClassIDStatic() { return ClassID_Object; }
    static const char* GetClassStringStatic() { return "Object"; }
    static bool IsAbstract() { return true; }

    // ---- The object's own record --------------------------------------------------------------

    int GetInstanceID() const { return m_InstanceID; }
    // The class id cached when the object received its instance id.
    int GetClassID() const { return int(m_Bits >> kClassIDShift); }
    const std::string& GetClassName() const;
    MemLabelId GetMemoryLabel() const;
    bool IsPersistent() const { return (m_Bits & kPersistentBit) != 0; }
    void SetIsPersistent(bool persistent);
    int GetHideFlags() const { return int((m_Bits >> kHideFlagsShift) & 0xF); }
    bool IsDontSave() const { return (GetHideFlags() & kDontSave) != 0; }
    bool GetTemporaryFlag() const { return (m_Bits & kTemporaryBit) != 0; }
    void SetTemporaryFlag(bool value);
    // Whether the allocator of the object's label keeps a header at the object's address.
    bool HasAllocationHeader() const { return (m_Bits & kAllocationHeaderBit) != 0; }

    bool IsDerivedFrom(int classID) const { return IsDerivedFromClassID(GetClassID(), classID); }
    template<class T> bool IsDerivedFrom() const { return IsDerivedFrom(T::GetClassIDStatic()); }

    // ---- Class registry (main thread, start-up and shut-down; read-only while running) ---------

    // Enters one class. A second registration of a class id changes nothing.
    static void RegisterClass(int classID, int superClassID, const std::string& name, int size,
                              FactoryFunction* factory, bool isAbstract);
    // Registers the root: id 0, no super class, abstract, no factory.
    static void RegisterClass();

    static void InitializeAllClasses();
    static void CallInitializeClass();
    static void CallPostInitializeClass();
    static void CleanupAllClasses();

    static RTTI* ClassIDToRTTI(int classID);
    static const std::string& ClassIDToString(int classID);
    static int StringToClassID(const std::string& name);
    static int StringToClassID(const char* name);
    static int GetSuperClassID(int classID);
    static void FindAllDerivedClasses(int classID, std::vector<int>& out, bool onlyNonAbstract);

    // One bit read: does class d derive from (or equal) class b?
    static bool IsDerivedFromClassID(int d, int b)
    {
        if ((unsigned)d >= ms_MaxClassID || (unsigned)b >= ms_MaxClassID)
            return false;
        const unsigned bit = unsigned(d) * kLargestClassID + unsigned(b);
        return (ms_IsDerivedFromBitMap[bit >> 5] >> (bit & 31)) & 1u;
    }

    static unsigned ms_MaxClassID;
    // Written under the object-creation lock, read without it (GetIDTableErasures).
    static uint64_t ms_IDTableErasures;
    static const uint32_t* ms_IsDerivedFromBitMap;

    // ---- Creation and the instance-id table ------------------------------------------------------

    // Creates an object by class id; null for an unregistered or abstract class. Never calls
    // Reset or AwakeFromLoad: callers do.
    static Object* Produce(int classID, int instanceID, MemLabelId label, ObjectCreationMode mode);

    static void AllocateAndAssignInstanceID(Object* obj);
    static void RegisterInstanceID(Object* obj);
    static void RegisterInstanceIDNoLock(Object* obj);
    static void InsertObjectInMap(Object* obj);
    static void DoneLoadingManagers();

    static Object* IDToPointerNoThreadCheck(int instanceID);
    static Object* IDToPointerThreadSafe(int instanceID);
    // Erasures from the id table so far (re-creating the table counts too). Insertion never
    // replaces an entry, so while this is unchanged an object found for an id earlier is still the
    // one a look-up returns.
    static uint64_t GetIDTableErasures() { return __atomic_load_n(&ms_IDTableErasures, __ATOMIC_RELAXED); }
    static void CheckInstanceIDsLoaded(int* instanceIDs, int count);

    static int FindAllDerivedObjects(int classID, std::vector<int>* out, bool sorted);
    static int FindObjectsOfType(int classID, std::vector<Object*>* out, bool sorted);

    // Run-time set-up of the instance-id table (after the registry tables) and its release.
    static void StaticInitialize();
    static void StaticDestroy();

    // ---- Events ----------------------------------------------------------------------------------

    void AddEvent(EventCallback* callback, void* userData);
    void RemoveEvent(EventCallback* callback, void* userData);
    bool HasEvent(EventCallback* callback, const void* userData) const;
    void InvokeEvent(int eventCode);

    // ---- Script-side wrapper ---------------------------------------------------------------------

    ScriptingObject* GetCachedScriptingObject() const { return m_CachedScriptingObject; }
    int GetScriptingObjectHandle() const { return m_ScriptingObjectHandle; }
    // Binds the wrapper (keeping it alive through a collector handle), or with null releases it.
    void SetCachedScriptingObject(ScriptingObject* wrapper);

protected:
    // Sets the instance id (and caches the class id) without touching the table.
    void SetInstanceID(int instanceID);

private:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    friend void delete_object_internal_step1(Object* obj);

    // Flag word, from the least significant bit.
    enum : uint32_t
    {
        kMemLabelBits = 13,
        kMemLabelMask = (1u << kMemLabelBits) - 1,
        kAllocationHeaderBit = 1u << 13,
        kTemporaryBit = 1u << 14,
        kHideFlagsShift = 15,
        kHideFlagsMask = 0xFu << kHideFlagsShift,
        kPersistentBit = 1u << 19,
        kClassIDShift = 20
    };

    void CacheClassID();

    int m_InstanceID;
    uint32_t m_Bits;
    EventEntry* m_EventIndex;
    int m_ScriptingObjectHandle;
    ScriptingObject* m_CachedScriptingObject;
};

// Casts that read the cached class id: null when the object is null or of another class.
template<class T> inline T* dynamic_pptr_cast(Object* obj)
{
    return obj != nullptr && obj->IsDerivedFrom<T>() ? static_cast<T*>(obj) : nullptr;
}

// Sorts objects by instance id.
bool CompareInstanceID(Object* lhs, Object* rhs);

// The object-creation lock: guards the instance-id table and the run-time id counter.
void LockObjectCreation();
void UnlockObjectCreation();

Object* InstanceIDToObjectThreadSafe(int instanceID);
bool IsObjectAvailable(int instanceID);
Object* ReadObjectFromPersistentManager(int instanceID);
void InstanceIDToLocalSerializedObjectIdentifier(int instanceID, LocalSerializedObjectIdentifier& identifier);
// A reference read from the file being read; 0 when it is damaged or names an object whose class
// does not derive from expectedClassID (see the persistent manager).
void LocalSerializedObjectIdentifierToInstanceID(const LocalSerializedObjectIdentifier& identifier, int& instanceID,
                                                 int expectedClassID = ClassID_Object);
// For messages about loaded data: the file and path id an object was read from, when known.
std::string DescribeStoredObject(int instanceID);

// Low-level destruction. DestroySingleObject detaches a persistent object from its file, then
// deletes it under the object-creation lock.
void DestroySingleObject(Object* obj);
void delete_object_internal(Object* obj);
// Step 1: event code kObjectEventWillDestroy, the event list freed, the id leaves the table.
void delete_object_internal_step1(Object* obj);
// Step 2: the destructor and the memory, under the object's label.
void delete_object_internal_step2(Object* obj);

void SetDisableImmediateDestruction(bool disable);
bool GetDisableImmediateDestruction();

// Leaves the registration, initialise, post-initialise and clean-up callbacks of a class id;
// Object::InitializeAllClasses calls the registrations in ascending class-id order.
typedef void RegisterClassCallback();
void RegisterInitializeClassCallback(int classID, RegisterClassCallback* registerClass,
                                     RegisterClassCallback* initClass,
                                     RegisterClassCallback* postInitClass,
                                     RegisterClassCallback* cleanupClass);

namespace Scripting
{
// Equality of engine objects as scripts see it: null and destroyed objects are equal to each other.
bool CompareBaseObjects(ScriptingObject* lhs, ScriptingObject* rhs);
}
