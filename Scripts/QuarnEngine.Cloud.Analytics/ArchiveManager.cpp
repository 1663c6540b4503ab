/*
 * Saves a session's info and its event queue as two items of one sub-store, and later finds, loads
 * and deletes such sub-stores. Saving and loading meet only through names: the archive time names
 * the sub-store, and the same name behind a prefix names each item, so both sides must change
 * together. Lookups by age go through ArchivesInAgeOrder, which filters and sorts the paths;
 * GetFirstArchiveSession then tries them in turn through GetArchiveSession. That search changes
 * the disk, since it removes what it cannot load, and it feeds m_PassedOver, which later listings
 * leave out.
 */
#include "Scripts/QuarnEngine.Cloud.Analytics/ArchiveManager.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/File.h"
#include "Platform/Oxbind/List.h"
#include "Platform/Oxbind/Parse.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/Logger.h"

using namespace Oxbind;
using namespace QuarnEngine::Cloud::Analytics;
using System::String;

OXBIND_DEFINE_INTERFACE(QuarnEngine::Cloud::Analytics, IArchiveManager)

void IArchiveManager::Bind(ClassBuilder<IArchiveManager>& c)
{
    // The operations with an out value are C++ calls only.
    c.Abstract("ArchiveSession", &IArchiveManager::ArchiveSession);
    c.Abstract("DeleteArchiveSession", &IArchiveManager::DeleteArchiveSession);
    c.Abstract("GetFirstArchive", &IArchiveManager::GetFirstArchive);
    c.Abstract("HasArchive", &IArchiveManager::HasArchive);
}

OXBIND_DEFINE_CLASS(QuarnEngine::Cloud::Analytics, ArchiveManager)

void ArchiveManager::Bind(ClassBuilder<ArchiveManager>& c)
{
    c.Implements<IArchiveManager>();
    c.Field("m_FileStore", &ArchiveManager::m_FileStore, Access::Private);
    c.Field("m_FileSystem", &ArchiveManager::m_FileSystem, Access::Private);
    c.Field("m_GameSessionInfoFactory", &ArchiveManager::m_GameSessionInfoFactory, Access::Private);
    c.Field("m_SessionEventQueueFactory", &ArchiveManager::m_SessionEventQueueFactory, Access::Private);
    c.Field("m_PassedOver", &ArchiveManager::m_PassedOver, Access::Private);
    c.Virtual("ArchiveSession", &ArchiveManager::ArchiveSession);
    c.Virtual("DeleteArchiveSession", &ArchiveManager::DeleteArchiveSession);
    c.Virtual("GetFirstArchive", &ArchiveManager::GetFirstArchive);
    c.Virtual("HasArchive", &ArchiveManager::HasArchive);
    // Bound as a plain method because it is not part of IArchiveManager.
    c.Method("FindFirstArchive", &ArchiveManager::FindFirstArchive);
}

namespace
{
// The archive time in decimal: 42 gives the sub-store "42" with the items "s42" and "e42". Saving
// and deleting both name the sub-store through this.
Ref<String> ArchiveName(const Ref<IGameSessionInfo>& info)
{
    return String::Format("{0}", info->get_archivedTime());
}

Ref<String> Prefixed(const char* prefix, const Ref<String>& name)
{
    return String::Concat(String::New(prefix), name);
}

void LogInfo(const char* prefix, const Ref<String>& name)
{
    // Tested before the text is joined, so no string is built while logging is off.
    if (Logger::EnableLogging)
        Logger::Info(Prefixed(prefix, name));
}

// Archive names in age order: numbers ascending, then other names by text.
bool Older(const Ref<String>& a, const Ref<String>& b)
{
    // Parsing matters for the order: as numbers 9 comes before 10, while as text "10" would come
    // before "9".
    int64_t x = 0, y = 0;
    const bool xNumber = System::Int64::TryParse(a, x), yNumber = System::Int64::TryParse(b, y);
    // Exactly one of the two is a number here, and the number counts as older, so the answer is
    // whether that one is a.
    if (xNumber != yNumber)
        return xNumber;
    if (xNumber && x != y)
        return x < y;
    // Reached by two names that are not numbers, and by names of equal value; the text then
    // settles the order.
    return String::CompareOrdinal(a, b) < 0;
}
} // namespace

ArchiveManager::ArchiveManager(Ref<IFileStore> fileStore, Ref<IFileSystem> fileSystem, Ref<IGameSessionInfoFactory> gameSessionInfoFactory,
                               Ref<ISessionEventQueueFactory> sessionEventQueueFactory)
    : m_FileStore(fileStore), m_FileSystem(fileSystem), m_GameSessionInfoFactory(gameSessionInfoFactory),
      m_SessionEventQueueFactory(sessionEventQueueFactory), m_PassedOver(New<HashSet<String>>())
{
}

void ArchiveManager::ArchiveSession(Ref<IGameSessionInfo> gameSessionInfo, Ref<ISessionEventQueue> sessionEventQueue)
{
    Ref<String> name = ArchiveName(gameSessionInfo);
    Ref<IFileStore> archive = m_FileStore->CreateSubFileStore(name);
    Ref<String> text = gameSessionInfo->ToStringJson();
    if (text == nullptr)
        return;
    // GetArchiveSession needs both items to load an archive: this one first, then the events.
    archive->PutItem(Prefixed(k_SessionFilePrefix, name), text);
    sessionEventQueue->SaveToFile(archive, Prefixed(k_EventFilePrefix, name));
}

void ArchiveManager::DeleteArchiveSession(Ref<IGameSessionInfo> gameSessionInfo)
{
    // The time the info carries now picks the sub-store, so it must still be the one it was
    // archived under.
    Ref<String> name = ArchiveName(gameSessionInfo);
    LogInfo("***************** DeleteArchiveSession *********** ", name);
    m_FileStore->DeleteSubStore(name);
}

Ref<List<String>> ArchiveManager::ArchivesInAgeOrder(Ref<String> exceptArchive)
{
    Ref<List<String>> archives = New<List<String>>();
    Ref<Array<String>> paths = m_FileStore->GetSubStorePath();
    // A null listing counts as no archives, so callers get an empty list and need no null check.
    if (paths == nullptr)
        return archives;
    for (int32_t i = 0; i < paths->get_Length(); ++i)
    {
        const Ref<String>& path = (*paths)[i];
        // The two tests compare different things: m_PassedOver holds whole paths, while
        // exceptArchive is a bare sub-store name.
        if (m_PassedOver->Contains(path) || (exceptArchive != nullptr && System::IO::Path::GetFileName(path) == exceptArchive))
            continue;
        archives->Add(path);
    }
    archives->Sort([](const Ref<String>& a, const Ref<String>& b) {
        // Only the last path component is compared, since a whole path would not parse as a
        // number.
        Ref<String> x = System::IO::Path::GetFileName(a), y = System::IO::Path::GetFileName(b);
        // Older is a strict "less than", so it is asked both ways to get the three-way result;
        // neither way true means equal.
        return Older(x, y) ? -1 : Older(y, x) ? 1 : 0;
    });
    return archives;
}

Ref<String> ArchiveManager::FindFirstArchive(Ref<String> exceptArchive)
{
    Ref<List<String>> archives = ArchivesInAgeOrder(exceptArchive);
    return archives->get_Count() > 0 ? archives->get_Item(0) : nullptr;
}

Ref<IFileStore> ArchiveManager::GetFirstArchive(Ref<String> exceptArchive)
{
    Ref<String> path = FindFirstArchive(exceptArchive);
    if (path == nullptr)
        return nullptr;
    // The store is opened without trying to load it, so this may be an archive that
    // GetFirstArchiveSession would reject.
    return New<FileStore>(m_FileSystem, path);
}

bool ArchiveManager::HasArchive(int64_t archivedTime)
{
    // Must format the time exactly as ArchiveName does, or an existing archive would not be found.
    return m_FileStore->HasSubStore(String::Format("{0}", archivedTime));
}

Ref<ISessionEventQueue> ArchiveManager::GetArchiveSession(Ref<IFileStore> archiveFileStore, Ref<IGameSessionInfo>& gameSessionInfo)
{
    // Cleared first, so that the early return below does not leave the caller's old session in
    // place.
    gameSessionInfo = nullptr;
    Ref<String> name = archiveFileStore->GetStoreName();
    LogInfo("***************** GetArchiveSession *********** ", name);
    Ref<String> text = archiveFileStore->GetStringItem(Prefixed(k_SessionFilePrefix, name));
    if (text == nullptr)
        return nullptr;
    gameSessionInfo = m_GameSessionInfoFactory->CreateSessionInfo();
    // On failure the info object stays set although null is returned, so callers must go by the
    // returned queue.
    if (!gameSessionInfo->RestoreFromJson(text))
        return nullptr;
    // An info restored without an archive time takes it from the sub-store's name, "42" giving 42,
    // so that DeleteArchiveSession can find the same sub-store again. A name that is not a number
    // leaves 0.
    if (gameSessionInfo->get_archivedTime() == 0)
    {
        int64_t time = 0;
        gameSessionInfo->set_archivedTime(System::Int64::TryParse(name, time) ? time : 0);
    }
    Ref<ISessionEventQueue> queue = m_SessionEventQueueFactory->CreateSessionEventQueue();
    return queue->RestoreFromFile(archiveFileStore, Prefixed(k_EventFilePrefix, name)) ? queue : nullptr;
}

Ref<ISessionEventQueue> ArchiveManager::GetFirstArchiveSession(Ref<IGameSessionInfo>& gameSessionInfo, Ref<String> exceptArchive)
{
    gameSessionInfo = nullptr;
    // One listing in age order serves the whole search: deleting an archive changes nothing else.
    Ref<List<String>> candidates = ArchivesInAgeOrder(exceptArchive);
    for (int32_t i = 0; i < candidates->get_Count(); ++i)
    {
        Ref<IFileStore> archive = New<FileStore>(m_FileSystem, candidates->get_Item(i));
        Ref<ISessionEventQueue> queue = GetArchiveSession(archive, gameSessionInfo);
        if (queue != nullptr && gameSessionInfo != nullptr)
            return queue;
        // Drops an info whose archive failed later on, so that it is not handed out if no further
        // candidate loads.
        gameSessionInfo = nullptr;
        // Unreadable, or without a single event: it goes for good.
        if (Logger::EnableLogging)
            Logger::Warning(Prefixed("The archived session could not be read and is deleted: ", archive->GetStoreName()));
        archive->Delete();
        // Starts as true so that a directory check that throws counts as "still there" and the
        // archive is passed over.
        bool remains = true;
        try
        {
            remains = m_FileSystem->DirectoryExists(archive->GetCachePath());
        }
        catch (const ScriptException&)
        {
        }
        // The skip in ArchivesInAgeOrder compares text, so this path must be spelled as
        // GetSubStorePath lists it.
        if (remains)
            m_PassedOver->Add(archive->GetCachePath());
    }
    return nullptr;
}
