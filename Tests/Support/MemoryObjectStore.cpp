/*
 * Keeps files of serialized objects in byte vectors and loads them back through the engine's
 * binary transfer and awake queue. Writing and reading share m_CurrentFile: while an object is
 * transferred, the seam callbacks turn its references into ids relative to that file, or back. Two
 * maps tie instance ids to (file, path id) pairs, and the file's table finds the bytes. LoadFile
 * reads a whole file and awakens the objects together; ReadObject fetches a single one on demand.
 * Both go through ProduceAndRead, which needs WriteFile to have filled the table first.
 */
#include "Tests/Support/MemoryObjectStore.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/CacheReaderBase.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "Tests/Support/PersistentManagerSeam.h"

namespace
{
const size_t kBlockSize = 4096;

// A block source over one contiguous byte vector.
class VectorCacheReader : public CacheReaderBase
{
public:
    explicit VectorCacheReader(const std::vector<uint8_t>& bytes) : m_Bytes(bytes) {}

    void DirectRead(void* data, size_t position, size_t size) override
    {
        // An empty vector may return a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (size != 0)
            std::memcpy(data, m_Bytes.data() + position, size);
    }
    void LockCacheBlock(int block, unsigned char** startPos, unsigned char** endPos) override
    {
        // Both ends are clamped to the data, so the last block is short and blocks past it are
        // empty. With 5000 bytes, block 1 spans 4096 to 5000 and block 2 spans 5000 to 5000.
        const size_t start = std::min(size_t(block) * kBlockSize, m_Bytes.size());
        const size_t end = std::min(start + kBlockSize, m_Bytes.size());
        *startPos = const_cast<unsigned char*>(m_Bytes.data()) + start;
        *endPos = const_cast<unsigned char*>(m_Bytes.data()) + end;
    }
    void UnlockCacheBlock(int) override {}
    size_t GetCacheSize() const override { return kBlockSize; }
    std::string GetPathName() const override { return "memory object store"; }
    size_t GetFileLength() const override { return m_Bytes.size(); }

private:
    // Borrowed, not copied: the vector must outlive the reader and must not grow while a locked
    // block's pointers are in use.
    const std::vector<uint8_t>& m_Bytes;
};

// A block sink into separately allocated blocks, gathered into one vector at the end.
class VectorCacheWriter : public CacheWriterBase
{
public:
    bool CompleteWriting(size_t size) override
    {
        // Copies only the bytes in use and leaves out the unused tail of the last block: for size
        // 5000, 4096 bytes come from block 0 and 904 from block 1.
        bytes.assign(size, 0);
        for (size_t i = 0; i < m_Blocks.size() && i * kBlockSize < size; ++i)
            std::memcpy(bytes.data() + i * kBlockSize, m_Blocks[i].get(), std::min(kBlockSize, size - i * kBlockSize));
        return true;
    }
    void LockCacheBlock(int block, unsigned char** startPos, unsigned char** endPos) override
    {
        // Creates every block up to the requested one, zero-filled. Each block is its own
        // allocation, so pointers handed out earlier stay valid when m_Blocks grows.
        while (m_Blocks.size() <= size_t(block))
            m_Blocks.emplace_back(new uint8_t[kBlockSize]());
        *startPos = m_Blocks[size_t(block)].get();
        *endPos = *startPos + kBlockSize;
    }
    void UnlockCacheBlock(int) override {}
    size_t GetCacheSize() const override { return kBlockSize; }
    std::string GetPathName() const override { return "memory object store"; }
    size_t GetFileLength() const override { return m_Blocks.size() * kBlockSize; }

    std::vector<uint8_t> bytes;

private:
    std::vector<std::unique_ptr<uint8_t[]> > m_Blocks;
};
}

MemoryObjectStore::MemoryObjectStore()
{
    // The callbacks capture this, so the store must stay at one address. The seam holds one set of
    // callbacks, so a second store would replace those of the first.
    PersistentManagerSeam& seam = GetPersistentManagerSeam();
    seam.readObject = [this](int instanceID) { return ReadObject(instanceID); };
    seam.isObjectAvailable = [this](int instanceID) { return IsObjectAvailable(instanceID); };
    seam.instanceIDToLocal = [this](int instanceID, LocalSerializedObjectIdentifier& identifier) {
        InstanceIDToLocal(instanceID, identifier);
    };
    seam.localToInstanceID = [this](const LocalSerializedObjectIdentifier& identifier, int& instanceID) {
        LocalToInstanceID(identifier, instanceID);
    };
}

MemoryObjectStore::~MemoryObjectStore()
{
    // Clears the callbacks because they hold a pointer to this store, which is about to become
    // invalid.
    PersistentManagerSeam& seam = GetPersistentManagerSeam();
    seam.readObject = nullptr;
    seam.isObjectAvailable = nullptr;
    seam.instanceIDToLocal = nullptr;
    seam.localToInstanceID = nullptr;
}

int MemoryObjectStore::GetInstanceIDFromPathAndFileID(int fileIndex, int pathID)
{
    if (pathID == 0)
        return 0;
    auto found = m_InstanceIDs.find(std::make_pair(fileIndex, pathID));
    if (found != m_InstanceIDs.end())
        return found->second;
    // Ids run 2, 4, 6 and so on. Both maps are filled together so that the new id can be turned
    // back into its file and path id.
    m_HighestInstanceID += 2;
    m_InstanceIDs[std::make_pair(fileIndex, pathID)] = m_HighestInstanceID;
    m_Locations[m_HighestInstanceID] = std::make_pair(fileIndex, pathID);
    return m_HighestInstanceID;
}

void MemoryObjectStore::AssignPathID(const Object& object, int fileIndex, int pathID)
{
    // Records only the way from id to location. Loading this path id later therefore gives a new
    // id and a new object, unless the pair already had an id of its own.
    m_Locations[object.GetInstanceID()] = std::make_pair(fileIndex, pathID);
}

std::pair<int, int> MemoryObjectStore::GetFileAndPathID(int instanceID) const
{
    auto found = m_Locations.find(instanceID);
    return found != m_Locations.end() ? found->second : std::make_pair(-1, 0);
}

void MemoryObjectStore::InstanceIDToLocal(int instanceID, LocalSerializedObjectIdentifier& identifier)
{
    // Starts from the null reference, which is what an object without a known location is written
    // as.
    identifier.localSerializedFileIndex = 0;
    identifier.localIdentifierInFile = 0;
    const std::pair<int, int> location = GetFileAndPathID(instanceID);
    if (location.first < 0)
        return;
    identifier.localIdentifierInFile = location.second;
    if (location.first == m_CurrentFile)
        return;
    // A file enters the externals the first time something in it is referenced. Index 0 means the
    // current file, hence the + 1: with externals {7, 3}, an object in file 3 gets local file
    // index 2.
    std::vector<int>& externals = m_Files[m_CurrentFile].externals;
    auto slot = std::find(externals.begin(), externals.end(), location.first);
    if (slot == externals.end())
        slot = externals.insert(externals.end(), location.first);
    identifier.localSerializedFileIndex = int(slot - externals.begin()) + 1;
}

void MemoryObjectStore::LocalToInstanceID(const LocalSerializedObjectIdentifier& identifier, int& instanceID)
{
    instanceID = 0;
    if (identifier.localIdentifierInFile == 0)
        return;
    int fileIndex = m_CurrentFile;
    if (identifier.localSerializedFileIndex != 0)
    {
        // The reverse of InstanceIDToLocal: local index 2 reads externals[1]. An index outside the
        // list leaves the null id set above.
        const std::vector<int>& externals = m_Files[m_CurrentFile].externals;
        const size_t external = size_t(identifier.localSerializedFileIndex - 1);
        if (identifier.localSerializedFileIndex < 0 || external >= externals.size())
            return;
        fileIndex = externals[external];
    }
    instanceID = GetInstanceIDFromPathAndFileID(fileIndex, identifier.localIdentifierInFile);
}

void MemoryObjectStore::WriteFile(int fileIndex, const std::vector<Object*>& objects)
{
    File& file = m_Files[fileIndex];
    // The externals are cleared as well, since the transfers below rebuild them in order of first
    // reference and older entries would shift the local indices.
    file.bytes.clear();
    file.table.clear();
    file.externals.clear();
    // Remembered and put back at the end, so that a write or read nested in another one leaves the
    // outer file's relative indices intact.
    const int previousFile = m_CurrentFile;
    m_CurrentFile = fileIndex;
    for (Object* object : objects)
    {
        const std::pair<int, int> location = GetFileAndPathID(object->GetInstanceID());
        AssertMsg(location.first == fileIndex, "object %d has no path id in file %d", object->GetInstanceID(), fileIndex);

        StreamedBinaryWrite<false> write;
        VectorCacheWriter sink;
        CachedWriter& writer = write.Init(kReadWriteFromSerializedFile, BuildTargetSelection());
        writer.InitWrite(sink);
        object->VirtualRedirectTransfer(write);
        // The sink fills its bytes only when writing is completed, so its size and contents are
        // read after this call.
        writer.CompleteWriting();

        // Objects start on 4-byte boundaries, like the stream's own alignment.
        while (file.bytes.size() % 4 != 0)
            file.bytes.push_back(0);
        TableEntry entry;
        entry.pathID = location.second;
        entry.classID = object->GetClassID();
        // Taken after the padding, while size counts the object's own bytes only. After a 10-byte
        // object the next one starts at offset 12, and the first entry still says 10.
        entry.offset = uint32_t(file.bytes.size());
        entry.size = uint32_t(sink.bytes.size());
        file.table.push_back(entry);
        file.bytes.insert(file.bytes.end(), sink.bytes.begin(), sink.bytes.end());
    }
    m_CurrentFile = previousFile;
}

// Searches the table in order, so the first entry wins. The pointer refers into the table and
// lasts only until that table changes.
const MemoryObjectStore::TableEntry* MemoryObjectStore::FindEntry(int fileIndex, int pathID) const
{
    auto file = m_Files.find(fileIndex);
    if (file == m_Files.end())
        return nullptr;
    for (const TableEntry& entry : file->second.table)
        if (entry.pathID == pathID)
            return &entry;
    return nullptr;
}

Object* MemoryObjectStore::ProduceAndRead(int fileIndex, const TableEntry& entry, ObjectCreationMode mode, bool persistent)
{
    const int instanceID = GetInstanceIDFromPathAndFileID(fileIndex, entry.pathID);
    Object* object = Object::Produce(entry.classID, instanceID, kMemBaseObject, mode);
    if (object == nullptr)
        return nullptr;
    object->SetIsPersistent(persistent);

    const int previousFile = m_CurrentFile;
    // Must be set before the transfer, because LocalToInstanceID resolves the object's references
    // against this file.
    m_CurrentFile = fileIndex;
    File& file = m_Files[fileIndex];
    VectorCacheReader source(file.bytes);
    StreamedBinaryRead<false> read;
    CachedReader& reader = read.Init(kReadWriteFromSerializedFile);
    reader.InitRead(source, entry.offset, entry.size);
    object->VirtualRedirectTransfer(read);
    // The number of bytes the transfer consumed. For an entry at offset 12 with size 20, an end
    // position of 30 gives 18, which is reported below. The object is returned even then.
    const size_t reached = reader.End() - entry.offset;
    m_CurrentFile = previousFile;

    if (reached != entry.size)
    {
        if (entry.classID == ClassID_MonoBehaviour)
            ErrorString(Format("A script behaviour has a different serialization layout when loading. (Read %d bytes but expected %d "
                               "bytes)\nDid you #ifdef QUARN_EDITOR a section of your serialized properties in any of your scripts?",
                               int(reached), int(entry.size)));
        else
            ErrorString(Format("Mismatched serialization in the builtin class '%s'. (Read %d bytes but expected %d bytes)",
                               Object::ClassIDToString(entry.classID).c_str(), int(reached), int(entry.size)));
    }
    return object;
}

std::vector<Object*> MemoryObjectStore::LoadFile(int fileIndex, bool isScene)
{
    std::vector<Object*> objects;
    AwakeFromLoadQueue queue(kMemTempAlloc);
    // A copy, so that the loop does not depend on the stored table while object code runs.
    const std::vector<TableEntry> table = m_Files[fileIndex].table;
    for (const TableEntry& entry : table)
    {
        Object* object = ProduceAndRead(fileIndex, entry, kObjectCreateOnLoadingThread, !isScene);
        objects.push_back(object);
        if (object != nullptr)
            queue.Add(*object);
    }
    // Registration comes before the checks and awakening, so that a lookup between objects of this
    // file finds the loaded one instead of reading it again through ReadObject.
    queue.RegisterObjectInstanceIDs();

    // Sorted in a separate list without the nulls, which leaves the returned vector in table
    // order.
    std::vector<Object*> sorted;
    for (Object* object : objects)
        if (object != nullptr)
            sorted.push_back(object);
    std::sort(sorted.begin(), sorted.end(), CompareInstanceID);
    for (Object* object : sorted)
        object->CheckConsistency();

    queue.PersistentManagerAwakeFromLoad(AwakeFromLoadMode(kDidLoadFromDisk | kDidLoadThreaded), nullptr);
    return objects;
}

Object* MemoryObjectStore::ReadObject(int instanceID)
{
    // An object that already exists is returned as it is, without a read and without counting a
    // lazy load.
    if (Object* existing = Object::IDToPointerNoThreadCheck(instanceID))
        return existing;
    const std::pair<int, int> location = GetFileAndPathID(instanceID);
    const TableEntry* entry = location.first >= 0 ? FindEntry(location.first, location.second) : nullptr;
    if (entry == nullptr)
        return nullptr;
    // Counted once an entry is found, so an object that then cannot be produced still adds one.
    ++m_LazyLoads;
    // Copied because the entry pointer refers into a table that must not be relied on while the
    // object is read.
    const TableEntry copy = *entry;
    Object* object = ProduceAndRead(location.first, copy, kObjectCreateLocked, true);
    if (object != nullptr)
        AwakeFromLoadQueue::PersistentManagerAwakeSingleObject(*object, nullptr, kDidLoadFromDisk, false, nullptr);
    return object;
}

bool MemoryObjectStore::IsObjectAvailable(int instanceID) const
{
    // Answers from live objects and the tables alone; nothing is loaded or counted.
    if (Object::IDToPointerNoThreadCheck(instanceID) != nullptr)
        return true;
    const std::pair<int, int> location = GetFileAndPathID(instanceID);
    return location.first >= 0 && FindEntry(location.first, location.second) != nullptr;
}
