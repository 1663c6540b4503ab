#pragma once

// An in-memory stand-in for the persistent manager, for tests and benchmarks of the object model.
// Each file is one byte vector of objects written with StreamedBinaryWrite (references as
// (local file index, path id)) and a table of (path id, class id, offset, size). Loading goes the
// way of the engine: produce through the class registry, binary read, size check, awake queue
// (registration, consistency checks, awakening in instance-id order). Objects referenced but not
// loaded are read on first use (counted as lazy loads). This is not the asset-file format.
//
// While it lives, the store answers the persistent manager's calls (ReadObject, IsObjectAvailable,
// the id conversions) through the persistent-manager seam.

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"

class MemoryObjectStore
{
public:
    struct TableEntry
    {
        int pathID;
        int classID;
        uint32_t offset;
        uint32_t size;
    };

    struct File
    {
        std::vector<uint8_t> bytes;
        std::vector<TableEntry> table;
        // Global indices of the files this file references; local file index i + 1 is entry i.
        std::vector<int> externals;
    };

    MemoryObjectStore();
    ~MemoryObjectStore();
    MemoryObjectStore(const MemoryObjectStore&) = delete;
    MemoryObjectStore& operator=(const MemoryObjectStore&) = delete;

    // The instance id of (file, path id); the first request makes a new id, two above the last
    // (positive and even). Path id 0 is the null reference.
    int GetInstanceIDFromPathAndFileID(int fileIndex, int pathID);
    // Says where an object made in memory is stored, so that references to it can be written.
    void AssignPathID(const Object& object, int fileIndex, int pathID);
    // (file, path id) of an instance id, or (-1, 0) when it belongs to no file.
    std::pair<int, int> GetFileAndPathID(int instanceID) const;

    // Writes the objects (each with an assigned path id in this file) in the given order, replacing
    // the file's contents.
    void WriteFile(int fileIndex, const std::vector<Object*>& objects);
    File& GetFile(int fileIndex) { return m_Files[fileIndex]; }

    // Reads every object of a file into new objects, registers them, checks their consistency and
    // awakens them through an awake queue (mode: loaded on the loading thread). Objects of a scene
    // are not persistent; those of an asset file are. Returns the objects in table order (null for
    // an object that could not be produced).
    std::vector<Object*> LoadFile(int fileIndex, bool isScene);

    // The persistent manager's calls.
    Object* ReadObject(int instanceID);
    bool IsObjectAvailable(int instanceID) const;

    int GetLazyLoadCount() const { return m_LazyLoads; }

private:
    Object* ProduceAndRead(int fileIndex, const TableEntry& entry, ObjectCreationMode mode, bool persistent);
    void InstanceIDToLocal(int instanceID, struct LocalSerializedObjectIdentifier& identifier);
    void LocalToInstanceID(const struct LocalSerializedObjectIdentifier& identifier, int& instanceID);
    const TableEntry* FindEntry(int fileIndex, int pathID) const;

    std::map<int, File> m_Files;
    std::map<std::pair<int, int>, int> m_InstanceIDs;
    std::map<int, std::pair<int, int> > m_Locations;
    int m_HighestInstanceID = 0;
    int m_LazyLoads = 0;
    // The file being read or written: local file indices are relative to it.
    int m_CurrentFile = -1;
};
