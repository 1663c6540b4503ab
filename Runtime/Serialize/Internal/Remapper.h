#pragma once

// The two-way map between instance ids and the (file index, path id) of stored objects. Ids are
// handed out as positive even numbers in increasing order. A preallocated range gives every object
// of one file the id base + 2 * path id without any map entry (scene files read as a whole).
//
// Both maps are open-addressing hash tables: every object read looks its id up, and a table of tens
// of thousands of ids stays within a few cache misses where a tree walks a dozen nodes.

#include <cstdint>
#include <functional>
#include <vector>

#include <sparsehash/dense_hash_map>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Serialize/PersistentManager.h"

class Remapper
{
public:
    Remapper();

    // Objects met after the global managers get ids from here on (plus 2).
    enum { kHighestIDAfterManagers = 10000 };
    // The largest id of a stored object (ids are positive and even).
    enum { kLargestStoredInstanceID = 0x7FFFFFFE };

    // File index -1 gives 0; an identifier met for the first time gets the next id. Path ids come
    // from files: one that no id can stand for (not positive, outside the active range, or past
    // the last id) gives 0 as well, and nothing is entered.
    int GetOrGenerateMemoryID(const SerializedObjectIdentifier& identifier);
    // Whether path id is positive and base + 2 * path id is still an id.
    static bool FitsInBlock(int base, int pathID)
    {
        return pathID > 0 && base > 0 && int64_t(base) + 2 * int64_t(pathID) <= kLargestStoredInstanceID;
    }
    // False, and (-1, 0), for an id that is no stored object.
    bool InstanceIDToSerializedObjectIdentifier(int instanceID, SerializedObjectIdentifier& identifier) const;
    // The id of an identifier that has one (0 otherwise); hands out nothing.
    int FindInstanceID(const SerializedObjectIdentifier& identifier) const;
    void Remove(int instanceID);
    // Binds an id to an identifier in both directions, dropping whatever either was bound to.
    void SetupRemapping(int instanceID, const SerializedObjectIdentifier& identifier);

    int GetHighestMemoryID() const { return m_HighestMemoryID; }
    void DoneLoadingManagers();

    void SetPreallocatedRange(int base, int end, int fileIndex);
    void ClearPreallocatedRange() { SetPreallocatedRange(0, 0, -1); }
    // For messages only: the (file index, path id) an id of a scene block stood for while the scene
    // was read. Scene objects belong to no file, so nothing else asks this.
    bool FindSceneBlockOrigin(int instanceID, SerializedObjectIdentifier& identifier) const;
    void SetHighestMemoryID(int highestID) { m_HighestMemoryID = highestID; }

    size_t GetMappedCount() const { return m_InstanceIDToSerializedObject.size(); }

    bool IsInPreallocatedRange(int instanceID) const
    {
        return m_ActivePreallocatedFileIndex != -1 && instanceID >= m_PreallocatedBase && instanceID <= m_PreallocatedEnd;
    }

private:

    template<class T>
    struct TableAllocator : stl_allocator<T, kMemSerializationId>
    {
        typedef T* pointer;
        typedef const T* const_pointer;
        typedef T& reference;
        typedef const T& const_reference;
        template<class U> struct rebind
        {
            typedef TableAllocator<U> other;
        };
        TableAllocator() {}
        template<class U> TableAllocator(const TableAllocator<U>&) {}
        size_t max_size() const { return size_t(-1) / sizeof(T); }
    };
    struct IdentifierHash
    {
        size_t operator()(const SerializedObjectIdentifier& identifier) const
        {
            const uint64_t key = uint64_t(uint32_t(identifier.serializedFileIndex)) << 32 | uint32_t(identifier.localIdentifierInFile);
            return size_t((key * 0x9E3779B97F4A7C15ull) >> 32);
        }
    };
    struct InstanceIDHash
    {
        size_t operator()(int instanceID) const { return size_t(uint32_t(instanceID) * 0x9E3779B1u); }
    };

    typedef google::dense_hash_map<SerializedObjectIdentifier, int, IdentifierHash, std::equal_to<SerializedObjectIdentifier>,
                                   TableAllocator<std::pair<const SerializedObjectIdentifier, int> > > SerializedObjectToInstanceIDMap;
    typedef google::dense_hash_map<int, SerializedObjectIdentifier, InstanceIDHash, std::equal_to<int>,
                                   TableAllocator<std::pair<const int, SerializedObjectIdentifier> > > InstanceIDToSerializedObjectMap;

    SerializedObjectToInstanceIDMap m_SerializedObjectToInstanceID;
    InstanceIDToSerializedObjectMap m_InstanceIDToSerializedObject;
    int m_HighestMemoryID = 0;
    int m_PreallocatedBase = 0;
    int m_PreallocatedEnd = 0;
    int m_ActivePreallocatedFileIndex = -1;
    struct SceneBlock
    {
        int base, end, fileIndex;
    };
    std::vector<SceneBlock> m_SceneBlocks;
};
