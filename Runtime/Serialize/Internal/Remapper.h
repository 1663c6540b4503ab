#pragma once

// The two-way map between instance ids and the (file index, path id) of stored objects. Ids are
// handed out as positive even numbers in increasing order. A preallocated range gives every object
// of one file the id base + 2 * path id without any map entry (scene files read as a whole).

#include <map>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Serialize/PersistentManager.h"

class Remapper
{
public:
    // Objects met after the global managers get ids from here on (plus 2).
    enum { kHighestIDAfterManagers = 10000 };

    // File index -1 gives 0; an identifier met for the first time gets the next id.
    int GetOrGenerateMemoryID(const SerializedObjectIdentifier& identifier);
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
    void SetHighestMemoryID(int highestID) { m_HighestMemoryID = highestID; }

    size_t GetMappedCount() const { return m_InstanceIDToSerializedObject.size(); }

private:
    bool IsInPreallocatedRange(int instanceID) const
    {
        return m_ActivePreallocatedFileIndex != -1 && instanceID >= m_PreallocatedBase && instanceID <= m_PreallocatedEnd;
    }

    typedef std::map<SerializedObjectIdentifier, int, std::less<SerializedObjectIdentifier>,
                     stl_allocator<std::pair<const SerializedObjectIdentifier, int>, kMemPoolAllocId> > SerializedObjectToInstanceIDMap;
    typedef std::map<int, SerializedObjectIdentifier, std::less<int>,
                     stl_allocator<std::pair<const int, SerializedObjectIdentifier>, kMemPoolAllocId> > InstanceIDToSerializedObjectMap;

    SerializedObjectToInstanceIDMap m_SerializedObjectToInstanceID;
    InstanceIDToSerializedObjectMap m_InstanceIDToSerializedObject;
    int m_HighestMemoryID = 0;
    int m_PreallocatedBase = 0;
    int m_PreallocatedEnd = 0;
    int m_ActivePreallocatedFileIndex = -1;
};
