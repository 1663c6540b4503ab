// QuarnEngine.Cloud.Analytics.IArchiveManager and ArchiveManager: archived sessions, one sub-store of
// the analytics store each, named by the session's archive time, holding "s<T>" (the session info in
// full) and "e<T>" (its data strings, one a line). Archives are served oldest first by number; one
// that does not load is deleted, and one that cannot be deleted is passed over for the life of the
// manager, so the search always ends. Main thread only.
#pragma once

#include "Platform/Oxbind/HashSet.h"
#include "Platform/Oxbind/List.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/GameSessionInfo.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/SessionEventQueue.h"

namespace QuarnEngine::Cloud::Analytics
{
class IArchiveManager : public Oxbind::Interface
{
    OXBIND_INTERFACE(IArchiveManager)
public:
    virtual void ArchiveSession(Ref<IGameSessionInfo> gameSessionInfo, Ref<ISessionEventQueue> sessionEventQueue) = 0;
    virtual void DeleteArchiveSession(Ref<IGameSessionInfo> gameSessionInfo) = 0;
    // The first archive that loads, other than the one named `exceptArchive` (may be null).
    virtual Ref<ISessionEventQueue> GetFirstArchiveSession(Ref<IGameSessionInfo>& gameSessionInfo, Ref<System::String> exceptArchive) = 0;
    virtual Ref<ISessionEventQueue> GetArchiveSession(Ref<IFileStore> archiveFileStore, Ref<IGameSessionInfo>& gameSessionInfo) = 0;
    virtual Ref<IFileStore> GetFirstArchive(Ref<System::String> exceptArchive) = 0;
    // Whether an archive of that time exists: a new archive must not take the name of another.
    virtual bool HasArchive(int64_t archivedTime) = 0;
};

class ArchiveManager : public System::Object, public IArchiveManager
{
    OXBIND_CLASS(ArchiveManager, System::Object)
public:
    static constexpr const char* k_EventFilePrefix = "e";
    static constexpr const char* k_SessionFilePrefix = "s";

    ArchiveManager(Ref<IFileStore> fileStore, Ref<IFileSystem> fileSystem, Ref<IGameSessionInfoFactory> gameSessionInfoFactory,
                   Ref<ISessionEventQueueFactory> sessionEventQueueFactory);

    void ArchiveSession(Ref<IGameSessionInfo> gameSessionInfo, Ref<ISessionEventQueue> sessionEventQueue) override;
    void DeleteArchiveSession(Ref<IGameSessionInfo> gameSessionInfo) override;
    Ref<ISessionEventQueue> GetFirstArchiveSession(Ref<IGameSessionInfo>& gameSessionInfo, Ref<System::String> exceptArchive) override;
    Ref<ISessionEventQueue> GetArchiveSession(Ref<IFileStore> archiveFileStore, Ref<IGameSessionInfo>& gameSessionInfo) override;
    Ref<IFileStore> GetFirstArchive(Ref<System::String> exceptArchive) override;
    bool HasArchive(int64_t archivedTime) override;
    // The path of the oldest archive by number (names that are not numbers after them, by text), not
    // counting passed-over ones and `exceptArchive`; null when there is none.
    Ref<System::String> FindFirstArchive(Ref<System::String> exceptArchive);

private:
    Ref<Oxbind::List<System::String>> ArchivesInAgeOrder(Ref<System::String> exceptArchive);

    Ref<IFileStore> m_FileStore;
    Ref<IFileSystem> m_FileSystem;
    Ref<IGameSessionInfoFactory> m_GameSessionInfoFactory;
    Ref<ISessionEventQueueFactory> m_SessionEventQueueFactory;
    // Archives that neither loaded nor could be deleted.
    Ref<Oxbind::HashSet<System::String>> m_PassedOver;
};
} // namespace QuarnEngine::Cloud::Analytics
