/*
 * Supplies the PersistentManager members from one global seam object. The read, availability and
 * unpersist operations raise their counter first, and the first two kinds then answer through a
 * hook if one is set. Counters and hooks outlive a test, so a test that relies on them starts with
 * a reset.
 */
#include "Tests/Support/PersistentManagerSeam.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/PersistentManager.h"

namespace
{
PersistentManagerSeam gSeam;
PersistentManager gPersistentManager;
}

PersistentManagerSeam& GetPersistentManagerSeam()
{
    return gSeam;
}

void ResetPersistentManagerSeam()
{
    // Reset field by field because the atomic counters make the struct non-assignable; a new field
    // needs its own line here.
    gSeam.readObjectCalls = 0;
    gSeam.readObjectThreadedCalls = 0;
    gSeam.isObjectAvailableCalls = 0;
    gSeam.makeObjectUnpersistentCalls = 0;
    gSeam.unpersisted.clear();
    gSeam.readObject = nullptr;
    gSeam.readObjectThreaded = nullptr;
    gSeam.isObjectAvailable = nullptr;
}

PersistentManager& GetPersistentManager()
{
    return gPersistentManager;
}

Object* PersistentManager::ReadObject(int instanceID)
{
    // Counted before the hook runs, so a hook that reads the counter sees its own call included.
    ++gSeam.readObjectCalls;
    return gSeam.readObject ? gSeam.readObject(instanceID) : nullptr;
}

Object* PersistentManager::ReadObjectThreaded(int instanceID)
{
    ++gSeam.readObjectThreadedCalls;
    return gSeam.readObjectThreaded ? gSeam.readObjectThreaded(instanceID) : nullptr;
}

bool PersistentManager::IsObjectAvailable(int instanceID)
{
    ++gSeam.isObjectAvailableCalls;
    return gSeam.isObjectAvailable ? gSeam.isObjectAvailable(instanceID) : false;
}

void PersistentManager::MakeObjectUnpersistent(int instanceID, UnpersistMode mode)
{
    ++gSeam.makeObjectUnpersistentCalls;
    gSeam.unpersisted.push_back(std::make_pair(instanceID, int(mode)));
    // An id with no object in memory is still counted and recorded above; just the flag change is
    // skipped.
    if (Object* obj = Object::IDToPointerNoThreadCheck(instanceID))
        obj->SetIsPersistent(false);
}

void PersistentManager::InstanceIDToLocalSerializedObjectIdentifierInternal(int instanceID,
                                                                            LocalSerializedObjectIdentifier& identifier)
{
    // One file: the id itself is the path id.
    identifier.localSerializedFileIndex = 0;
    identifier.localIdentifierInFile = instanceID;
}

void PersistentManager::LocalSerializedObjectIdentifierToInstanceIDInternal(const LocalSerializedObjectIdentifier& identifier,
                                                                            int& instanceID)
{
    // Inverse of the mapping above: id 42 becomes file 0, path id 42, and comes back as 42. The
    // file index is not looked at.
    instanceID = identifier.localIdentifierInFile;
}
