// Threaded loading: objects read on a loading thread wait in the thread activation queue until the
// main thread integrates them. Loading threads here are real threads; the integration budget's
// clock and the integration wait's sleep are replaced, so nothing waits on wall-clock time.

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include <gmock/gmock.h>

#include "Runtime/Serialize/TransferFunctions/TransferPPtr.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/Internal/Remapper.h"
#include "Runtime/Serialize/LoadProgress.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Tests/Runtime/Serialize/SerializedFile/SerializedFileTestFixture.h"

using ::testing::ElementsAre;

namespace
{
enum { kThreadedProbeClassID = 226 };

const char* const kStallMessage = "Stalling Integration because ThreadAwake for object is not completed";
const char* const kActivationErrorMessage = "Internal thread activation error. Activating object that has not been fully thread loaded.";

// A stored object that counts what happens to it: made, awakened on the loading thread, awakened
// on the main thread (and whether it could be found by id by then).
class ThreadedProbe : public Object
{
public:
    ThreadedProbe(MemLabelId label, ObjectCreationMode mode) : Object(label, mode) { s_Constructed.fetch_add(1); }

    static int GetClassIDStatic() { return kThreadedProbeClassID; }
    static const char* GetClassStringStatic() { return "ThreadedProbe"; }
    int GetClassIDVirtualInternal() const override { return kThreadedProbeClassID; }

    void AwakeFromLoadThreaded() override
    {
        m_ThreadedAwakes++;
        if (s_OnAwakeThreaded)
            s_OnAwakeThreaded(*this);
    }
    void AwakeFromLoad(AwakeFromLoadMode mode) override
    {
        m_Awakes++;
        m_AwakeMode = int(mode);
        m_FindableWhenAwakened = Object::IDToPointerNoThreadCheck(GetInstanceID()) == this;
        s_AwakeOrder.push_back(GetInstanceID());
    }

    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Object::Transfer(transfer);
        transfer.Transfer(m_Value, "m_Value");
        transfer.Transfer(m_Other, "m_Other");
    }

    int32_t m_Value = 0;
    PPtr<Object> m_Other;
    int m_ThreadedAwakes = 0;
    int m_Awakes = 0;
    int m_AwakeMode = -1;
    bool m_FindableWhenAwakened = false;

    static std::atomic<int> s_Constructed;
    static std::vector<int> s_AwakeOrder;
    // Runs on the loading thread inside AwakeFromLoadThreaded; set before the thread starts.
    static std::function<void(ThreadedProbe&)> s_OnAwakeThreaded;
};

std::atomic<int> ThreadedProbe::s_Constructed{0};
std::vector<int> ThreadedProbe::s_AwakeOrder;
std::function<void(ThreadedProbe&)> ThreadedProbe::s_OnAwakeThreaded;

Object* ProduceThreadedProbe(MemLabelId label, ObjectCreationMode mode)
{
    void* memory = QUARN_MALLOC_ALIGNED(label, sizeof(ThreadedProbe), 16);
    return new (memory) ThreadedProbe(label, mode);
}

void RegisterThreadedProbe()
{
    if (Object::ClassIDToRTTI(ClassID_Object) == nullptr)
        Object::RegisterClass();
    Object::RegisterClass(kThreadedProbeClassID, ClassID_Object, "ThreadedProbe", int(sizeof(ThreadedProbe)), &ProduceThreadedProbe, false);
}

// Each call of the budget clock advances it by one second.
std::atomic<int> gClockTicks{0};
double SteppingClock()
{
    return double(gClockTicks.fetch_add(1));
}
// The integration wait's sleep: either returns at once, or parks the loading thread until the test
// releases it, so that the main thread integrates without the waiting thread touching the queue.
std::atomic<bool> gSleepReturnsAtOnce{true};
std::atomic<int> gSleeps{0};
std::atomic<int> gReleases{0};
void TestSleep(double)
{
    const int sleep = ++gSleeps;
    while (!gSleepReturnsAtOnce && gReleases.load() < sleep)
        std::this_thread::yield();
}
void WaitUntilLoadingThreadSleeps()
{
    while (gSleeps.load() == gReleases.load())
        std::this_thread::yield();
}
void WakeLoadingThread()
{
    ++gReleases;
}

struct StoredProbe
{
    int32_t pathID;
    int32_t value;
    int32_t otherFileIndex = 0; // the stored reference: (local file index, path id), 0 = null
    int32_t otherPathID = 0;
};
} // namespace

QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(ThreadedProbe)

namespace
{
class ThreadedLoadingFixture : public SerializedFileFixture
{
protected:
    void SetUp() override
    {
        ThreadedProbe::s_Constructed = 0;
        ThreadedProbe::s_AwakeOrder.clear();
        ThreadedProbe::s_OnAwakeThreaded = nullptr;
        RegisterInitializeClassCallback(kThreadedProbeClassID, &RegisterThreadedProbe, nullptr, nullptr, nullptr);
        SerializedFileFixture::SetUp();
        PersistentManager::SetThreadedLoadingTimeFunctions(&SteppingClock, &TestSleep);
        gSleepReturnsAtOnce = true;
        gSleeps = 0;
        gReleases = 0;
    }
    void TearDown() override
    {
        PersistentManager::SetThreadedLoadingTimeFunctions(nullptr, nullptr);
        ThreadedProbe::s_OnAwakeThreaded = nullptr;
        SerializedFileFixture::TearDown();
    }

    void WriteProbes(const std::string& path, const std::vector<StoredProbe>& probes)
    {
        SerializedFileLayout layout;
        for (const StoredProbe& probe : probes)
        {
            SerializedFileLayout::StoredObject stored;
            stored.pathID = probe.pathID;
            stored.classID = stored.typeID = kThreadedProbeClassID;
            for (int32_t field : {probe.value, probe.otherFileIndex, probe.otherPathID})
                for (int byte = 0; byte < 4; byte++)
                    stored.data.push_back(uint8_t(uint32_t(field) >> (8 * byte)));
            layout.objects.push_back(stored);
        }
        dynamic_array<uint8_t> image(kMemSerialization);
        WriteSerializedFileImage(layout, image);
        ASSERT_TRUE(WriteWholeFile(m_DataFolder / path, image));
    }
    // Probes with path ids 1..count and values 100 + path id.
    void WriteProbes(const std::string& path, int count)
    {
        std::vector<StoredProbe> probes;
        for (int i = 1; i <= count; i++)
            probes.push_back(StoredProbe{i, 100 + i});
        WriteProbes(path, probes);
    }

    static PersistentManager& Manager() { return GetPersistentManager(); }
    static int IDOf(const std::string& path, int pathID) { return Manager().GetInstanceIDFromPathAndFileID(path, pathID); }
    static ThreadedProbe* Queued(int instanceID) { return static_cast<ThreadedProbe*>(Manager().GetFromActivationQueue(instanceID)); }
    static ThreadedProbe* Findable(int instanceID) { return static_cast<ThreadedProbe*>(Object::IDToPointerThreadSafe(instanceID)); }
    static void OnLoadingThread(const std::function<void()>& work)
    {
        std::thread loading(work);
        loading.join();
    }
    int CountMessages(const std::string& text) const
    {
        int count = 0;
        for (const std::string& message : Messages())
            count += message == text ? 1 : 0;
        return count;
    }
};

TEST(LoadProgress, OneItemAtATime)
{
    const struct
    {
        float total, share, processedBefore, processedAfter, written;
    } cases[] = {
        {4, 1.0f, 0, 1, 0.25f},
        {4, 0.5f, 3, 4, 0.5f},
        {4, 1.0f, 4, 4, 1.0f}, // never beyond the total
        {0, 0.5f, 0, 0, 1.0f}, // nothing to do counts as done
    };
    for (const auto& c : cases)
    {
        float written = -1.0f;
        LoadProgress progress;
        progress.progress = &written;
        progress.share = c.share;
        progress.totalItems = c.total;
        progress.processedItems = c.processedBefore;
        progress.ItemProcessed();
        EXPECT_EQ(c.processedAfter, progress.processedItems);
        EXPECT_EQ(c.written, written);
    }
    LoadProgress silent;
    silent.totalItems = 2;
    silent.ItemProcessed();
    EXPECT_EQ(1.0f, silent.processedItems);
}

TEST_F(ThreadedLoadingFixture, SceneFileGetsOneBlockOfIdsAndStaysHiddenUntilIntegrated)
{
    // Largest path id 7; path 1 refers to path 7 and path 3 to path 1.
    WriteProbes("level1", {{1, 10, 0, 7}, {3, 30, 0, 1}, {7, 70}});
    Manager().Lock();
    Manager().GetRemapper().SetHighestMemoryID(10020);
    Manager().Unlock();

    float written = -1.0f;
    LoadProgress progress;
    progress.progress = &written;
    AwakeFromLoadQueue sceneQueue(kMemTempAlloc);
    int result = -1;
    OnLoadingThread([&] {
        Manager().Lock();
        result = Manager().LoadFileCompletelyThreaded("level1", nullptr, nullptr, -1, true, &progress);
        Manager().Unlock();
    });
    ASSERT_EQ(0, result);
    EXPECT_EQ(3.0f, progress.totalItems);
    EXPECT_EQ(3.0f, progress.processedItems);
    EXPECT_EQ(1.0f, written);

    // base 10022: ids 10022 + 2 * path id; the block ends at 10036 and the range is gone again.
    EXPECT_EQ(10036, Manager().GetRemapper().GetHighestMemoryID());
    EXPECT_FALSE(Manager().GetRemapper().IsInPreallocatedRange(10024));
    SerializedObjectIdentifier identifier;
    EXPECT_FALSE(Manager().InstanceIDToSerializedObjectIdentifier(10024, identifier));

    const int ids[] = {10024, 10028, 10036};
    const int values[] = {10, 30, 70};
    for (int i = 0; i < 3; i++)
    {
        SCOPED_TRACE(ids[i]);
        EXPECT_EQ(nullptr, Findable(ids[i]));
        EXPECT_TRUE(Manager().FindInActivationQueue(ids[i]));
        ThreadedProbe* probe = Queued(ids[i]);
        ASSERT_NE(nullptr, probe);
        EXPECT_EQ(values[i], probe->m_Value);
        EXPECT_FALSE(probe->IsPersistent());
        EXPECT_EQ(1, probe->m_ThreadedAwakes);
        EXPECT_EQ(0, probe->m_Awakes);
    }
    // References inside the scene resolved through the block.
    EXPECT_EQ(10036, Queued(10024)->m_Other.GetInstanceID());
    EXPECT_EQ(10024, Queued(10028)->m_Other.GetInstanceID());
    ThreadedProbe* first = Queued(10024);

    // The scene's own queue takes everything; the main thread registers and awakens it as a whole.
    OnLoadingThread([&] {
        Manager().Lock();
        Manager().PrepareAllThreadedObjectsStep1(sceneQueue);
        Manager().Unlock();
    });
    EXPECT_FALSE(Manager().HasThreadedObjectsToIntegrate());
    EXPECT_FALSE(Manager().FindInActivationQueue(10024));
    EXPECT_EQ(nullptr, Findable(10024));
    Manager().IntegrateAllThreadedObjectsStep2(sceneQueue);

    EXPECT_THAT(ThreadedProbe::s_AwakeOrder, ElementsAre(10024, 10028, 10036));
    for (int id : ids)
    {
        ThreadedProbe* probe = Findable(id);
        ASSERT_NE(nullptr, probe) << id;
        EXPECT_EQ(1, probe->m_Awakes);
        EXPECT_EQ(kDidLoadFromDisk | kDidLoadThreaded, probe->m_AwakeMode);
        EXPECT_TRUE(probe->m_FindableWhenAwakened);
    }
    EXPECT_EQ(first, Findable(10024));
    EXPECT_EQ(Findable(10036), static_cast<Object*>(first->m_Other));
    EXPECT_EQ(3, ThreadedProbe::s_Constructed.load());
}

TEST_F(ThreadedLoadingFixture, AssetFileReadsWhatIsNeitherLoadedNorQueued)
{
    WriteProbes("shared.assets", 4);
    const int loaded = IDOf("shared.assets", 2);
    ASSERT_NE(nullptr, static_cast<Object*>(PPtr<Object>(loaded)));
    ASSERT_EQ(1, ThreadedProbe::s_Constructed.load());

    const int pathIDs[] = {1, 2, 4};
    int instanceIDs[3] = {-1, -1, -1};
    LoadProgress progress;
    progress.totalItems = 3;
    int result = -1, missing = -1;
    OnLoadingThread([&] {
        result = Manager().LoadFileCompletelyThreaded("shared.assets", pathIDs, instanceIDs, 3, false, &progress);
        missing = Manager().LoadFileCompletelyThreaded("missing.assets", nullptr, nullptr, -1, false, nullptr);
    });
    EXPECT_EQ(0, result);
    EXPECT_EQ(1, missing);
    // Ids come from the file's identities; the loaded one was left out.
    EXPECT_EQ(IDOf("shared.assets", 1), instanceIDs[0]);
    EXPECT_EQ(0, instanceIDs[1]);
    EXPECT_EQ(IDOf("shared.assets", 4), instanceIDs[2]);
    EXPECT_EQ(3.0f, progress.processedItems);
    EXPECT_EQ(3, ThreadedProbe::s_Constructed.load());
    EXPECT_TRUE(Queued(instanceIDs[0])->IsPersistent());

    Manager().IntegrateAllThreadedObjects();
    EXPECT_EQ(101, Findable(instanceIDs[0])->m_Value);
    EXPECT_EQ(104, Findable(instanceIDs[2])->m_Value);
    EXPECT_EQ(nullptr, Findable(IDOf("shared.assets", 3)));
}

TEST_F(ThreadedLoadingFixture, BulkLoadSkipsLoadedQueuedZeroAndRepeatedIds)
{
    WriteProbes("bulk.assets", 5);
    const int loaded = IDOf("bulk.assets", 1), queued = IDOf("bulk.assets", 2), fresh = IDOf("bulk.assets", 3);
    const int unknown = 999998;
    ASSERT_NE(nullptr, static_cast<Object*>(PPtr<Object>(loaded)));
    ThreadedProbe* queuedProbe = nullptr;
    OnLoadingThread([&] { queuedProbe = static_cast<ThreadedProbe*>(Manager().ReadObjectThreaded(queued)); });
    ASSERT_NE(nullptr, queuedProbe);
    ASSERT_EQ(2, ThreadedProbe::s_Constructed.load());

    const int ids[] = {loaded, queued, 0, fresh, fresh, unknown};
    float written = -1.0f;
    LoadProgress progress;
    progress.progress = &written;
    progress.totalItems = 6;
    OnLoadingThread([&] { Manager().LoadObjectsThreaded(ids, 6, &progress); });
    // Only the fresh id was read, once; every id counted.
    EXPECT_EQ(3, ThreadedProbe::s_Constructed.load());
    EXPECT_EQ(6.0f, progress.processedItems);
    EXPECT_EQ(1.0f, written);
    EXPECT_EQ(queuedProbe, Queued(queued));
    ASSERT_NE(nullptr, Queued(fresh));

    // The on-demand set lives for one bulk load; the queue keeps both objects.
    OnLoadingThread([&] { Manager().LoadObjectsThreaded(ids, 0, nullptr); });
    EXPECT_TRUE(Manager().FindInActivationQueue(queued));
    Manager().IntegrateAllThreadedObjects();
    EXPECT_EQ(queuedProbe, Findable(queued));
    EXPECT_EQ(1, queuedProbe->m_Awakes);
    EXPECT_EQ(1, Findable(fresh)->m_Awakes);
    EXPECT_EQ(3, ThreadedProbe::s_Constructed.load());
}

TEST_F(ThreadedLoadingFixture, IntegrationHonoursTheAllowFlagAndTheBudget)
{
    WriteProbes("budget.assets", 6);
    std::vector<int> ids;
    for (int i = 1; i <= 6; i++)
        ids.push_back(IDOf("budget.assets", i));
    OnLoadingThread([&] { Manager().LoadObjectsThreaded(ids.data(), 6, nullptr); });

    // Nobody allows it: nothing is integrated, whatever the budget.
    Manager().IntegrateThreadedObjects(100.0f);
    EXPECT_TRUE(Manager().HasThreadedObjectsToIntegrate());
    EXPECT_TRUE(ThreadedProbe::s_AwakeOrder.empty());

    gSleepReturnsAtOnce = false;
    std::thread loading([&] { Manager().AllowIntegrationWithTimeoutAndWait(); });
    WaitUntilLoadingThreadSleeps();
    // A budget of 0 still integrates one object.
    Manager().IntegrateThreadedObjects(0.0f);
    EXPECT_EQ(1u, ThreadedProbe::s_AwakeOrder.size());
    // The clock moves one second per reading: 2.5 s allow three objects.
    Manager().IntegrateThreadedObjects(2.5f);
    EXPECT_EQ(4u, ThreadedProbe::s_AwakeOrder.size());
    Manager().IntegrateThreadedObjects(0.0f);
    EXPECT_EQ(5u, ThreadedProbe::s_AwakeOrder.size());
    Manager().IntegrateThreadedObjects(100.0f);
    WakeLoadingThread();
    loading.join();
    EXPECT_EQ(ids, ThreadedProbe::s_AwakeOrder);
    EXPECT_FALSE(Manager().HasThreadedObjectsToIntegrate());
    for (int id : ids)
    {
        EXPECT_EQ(kDidLoadFromDisk | kDidLoadThreaded, Findable(id)->m_AwakeMode);
        EXPECT_TRUE(Findable(id)->m_FindableWhenAwakened);
    }

    // The wait is over: the flag is down again.
    WriteProbes("later.assets", 1);
    const int later = IDOf("later.assets", 1);
    OnLoadingThread([&] { Manager().LoadObjectsThreaded(&later, 1, nullptr); });
    Manager().IntegrateThreadedObjects(100.0f);
    EXPECT_EQ(nullptr, Findable(later));
    EXPECT_TRUE(Manager().HasThreadedObjectsToIntegrate());
}

TEST_F(ThreadedLoadingFixture, StalledHeadEntryLogsAndIntegratesNothing)
{
    WriteProbes("stall.assets", 1);
    const int ready = IDOf("stall.assets", 1);
    ThreadedAwakeData* head = Manager().CreateThreadActivationQueueEntry(4242);
    OnLoadingThread([&] { Manager().LoadObjectsThreaded(&ready, 1, nullptr); });
    ASSERT_NE(nullptr, Queued(ready));

    gSleepReturnsAtOnce = false;
    std::thread loading([&] { Manager().AllowIntegrationWithTimeoutAndWait(); });
    WaitUntilLoadingThreadSleeps();
    Manager().IntegrateThreadedObjects(100.0f);
    Manager().IntegrateThreadedObjects(100.0f);
    EXPECT_EQ(2, CountMessages(kStallMessage));
    EXPECT_EQ(nullptr, Findable(ready));
    EXPECT_TRUE(Manager().FindInActivationQueue(4242));

    // Once the head completes (here without an object) the queue moves on.
    head->completed = true;
    Manager().IntegrateThreadedObjects(100.0f);
    WakeLoadingThread();
    loading.join();
    EXPECT_EQ(2, CountMessages(kStallMessage));
    ASSERT_NE(nullptr, Findable(ready));
    EXPECT_EQ(1, Findable(ready)->m_Awakes);
    EXPECT_FALSE(Manager().FindInActivationQueue(4242));
}

TEST_F(ThreadedLoadingFixture, AnObjectStillBeingReadIsNeverReadASecondTime)
{
    // While the loading thread awakens an object it reads, the object asks for itself: through
    // the main-thread read (the activation error: answered with null) and through the threaded
    // read (answered with the object itself). Neither reads a second copy under the same id.
    WriteProbes("self.assets", 2);
    const int throughReadObject = IDOf("self.assets", 1), throughThreaded = IDOf("self.assets", 2);
    struct Seen
    {
        Object* answer = reinterpret_cast<Object*>(1);
        bool available = false;
        bool queued = false;
    };
    std::map<int, Seen> seen;
    ThreadedProbe::s_OnAwakeThreaded = [&](ThreadedProbe& probe) {
        Seen& s = seen[probe.GetInstanceID()];
        s.available = Manager().IsObjectAvailable(probe.GetInstanceID());
        s.queued = Manager().FindInActivationQueue(probe.GetInstanceID());
        s.answer = probe.GetInstanceID() == throughReadObject ? Manager().ReadObject(throughReadObject)
                                                              : Manager().ReadObjectThreaded(throughThreaded);
    };
    const int ids[] = {throughReadObject, throughThreaded};
    OnLoadingThread([&] { Manager().LoadObjectsThreaded(ids, 2, nullptr); });
    ThreadedProbe::s_OnAwakeThreaded = nullptr;

    EXPECT_EQ(2, ThreadedProbe::s_Constructed.load());
    EXPECT_EQ(1, CountMessages(kActivationErrorMessage));
    EXPECT_EQ(nullptr, seen[throughReadObject].answer);
    EXPECT_EQ(Queued(throughThreaded), seen[throughThreaded].answer);
    for (int id : ids)
    {
        EXPECT_TRUE(seen[id].available) << id;
        EXPECT_TRUE(seen[id].queued) << id;
    }

    // The main thread asks for the queued objects: it gets the one copy, awakened once.
    for (int id : ids)
    {
        ThreadedProbe* queued = Queued(id);
        Object* answer = PPtr<Object>(id);
        EXPECT_EQ(queued, answer) << id;
        EXPECT_EQ(1, queued->m_Awakes);
        EXPECT_EQ(kDidLoadFromDisk | kDidLoadThreaded, queued->m_AwakeMode);
        EXPECT_EQ(queued, Findable(id));
    }
    EXPECT_EQ(2, ThreadedProbe::s_Constructed.load());
    EXPECT_EQ(2, Object::FindAllDerivedObjects(kThreadedProbeClassID, nullptr, false));
}

TEST_F(ThreadedLoadingFixture, StressLoadingWhileTheMainThreadIntegratesAndAsks)
{
    const int kCount = 1000;
    WriteProbes("stress.assets", kCount);
    std::vector<int> ids;
    for (int i = 1; i <= kCount; i++)
        ids.push_back(IDOf("stress.assets", i));

    std::atomic<bool> done{false};
    std::thread loading([&] {
        LoadProgress progress;
        progress.totalItems = float(kCount);
        Manager().LoadObjectsThreaded(ids.data(), kCount, &progress);
        Manager().AllowIntegrationWithTimeoutAndWait();
        done = true;
    });

    // Per frame: integrate within the budget, then ask for one queued object directly (from the
    // back of the queue, so that it is not the next one to be integrated anyway).
    int asked = 0;
    size_t cursor = ids.size();
    while (!done)
    {
        std::this_thread::yield();
        Manager().IntegrateThreadedObjects(2.0f);
        while (cursor > 0 && !Manager().FindInActivationQueue(ids[cursor - 1]) && Findable(ids[cursor - 1]) != nullptr)
            cursor--;
        if (cursor > 0 && Manager().FindInActivationQueue(ids[cursor - 1]))
        {
            Object* answer = PPtr<Object>(ids[cursor - 1]);
            ASSERT_NE(nullptr, answer);
            EXPECT_EQ(ids[cursor - 1], answer->GetInstanceID());
            asked++;
            cursor--;
        }
    }
    loading.join();
    Manager().IntegrateAllThreadedObjects();

    EXPECT_GT(asked, 0);
    EXPECT_EQ(kCount, ThreadedProbe::s_Constructed.load());
    EXPECT_EQ(kCount, Object::FindAllDerivedObjects(kThreadedProbeClassID, nullptr, false));
    EXPECT_EQ(size_t(kCount), ThreadedProbe::s_AwakeOrder.size());
    for (int i = 0; i < kCount; i++)
    {
        ThreadedProbe* probe = Findable(ids[i]);
        ASSERT_NE(nullptr, probe) << i;
        EXPECT_EQ(101 + i, probe->m_Value);
        EXPECT_EQ(1, probe->m_ThreadedAwakes);
        EXPECT_EQ(1, probe->m_Awakes);
        EXPECT_TRUE(probe->m_FindableWhenAwakened);
    }
    EXPECT_FALSE(Manager().HasThreadedObjectsToIntegrate());
}
} // namespace
