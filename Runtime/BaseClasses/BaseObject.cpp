// The Object record and the class registry.

#include "Runtime/BaseClasses/BaseObject.h"

#include <cstring>
#include <map>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Internal/BaseObjectManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Registration callbacks gathered by class id fill a table of class records, from which a
// derived-from bitmap is worked out that answers class tests with one bit read. StaticInitialize
// has to create the tables before InitializeAllClasses runs the registrations and builds the
// bitmap; look-ups by id or name read the same tables until StaticDestroy. The Object methods pack
// memory label, flags, hide flags and class id into one 32-bit word, so each setter must leave the
// other fields' bits alone.
struct RegisterClassCallbackStruct
{
    RegisterClassCallback* registerClass;
    RegisterClassCallback* initClass;
    RegisterClassCallback* postInitClass;
    RegisterClassCallback* cleanupClass;
};

// Compares characters rather than addresses, so a name in a caller's own buffer finds the key that
// points into a class record.
struct CStringLess
{
    bool operator()(const char* lhs, const char* rhs) const { return std::strcmp(lhs, rhs) < 0; }
};

// A map's nodes stay put as it grows. The base pointers and the name keys rely on that, so a
// container that moves its elements would leave both dangling.
typedef std::map<int, Object::RTTI, std::less<int>, stl_allocator<std::pair<const int, Object::RTTI>, kMemPermanentId> > RTTIMap;
typedef std::map<const char*, int, CStringLess, stl_allocator<std::pair<const char* const, int>, kMemPermanentId> > StringToClassIDMap;
typedef std::vector<RegisterClassCallbackStruct, stl_allocator<RegisterClassCallbackStruct, kMemPermanentId> > RegisterClassCallbacks;
typedef std::vector<uint32_t, stl_allocator<uint32_t, kMemBaseObjectId> > DerivedFromBitMap;

RTTIMap* gRTTI = nullptr;
StringToClassIDMap* gStringToClassID = nullptr;
DerivedFromBitMap* gDerivedFromBitMap = nullptr;
RegisterClassCallbacks* gRegisterClassCallbacks = nullptr;

const std::string& EmptyClassName()
{
    static const std::string empty;
    return empty;
}

RegisterRuntimeInitializeAndCleanup gBaseObjectManagerInitialize(BaseObjectManager::StaticInitialize,
                                                                 BaseObjectManager::StaticDestroy, 0);
}

unsigned Object::ms_MaxClassID = 0;
const uint32_t* Object::ms_IsDerivedFromBitMap = nullptr;

// ---- Run-time set-up -------------------------------------------------------------------------------

void BaseObjectManager::StaticInitialize()
{
    // Class look-ups test these pointers for null and report "not found" until this point.
    gRTTI = QUARN_NEW(RTTIMap, kMemBaseObject);
    gStringToClassID = QUARN_NEW(StringToClassIDMap, kMemBaseObject);
    gDerivedFromBitMap = QUARN_NEW(DerivedFromBitMap, kMemBaseObject);
    Object::StaticInitialize();
}

void BaseObjectManager::StaticDestroy()
{
    Object::StaticDestroy();
    // With the limit at 0, IsDerivedFromClassID returns false before it touches the bitmap that is
    // about to go.
    Object::ms_MaxClassID = 0;
    Object::ms_IsDerivedFromBitMap = nullptr;
    QUARN_DELETE(gDerivedFromBitMap, kMemBaseObject);
    // The keys point into the records' names, so this map goes before the records.
    QUARN_DELETE(gStringToClassID, kMemBaseObject);
    QUARN_DELETE(gRTTI, kMemBaseObject);
}

// ---- The object's record ---------------------------------------------------------------------------

Object::Object(MemLabelId label, ObjectCreationMode)
    : m_InstanceID(0)
    , m_Bits(uint32_t(label.label) & kMemLabelMask)
    , m_EventIndex(nullptr)
    , m_ScriptingObjectHandle(0)
    , m_CachedScriptingObject(nullptr)
{
    // The allocation-header bit stays clear: nothing in the player reads it.
}

Object::~Object()
{
    if (m_CachedScriptingObject != nullptr)
        SetCachedScriptingObject(nullptr);
}

MemLabelId Object::GetMemoryLabel() const
{
    return MemLabelId(MemLabelIdentifier(m_Bits & kMemLabelMask));
}

void Object::SetIsPersistent(bool persistent)
{
    if (persistent)
        m_Bits |= kPersistentBit;
    else
        m_Bits &= ~uint32_t(kPersistentBit);
}

void Object::SetTemporaryFlag(bool value)
{
    if (value)
        m_Bits |= kTemporaryBit;
    else
        m_Bits &= ~uint32_t(kTemporaryBit);
}

void Object::SetHideFlags(int flags)
{
    // Only four bits are kept: 13 lands in bits 15 to 18 as 0x68000, while 16 is cut to 0 and
    // clears the flags.
    m_Bits = (m_Bits & ~uint32_t(kHideFlagsMask)) | ((uint32_t(flags) & 0xF) << kHideFlagsShift);
}

void Object::CacheClassID()
{
    // This needs the virtual call of the finished object; run from Object's constructor it would
    // give Object's own id. Until it has run, GetClassID returns 0.
    const uint32_t classID = uint32_t(GetClassIDVirtualInternal()) & 0xFFF;
    m_Bits = (m_Bits & ((1u << kClassIDShift) - 1)) | (classID << kClassIDShift);
}

void Object::SetInstanceID(int instanceID)
{
    m_InstanceID = instanceID;
    CacheClassID();
}

const std::string& Object::GetClassName() const
{
    return ClassIDToString(GetClassID());
}

bool CompareInstanceID(Object* lhs, Object* rhs)
{
    // Both pointers must be non-null. Negative run-time ids sort ahead of those read from files.
    return lhs->GetInstanceID() < rhs->GetInstanceID();
}

// ---- Class registry --------------------------------------------------------------------------------

void Object::RegisterClass(int classID, int superClassID, const std::string& name, int size,
                           FactoryFunction* factory, bool isAbstract)
{
    AssertMsg(gRTTI != nullptr, "Class '%s' registered before the class registry exists", name.c_str());
    // The upper limit keeps the bitmap index in range and the id within the 12 bits of the flag
    // word.
    AssertMsg(classID >= 0 && classID < kLargestClassID, "Class id %d of '%s' is outside 0..%d", classID,
              name.c_str(), kLargestClassID - 1);
    if (gRTTI->find(classID) != gRTTI->end())
        return;

    // The super class must be registered already: otherwise base stays null for good, because a
    // second registration returns early, and the chain ends here.
    RTTI* base = ClassIDToRTTI(superClassID);
    RTTI& record = (*gRTTI)[classID];
    record.base = base;
    record.factory = factory;
    record.classID = classID;
    record.className = name;
    record.size = size;
    record.isAbstract = isAbstract;

    // Keyed by the record's own characters; a later class of the same name wins name lookups.
    (*gStringToClassID)[record.className.c_str()] = classID;
}

void Object::RegisterClass()
{
    // No record has id -1, so the root's base is null, which ends each walk up a chain.
    RegisterClass(ClassID_Object, -1, "Object", sizeof(Object), nullptr, true);
}

void RegisterInitializeClassCallback(int classID, RegisterClassCallback* registerClass,
                                     RegisterClassCallback* initClass, RegisterClassCallback* postInitClass,
                                     RegisterClassCallback* cleanupClass)
{
    AssertMsg(classID >= 0, "Negative class id %d registered", classID);
    // Created on first use, so callbacks can be left before StaticInitialize has run.
    if (gRegisterClassCallbacks == nullptr)
        gRegisterClassCallbacks = QUARN_NEW(RegisterClassCallbacks, kMemPermanent);
    // Id 5 on an empty array gives six slots; the unused ones hold null callbacks, which
    // CallClassCallbacks skips.
    if (gRegisterClassCallbacks->size() < size_t(classID) + 1)
        gRegisterClassCallbacks->resize(size_t(classID) + 1, RegisterClassCallbackStruct());

    // Taken after the resize, which may move the array.
    RegisterClassCallbackStruct& callbacks = (*gRegisterClassCallbacks)[classID];
    if (callbacks.registerClass != nullptr || callbacks.initClass != nullptr ||
        callbacks.postInitClass != nullptr || callbacks.cleanupClass != nullptr)
    {
        DebugStringToFile(Format("ClassID: %d is already registered. ClassID's have to be unique", classID).c_str(),
                          0, "", __LINE__, kError | kFatal | kReportBug);
    }
    callbacks.registerClass = registerClass;
    callbacks.initClass = initClass;
    callbacks.postInitClass = postInitClass;
    callbacks.cleanupClass = cleanupClass;
}

namespace
{
// Calls one kind of callback for every class id in ascending order. The array may grow while the
// callbacks run, so its bounds are read again after every call.
void CallClassCallbacks(RegisterClassCallback* RegisterClassCallbackStruct::*which)
{
    for (size_t i = 0; gRegisterClassCallbacks != nullptr && i < gRegisterClassCallbacks->size(); ++i)
    {
        RegisterClassCallback* callback = (*gRegisterClassCallbacks)[i].*which;
        if (callback != nullptr)
            callback();
    }
}

bool ChainReaches(const Object::RTTI* from, const Object::RTTI* to)
{
    // The walk starts at the class itself, so a class counts as derived from itself.
    for (const Object::RTTI* r = from; r != nullptr; r = r->base)
        if (r == to)
            return true;
    return false;
}
}

void Object::InitializeAllClasses()
{
    // All records must exist before the bitmap is worked out, since it is not updated for a class
    // registered later.
    CallClassCallbacks(&RegisterClassCallbackStruct::registerClass);

    ms_MaxClassID = kLargestClassID;
    gDerivedFromBitMap->assign((kLargestClassID * kLargestClassID + 31) / 32, 0u);

    for (RTTIMap::iterator d = gRTTI->begin(); d != gRTTI->end(); ++d)
    {
        for (RTTIMap::iterator b = gRTTI->begin(); b != gRTTI->end(); ++b)
        {
            if (!ChainReaches(&d->second, &b->second))
                continue;
            // One row of 236 bits per derived class: class 2 against base 0 is bit 472, which is
            // bit 24 of word 14. IsDerivedFromClassID must use the same formula.
            const unsigned bit = unsigned(d->first) * kLargestClassID + unsigned(b->first);
            (*gDerivedFromBitMap)[bit >> 5] |= 1u << (bit & 31);
        }
    }
    // Points into the vector's storage, so the vector must not be resized while class tests run.
    ms_IsDerivedFromBitMap = gDerivedFromBitMap->data();
}

void Object::CallInitializeClass()
{
    CallClassCallbacks(&RegisterClassCallbackStruct::initClass);
}

void Object::CallPostInitializeClass()
{
    CallClassCallbacks(&RegisterClassCallbackStruct::postInitClass);
}

void Object::CleanupAllClasses()
{
    CallClassCallbacks(&RegisterClassCallbackStruct::cleanupClass);
    QUARN_DELETE(gRegisterClassCallbacks, kMemPermanent);
}

Object::RTTI* Object::ClassIDToRTTI(int classID)
{
    if (gRTTI == nullptr)
        return nullptr;
    RTTIMap::iterator i = gRTTI->find(classID);
    return i != gRTTI->end() ? &i->second : nullptr;
}

const std::string& Object::ClassIDToString(int classID)
{
    RTTI* rtti = ClassIDToRTTI(classID);
    // Returns a reference in both cases, hence the static string for an unknown id. A registered
    // name lives until StaticDestroy.
    return rtti != nullptr ? rtti->className : EmptyClassName();
}

int Object::StringToClassID(const char* name)
{
    if (gStringToClassID == nullptr || name == nullptr)
        return -1;
    StringToClassIDMap::iterator i = gStringToClassID->find(name);
    return i != gStringToClassID->end() ? i->second : -1;
}

int Object::StringToClassID(const std::string& name)
{
    return StringToClassID(name.c_str());
}

int Object::GetSuperClassID(int classID)
{
    RTTI* rtti = ClassIDToRTTI(classID);
    // 0 is also Object's id, so the result doesn't tell a direct child of Object from the root or
    // an unregistered class.
    return rtti != nullptr && rtti->base != nullptr ? rtti->base->classID : 0;
}

void Object::FindAllDerivedClasses(int classID, std::vector<int>& out, bool onlyNonAbstract)
{
    if (gRTTI == nullptr)
        return;
    for (RTTIMap::iterator i = gRTTI->begin(); i != gRTTI->end(); ++i)
    {
        // Passes classID itself too, and nothing before InitializeAllClasses has built the bitmap.
        if (!IsDerivedFromClassID(i->first, classID))
            continue;
        if (onlyNonAbstract && i->second.isAbstract)
            continue;
        // Appends in ascending id order without clearing what the caller's vector already holds.
        out.push_back(i->first);
    }
}
