/*
 * Turns instance ids into loaded objects, and the references stored in files into instance ids. A
 * request goes from the instance id through the Remapper to a file index and a path id; the file
 * is opened on first use, and the object is read while its file index is the active name space, so
 * that references inside it resolve against that file. Two tables per file translate between its
 * own numbering of external files and the indices of the manager. The methods ending in Internal
 * do not lock m_Mutex themselves, so their caller should hold it. Closing a file keeps its index
 * and its ids.
 */
#include "Runtime/Serialize/PersistentManager.h"

#include <algorithm>
#include <filesystem>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/Internal/Remapper.h"
#include "Runtime/Serialize/ResourceImage.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/SystemInfo.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Null until SetPersistentManager is called; GetPersistentManager asserts on that,
// GetPersistentManagerPtr hands the null out.
PersistentManager* gPersistentManager = nullptr;

// True when path lies below folder (both absolute, "/" separated).
bool IsInsideFolder(const std::string& path, std::string folder)
{
    // Trailing slashes go first, so that "/data/" and "/data" give the same answer. A folder of
    // nothing but slashes ends up empty and contains nothing.
    while (!folder.empty() && folder.back() == '/')
        folder.pop_back();
    if (folder.empty())
        return false;
    // The slash after the folder name must be there: below "/data", "/data/a" passes,
    // "/database/a" fails at the 'b', and "/data/" fails because nothing follows the slash. This
    // compares text only and does not resolve "..", so a caller has to refuse such paths
    // beforehand.
    return path.size() > folder.size() + 1 && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

// A class id read from a file may name no registered class.
std::string DescribeClass(int classID)
{
    const std::string& name = Object::ClassIDToString(classID);
    return name.empty() ? "class " + IntToString(classID) : name;
}

bool HasParentComponent(const std::string& path)
{
    // Whole components are compared: "a/../b" has a parent component, "a..b/c" has none.
    std::vector<std::string> components = FindSeparatedPathComponents(path.c_str(), path.size(), '/');
    return std::find(components.begin(), components.end(), "..") != components.end();
}
} // namespace

bool PersistentManager::CaseInsensitiveLess::operator()(const std::string& a, const std::string& b) const
{
    // A container ordered by this takes "Data/A" and "data/a" for one key.
    return StrICmp(a, b) < 0;
}

bool IsPathBuiltinResourceFile(const std::string& path)
{
    // Compares the whole registered path, without regard to case. Pass the path as it was
    // registered, not the absolute one, which would not match.
    return StrICmp(path.c_str(), "library/quarn default resources") == 0 || StrICmp(path.c_str(), "library/quarn_web_old") == 0 ||
           StrICmp(path.c_str(), "library/quarn editor resources") == 0;
}

PersistentManager::PersistentManager(int cacheCount) : m_CacheCount(cacheCount)
{
    m_Remapper = QUARN_NEW(Remapper, kMemSerialization)();
    m_ThreadActivation = CreateThreadActivation();
}

PersistentManager::~PersistentManager()
{
    Mutex::AutoLock lock(m_Mutex);
    for (size_t i = 0; i < m_Streams.size(); i++)
        DeleteStreamInternal(int(i));
    QUARN_DELETE(m_Remapper, kMemSerialization);
    DestroyThreadActivation(m_ThreadActivation);
}

// ---- Identifiers -------------------------------------------------------------------------------

void PersistentManager::PopActiveNameSpace()
{
    AssertMsg(!m_ActiveNameSpace.empty(), "PersistentManager: active name space popped more often than pushed");
    // Kept beside the assertion because pop_back on an empty container is undefined behaviour.
    // ReadObject and ReloadFromDisk pair each push with one pop around the read.
    if (!m_ActiveNameSpace.empty())
        m_ActiveNameSpace.pop_back();
}

void PersistentManager::LocalSerializedObjectIdentifierToInstanceIDInternal(const LocalSerializedObjectIdentifier& identifier, int& instanceID,
                                                                            int expectedClassID)
{
    LocalSerializedObjectIdentifierToInstanceIDInternal(GetActiveNameSpace(), identifier, instanceID, expectedClassID);
}

void PersistentManager::LocalSerializedObjectIdentifierToInstanceIDInternal(int fileIndex, const LocalSerializedObjectIdentifier& identifier,
                                                                            int& instanceID, int expectedClassID)
{
    // Zero is the null reference. It is set first, so each early return below leaves the reference
    // null.
    instanceID = 0;
    if (identifier.localIdentifierInFile == 0 || fileIndex < 0 || fileIndex >= int(m_Streams.size()))
        return;
    int globalIndex = fileIndex;
    // Local index 0 is the file itself and needs no table. Local index n stands for entry n - 1 of
    // the file's external references.
    if (identifier.localSerializedFileIndex != 0)
    {
        const IndexMap& localToGlobal = m_LocalToGlobalNameSpace[fileIndex];
        IndexMap::const_iterator found = localToGlobal.find(identifier.localSerializedFileIndex);
        if (found == localToGlobal.end())
        {
            // Entries refused when the file was opened stay unmapped silently; an index the file
            // does not have is damage.
            const SerializedFile* file = m_Streams[fileIndex].stream;
            const int externalCount = file != nullptr ? int(file->GetExternalRefs().size()) : 0;
            // With two external files listed, local index 3 or -1 is reported as damage, while an
            // unmapped 2 is an entry that PostLoadStreamNameSpace refused and has already
            // reported.
            if (identifier.localSerializedFileIndex < 0 || identifier.localSerializedFileIndex > externalCount)
                ErrorString(Format("The file '%s' is corrupted: a reference to path id %d names external file %d, but the file lists %d. "
                                   "The reference reads as null.",
                                   PathIDToPathNameInternal(fileIndex).c_str(), identifier.localIdentifierInFile,
                                   identifier.localSerializedFileIndex, externalCount));
            return;
        }
        globalIndex = found->second;
    }
    SerializedObjectIdentifier global;
    global.serializedFileIndex = globalIndex;
    global.localIdentifierInFile = identifier.localIdentifierInFile;
    // The id is made whether or not the target file is open or holds the object, so reading a
    // reference loads nothing.
    const int generated = m_Remapper->GetOrGenerateMemoryID(global);
    if (generated == 0)
    {
        ErrorString(Format("The file '%s' is corrupted: a reference to path id %d of '%s' cannot stand for an object. The reference reads as null.",
                           PathIDToPathNameInternal(fileIndex).c_str(), identifier.localIdentifierInFile,
                           PathIDToPathNameInternal(globalIndex).c_str()));
        return;
    }
    // The class the file lists for the object is the class it will be made as. Files that are not
    // open yet are not opened for this: the typed reference checks the object when it is used.
    const SerializedFile* target = globalIndex < int(m_Streams.size()) ? m_Streams[globalIndex].stream : nullptr;
    // An expected class of 0 switches the check off. An entry that is missing or destroyed is let
    // through as well: the id is still returned, and ReadObject finds nothing to load for it.
    if (expectedClassID != 0 && target != nullptr)
    {
        const SerializedFile::ObjectInfo* info = target->FindObject(global.localIdentifierInFile);
        if (info != nullptr && info->isDestroyed == 0 && !Object::IsDerivedFromClassID(info->classID, expectedClassID))
        {
            ErrorString(Format("The file '%s' is corrupted: a reference to path id %d of '%s' names a %s where a %s belongs. "
                               "The reference reads as null.",
                               PathIDToPathNameInternal(fileIndex).c_str(), global.localIdentifierInFile,
                               PathIDToPathNameInternal(globalIndex).c_str(), DescribeClass(info->classID).c_str(),
                               Object::ClassIDToString(expectedClassID).c_str()));
            return;
        }
    }
    instanceID = generated;
}

void PersistentManager::InstanceIDToLocalSerializedObjectIdentifierInternal(int instanceID, LocalSerializedObjectIdentifier& identifier)
{
    // Cleared first: an id that is 0, unknown or without a file (index -1) is written as the null
    // reference.
    identifier = LocalSerializedObjectIdentifier();
    SerializedObjectIdentifier global;
    if (instanceID == 0 || !m_Remapper->InstanceIDToSerializedObjectIdentifier(instanceID, global) || global.serializedFileIndex == -1)
        return;
    identifier = GlobalToLocalSerializedFileIndexInternal(global);
}

// Writes a reference from the point of view of the active file and may change that file: a target
// it does not list yet is appended to its external references.
LocalSerializedObjectIdentifier PersistentManager::GlobalToLocalSerializedFileIndexInternal(const SerializedObjectIdentifier& identifier)
{
    LocalSerializedObjectIdentifier local;
    const int fileIndex = GetActiveNameSpace();
    AssertMsg(fileIndex >= 0 && fileIndex < int(m_Streams.size()), "PersistentManager: a reference is written with no file being written");
    if (fileIndex < 0 || fileIndex >= int(m_Streams.size()))
        return local;

    // The file itself is local file 0 (its name space may not be filled yet while it is written).
    if (identifier.serializedFileIndex == fileIndex)
    {
        local.localIdentifierInFile = identifier.localIdentifierInFile;
        return local;
    }
    IndexMap::iterator found = m_GlobalToLocalNameSpace[fileIndex].find(identifier.serializedFileIndex);
    if (found != m_GlobalToLocalNameSpace[fileIndex].end())
    {
        local.localSerializedFileIndex = found->second;
        local.localIdentifierInFile = identifier.localIdentifierInFile;
        return local;
    }

    // A file this one does not list yet becomes its next external reference.
    SerializedFile* file = m_Streams[fileIndex].stream;
    AssertMsg(file != nullptr, "PersistentManager: the file being written (index %d) is not open", fileIndex);
    if (file == nullptr)
        return local;
    file->AddExternalRef(PathIDToFileIdentifierInternal(identifier.serializedFileIndex));
    // The size after the append is the one-based number of the new entry: with three references
    // listed before, the new one gets 4. PostLoadStreamNameSpace counts the same way, as k + 1, so
    // the stored number means the same file after a reload.
    const int localIndex = int(file->GetExternalRefs().size());
    // Both directions are recorded together; otherwise the next reference to this file would
    // append it a second time, or the new local index could not be read back.
    m_GlobalToLocalNameSpace[fileIndex][identifier.serializedFileIndex] = localIndex;
    m_LocalToGlobalNameSpace[fileIndex][localIndex] = identifier.serializedFileIndex;
    local.localSerializedFileIndex = localIndex;
    local.localIdentifierInFile = identifier.localIdentifierInFile;
    return local;
}

bool PersistentManager::InstanceIDToSerializedObjectIdentifier(int instanceID, SerializedObjectIdentifier& identifier)
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Remapper->InstanceIDToSerializedObjectIdentifier(instanceID, identifier);
}

std::string PersistentManager::DescribeStoredObject(int instanceID)
{
    Mutex::AutoLock lock(m_Mutex);
    SerializedObjectIdentifier identifier;
    // The scene block origin is asked only when the Remapper has no direct entry for the id. If
    // neither gives a file, the text falls back to the bare instance id.
    if ((m_Remapper->InstanceIDToSerializedObjectIdentifier(instanceID, identifier) || m_Remapper->FindSceneBlockOrigin(instanceID, identifier)) &&
        identifier.serializedFileIndex >= 0)
        return Format("file '%s', path id %d", PathIDToPathNameInternal(identifier.serializedFileIndex).c_str(), identifier.localIdentifierInFile);
    return Format("instance id %d", instanceID);
}

// ---- Streams -----------------------------------------------------------------------------------

void PersistentManager::AddStream()
{
    // The three lists share the file index and must grow together. Entries are not removed when a
    // file is closed, so the indices of other files stay valid.
    m_Streams.push_back(StreamNameSpace());
    m_GlobalToLocalNameSpace.push_back(IndexMap());
    m_LocalToGlobalNameSpace.push_back(IndexMap());
}

// Returns the entry of the file and opens the file if needed. The stream is still null when the
// path is empty, the file is absent or it would not open, so callers have to test it.
StreamNameSpace& PersistentManager::GetStreamNameSpaceInternal(int fileIndex)
{
    AssertMsg(fileIndex >= 0 && fileIndex < int(m_Streams.size()), "PersistentManager: no file index %d", fileIndex);
    if (m_Streams[fileIndex].stream != nullptr)
        return m_Streams[fileIndex];

    const std::string path = PathIDToPathNameInternal(fileIndex);
    if (path.empty())
        return m_Streams[fileIndex];
    const std::string absolute = RemapToAbsolutePath(path);
    if (!IsFileCreated(absolute))
    {
        // Said once, not in every frame that asks for one of its objects.
        const std::string why = DescribeWhyNotAFile(absolute);
        // The reason itself is remembered, not just a flag: the same reason stays quiet, a
        // different one is reported, and once the file has been found the memory is cleared.
        if (!why.empty() && why != m_Streams[fileIndex].reportedAbsence)
        {
            ErrorString(Format("The file '%s' %s.", absolute.c_str(), why.c_str()));
            m_Streams[fileIndex].reportedAbsence = why;
        }
        return m_Streams[fileIndex];
    }
    m_Streams[fileIndex].reportedAbsence.clear();
    // A file that would not open is tried again by a later request once it has changed; as it was,
    // it would only repeat its messages in every frame that asks for one of its objects.
    std::error_code error;
    const int64_t length = int64_t(std::filesystem::file_size(absolute, error));
    const int64_t time = error ? 0 : int64_t(std::filesystem::last_write_time(absolute, error).time_since_epoch().count());
    StreamNameSpace& stream = m_Streams[fileIndex];
    // Length and write time together stand for the refused state. A file refused at 500 bytes is
    // skipped while both stay the same, and rewriting it at 500 bytes still changes the time and
    // allows a new attempt. If either value could not be read, the file is tried again.
    if (!error && stream.refusedLength == length && stream.refusedTime == time)
        return stream;

    ResourceImageGroup resourceImages;
    for (int kind = 0; kind < kNbResourceImages; kind++)
    {
        std::string imagePath = AppendPathNameExtension(absolute, kResourceImageExtensions[kind]);
        // The images are optional: a kind with no file beside the asset file is left out of the
        // group.
        if (IsFileCreated(imagePath))
            resourceImages.resourceImages[kind] = QUARN_NEW(ResourceImage, kMemResource)(imagePath, kind == kResourceImageStreamed);
    }
    SerializedFile* file = QUARN_NEW(SerializedFile, kMemSerialization)();
    // Tested on the registered path, because the built-in names are relative and would not match
    // the absolute path.
    const uint32_t options = IsPathBuiltinResourceFile(path) ? uint32_t(kSerializedFileBuiltinResources) : 0u;
    if (!file->InitializeRead(absolute, resourceImages, kSerializedFileCacheBlockSize, size_t(m_CacheCount), options, 0))
    {
        QUARN_DELETE(file, kMemSerialization);
        // -1 is no possible file length, so it marks that nothing is remembered as refused.
        stream.refusedLength = error ? -1 : length;
        stream.refusedTime = time;
        return stream;
    }
    stream.refusedLength = -1;
    // The stream has to be in place before PostLoadStreamNameSpace, which fetches it from this
    // entry.
    m_Streams[fileIndex].stream = file;
    PostLoadStreamNameSpace(fileIndex);
    // Numbering the file's references may have added streams.
    return m_Streams[fileIndex];
}

// Takes only the paths mutex and not m_Mutex, so the question does not wait for a thread that is
// reading an object.
bool PersistentManager::IsMemoryLoadedPath(const std::string& path)
{
    Mutex::AutoLock lock(m_MemoryLoadedPathsMutex);
    return m_MemoryLoadedPaths.count(path) != 0;
}

bool PersistentManager::IsExternalReferenceAllowed(const std::string& path)
{
    // Paths the engine itself registered: remapped files and containers loaded into memory.
    if (m_UserPathRemap.count(path) != 0 || IsMemoryLoadedPath(path))
        return true;
    // Must come before the two tests below: "../x" would otherwise pass as a relative path, and
    // "/data/../x" as a path inside "/data".
    if (HasParentComponent(path))
        return false;
    if (path.empty() || path[0] != '/')
        return true; // resolves inside the data folder
    return IsInsideFolder(path, File::GetCurrentDirectory()) || IsInsideFolder(path, systeminfo::GetPersistentDataPath());
}

void PersistentManager::PostLoadStreamNameSpace(int fileIndex)
{
    SerializedFile& file = *m_Streams[fileIndex].stream;
    // The maximum is kept across closing and reopening, so highestID never falls when the file
    // comes back with fewer objects.
    m_Streams[fileIndex].highestID = std::max(m_Streams[fileIndex].highestID, file.GetHighestID());

    const SerializedFile::FileIdentifiers& externals = file.GetExternalRefs();
    for (size_t k = 0; k < externals.size(); k++)
    {
        // File names come from the file: a reference may not lead the loader out of the places
        // data is loaded from. Its local index stays unmapped, so references through it are null.
        if (!IsExternalReferenceAllowed(externals[k].pathName))
        {
            ErrorString(Format("The serialized file '%s' refers to the file '%s' outside the data folder, the persistent data folder "
                               "and the loaded containers; references to it are ignored.",
                               PathIDToPathNameInternal(fileIndex).c_str(), externals[k].pathName.c_str()));
            continue;
        }
        // Registers the path without opening the file. This may grow m_Streams, which is why the
        // loop holds on to the SerializedFile, which does not move, and indexes the lists afresh
        // each time.
        const int globalIndex = InsertFileIdentifierInternal(externals[k], true);
        // If entries 1 and 3 name the same path, both local indices lead to the same global index,
        // while the way back keeps the last one written, 3.
        m_GlobalToLocalNameSpace[fileIndex][globalIndex] = int(k) + 1;
        m_LocalToGlobalNameSpace[fileIndex][int(k) + 1] = globalIndex;
    }
    // Written after the loop on purpose: a file that lists itself as external file 2 would
    // otherwise have 2 as its own local index instead of 0.
    m_GlobalToLocalNameSpace[fileIndex][fileIndex] = 0;
    m_LocalToGlobalNameSpace[fileIndex][0] = fileIndex;
}

void PersistentManager::DeleteStreamInternal(int fileIndex)
{
    if (m_Streams[fileIndex].stream != nullptr)
        QUARN_DELETE(m_Streams[fileIndex].stream, kMemSerialization);
    // Both tables belong to the contents of the opened file; PostLoadStreamNameSpace fills them
    // again when it is reopened.
    m_GlobalToLocalNameSpace[fileIndex].clear();
    m_LocalToGlobalNameSpace[fileIndex].clear();
}

SerializedFile* PersistentManager::GetSerializedFileInternal(const std::string& path)
{
    const int fileIndex = InsertPathNameInternal(path, true);
    return fileIndex < 0 ? nullptr : GetStreamNameSpaceInternal(fileIndex).stream;
}

bool PersistentManager::IsStreamLoaded(const std::string& path)
{
    Mutex::AutoLock lock(m_Mutex);
    // Asked without creating, so a mere question does not register an unknown path or open its
    // file.
    const int fileIndex = InsertPathNameInternal(path, false);
    return fileIndex >= 0 && m_Streams[fileIndex].stream != nullptr;
}

bool PersistentManager::LoadMemoryBlockStream(const std::string& path, uint8_t** blocks, int offset, int size, const char*)
{
    Mutex::AutoLock lock(m_Mutex);
    const int fileIndex = InsertPathNameInternal(path, true);
    if (fileIndex < 0)
        return false;
    // Replacing an open file would leak it and strand the objects read from it.
    AssertMsg(m_Streams[fileIndex].stream == nullptr, "LoadMemoryBlockStream: '%s' is already loaded", path.c_str());
    // Offset and size are cast to unsigned types below, where -1 would turn into a huge number, so
    // negative values are refused here.
    if (m_Streams[fileIndex].stream != nullptr || offset < 0 || size < 0)
        return false;

    SerializedFile* file = QUARN_NEW(SerializedFile, kMemSerialization)();
    const uint32_t options = kSerializedFileGameRelease | (IsPathBuiltinResourceFile(path) ? uint32_t(kSerializedFileBuiltinResources) : 0u);
    if (!file->InitializeMemoryBlocks(RemapToAbsolutePath(path), blocks, size_t(size), uint32_t(offset), options))
    {
        QUARN_DELETE(file, kMemSerialization);
        return false;
    }
    m_Streams[fileIndex].stream = file;
    {
        // Registered before the file's references are numbered, so that a container may name itself.
        Mutex::AutoLock pathsLock(m_MemoryLoadedPathsMutex);
        m_MemoryLoadedPaths.insert(path);
    }
    PostLoadStreamNameSpace(fileIndex);
    return true;
}

void PersistentManager::UnloadStream(const std::string& path)
{
    Mutex::AutoLock lock(m_Mutex);
    const int fileIndex = InsertPathNameInternal(path, false);
    if (fileIndex < 0 || m_Streams[fileIndex].stream == nullptr)
        return;
    // The Remapper keeps its ids: objects of the file get the same ids when it is opened again.
    DeleteStreamInternal(fileIndex);
    Mutex::AutoLock pathsLock(m_MemoryLoadedPathsMutex);
    m_MemoryLoadedPaths.erase(path);
}

void PersistentManager::UnloadNonDirtyStreams()
{
    Mutex::AutoLock lock(m_Mutex);
    int unloaded = 0, kept = 0;
    for (size_t i = 0; i < m_Streams.size(); i++)
    {
        SerializedFile* file = m_Streams[i].stream;
        if (file == nullptr)
            continue;
        // A memory stream cannot be brought back by a later request, because
        // GetStreamNameSpaceInternal opens files from disk only. The disk files closed here are
        // reopened under the same index when one of their objects is asked for.
        if (file->IsMemoryStream() || file->IsCachedStream())
        {
            kept++;
            continue;
        }
        DeleteStreamInternal(int(i));
        unloaded++;
    }
    printf_console("Unloading %d Unused Serialized files (Serialized files now loaded: %d / Dirty serialized files: %d)\n", unloaded, kept, 0);
}

bool PersistentManager::HasMemoryOrCachedSerializedFile(const std::string& path)
{
    return IsMemoryLoadedPath(path);
}

void PersistentManager::SetPathRemap(const std::string& path, const std::string& absolutePath)
{
    Mutex::AutoLock lock(m_Mutex);
    // An empty target removes the mapping. A mapping takes effect when a file is opened; a stream
    // that is open already stays as it is. A mapped path also counts as an allowed external
    // reference.
    if (absolutePath.empty())
        m_UserPathRemap.erase(path);
    else
        m_UserPathRemap.insert(std::make_pair(path, absolutePath));
}

std::string PersistentManager::RemapToAbsolutePath(const std::string& path)
{
    // Often reached with m_Mutex already held, as from LoadMemoryBlockStream, so the mutex has to
    // allow the same thread to lock it again.
    Mutex::AutoLock lock(m_Mutex);
    PathRemap::const_iterator found = m_UserPathRemap.find(path);
    return found != m_UserPathRemap.end() ? found->second : PathToAbsolutePath(path);
}

// ---- Objects -----------------------------------------------------------------------------------

SerializedFile* PersistentManager::OpenStoredObjectFileInternal(int instanceID, SerializedObjectIdentifier& identifier)
{
    // Index -1 means the id belongs to no file. On success the identifier is filled in too, as the
    // caller needs its path id and file index for the read.
    if (!m_Remapper->InstanceIDToSerializedObjectIdentifier(instanceID, identifier) || identifier.serializedFileIndex == -1)
        return nullptr;
    return GetStreamNameSpaceInternal(identifier.serializedFileIndex).stream;
}

// Looks in three places in turn: the loaded objects, the queue of the loading thread, and the
// file. Null can also mean that the loading thread has not finished with the object, so it does
// not prove that the object is missing.
Object* PersistentManager::ReadObject(int instanceID)
{
    Mutex::AutoLock lock(m_Mutex);
    // Reading an object that is already loaded would put a second object under its id.
    if (Object* loaded = Object::IDToPointerNoThreadCheck(instanceID))
        return loaded;
    // An object the loading thread read is taken from its queue. One it is still reading is not
    // read a second time: that copy would go under the same id.
    Object* queued = nullptr;
    switch (TakeFromActivationQueue(instanceID, queued))
    {
    case kIntegrated:
        if (queued != nullptr)
            return queued;
        // Integrated but without an object: the search goes on in the file.
        break;
    case kStillLoading:
        return nullptr;
    case kNotQueued:
        break;
    }

    SerializedObjectIdentifier identifier;
    SerializedFile* file = OpenStoredObjectFileInternal(instanceID, identifier);
    if (file == nullptr)
        return nullptr;

    Object* object = nullptr;
    TypeTree* typeTree = nullptr;
    bool didChangeTypeTree = false;
    // References met during the read are resolved against the active name space. Without this push
    // they would be looked up in the tables of another file.
    PushActiveNameSpace(identifier.serializedFileIndex);
    file->ReadObject(identifier.localIdentifierInFile, instanceID, kObjectCreateLocked, true, &typeTree, &didChangeTypeTree, &object);
    PopActiveNameSpace();
    // Nothing is produced for a path id that is missing or destroyed, so there may be nothing to
    // awake.
    if (object != nullptr)
        AwakeFromLoadQueue::PersistentManagerAwakeSingleObject(*object, typeTree, kDidLoadFromDisk, didChangeTypeTree, nullptr);
    return object;
}

bool PersistentManager::ReloadFromDisk(Object* object)
{
    Mutex::AutoLock lock(m_Mutex);
    SerializedObjectIdentifier identifier;
    if (object == nullptr || !m_Remapper->InstanceIDToSerializedObjectIdentifier(object->GetInstanceID(), identifier))
    {
        ErrorString("Trying to reload asset from disk that is not stored on disk");
        return false;
    }
    SerializedFile* file = identifier.serializedFileIndex != -1 ? GetStreamNameSpaceInternal(identifier.serializedFileIndex).stream : nullptr;
    if (file == nullptr)
    {
        ErrorString("Trying to reload asset but can't find object on disk");
        return false;
    }
    PushActiveNameSpace(identifier.serializedFileIndex);
    TypeTree* typeTree = nullptr;
    bool didChangeTypeTree = false;
    // The object pointer is passed in already set, so the stored data are read into the existing
    // object and no second one is made.
    file->ReadObject(identifier.localIdentifierInFile, object->GetInstanceID(), kObjectCreateLocked, true, &typeTree, &didChangeTypeTree, &object);
    PopActiveNameSpace();
    AwakeFromLoadQueue::PersistentManagerAwakeSingleObject(*object, typeTree, kDidLoadFromDisk, didChangeTypeTree, nullptr);
    return true;
}

bool PersistentManager::IsObjectAvailable(int instanceID)
{
    Mutex::AutoLock lock(m_Mutex);
    // A queued object counts as available without a look at its file. Otherwise the check below
    // may open the file, but it does not read the object.
    if (FindInActivationQueue(instanceID))
        return true;
    SerializedObjectIdentifier identifier;
    if (!m_Remapper->InstanceIDToSerializedObjectIdentifier(instanceID, identifier) || identifier.serializedFileIndex == -1)
        return false;
    SerializedFile* file = GetStreamNameSpaceInternal(identifier.serializedFileIndex).stream;
    if (file == nullptr || !file->IsAvailable(identifier.localIdentifierInFile))
        return false;
    // IsAvailable has to come first, since GetClassID requires the entry to exist. A class that is
    // not registered or is abstract cannot be produced, so its entry counts as not available.
    Object::RTTI* rtti = Object::ClassIDToRTTI(file->GetClassID(identifier.localIdentifierInFile));
    return rtti != nullptr && !rtti->isAbstract;
}

int PersistentManager::GetInstanceIDFromPathAndFileID(const std::string& path, int pathID)
{
    Mutex::AutoLock lock(m_Mutex);
    SerializedObjectIdentifier identifier;
    // Registers the path if it is new but opens nothing, so an id can be returned for an object
    // that does not exist. IsObjectAvailable answers that question.
    identifier.serializedFileIndex = InsertPathNameInternal(path, true);
    identifier.localIdentifierInFile = pathID;
    return m_Remapper->GetOrGenerateMemoryID(identifier);
}

void PersistentManager::MakeObjectUnpersistent(int instanceID, UnpersistMode mode)
{
    Object* object = Object::IDToPointerNoThreadCheck(instanceID);
    // A loaded object that is not persistent belongs to no file.
    if (object != nullptr && !object->IsPersistent())
        return;

    Mutex::AutoLock lock(m_Mutex);
    if (mode == kDestroyFromFile)
    {
        SerializedObjectIdentifier identifier;
        // Only a file that is open has its entry marked destroyed; a closed one is not opened for
        // this.
        if (m_Remapper->InstanceIDToSerializedObjectIdentifier(instanceID, identifier) && identifier.serializedFileIndex != -1 &&
            m_Streams[identifier.serializedFileIndex].stream != nullptr)
            m_Streams[identifier.serializedFileIndex].stream->DestroyObject(identifier.localIdentifierInFile);
    }
    // Has to follow the lookup above: once the id is removed, its file and path id can no longer
    // be found.
    m_Remapper->Remove(instanceID);
    if (object != nullptr)
        object->SetIsPersistent(false);
}

void PersistentManager::DoneLoadingManagers()
{
    {
        // The inner scope releases this lock before Object::DoneLoadingManagers is called.
        Mutex::AutoLock lock(m_Mutex);
        m_Remapper->DoneLoadingManagers();
    }
    Object::DoneLoadingManagers();
}

// ---- The process-wide manager ------------------------------------------------------------------

PersistentManager& GetPersistentManager()
{
    AssertMsg(gPersistentManager != nullptr, "The persistent manager is used before it was created");
    return *gPersistentManager;
}

PersistentManager* GetPersistentManagerPtr()
{
    return gPersistentManager;
}

void SetPersistentManager(PersistentManager* manager)
{
    gPersistentManager = manager;
}

void CleanupPersistentManager()
{
    if (gPersistentManager != nullptr)
        QUARN_DELETE(gPersistentManager, kMemManager);
}
