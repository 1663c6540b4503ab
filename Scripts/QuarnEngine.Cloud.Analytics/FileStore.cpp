/*
 * Keeps named items as files in one folder and nested stores as folders below it, passing all disk
 * work to the IFileSystem given at construction. A name is first turned into a path by
 * GetFullCachePath, then the call runs inside Guarded, which turns a thrown script exception into
 * null, false or nothing. Where the path is built decides how a refused name ends: outside Guarded
 * it throws, inside it yields the empty result. Opening a store creates its folder, and
 * CreateSubFileStore opens a child the same way.
 */
#include "Scripts/QuarnEngine.Cloud.Analytics/FileStore.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Exception.h"
#include "Platform/Oxbind/File.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/Logger.h"

using namespace Oxbind;
using namespace QuarnEngine::Cloud::Analytics;
using System::String;

OXBIND_DEFINE_INTERFACE(QuarnEngine::Cloud::Analytics, IFileStore)

void IFileStore::Bind(ClassBuilder<IFileStore>& c)
{
    // The name strings are separate from the C++ identifiers, so a renamed method needs its string
    // looked at here and in the FileStore table below.
    c.Abstract("GetItem", &IFileStore::GetItem);
    c.Abstract("GetStringItems", &IFileStore::GetStringItems);
    c.Abstract("GetStringItem", &IFileStore::GetStringItem);
    c.Abstract("DeleteItem", &IFileStore::DeleteItem);
    c.Abstract("DeleteSubStore", &IFileStore::DeleteSubStore);
    c.Abstract("DeleteAll", &IFileStore::DeleteAll);
    c.Abstract("Delete", &IFileStore::Delete);
    c.Abstract("HasItem", &IFileStore::HasItem);
    c.Abstract("HasSubStore", &IFileStore::HasSubStore);
    c.Abstract("CreateSubFileStore", &IFileStore::CreateSubFileStore);
    c.Abstract("GetSubStorePath", &IFileStore::GetSubStorePath);
    c.Abstract("GetCachePath", &IFileStore::GetCachePath);
    c.Abstract("GetStoreName", &IFileStore::GetStoreName);
}

OXBIND_DEFINE_CLASS(QuarnEngine::Cloud::Analytics, FileStore)

void FileStore::Bind(ClassBuilder<FileStore>& c)
{
    c.Implements<IFileStore>();
    c.Field("m_CachePath", &FileStore::m_CachePath, Access::Private);
    c.Field("m_FileSystem", &FileStore::m_FileSystem, Access::Private);
    c.Virtual("GetItem", &FileStore::GetItem);
    c.Virtual("GetStringItems", &FileStore::GetStringItems);
    c.Virtual("GetStringItem", &FileStore::GetStringItem);
    c.Virtual("DeleteItem", &FileStore::DeleteItem);
    c.Virtual("DeleteSubStore", &FileStore::DeleteSubStore);
    c.Virtual("DeleteAll", &FileStore::DeleteAll);
    c.Virtual("Delete", &FileStore::Delete);
    c.Virtual("HasItem", &FileStore::HasItem);
    c.Virtual("HasSubStore", &FileStore::HasSubStore);
    c.Virtual("CreateSubFileStore", &FileStore::CreateSubFileStore);
    c.Virtual("GetSubStorePath", &FileStore::GetSubStorePath);
    c.Virtual("GetCachePath", &FileStore::GetCachePath);
    c.Virtual("GetStoreName", &FileStore::GetStoreName);
    c.Method("GetFullCachePath", &FileStore::GetFullCachePath, Access::Private);
}

namespace
{
// Runs `f`, absorbing the file system's failures into an empty result.
template <class F>
auto Guarded(F&& f) -> decltype(f())
{
    // Only ScriptException is absorbed; any other C++ exception still leaves the call. The empty
    // value is a null Ref or false, so a caller cannot tell a failure from an absent item.
    try
    {
        return f();
    }
    catch (const ScriptException&)
    {
        if constexpr (!std::is_void_v<decltype(f())>)
            return {};
    }
}

void LogInfo(const char* prefix, const Ref<String>& path)
{
    // The flag is tested before the strings are joined, so nothing is built while logging is off.
    if (Logger::EnableLogging)
        Logger::Info(String::Concat(String::New(prefix), path));
}
} // namespace

FileStore::FileStore(Ref<IFileSystem> fileSystem, Ref<String> cachePath) : m_CachePath(cachePath), m_FileSystem(fileSystem)
{
    LogInfo("FileStore path ", m_CachePath);
    // The folder has to exist before the sweep below lists it. The two steps are guarded
    // separately, so a failed creation does not stop the constructor.
    Guarded([&] {
        if (!m_FileSystem->DirectoryExists(GetCachePath()))
            m_FileSystem->CreateDirectory(GetCachePath());
    });
    Guarded([&] { RemoveInterruptedWrites(); });
}

// The constructor guards the whole sweep at once, so the first listing or deletion that throws
// ends it, and remaining leftovers wait for a later opening. An item whose own name fits
// IsInterruptedWrite would be swept too once stale, so item names must avoid that pattern.
void FileStore::RemoveInterruptedWrites()
{
    // Only a leftover a minute old: a fresher one may be another run's write under way.
    for (const Ref<String>& path : *m_FileSystem->GetFiles(GetCachePath()))
        if (FileSystem::IsInterruptedWrite(System::IO::Path::GetFileName(path)) && System::IO::File::IsStaleLeftover(path))
            m_FileSystem->FileDelete(path);
}

Ref<String> FileStore::GetFullCachePath(Ref<String> name)
{
    // A null name skips this test and goes on to PathCombine. With a store at "/data/s", "a.json"
    // gives "/data/s/a.json", while "x/a.json" and ".." throw.
    if (name != nullptr && (name->IndexOf(u'/') != -1 || name == "." || name == ".."))
        ThrowNew<System::ArgumentException>("The name is not a single path component.", "name");
    Ref<Array<String>> parts = Array<String>::New({m_CachePath, name});
    return m_FileSystem->PathCombine(parts);
}

void FileStore::PutItem(Ref<String> name, Ref<Array<uint8_t>> value)
{
    // Built outside Guarded so that a refused name reaches the caller, while a failed write is
    // dropped without any sign.
    Ref<String> path = GetFullCachePath(name);
    Guarded([&] { m_FileSystem->WriteAllBytes(path, value); });
}

void FileStore::PutItem(Ref<String> name, Ref<Array<String>> value)
{
    Ref<String> path = GetFullCachePath(name);
    LogInfo("Cache path ", path);
    Guarded([&] { m_FileSystem->WriteAllLines(path, value); });
}

void FileStore::PutItem(Ref<String> name, Ref<String> value)
{
    Ref<String> path = GetFullCachePath(name);
    LogInfo("Cache path ", path);
    // Null text is stored as an empty file by WriteAllText, so it reads back as empty text and not
    // as null.
    Guarded([&] { m_FileSystem->WriteAllText(path, value); });
}

Ref<Array<uint8_t>> FileStore::GetItem(Ref<String> name)
{
    // The path is built inside the guard here and in the other reads, so a refused name gives null
    // just as a failed read does.
    return Guarded([&] { return m_FileSystem->ReadAllBytes(GetFullCachePath(name)); });
}

Ref<Array<String>> FileStore::GetStringItems(Ref<String> name)
{
    return Guarded([&] { return m_FileSystem->ReadAllLines(GetFullCachePath(name)); });
}

Ref<String> FileStore::GetStringItem(Ref<String> name)
{
    return Guarded([&] { return m_FileSystem->ReadAllText(GetFullCachePath(name)); });
}

void FileStore::DeleteItem(Ref<String> name)
{
    Ref<String> path = GetFullCachePath(name);
    Guarded([&] {
        if (m_FileSystem->FileExists(path))
            m_FileSystem->FileDelete(path);
    });
}

void FileStore::DeleteSubStore(Ref<String> name)
{
    Ref<String> path = GetFullCachePath(name);
    // The existence test, the log line and the deletion share one guard; the early return leaves
    // only the lambda. The deletion is recursive, so nested stores go with it.
    Guarded([&] {
        if (!m_FileSystem->DirectoryExists(path))
            return;
        LogInfo("==== DeleteSubStore === ", path);
        m_FileSystem->DirectoryDelete(path, true);
    });
}

void FileStore::DeleteAll()
{
    // The listing is unguarded, so its failure reaches the caller. Each deletion has its own
    // guard, so one file that cannot be removed does not keep the others. Sub-stores stay.
    for (const Ref<String>& file : *m_FileSystem->GetFiles(GetCachePath()))
        Guarded([&] { m_FileSystem->FileDelete(file); });
}

void FileStore::Delete()
{
    // A listing failure in here leaves before the folder itself is touched. Once the folder is
    // gone, only the constructor creates it again, so open a new store before further use.
    DeleteAll();
    Guarded([&] {
        if (m_FileSystem->DirectoryExists(GetCachePath()))
            m_FileSystem->DirectoryDelete(GetCachePath(), true);
    });
}

bool FileStore::HasItem(Ref<String> name)
{
    // False can mean absent, refused or failed.
    return Guarded([&] { return m_FileSystem->FileExists(GetFullCachePath(name)); });
}

bool FileStore::HasSubStore(Ref<String> name)
{
    return Guarded([&] { return m_FileSystem->DirectoryExists(GetFullCachePath(name)); });
}

Ref<IFileStore> FileStore::CreateSubFileStore(Ref<String> subPath)
{
    // The child shares this store's file system, and its constructor creates the folder if needed.
    // Ask HasSubStore first when a missing sub-store must stay missing. A refused name throws.
    return New<FileStore>(m_FileSystem, GetFullCachePath(subPath));
}

Ref<Array<String>> FileStore::GetSubStorePath()
{
    // Null on failure, so check before iterating.
    return Guarded([&] { return m_FileSystem->GetDirectories(GetCachePath()); });
}

Ref<String> FileStore::GetCachePath()
{
    return m_CachePath;
}

Ref<String> FileStore::GetStoreName()
{
    return System::IO::Path::GetFileName(m_CachePath);
}
