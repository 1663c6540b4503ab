// Threaded loading: the loading thread reads objects into the thread activation queue and gives
// each its thread-safe awake; the main thread later integrates them (registers their instance ids
// and awakens them), piecemeal within a time budget or all at once.
//
// Locks: the manager lock serialises reading; the integration mutex guards the queue, its index by
// instance id, the set of objects read on demand and the allow flag. An entry's fields are written
// under the integration mutex, so the main thread sees an object only once the loading thread has
// stored it and sees it complete only after its threaded awake.

#include <algorithm>
#include <vector>

#include <sparsehash/dense_hash_map>
#include <sparsehash/dense_hash_set>

#include "Runtime/Allocator/MemoryPool.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/Internal/Remapper.h"
#include "Runtime/Serialize/LoadProgress.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Threads/EventCount.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/SystemInfo.h"
#include "Runtime/Utilities/Word.h"

namespace
{
PersistentManager::TimeFunction* gTimeSinceStartup = &GetTimeSinceStartup;
// Null: the wait for integration ends as soon as the main thread has emptied the queue.
PersistentManager::SleepFunction* gIntegrationSleep = nullptr;

const double kIntegrationWaitStep = 0.1;
const int kActivationPoolBlockSize = 16384;
// Instance ids of stored objects are even: odd keys mark the tables' free slots.
const int kEmptyKey = 1;
const int kDeletedKey = 3;

const AwakeFromLoadMode kThreadedAwakeMode = AwakeFromLoadMode(kDidLoadFromDisk | kDidLoadThreaded);

// The tables index buckets by the hash's low bits, and a file's ids come in runs of even numbers.
// Runs of 32 ids stay next to each other (a load probes a few cache lines, not one line per
// object); the rest is mixed, so strided ids from a file do not pile up in a few buckets.
struct IDHash
{
    size_t operator()(int instanceID) const
    {
        const uint32_t id = uint32_t(instanceID) >> 1;
        uint32_t run = id >> 5;
        run ^= run >> 16;
        run *= 0x85EBCA6Bu;
        run ^= run >> 13;
        run *= 0xC2B2AE35u;
        run ^= run >> 16;
        return (size_t(run) << 5) | (id & 31u);
    }
};
} // namespace

void LoadProgress::ItemProcessed()
{
    processedItems = std::min(processedItems + 1.0f, totalItems);
    if (progress != nullptr)
        *progress = totalItems == 0.0f ? 1.0f : processedItems * share / totalItems;
}

// The queue is an intrusive list of pool-allocated entries in creation order; entries keep their
// address until they are removed. The index points each id at its newest entry.
struct PersistentManager::ThreadActivation
{
    struct Entry : ThreadedAwakeData
    {
        Entry* previous = nullptr;
        Entry* next = nullptr;
    };
    typedef google::dense_hash_map<int, Entry*, IDHash, std::equal_to<int>, stl_allocator<std::pair<const int, Entry*>, kMemSerializationId> > Index;
    typedef google::dense_hash_set<int, IDHash, std::equal_to<int>, stl_allocator<int, kMemSerializationId> > IDSet;

    ThreadActivation() : pool(false, "Remapper pool", int(sizeof(Entry)), kActivationPoolBlockSize, kMemPoolAlloc)
    {
        index.set_empty_key(kEmptyKey);
        index.set_deleted_key(kDeletedKey);
        onDemand.set_empty_key(kEmptyKey);
        onDemand.set_deleted_key(kDeletedKey);
    }
    ~ThreadActivation() { RemoveAll(); }

    // Room for that many more entries, so the index does not rehash while a file is read.
    void Reserve(size_t more) { index.resize(index.size() + more); }

    Entry* Append(int instanceID)
    {
        Entry* entry = new (pool.Allocate()) Entry();
        entry->instanceID = instanceID;
        entry->previous = last;
        (last != nullptr ? last->next : first) = entry;
        last = entry;
        ++count;
        index[instanceID] = entry;
        return entry;
    }

    void Remove(Entry* entry)
    {
        Index::iterator found = index.find(entry->instanceID);
        // A newer entry of the same id keeps its place in the index.
        if (found != index.end() && found->second == entry)
            index.erase(found);
        (entry->previous != nullptr ? entry->previous->next : first) = entry->next;
        (entry->next != nullptr ? entry->next->previous : last) = entry->previous;
        --count;
        entry->~Entry();
        pool.Deallocate(entry);
        if (count == 0)
            NoteEmptied();
    }

    // Empties the queue at once: no per-entry index erase.
    void RemoveAll()
    {
        while (Entry* entry = first)
        {
            first = entry->next;
            entry->~Entry();
            pool.Deallocate(entry);
        }
        last = nullptr;
        count = 0;
        index.clear();
        NoteEmptied();
    }

    // The loading thread waits for the queue to empty in steps: each step ends early when the main
    // thread empties it.
    void NoteEmptied() { emptied.Signal(); }

    Entry* Find(int instanceID) const
    {
        Index::const_iterator found = index.find(instanceID);
        return found != index.end() ? found->second : nullptr;
    }

    MemoryPool pool;
    Entry* first = nullptr;
    Entry* last = nullptr;
    size_t count = 0;
    Index index;
    IDSet onDemand;
    bool allowIntegrationWithTimeout = false;
    EventCount emptied;
};

PersistentManager::ThreadActivation* PersistentManager::CreateThreadActivation()
{
    return QUARN_NEW(ThreadActivation, kMemSerialization)();
}

void PersistentManager::DestroyThreadActivation(ThreadActivation* activation)
{
    QUARN_DELETE(activation, kMemSerialization);
}

void PersistentManager::SetThreadedLoadingTimeFunctions(TimeFunction* timeSinceStartup, SleepFunction* sleep)
{
    gTimeSinceStartup = timeSinceStartup != nullptr ? timeSinceStartup : &GetTimeSinceStartup;
    gIntegrationSleep = sleep;
}

// ---- The queue ----------------------------------------------------------------------------------

ThreadedAwakeData* PersistentManager::CreateEntryLocked(int instanceID)
{
    return m_ThreadActivation->Append(instanceID);
}

ThreadedAwakeData* PersistentManager::CreateThreadActivationQueueEntry(int instanceID)
{
    Mutex::AutoLock lock(m_IntegrationMutex);
    return CreateEntryLocked(instanceID);
}

bool PersistentManager::IsQueuedOrOnDemandLocked(int instanceID)
{
    return m_ThreadActivation->index.count(instanceID) != 0 || m_ThreadActivation->onDemand.count(instanceID) != 0;
}

Object* PersistentManager::GetFromActivationQueue(int instanceID)
{
    Mutex::AutoLock lock(m_IntegrationMutex);
    ThreadActivation::Entry* entry = m_ThreadActivation->Find(instanceID);
    return entry != nullptr ? entry->object : nullptr;
}

bool PersistentManager::FindInActivationQueue(int instanceID)
{
    Mutex::AutoLock lock(m_IntegrationMutex);
    return IsQueuedOrOnDemandLocked(instanceID);
}

bool PersistentManager::HasThreadedObjectsToIntegrate()
{
    Mutex::AutoLock lock(m_IntegrationMutex);
    return m_ThreadActivation->first != nullptr;
}

void PersistentManager::CheckInstanceIDsLoaded(int* instanceIDs, int count)
{
    {
        Mutex::AutoLock lock(m_IntegrationMutex);
        for (int i = 0; i < count; ++i)
            if (m_ThreadActivation->index.count(instanceIDs[i]) != 0)
                instanceIDs[i] = 0;
    }
    LockObjectCreation();
    Object::CheckInstanceIDsLoaded(instanceIDs, count);
    UnlockObjectCreation();
}

// ---- Reading on the loading thread ------------------------------------------------------------

Object* PersistentManager::ReadIntoEntry(SerializedFile& file, int pathID, ThreadedAwakeData& entry, bool isPersistent, LoadProgress* progress,
                                         bool completeLater)
{
    Object* object = nullptr;
    TypeTree* oldType = nullptr;
    bool didChangeTypeTree = false;
    file.ReadObject(pathID, entry.instanceID, kObjectCreateOnLoadingThread, isPersistent, &oldType, &didChangeTypeTree, &object);
    if (progress != nullptr)
        progress->ItemProcessed();
    if (object != nullptr)
    {
        {
            Mutex::AutoLock lock(m_IntegrationMutex);
            entry.object = object;
            entry.oldType = oldType;
            entry.checkConsistency = didChangeTypeTree;
        }
        object->AwakeFromLoadThreaded();
        if (completeLater)
            return object;
    }
    // From here on the main thread may integrate the entry and free it.
    Mutex::AutoLock lock(m_IntegrationMutex);
    entry.completed = true;
    return object;
}

Object* PersistentManager::ReadObjectThreaded(int instanceID)
{
    Mutex::AutoLock lock(m_Mutex);
    {
        Mutex::AutoLock integrationLock(m_IntegrationMutex);
        // A queued object is answered as it is, also while it is still being read (when it calls
        // back for itself); only an entry that finished without an object may be read again.
        ThreadActivation::Entry* entry = m_ThreadActivation->Find(instanceID);
        if (entry != nullptr && (entry->object != nullptr || !entry->completed))
            return entry->object;
    }
    // The main thread may have loaded it since the caller looked.
    if (Object* loaded = Object::IDToPointerThreadSafe(instanceID))
        return loaded;

    SerializedObjectIdentifier identifier;
    SerializedFile* file = OpenStoredObjectFileInternal(instanceID, identifier);
    if (file == nullptr)
        return nullptr;

    PushActiveNameSpace(identifier.serializedFileIndex);
    ThreadedAwakeData* entry;
    {
        Mutex::AutoLock integrationLock(m_IntegrationMutex);
        entry = CreateEntryLocked(instanceID);
        m_ThreadActivation->onDemand.insert(instanceID);
    }
    // Objects of the scene file being read belong to the scene, not to the file.
    const bool isPersistent = !m_Remapper->IsInPreallocatedRange(instanceID);
    Object* object = ReadIntoEntry(*file, identifier.localIdentifierInFile, *entry, isPersistent, nullptr);
    PopActiveNameSpace();
    return object;
}

void PersistentManager::LoadObjectsThreaded(const int* instanceIDs, int count, LoadProgress* progress)
{
    if (count <= 0)
        return;
    Mutex::AutoLock lock(m_Mutex);
    std::vector<int> ids(instanceIDs, instanceIDs + count);
    CheckInstanceIDsLoaded(ids.data(), count);

    for (int instanceID : ids)
    {
        bool skip = instanceID == 0;
        if (!skip)
        {
            // Queued by now (read on demand, or an id that appears twice): never read twice.
            Mutex::AutoLock integrationLock(m_IntegrationMutex);
            skip = IsQueuedOrOnDemandLocked(instanceID);
        }
        SerializedObjectIdentifier identifier;
        SerializedFile* file = skip ? nullptr : OpenStoredObjectFileInternal(instanceID, identifier);
        if (file == nullptr)
        {
            if (progress != nullptr)
                progress->ItemProcessed();
            continue;
        }
        PushActiveNameSpace(identifier.serializedFileIndex);
        ThreadedAwakeData* entry = CreateThreadActivationQueueEntry(instanceID);
        ReadIntoEntry(*file, identifier.localIdentifierInFile, *entry, true, progress);
        PopActiveNameSpace();
    }

    Mutex::AutoLock integrationLock(m_IntegrationMutex);
    m_ThreadActivation->onDemand.clear();
}

int PersistentManager::LoadFileCompletelyThreaded(const std::string& path, const int* pathIDs, int* instanceIDs, int count, bool loadScene,
                                                  LoadProgress* progress)
{
    Mutex::AutoLock lock(m_Mutex);
    const int fileIndex = InsertPathNameInternal(path, true);
    if (fileIndex == -1)
        return 1;
    SerializedFile* file = GetStreamNameSpaceInternal(fileIndex).stream;
    if (file == nullptr)
        return 1;

    std::vector<int> allPathIDs, allInstanceIDs;
    if (count == -1)
    {
        file->GetAllFileIDs(&allPathIDs);
        count = int(allPathIDs.size());
        pathIDs = allPathIDs.data();
        allInstanceIDs.assign(size_t(count), 0);
        instanceIDs = allInstanceIDs.data();
        if (progress != nullptr)
            progress->totalItems += float(count);
    }

    if (loadScene)
    {
        // One block of ids for the whole scene, without map entries. Path ids come from the file:
        // one that cannot stand for an id of the block is refused (id 0: not read).
        const int highest = m_Remapper->GetHighestMemoryID();
        const int base = highest <= Remapper::kLargestStoredInstanceID - 2 ? highest + 2 : 0;
        int largestPathID = 0;
        for (int k = 0; k < count; ++k)
        {
            if (Remapper::FitsInBlock(base, pathIDs[k]))
            {
                largestPathID = std::max(largestPathID, pathIDs[k]);
                continue;
            }
            ErrorString(Format("The file '%s' is corrupted: path id %d cannot be given an instance id. The object is not loaded.", path.c_str(),
                               pathIDs[k]));
        }
        if (base != 0)
        {
            m_Remapper->SetHighestMemoryID(base + 2 * largestPathID);
            m_Remapper->SetPreallocatedRange(base, base + 2 * largestPathID, fileIndex);
        }
        for (int k = 0; k < count; ++k)
            instanceIDs[k] = Remapper::FitsInBlock(base, pathIDs[k]) ? base + 2 * pathIDs[k] : 0;
    }
    else
    {
        for (int k = 0; k < count; ++k)
        {
            SerializedObjectIdentifier identifier;
            identifier.serializedFileIndex = fileIndex;
            identifier.localIdentifierInFile = pathIDs[k];
            instanceIDs[k] = m_Remapper->GetOrGenerateMemoryID(identifier);
            if (instanceIDs[k] == 0)
                ErrorString(Format("The file '%s' is corrupted: path id %d cannot be given an instance id. The object is not loaded.",
                                   path.c_str(), pathIDs[k]));
        }
        CheckInstanceIDsLoaded(instanceIDs, count);
    }

    {
        Mutex::AutoLock integrationLock(m_IntegrationMutex);
        m_ThreadActivation->Reserve(size_t(count));
    }
    PushActiveNameSpace(fileIndex);
    // The entry read last is completed together with the next one's creation: one lock less per object.
    ThreadedAwakeData* uncompleted = nullptr;
    for (int k = 0; k < count; ++k)
    {
        ThreadedAwakeData* entry = nullptr;
        if (instanceIDs[k] != 0 || uncompleted != nullptr)
        {
            Mutex::AutoLock integrationLock(m_IntegrationMutex);
            if (uncompleted != nullptr)
                uncompleted->completed = true;
            uncompleted = nullptr;
            if (instanceIDs[k] != 0 && !IsQueuedOrOnDemandLocked(instanceIDs[k]))
                entry = CreateEntryLocked(instanceIDs[k]);
        }
        if (entry == nullptr)
        {
            if (progress != nullptr)
                progress->ItemProcessed();
            continue;
        }
        if (ReadIntoEntry(*file, pathIDs[k], *entry, !loadScene, progress, true) != nullptr)
            uncompleted = entry;
    }
    PopActiveNameSpace();
    {
        Mutex::AutoLock integrationLock(m_IntegrationMutex);
        if (uncompleted != nullptr)
            uncompleted->completed = true;
        m_ThreadActivation->onDemand.clear();
    }
    if (loadScene)
        m_Remapper->ClearPreallocatedRange();
    return 0;
}

void PersistentManager::AllowIntegrationWithTimeoutAndWait(EventCount* integrationAllowed)
{
    {
        Mutex::AutoLock lock(m_IntegrationMutex);
        m_ThreadActivation->allowIntegrationWithTimeout = true;
    }
    if (integrationAllowed != nullptr)
        integrationAllowed->Signal();
    for (;;)
    {
        // Read before looking at the queue: an emptying in between ends the step at once.
        const uint64_t emptiedCount = m_ThreadActivation->emptied.Count();
        {
            Mutex::AutoLock lock(m_IntegrationMutex);
            if (m_ThreadActivation->first == nullptr)
                break;
        }
        if (gIntegrationSleep != nullptr)
            gIntegrationSleep(kIntegrationWaitStep);
        else
            m_ThreadActivation->emptied.WaitForSignalAfter(emptiedCount, kIntegrationWaitStep);
    }
    Mutex::AutoLock lock(m_IntegrationMutex);
    m_ThreadActivation->allowIntegrationWithTimeout = false;
}

void PersistentManager::PrepareAllThreadedObjectsStep1(AwakeFromLoadQueue& queue)
{
    Mutex::AutoLock lock(m_IntegrationMutex);
    queue.Reserve(unsigned(m_ThreadActivation->count));
    for (ThreadActivation::Entry* entry = m_ThreadActivation->first; entry != nullptr; entry = entry->next)
        if (entry->object != nullptr)
            queue.Add(*entry->object, entry->oldType, entry->checkConsistency, kDefaultAwakeFromLoad);
    m_ThreadActivation->RemoveAll();
}

// ---- Integration on the main thread -------------------------------------------------------------

void PersistentManager::RegisterAndAwakeLocked(const ThreadedAwakeData& data)
{
    if (data.object == nullptr)
    {
        m_IntegrationMutex.Unlock();
        return;
    }
    // Findable by id only now, and only after the loading thread completed the entry.
    Object::RegisterInstanceID(data.object);
    m_IntegrationMutex.Unlock();
    AwakeFromLoadQueue::PersistentManagerAwakeSingleObject(*data.object, data.oldType, kThreadedAwakeMode, data.checkConsistency, nullptr);
}

void PersistentManager::IntegrateThreadedObjects(float timeLimit)
{
    // The main thread never waits for the loading thread here.
    if (!m_IntegrationMutex.TryLock())
        return;
    bool locked = true;
    if (m_ThreadActivation->allowIntegrationWithTimeout && m_ThreadActivation->first != nullptr)
    {
        const double start = gTimeSinceStartup();
        for (;;)
        {
            ThreadActivation::Entry* head = m_ThreadActivation->first;
            if (!head->completed)
            {
                ErrorString("Stalling Integration because ThreadAwake for object is not completed");
                break;
            }
            const ThreadedAwakeData data = *head;
            m_ThreadActivation->Remove(head);
            RegisterAndAwakeLocked(data);
            locked = false;
            if (!m_IntegrationMutex.TryLock())
                break;
            locked = true;
            if (!m_ThreadActivation->allowIntegrationWithTimeout || m_ThreadActivation->first == nullptr ||
                gTimeSinceStartup() - start > double(timeLimit))
                break;
        }
    }
    if (locked)
        m_IntegrationMutex.Unlock();
}

PersistentManager::ActivationResult PersistentManager::TakeFromActivationQueue(int instanceID, Object*& object)
{
    object = nullptr;
    m_IntegrationMutex.Lock();
    ThreadActivation::Entry* entry = m_ThreadActivation->Find(instanceID);
    if (entry == nullptr)
    {
        m_IntegrationMutex.Unlock();
        return kNotQueued;
    }
    if (!entry->completed)
    {
        m_IntegrationMutex.Unlock();
        ErrorString("Internal thread activation error. Activating object that has not been fully thread loaded.");
        return kStillLoading;
    }
    const ThreadedAwakeData data = *entry;
    m_ThreadActivation->Remove(entry);
    RegisterAndAwakeLocked(data);
    object = data.object;
    return kIntegrated;
}

Object* PersistentManager::LoadFromActivationQueue(int instanceID)
{
    Mutex::AutoLock lock(m_Mutex);
    Object* object = nullptr;
    TakeFromActivationQueue(instanceID, object);
    return object;
}

void PersistentManager::IntegrateAllThreadedObjectsStep2(AwakeFromLoadQueue& queue)
{
    queue.RegisterObjectInstanceIDs();
    AwakeAllThreadedObjects(queue);
}

void PersistentManager::AwakeAllThreadedObjects(AwakeFromLoadQueue& queue)
{
    queue.PersistentManagerAwakeFromLoad(kThreadedAwakeMode, nullptr);
}

void PersistentManager::IntegrateAllThreadedObjects()
{
    AwakeFromLoadQueue queue(kMemTempAlloc);
    {
        // A bulk load holds the manager lock for its whole run: waiting for it here means no entry
        // taken below is still being read.
        Mutex::AutoLock lock(m_Mutex);
        PrepareAllThreadedObjectsStep1(queue);
    }
    IntegrateAllThreadedObjectsStep2(queue);
}
