// The event manager over the file store: queues, archives, batches, acknowledgements, and damaged or
// many archives.
#include <filesystem>
#include <fstream>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/DateTime.h"
#include "Platform/Oxbind/Exception.h"
#include "Platform/Oxbind/File.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/Logger.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/QuarnLogger.h"
#include "Tests/Scripts/QuarnEngine.Cloud.Analytics/EventTestSupport.h"

using namespace Oxbind;
using namespace AnalyticsTests;
using namespace QuarnEngine::Cloud::Analytics;
using System::DateTime;
using System::DateTimeKind;
using System::String;
namespace fs = std::filesystem;

namespace AnalyticsTests
{
// The device's file system, except that the folder named `undeletable` cannot be deleted.
class UndeletableFileSystem final : public FileSystem
{
    OXBIND_CLASS(UndeletableFileSystem, FileSystem)
public:
    Ref<String> undeletable;
    void DirectoryDelete(Ref<String> path, bool recursive) override
    {
        // Compares the last part of the path only, so the folder is found under whatever root the
        // store uses.
        if (System::IO::Path::GetFileName(path) == undeletable)
            ThrowNew<System::IO::IOException>("injected");
        // Every other folder is really deleted, so the cases can check the disk afterwards.
        FileSystem::DirectoryDelete(path, recursive);
    }
};
} // namespace AnalyticsTests

OXBIND_DEFINE_CLASS(AnalyticsTests, UndeletableFileSystem)
void AnalyticsTests::UndeletableFileSystem::Bind(ClassBuilder<UndeletableFileSystem>& c)
{
    c.Override("DirectoryDelete", &UndeletableFileSystem::DirectoryDelete);
}

namespace
{
// The pinned time, 2024-01-01 00:00 UTC. It is both the "ts" of the events and the name of the
// first archive folder written.
constexpr int64_t kT = 1704067200000;
const std::string kTs = std::to_string(kT);

class EventManagerTest : public PinnedClockTest
{
protected:
    // Sends the analytics warnings to the engine log so that they can be counted. The log is
    // cleared last, so setting this up adds nothing to the count.
    void LogWarnings()
    {
        Logger::EnableLogging = true;
        Logger::SetLogLevel(2);
        Logger::set_loggerInstance(New<QuarnLogger>());
        EngineLog().clear();
    }
    static int Warnings()
    {
        int n = 0;
        // Level 1 is a warning; the comparison adds 1 for such a line and 0 for any other.
        for (const LoggedLine& line : EngineLog())
            n += line.level == 1;
        return n;
    }
};

// The exact stored text of Numbered(n). It serves as expected output and also as input for
// archives written by hand, so it must match the serializer byte for byte.
std::string Custom(int n)
{
    return "{\"type\":\"custom\",\"ts\":" + kTs + ",\"name\":\"e" + std::to_string(n) + "\"}";
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// The form kept on disk, which has "count_high_priority" at its end. The header of a batch has the
// same fields without that count.
std::string SessionText(int64_t sessionId)
{
    return "{\"appid\":\"app\",\"userid\":\"user\",\"sessionid\":" + std::to_string(sessionId) +
           ",\"platform\":\"IPhonePlayer\",\"sdk_ver\":\"1.8.2\",\"count_high_priority\":0}";
}

// An archive folder written as the manager writes one; `events` null leaves out "e<name>".
void WriteArchive(const EventStorage& s, const std::string& name, const std::string* session, const char* events)
{
    // Archive 100 is the folder "100" holding "s100", the session info, and "e100", one event text
    // per line. A null `session` leaves the first file out, to make an archive that cannot be
    // read.
    const std::string dir = s.Root() + "/" + name;
    fs::create_directories(dir);
    if (session != nullptr)
        WriteFile(dir + "/s" + name, *session);
    if (events != nullptr)
        WriteFile(dir + "/e" + name, events);
}

TEST_F(EventManagerTest, ABatchIsTheHeaderAndTheOldestStoredTextsInQueueOrder)
{
    EventStorage s;
    Ref<EventManager> manager = s.NewManager();
    EXPECT_FALSE(manager->IsReady());
    EXPECT_EQ(0, manager->GetActiveSessionId());
    EXPECT_FALSE(manager->QueueEvent(Numbered(0))) << "refused before Start";
    manager->Start("app"_s, "user"_s, 7);
    EXPECT_TRUE(manager->IsReady());
    EXPECT_EQ(7, manager->GetActiveSessionId());
    ASSERT_TRUE(manager->QueueEvent(Numbered(1)));
    // The one high-priority event of the three. It alone causes a write to disk and keeps the
    // batch from waiting for company.
    ASSERT_TRUE(manager->QueueEvent(New<AppStartEvent>()));
    ASSERT_TRUE(manager->QueueEvent(Numbered(2)));
    // The copy on disk already holds the first two events. Were it counted as a source, they would
    // be sent twice.
    EXPECT_EQ(3, manager->GetTotalNumbOfEvents()) << "the running session's own archive is not a source";
    EXPECT_FALSE(manager->ShouldWaitForGroupedData()) << "a high-priority event waits";

    // Started at -1 so that an output left unwritten cannot pass for a real 0 or 1.
    int32_t n = -1, highPriority = -1;
    Ref<String> batch = manager->GetDataBlock(30, n, highPriority);
    EXPECT_EQ("{\"header\":{\"appid\":\"app\",\"userid\":\"user\",\"sessionid\":7,\"platform\":\"IPhonePlayer\",\"sdk_ver\":\"1.8.2\"},"
              "\"events\":[" + Custom(1) + ",{\"type\":\"appStart\",\"ts\":" + kTs + "}," + Custom(2) + "]}",
              Utf8(batch));
    EXPECT_EQ(3, n);
    EXPECT_EQ(1, highPriority);
    EXPECT_EQ(3, manager->GetTotalNumbOfEvents()) << "taken, not removed";
    // ":2" is the first plain event and the high-priority one. The third event came after the
    // write and exists in memory only.
    EXPECT_EQ(std::vector<std::string>{kTs + ":2"}, s.Archives()) << "the high-priority event wrote the queue as it stood";

    // The counts from GetDataBlock are handed back unchanged; they tell how many events go and by
    // how much the high-priority count falls.
    manager->OnDataBlockConsumed(n, highPriority);
    EXPECT_EQ(0, manager->GetTotalNumbOfEvents());
    EXPECT_EQ(0, manager->get_ActiveGameSessionInfo()->get_countHighPriority());
    EXPECT_TRUE(s.Archives().empty()) << "the emptied session's copy on disk goes";
    // An empty source gives a null batch and sets the count to 0, so the 3 from the earlier batch
    // does not linger in `n`.
    EXPECT_EQ(nullptr, manager->GetDataBlock(30, n, highPriority));
    EXPECT_EQ(0, n);

    // The header is written, not patched: a value that looks like the placeholder stays a value.
    Ref<EventManager> other = s.NewManager();
    // The application id is a text that building the batch by replacement would hit, putting the
    // events inside the header.
    other->Start("EventDataPlaceHolder"_s, "user"_s, 8);
    other->QueueEvent(Numbered(3));
    EXPECT_EQ("{\"header\":{\"appid\":\"EventDataPlaceHolder\",\"userid\":\"user\",\"sessionid\":8,\"platform\":\"IPhonePlayer\","
              "\"sdk_ver\":\"1.8.2\"},\"events\":[" + Custom(3) + "]}",
              Utf8(other->GetDataBlock(5, n, highPriority)));
    // An acknowledgement with more high-priority events than counted leaves the count alone.
    other->OnDataBlockConsumed(1, 1);
    // The queued event was a plain one, so the count was 0 and must not drop to -1. The event
    // itself is still removed.
    EXPECT_EQ(0, other->get_DispatchGameSessionInfo()->get_countHighPriority());
    EXPECT_EQ(0, other->GetTotalNumbOfEvents());
}

TEST_F(EventManagerTest, AFullQueueIsArchivedAndTheSessionGoesOnInAFreshOne)
{
    EventStorage s;
    Ref<EventManager> manager = s.NewManager();
    manager->Start("app"_s, "user"_s, 7);
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(manager->QueueEvent(Numbered(i)));
    EXPECT_TRUE(s.Archives().empty()) << "plain events stay in memory";
    // The queue holds 300 events. The next one does not fit, so the full queue is written out
    // first and this event opens a new queue.
    ASSERT_TRUE(manager->QueueEvent(Numbered(300)));

    EXPECT_EQ(std::vector<std::string>{kTs + ":300"}, s.Archives());
    EXPECT_EQ(SessionText(7), FileBytes(s.Root() + "/" + kTs + "/s" + kTs)) << "the full form";
    EXPECT_EQ(Custom(0), s.EventLines(kTs).front());
    EXPECT_EQ(Custom(299), s.EventLines(kTs).back());
    EXPECT_TRUE(manager->get_DispatchingFromArchivedQueue());
    // 300 and not 301: the total covers the current source, while event 300 waits in the running
    // queue.
    EXPECT_EQ(300, manager->GetTotalNumbOfEvents()) << "the full queue stays the source";
    Ref<IGameSessionInfo> running = manager->get_ActiveGameSessionInfo();
    EXPECT_EQ(1, manager->get_ActiveSessionEventQueue()->get_Count());
    // An archived time of 0 marks a session with no copy on disk. The new session info must not
    // take over the time of the archive just written, or the next write would land in that folder.
    EXPECT_EQ(0, running->get_archivedTime());
    EXPECT_EQ(7, running->get_sessionId());
    EXPECT_EQ("app", Utf8(running->get_appId()));
    EXPECT_EQ("user", Utf8(running->get_userId()));

    // A high-priority event raises the count and writes the running queue whole, under a time of its own
    // even within the same millisecond.
    ASSERT_TRUE(manager->QueueEvent(New<AppStartEvent>()));
    EXPECT_EQ(1, running->get_countHighPriority());
    // The clock stands still, so the name kT is already taken and the next free number, kT + 1, is
    // used.
    const std::string second = std::to_string(kT + 1);
    EXPECT_EQ((std::vector<std::string>{kTs + ":300", second + ":2"}), s.Archives());
    EXPECT_NE(std::string::npos, FileBytes(s.Root() + "/" + second + "/s" + second).find("\"count_high_priority\":1"));
    // A cache-immediately event writes it again without counting.
    ASSERT_TRUE(manager->QueueEvent(New<UserInfoEvent>()));
    EXPECT_EQ(1, running->get_countHighPriority());
    // The count in the second archive grows from 2 to 3 under the same name: the running queue is
    // rewritten whole and not added as another archive.
    EXPECT_EQ((std::vector<std::string>{kTs + ":300", second + ":3"}), s.Archives());

    // After a pause every unsent event is on disk, the running queue is empty and the oldest archive is
    // the source.
    ASSERT_TRUE(manager->QueueEvent(Numbered(301)));
    // Event 301 is plain and so far only in memory; the pause is what brings it to disk, as the
    // fourth line of the second archive.
    manager->Pause();
    EXPECT_EQ((std::vector<std::string>{kTs + ":300", second + ":4"}), s.Archives());
    EXPECT_EQ(Custom(301), s.EventLines(second).back());
    EXPECT_EQ(0, manager->get_ActiveSessionEventQueue()->get_Count());
    // The session running after the pause starts clean. Its old count and time now belong to the
    // archive.
    EXPECT_EQ(0, running->get_archivedTime());
    EXPECT_EQ(0, running->get_countHighPriority());
    EXPECT_EQ(kT, manager->get_DispatchGameSessionInfo()->get_archivedTime());

    // While an archive is the source, a full running queue is archived and emptied.
    s.config->maxNumbOfEventInQueue = 2;
    manager->QueueEvent(Numbered(400));
    manager->QueueEvent(Numbered(401));
    manager->QueueEvent(Numbered(402));
    const std::string third = std::to_string(kT + 2);
    EXPECT_EQ((std::vector<std::string>{kTs + ":300", second + ":4", third + ":2"}), s.Archives());
    EXPECT_EQ(1, manager->get_ActiveSessionEventQueue()->get_Count());
    EXPECT_EQ(0, manager->get_ActiveGameSessionInfo()->get_archivedTime());
}

TEST_F(EventManagerTest, ArchivesGoOldestFirstByNumberAndLeaveWhenAcknowledgedOrUnreadable)
{
    EventStorage s;
    const std::string session = SessionText(1);
    // Listed by text, "100" comes before "20".
    WriteArchive(s, "100", &session, (Custom(100) + "\n").c_str());
    // By number 20 is older than 100, so it must be served first although its name sorts later as
    // text.
    WriteArchive(s, "20", &session, (Custom(20) + "\n" + Custom(21) + "\n").c_str());
    // The lowest number of all, so the search meets it first. Without session info no header can
    // be built, and Start deletes it.
    WriteArchive(s, "5", nullptr, (Custom(5) + "\n").c_str());
    Ref<EventManager> manager = s.NewManager();
    manager->Start("app"_s, "user"_s, 9);
    EXPECT_EQ((std::vector<std::string>{"100:1", "20:2"}), s.Archives()) << "the archive without its session info went";
    EXPECT_TRUE(manager->get_DispatchingFromArchivedQueue());
    EXPECT_FALSE(manager->ShouldWaitForGroupedData()) << "archived events are never held back";
    // This event belongs to session 9 and has to wait until both archives are gone.
    manager->QueueEvent(Numbered(1));

    int32_t n = 0, highPriority = 0;
    // Asks for one of the two events in archive 20, to check that an archive can be sent in parts.
    Ref<String> batch = manager->GetDataBlock(1, n, highPriority);
    EXPECT_NE(std::string::npos, Utf8(batch).find("\"sessionid\":1,")) << "the archived session's header";
    EXPECT_NE(std::string::npos, Utf8(batch).find("\"events\":[" + Custom(20) + "]"));
    manager->OnDataBlockConsumed(n, highPriority);
    EXPECT_EQ((std::vector<std::string>{"100:1", "20:1"}), s.Archives()) << "what is left is written back";
    // Five are allowed but one comes: a batch is not filled up from the next archive, as its
    // single header can name just one session.
    manager->GetDataBlock(5, n, highPriority);
    manager->OnDataBlockConsumed(n, highPriority);
    EXPECT_EQ(std::vector<std::string>{"100:1"}, s.Archives()) << "the emptied archive's folder goes";
    EXPECT_NE(std::string::npos, Utf8(manager->GetDataBlock(5, n, highPriority)).find(Custom(100)));
    manager->OnDataBlockConsumed(n, highPriority);
    EXPECT_TRUE(s.Archives().empty());
    EXPECT_FALSE(manager->get_DispatchingFromArchivedQueue());
    EXPECT_EQ(1, manager->GetTotalNumbOfEvents()) << "then the running session";
    // One plain event in the running session is too few to send alone, unlike the single archived
    // events before it.
    EXPECT_TRUE(manager->ShouldWaitForGroupedData());
}

TEST_F(EventManagerTest, TheAcknowledgementRemovesTheEventsOfItsBatchWhereverTheyNowAre)
{
    EventStorage s;
    Ref<EventManager> manager = s.NewManager();
    manager->Start("app"_s, "user"_s, 7);
    for (int i = 0; i < 3; ++i)
        manager->QueueEvent(Numbered(i));
    int32_t n = 0, highPriority = 0;
    // Takes events 0 and 1 and leaves event 2 behind in the same queue.
    manager->GetDataBlock(2, n, highPriority);
    // The pause moves the running events to an archive, which becomes the source, before the reply.
    manager->Pause();
    EXPECT_EQ(std::vector<std::string>{kTs + ":3"}, s.Archives());
    // Now the running queue has an event of its own. An acknowledgement that simply cut two events
    // from the running queue would lose this one and keep the sent ones.
    manager->QueueEvent(Numbered(3));
    manager->OnDataBlockConsumed(n, highPriority);
    EXPECT_EQ((std::vector<std::string>{Custom(2)}), s.EventLines(kTs)) << "exactly the two sent events went";
    EXPECT_EQ(1, manager->get_ActiveSessionEventQueue()->get_Count()) << "not the head of the running queue";

    // A reply for a batch whose events are gone from every queue removes nothing.
    manager->GetDataBlock(1, n, highPriority);
    // Swaps the event of the batch for another one. The number of queued events is the same as
    // before, so only a comparison of the events can tell that the sent one is gone.
    manager->get_DispatchSessionEventQueue()->PurgeQueue();
    manager->get_DispatchSessionEventQueue()->QueueEvent(String::New(Custom(9)));
    manager->OnDataBlockConsumed(n, highPriority);
    EXPECT_EQ(1, manager->GetTotalNumbOfEvents());
    // Nor does a reply without a batch.
    manager->OnDataBlockConsumed(1, 0);
    // The batch before was finished by its own reply, so this second reply has nothing to refer
    // to.
    EXPECT_EQ(1, manager->GetTotalNumbOfEvents());
}

TEST_F(EventManagerTest, DamagedArchivesAreDeletedAndDamagedLinesDroppedEachWithAWarning)
{
    EventStorage s;
    LogWarnings();
    const std::string session = SessionText(3);
    const std::string garbageSession = "{\"appid\":";
    // Five kinds of damage: 10 has no event file, 11 an empty one, 12 good and bad lines mixed, 13
    // session info cut short, and 14 only bad lines.
    WriteArchive(s, "10", &session, nullptr);
    WriteArchive(s, "11", &session, "");
    // Of the eight lines five are dropped: the plain text, the prefix with no valid number, two
    // objects on one line, a prefix with nothing after it, and the last one cut short. Events 1, 3
    // and 4 remain.
    WriteArchive(s, "12", &session,
                 (Custom(1) + "\nnot json\n<0xZZ>" + Custom(2) + "\n<0x1>" + Custom(3) + "\n{\"a\":1}{\"b\":2}\n<0x2>\n" + Custom(4) +
                  "\n{\"type\":\"custom\",\"ts\":17")
                     .c_str());
    WriteArchive(s, "13", &garbageSession, (Custom(5) + "\n").c_str());
    WriteArchive(s, "14", &session, "[1]\n\n");
    Ref<EventManager> manager = s.NewManager();
    manager->Start("app"_s, "user"_s, 9);

    // The search stops at 12, the first archive that can serve, so 13 and 14 are still untouched.
    // The bad lines of 12 are dropped in memory while its file keeps all eight.
    EXPECT_EQ((std::vector<std::string>{"12:8", "13:1", "14:2"}), s.Archives()) << "no \"e\" and an empty \"e\" went";
    EXPECT_EQ(2 + 5, Warnings()) << "two archives and five lines";
    int32_t n = 0, highPriority = 0;
    Ref<String> batch = manager->GetDataBlock(30, n, highPriority);
    EXPECT_EQ(3, n);
    // The one high-priority event is number 3, marked by its <0x1> prefix. The prefix is taken off
    // before the text goes into the batch.
    EXPECT_EQ(1, highPriority);
    EXPECT_NE(std::string::npos, Utf8(batch).find("\"events\":[" + Custom(1) + "," + Custom(3) + "," + Custom(4) + "]"));
    EngineLog().clear();
    // Emptying 12 makes the manager look for the next source, and only then are 13 and 14 read and
    // deleted.
    manager->OnDataBlockConsumed(n, highPriority);
    EXPECT_TRUE(s.Archives().empty()) << "12 was emptied, 13 and 14 do not read";
    EXPECT_EQ(2 + 2, Warnings()) << "14's two lines, then the two archives";
    EXPECT_FALSE(manager->get_DispatchingFromArchivedQueue());
}

TEST_F(EventManagerTest, AnArchiveThatCannotBeDeletedIsPassedOverAndTenThousandEndTheSearch)
{
    EventStorage s;
    LogWarnings();
    Ref<UndeletableFileSystem> fileSystem = New<UndeletableFileSystem>();
    fileSystem->undeletable = "7"_s;
    // An empty event file and no session info make this archive unreadable, and its low number
    // puts it ahead of 8. The search tries to delete it, fails, and has to go on.
    WriteArchive(s, "7", nullptr, "");
    const std::string session = SessionText(4);
    WriteArchive(s, "8", &session, (Custom(8) + "\n").c_str());
    Ref<ArchiveManager> archives = New<ArchiveManager>(s.store, fileSystem, New<GameSessionInfoFactory>(), New<SessionEventQueueFactory>());
    Ref<IGameSessionInfo> info;
    ASSERT_NE(nullptr, archives->GetFirstArchiveSession(info, nullptr));
    EXPECT_EQ(4, info->get_sessionId());
    EXPECT_EQ(1, Warnings());
    EXPECT_TRUE(fs::exists(s.Root() + "/7"));
    // The folder is still on disk, so the archive manager must remember the failed deletion, or
    // every search would try again and warn again.
    EXPECT_NE(nullptr, archives->GetFirstArchiveSession(info, nullptr));
    EXPECT_EQ(1, Warnings()) << "not tried again";
    // With 8 left out by name only 7 remains, and that one is passed over, so the result is null
    // and not an error.
    EXPECT_EQ(nullptr, archives->GetFirstArchiveSession(info, "8"_s)) << "nothing else to serve";

    // Ten thousand unreadable archives and one readable, newest, one.
    Logger::ResetProcessState();
    EventStorage many;
    // Bare folders with neither file in them. All have lower numbers than 10001, so each is older
    // than the one archive that can be read.
    for (int i = 1; i <= 10000; ++i)
        fs::create_directories(many.Root() + "/" + std::to_string(i));
    WriteArchive(many, "10001", &session, (Custom(1) + "\n").c_str());
    Ref<EventManager> manager = many.NewManager();
    manager->Start("app"_s, "user"_s, 9);
    EXPECT_EQ(std::vector<std::string>{"10001:1"}, many.Archives());
    // No event was queued in this session, so the one counted comes from archive 10001: it was
    // reached and became the source.
    EXPECT_EQ(1, manager->GetTotalNumbOfEvents());
}
} // namespace
