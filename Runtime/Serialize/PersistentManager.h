#pragma once

// The persistent manager: the one process-wide owner of serialized files, which loads objects by
// instance id. Declared here with the operations the object model calls; the serialization module
// implements it.

class Object;

// A reference as it is stored inside a file: local file index 0 is the file itself, i + 1 its
// external reference i.
struct LocalSerializedObjectIdentifier
{
    int localSerializedFileIndex;
    int localIdentifierInFile;
};

enum UnpersistMode
{
    kDontDestroyFromFile = 0,
    kDestroyFromFile = 1
};

class PersistentManager
{
public:
    // Main thread: loads the object with that (positive) id from its file, awakens it and returns it.
    Object* ReadObject(int instanceID);
    // Other threads: the same, with the object queued for integration on the main thread.
    Object* ReadObjectThreaded(int instanceID);
    bool IsObjectAvailable(int instanceID);
    void MakeObjectUnpersistent(int instanceID, UnpersistMode mode);
    void InstanceIDToLocalSerializedObjectIdentifierInternal(int instanceID, LocalSerializedObjectIdentifier& identifier);
    void LocalSerializedObjectIdentifierToInstanceIDInternal(const LocalSerializedObjectIdentifier& identifier, int& instanceID);
};

PersistentManager& GetPersistentManager();
