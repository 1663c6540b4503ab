/*
 * Gives each pair of file index and path id an even instance id and translates in both directions.
 * Two hash tables hold the pairs, one per direction, and have to change together; new ids rise by
 * 2 from m_HighestMemoryID. While a preallocated range is active, ids of its file are computed
 * from the block's base and never enter the tables. Each range set for a file is also kept in
 * m_SceneBlocks, so an id's origin can still be found once another range is active.
 */
#include "Runtime/Serialize/Internal/Remapper.h"

#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Instance ids are even, so odd values can mark the tables' empty and deleted slots; no file
// index is below -1.
const int kEmptyInstanceID = 1;
const int kDeletedInstanceID = -1;
const SerializedObjectIdentifier kEmptyIdentifier = {-2, 0};
const SerializedObjectIdentifier kDeletedIdentifier = {-3, 0};
} // namespace

Remapper::Remapper()
{
    m_SerializedObjectToInstanceID.set_empty_key(kEmptyIdentifier);
    m_SerializedObjectToInstanceID.set_deleted_key(kDeletedIdentifier);
    m_InstanceIDToSerializedObject.set_empty_key(kEmptyInstanceID);
    m_InstanceIDToSerializedObject.set_deleted_key(kDeletedInstanceID);
}

int Remapper::GetOrGenerateMemoryID(const SerializedObjectIdentifier& identifier)
{
    if (identifier.serializedFileIndex < 0 || identifier.localIdentifierInFile <= 0)
        return 0;
    // With base 1000 and end 1010, path id 3 gives 1006; path id 6 gives 0, because the block ends
    // at path id 5.
    if (identifier.serializedFileIndex == m_ActivePreallocatedFileIndex)
    {
        // Only the block's own ids: below it lie ids of loaded objects, above it ids still to come.
        if (identifier.localIdentifierInFile > (m_PreallocatedEnd - m_PreallocatedBase) / 2)
            return 0;
        return m_PreallocatedBase + 2 * identifier.localIdentifierInFile;
    }

    // One probe both looks the pair up and claims its slot; the 0 is a placeholder until an id is
    // assigned below.
    std::pair<SerializedObjectToInstanceIDMap::iterator, bool> inserted =
        m_SerializedObjectToInstanceID.insert(std::make_pair(identifier, 0));
    if (!inserted.second)
        return inserted.first->second;
    if (m_HighestMemoryID > kLargestStoredInstanceID - 2)
    {
        // The placeholder has to go, or the pair would stay in one table without a partner in the
        // other.
        m_SerializedObjectToInstanceID.erase(inserted.first);
        return 0;
    }
    m_HighestMemoryID += 2;
    inserted.first->second = m_HighestMemoryID;
    m_InstanceIDToSerializedObject[m_HighestMemoryID] = identifier;
    return m_HighestMemoryID;
}

bool Remapper::InstanceIDToSerializedObjectIdentifier(int instanceID, SerializedObjectIdentifier& identifier) const
{
    if (IsInPreallocatedRange(instanceID))
    {
        identifier.serializedFileIndex = m_ActivePreallocatedFileIndex;
        identifier.localIdentifierInFile = (instanceID - m_PreallocatedBase) / 2;
        return true;
    }
    // Odd ids include the empty and deleted markers, which must not be passed to find.
    InstanceIDToSerializedObjectMap::const_iterator found =
        (instanceID & 1) == 0 ? m_InstanceIDToSerializedObject.find(instanceID) : m_InstanceIDToSerializedObject.end();
    if (found == m_InstanceIDToSerializedObject.end())
    {
        identifier = SerializedObjectIdentifier();
        return false;
    }
    identifier = found->second;
    return true;
}

int Remapper::FindInstanceID(const SerializedObjectIdentifier& identifier) const
{
    // Looks in the table alone: ids computed from the active block are not found here, and no id
    // is created.
    SerializedObjectToInstanceIDMap::const_iterator found = m_SerializedObjectToInstanceID.find(identifier);
    return found != m_SerializedObjectToInstanceID.end() ? found->second : 0;
}

void Remapper::Remove(int instanceID)
{
    if ((instanceID & 1) != 0)
        return;
    InstanceIDToSerializedObjectMap::iterator found = m_InstanceIDToSerializedObject.find(instanceID);
    if (found == m_InstanceIDToSerializedObject.end())
        return;
    // The pair may by now belong to another id; then its entry stays.
    SerializedObjectToInstanceIDMap::iterator back = m_SerializedObjectToInstanceID.find(found->second);
    if (back != m_SerializedObjectToInstanceID.end() && back->second == instanceID)
        m_SerializedObjectToInstanceID.erase(back);
    m_InstanceIDToSerializedObject.erase(found);
}

void Remapper::SetupRemapping(int instanceID, const SerializedObjectIdentifier& identifier)
{
    AssertMsg((instanceID & 1) == 0 && identifier.serializedFileIndex >= 0, "Remapper: cannot bind id %d to file %d",
              instanceID, identifier.serializedFileIndex);
    // Both old bindings go first, the id's former object and the object's former id; otherwise the
    // tables would contradict each other.
    Remove(instanceID);
    int previous = FindInstanceID(identifier);
    if (previous != 0)
        Remove(previous);
    m_SerializedObjectToInstanceID[identifier] = instanceID;
    m_InstanceIDToSerializedObject[instanceID] = identifier;
}

void Remapper::DoneLoadingManagers()
{
    // Raises the mark but never lowers it, so ids already given out are not given again.
    if (m_HighestMemoryID < kHighestIDAfterManagers)
        m_HighestMemoryID = kHighestIDAfterManagers;
}

void Remapper::SetPreallocatedRange(int base, int end, int fileIndex)
{
    m_PreallocatedBase = base;
    m_PreallocatedEnd = end;
    m_ActivePreallocatedFileIndex = fileIndex;
    if (fileIndex != -1)
        m_SceneBlocks.push_back(SceneBlock{base, end, fileIndex});
}

bool Remapper::FindSceneBlockOrigin(int instanceID, SerializedObjectIdentifier& identifier) const
{
    // Newest block first: where blocks overlap, the latest one answers.
    for (size_t i = m_SceneBlocks.size(); i-- > 0;)
    {
        const SceneBlock& block = m_SceneBlocks[i];
        if (instanceID >= block.base && instanceID <= block.end && ((instanceID - block.base) & 1) == 0)
        {
            identifier.serializedFileIndex = block.fileIndex;
            identifier.localIdentifierInFile = (instanceID - block.base) / 2;
            return true;
        }
    }
    return false;
}
