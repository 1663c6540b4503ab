// Threads attached to the run time: allocation while other threads collect, attachment rules.
#include <atomic>
#include <thread>

#include "Platform/Oxbind/List.h"
#include "Platform/Oxbind/Monitor.h"
#include "Platform/Oxbind/Thread.h"
#include "Tests/Platform/Oxbind/OxbindTestSupport.h"

namespace OxbindTests
{
namespace
{
using ThreadTest = OxbindTest;

constexpr int kObjects = 100000;

// Allocates kObjects objects, keeping every tenth in a list and the rest as chains hanging off
// them, then checks that nothing it still references changed.
bool AllocateAndVerify(std::atomic<bool>& started)
{
    Ref<List<Tracked>> kept = New<List<Tracked>>();
    started = true;
    for (int i = 0; i < kObjects; i += 10)
    {
        Ref<Tracked> head = New<Tracked>(i);
        Ref<Tracked> tail = head;
        for (int j = 1; j < 10; ++j)
        {
            tail->next = New<Tracked>(i + j);
            tail = tail->next;
        }
        kept->Add(head);
        New<Tracked>(-1); // garbage in between
    }
    int expected = 0;
    for (Ref<Tracked> head : *kept)
        for (Ref<Tracked> t = head; t; t = t->next)
            if (t->value != expected++)
                return false;
    return expected == kObjects;
}
} // namespace

TEST_F(ThreadTest, WorkerAllocatesWhileTheMainThreadCollects)
{
    OXBIND_SKIP_UNDER_THREAD_SANITIZER();
    std::atomic<bool> started{false}, done{false}, intact{false};
    std::thread worker([&] {
        oxbind_thread_attach(oxbind_domain_get());
        intact = AllocateAndVerify(started);
        done = true;
        oxbind_thread_detach(oxbind_thread_current());
    });
    int collections = 0;
    while (!done)
    {
        if (started)
        {
            oxbind_gc_collect(0);
            oxbind_gc_invoke_finalizers(); // a wrongly finalised object would be marked dead
            ++collections;
        }
        else
            std::this_thread::yield();
    }
    worker.join();
    EXPECT_TRUE(intact);
    EXPECT_GT(collections, 0);
    EXPECT_FALSE(Tracked::s_FinalizedOffMainThread);
}

TEST_F(ThreadTest, AttachIsPerThreadAndRepeatable)
{
    OxbindThread* main = oxbind_thread_current();
    ASSERT_NE(nullptr, main);
    EXPECT_EQ(main, System::Threading::Thread::get_CurrentThread().Get());
    EXPECT_EQ(main, oxbind_thread_attach(oxbind_domain_get())) << "the main thread is attached from the start";
    int32_t workerId = 0;
    bool sameOnRepeat = false, currentAfterDetach = true;
    std::thread worker([&] {
        OxbindThread* first = oxbind_thread_attach(oxbind_domain_get());
        sameOnRepeat = first == oxbind_thread_attach(oxbind_domain_get());
        workerId = first->get_ManagedThreadId();
        oxbind_thread_detach(first);
        currentAfterDetach = oxbind_thread_current() != nullptr;
    });
    worker.join();
    EXPECT_TRUE(sameOnRepeat);
    EXPECT_FALSE(currentAfterDetach);
    EXPECT_NE(main->get_ManagedThreadId(), workerId);
}

TEST_F(ThreadTest, AThreadThatEndsAttachedIsDetachedForTheCollector)
{
    for (int i = 0; i < 4; ++i)
    {
        std::thread worker([i] {
            oxbind_thread_attach(oxbind_domain_get());
            New<Tracked>(i);
        });
        worker.join();
    }
    CollectGarbage(); // would wait for a thread that no longer exists
    SUCCEED();
}
TEST_F(ThreadTest, MonitorIsReEntrantExcludesOtherThreadsAndRefusesForeignExits)
{
    using System::Threading::Monitor;
    Ref<System::Object> gate = New<System::Object>();
    EXPECT_EQ(System::Threading::SynchronizationLockException::StaticClass(), ThrownClass([&] { Monitor::Exit(gate); }));
    EXPECT_EQ(System::ArgumentNullException::StaticClass(), ThrownClass([&] { Monitor::Enter(nullptr); }));
    {
        Lock outer(gate);
        Lock inner(gate); // the holder enters again without waiting
        EXPECT_TRUE(Monitor::IsEntered(gate));
    }
    EXPECT_FALSE(Monitor::IsEntered(gate)) << "both entries were left";

    // Two threads add to one plain counter under the lock, nested once: a lost update shows in the sum
    // (and to ThreadSanitizer).
    constexpr int kAdds = 20000;
    int counter = 0;
    bool foreignExitRefused = false, workerSawOwner = true;
    Monitor::Enter(gate);
    std::thread worker([&] {
        oxbind_thread_attach(oxbind_domain_get());
        workerSawOwner = Monitor::IsEntered(gate);
        foreignExitRefused = ThrownClass([&] { Monitor::Exit(gate); }) == System::Threading::SynchronizationLockException::StaticClass();
        for (int i = 0; i < kAdds; ++i)
        {
            Lock outer(gate);
            Lock inner(gate);
            ++counter;
        }
        oxbind_thread_detach(oxbind_thread_current());
    });
    Monitor::Exit(gate);
    for (int i = 0; i < kAdds; ++i)
    {
        Lock held(gate);
        ++counter;
    }
    worker.join();
    EXPECT_EQ(2 * kAdds, counter);
    EXPECT_TRUE(foreignExitRefused);
    EXPECT_FALSE(workerSawOwner);

    // A string is not scanned by the collector: its lock still holds across a collection.
    Ref<String> text = String::New("locked text");
    Monitor::Enter(text);
    CollectGarbage();
    EXPECT_TRUE(Monitor::IsEntered(text));
    Monitor::Exit(text);
    EXPECT_FALSE(Monitor::IsEntered(text));
}
} // namespace OxbindTests
