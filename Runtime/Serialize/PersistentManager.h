#pragma once

// The persistent manager: the one process-wide loader of persistent objects. It numbers every
// serialized file it meets with a file index, opens files on first use, gives every stored object an
// instance id (positive, even, increasing) the first time anything asks for it, translates the
// references inside a file ((local file index, path id)) to instance ids and back, and reads objects
// on demand. How files are numbered is left to a subclass (PathNamePersistentManager).
//
// Every public operation takes the manager lock; the ...Internal operations expect the caller to
// hold it (Lock/Unlock, recursive).

#include <map>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Threads/Mutex.h"

class AwakeFromLoadQueue;
class EventCount;
class Object;
class Remapper;
class TypeTree;
struct LoadProgress;
class SerializedFile;
class SerializedFileWriter;
struct FileIdentifier;

// A reference as it is stored inside a file: local file index 0 is the file itself, i + 1 its
// external reference i.
struct LocalSerializedObjectIdentifier
{
    int localSerializedFileIndex = 0;
    int localIdentifierInFile = 0;
};

// The global identity of a stored object: (file index, path id); file index -1 means none.
struct SerializedObjectIdentifier
{
    int serializedFileIndex = -1;
    int localIdentifierInFile = 0;

    friend bool operator<(const SerializedObjectIdentifier& a, const SerializedObjectIdentifier& b)
    {
        if (a.serializedFileIndex != b.serializedFileIndex)
            return a.serializedFileIndex < b.serializedFileIndex;
        return a.localIdentifierInFile < b.localIdentifierInFile;
    }
    friend bool operator==(const SerializedObjectIdentifier& a, const SerializedObjectIdentifier& b)
    {
        return a.serializedFileIndex == b.serializedFileIndex && a.localIdentifierInFile == b.localIdentifierInFile;
    }
};

enum UnpersistMode
{
    kDontDestroyFromFile = 0,
    kDestroyFromFile = 1
};

// One object read on the loading thread, waiting for the main thread to register and awaken it.
struct ThreadedAwakeData
{
    int instanceID = 0;
    TypeTree* oldType = nullptr;    // none in this system
    Object* object = nullptr;       // null until produced
    bool checkConsistency = false;  // the read changed the type tree
    bool completed = false;         // the loading thread is done with the entry
};

struct StreamNameSpace
{
    SerializedFile* stream = nullptr; // owned; null while the file is not open
    int highestID = 0;                // largest path id seen in the file
    // The file as it was when it would not open (length, modification time; length -1: none): it
    // is read again only once it has changed, so its fault is reported once.
    int64_t refusedLength = -1;
    int64_t refusedTime = 0;
    // What kept the path from naming a file when that was last reported; a request that meets the
    // same reports nothing.
    std::string reportedAbsence;
};

class PersistentManager
{
public:
    // cacheCount: number of cache blocks of every file opened from disk.
    explicit PersistentManager(int cacheCount);
    virtual ~PersistentManager();
    PersistentManager(const PersistentManager&) = delete;
    PersistentManager& operator=(const PersistentManager&) = delete;

    // ---- File numbering (the subclass) -----------------------------------------------------------
    // Both insert operations answer -1 for an unknown file when create is false.
    virtual int InsertFileIdentifierInternal(const FileIdentifier& file, bool create) = 0;
    virtual int InsertPathNameInternal(const std::string& path, bool create) = 0;
    virtual std::string PathIDToPathNameInternal(int fileIndex) = 0;
    virtual FileIdentifier PathIDToFileIdentifierInternal(int fileIndex) = 0;

    // ---- Identifiers (manager lock held) ---------------------------------------------------------
    // Resolves a stored reference of the file on top of the active name space (or of fileIndex).
    // References come from files: one that names an external file the file does not list, a path
    // id no instance id can stand for, or (when its file is open) an object whose class does not
    // derive from expectedClassID resolves to 0, and the file is reported corrupted.
    void LocalSerializedObjectIdentifierToInstanceIDInternal(const LocalSerializedObjectIdentifier& identifier, int& instanceID,
                                                             int expectedClassID = 0);
    void LocalSerializedObjectIdentifierToInstanceIDInternal(int fileIndex, const LocalSerializedObjectIdentifier& identifier, int& instanceID,
                                                             int expectedClassID = 0);
    // The stored form of a reference written into the file on top of the active name space; (0, 0)
    // for null and for objects that belong to no file.
    void InstanceIDToLocalSerializedObjectIdentifierInternal(int instanceID, LocalSerializedObjectIdentifier& identifier);
    LocalSerializedObjectIdentifier GlobalToLocalSerializedFileIndexInternal(const SerializedObjectIdentifier& identifier);
    void PushActiveNameSpace(int fileIndex) { m_ActiveNameSpace.push_back(fileIndex); }
    void PopActiveNameSpace();
    int GetActiveNameSpace() const { return m_ActiveNameSpace.empty() ? -1 : m_ActiveNameSpace.back(); }

    // ---- Streams ---------------------------------------------------------------------------------
    // Opens the file on first use; the name space stays empty when it cannot be opened.
    StreamNameSpace& GetStreamNameSpaceInternal(int fileIndex);
    SerializedFile* GetSerializedFileInternal(const std::string& path);
    bool IsStreamLoaded(const std::string& path);
    // Reads a serialized file out of memory blocks (of kSerializedFileMemoryBlockSize bytes) at offset.
    bool LoadMemoryBlockStream(const std::string& path, uint8_t** blocks, int offset, int size, const char* unused = nullptr);
    void UnloadStream(const std::string& path);
    void UnloadNonDirtyStreams();
    bool HasMemoryOrCachedSerializedFile(const std::string& path);
    // Where a path is read from; an empty absolute path removes the remap.
    void SetPathRemap(const std::string& path, const std::string& absolutePath);
    std::string RemapToAbsolutePath(const std::string& path);
    // Appends the stream of a new file index and its two name spaces.
    void AddStream();

    // ---- Objects ---------------------------------------------------------------------------------
    // Main thread: reads the object stored under the id, awakens it and returns it; null when the
    // id belongs to no file that can be read.
    Object* ReadObject(int instanceID);
    bool ReloadFromDisk(Object* object);
    bool IsObjectAvailable(int instanceID);
    int GetInstanceIDFromPathAndFileID(const std::string& path, int pathID);
    void MakeObjectUnpersistent(int instanceID, UnpersistMode mode);
    // The stored identity of an instance id; false (and file index -1) when it has none.
    bool InstanceIDToSerializedObjectIdentifier(int instanceID, SerializedObjectIdentifier& identifier);
    // For messages about loaded data: "file '<path>', path id <n>" for an object read from a file
    // (scene objects included), else "instance id <n>".
    std::string DescribeStoredObject(int instanceID);

    // ---- Threaded loading (PersistentManagerThreaded.cpp) ------------------------------------------
    // Objects read on the loading thread wait in the thread activation queue, invisible by id,
    // until the main thread integrates them (registers their ids and awakens them). Lock order:
    // manager lock, then the integration mutex, then the object-creation lock.
    //
    // Loading thread. The first three hold the manager lock for their whole run.
    // Reads one object into the queue; an object queued already is answered without a second read.
    Object* ReadObjectThreaded(int instanceID);
    // Reads the objects of the ids that are neither loaded nor queued; progress advances per id.
    void LoadObjectsThreaded(const int* instanceIDs, int count, LoadProgress* progress);
    // Reads the objects of a file (count -1: all of them; instanceIDs receives their ids). A scene
    // file gets one block of ids above the highest id, base + 2 * path id, and its objects are not
    // persistent. 0 when the file was read, 1 when it cannot be opened.
    int LoadFileCompletelyThreaded(const std::string& path, const int* pathIDs, int* instanceIDs, int count, bool loadScene,
                                   LoadProgress* progress);
    // Lets the main thread integrate piecemeal and waits until it has integrated everything. The
    // event, when given, is signalled once the main thread may integrate (a main thread waiting
    // for something to integrate wakes on it).
    void AllowIntegrationWithTimeoutAndWait(EventCount* integrationAllowed = nullptr);
    // Moves every queued object into the awake queue and empties the activation queue.
    void PrepareAllThreadedObjectsStep1(AwakeFromLoadQueue& queue);
    // Sets to 0 the ids that are queued or loaded.
    void CheckInstanceIDsLoaded(int* instanceIDs, int count);
    ThreadedAwakeData* CreateThreadActivationQueueEntry(int instanceID);

    // Main thread.
    // Integrates queued objects in order until the time limit (seconds) is spent; at least one
    // when the first is ready. Never waits for the loading thread; does nothing unless a loading
    // thread allows it.
    void IntegrateThreadedObjects(float timeLimit);
    void IntegrateAllThreadedObjects();
    void IntegrateAllThreadedObjectsStep2(AwakeFromLoadQueue& queue);
    // Step 2 for a queue whose ids are registered already: awakens only.
    void AwakeAllThreadedObjects(AwakeFromLoadQueue& queue);
    // The queued object of the id, registered and awakened; null when none is queued or it is
    // still being read.
    Object* LoadFromActivationQueue(int instanceID);
    bool HasThreadedObjectsToIntegrate();

    // Any thread.
    Object* GetFromActivationQueue(int instanceID);
    bool FindInActivationQueue(int instanceID);

    // Tests: the clock of the integration budget and the sleep of each step of the integration
    // wait. Null restores the defaults: the run time's clock, and steps of 0.1 s that end as soon
    // as the main thread has emptied the queue.
    typedef double TimeFunction();
    typedef void SleepFunction(double seconds);
    static void SetThreadedLoadingTimeFunctions(TimeFunction* timeSinceStartup, SleepFunction* sleep);

    void Lock() { m_Mutex.Lock(); }
    void Unlock() { m_Mutex.Unlock(); }

    // Ids handed out after the global managers start at 10002.
    void DoneLoadingManagers();

    Remapper& GetRemapper() { return *m_Remapper; }
    int GetStreamCount() const { return int(m_Streams.size()); }

protected:
    friend class SerializedFileWriter;

    typedef std::map<int, int, std::less<int>, stl_allocator<std::pair<const int, int>, kMemSerializationId> > IndexMap;
    struct CaseInsensitiveLess
    {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    typedef std::map<std::string, std::string, CaseInsensitiveLess> PathRemap;

    struct ThreadActivation;
    enum ActivationResult
    {
        kNotQueued,
        kIntegrated,
        kStillLoading
    };

    void PostLoadStreamNameSpace(int fileIndex);
    // The open file of a stored object's id and its identity; null when it has none or the file
    // does not open.
    SerializedFile* OpenStoredObjectFileInternal(int instanceID, SerializedObjectIdentifier& identifier);
    // Whether a file may be referenced from another file's external table.
    bool IsExternalReferenceAllowed(const std::string& path);
    void DeleteStreamInternal(int fileIndex);
    bool IsMemoryLoadedPath(const std::string& path);

    std::vector<StreamNameSpace> m_Streams;
    std::vector<IndexMap> m_GlobalToLocalNameSpace;
    std::vector<IndexMap> m_LocalToGlobalNameSpace;
    Remapper* m_Remapper;
    PathRemap m_UserPathRemap;
    int m_CacheCount;
    std::vector<int> m_ActiveNameSpace;
    std::set<std::string> m_MemoryLoadedPaths;
    Mutex m_Mutex;
    Mutex m_IntegrationMutex;
    Mutex m_MemoryLoadedPathsMutex;
    ThreadActivation* m_ThreadActivation; // guarded by m_IntegrationMutex

private:
    // PersistentManagerThreaded.cpp
    static ThreadActivation* CreateThreadActivation();
    static void DestroyThreadActivation(ThreadActivation* activation);
    ActivationResult TakeFromActivationQueue(int instanceID, Object*& object);
    ThreadedAwakeData* CreateEntryLocked(int instanceID);
    bool IsQueuedOrOnDemandLocked(int instanceID);
    // Reads one object into its entry, gives it its threaded awake and completes the entry; answers
    // the object (the entry may be gone once it is complete).
    // completeLater: an entry that got its object is left for the caller to complete under its
    // next lock of the integration mutex.
    Object* ReadIntoEntry(SerializedFile& file, int pathID, ThreadedAwakeData& entry, bool isPersistent, LoadProgress* progress,
                          bool completeLater = false);
    // Entered with the integration mutex held; releases it before AwakeFromLoad.
    void RegisterAndAwakeLocked(const ThreadedAwakeData& data);
};

// The process-wide manager; it exists between InitPathNamePersistentManager and CleanupPersistentManager.
PersistentManager& GetPersistentManager();
PersistentManager* GetPersistentManagerPtr();
void SetPersistentManager(PersistentManager* manager);
void CleanupPersistentManager();

// The unmapped path names one of the built-in resource files.
bool IsPathBuiltinResourceFile(const std::string& path);
