// Attaching worker threads to the run time: a four-entry table with use counts.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Platform/Oxbind/OxbindApi.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingStackTrace.h"
#include "Runtime/Scripting/ScriptingThreadAttach.h"
#include "Tests/Support/PendingEngineClasses.h"
#include "Tests/Runtime/Scripting/ScriptingTestSupport.h"

namespace
{
// Lets threads wait for a count without clocks. It spins with yields rather than blocking in a
// lock: the collector stops attached threads with signals, which ThreadSanitizer holds back from a
// thread blocked in an intercepted lock or wait.
void SpinUntil(const std::atomic<int>& value, int target)
{
    while (value.load() < target)
        std::this_thread::yield();
}

class Gate
{
public:
    void Wait() { SpinUntil(m_Open, 1); }
    void Open() { m_Open = 1; }

private:
    std::atomic<int> m_Open{0};
};
}

TEST_F(ScriptingTest, AFifthWorkerIsRefusedAndDetachesNothing)
{
    const int kWorkers = 5;
    Gate release;
    std::atomic<int> arrived{0};
    std::atomic<int> attached{0};
    std::atomic<int> refused{0};
    std::atomic<int> refusedWithRunTimeThread{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < kWorkers; ++i)
        workers.emplace_back([&] {
            {
                ScopedThreadAttach guard(scripting_domain_get());
                if (guard.IsAttached())
                {
                    ++attached;
                    EXPECT_NE(oxbind_thread_current(), nullptr);
                    EXPECT_EQ(GetScriptingThreadAttachCount(), 1);
                }
                else
                {
                    ++refused;
                    if (oxbind_thread_current() != nullptr)
                        ++refusedWithRunTimeThread;
                }
                ++arrived;
                release.Wait();
            }
            // The refused guard detached nothing; the others left no entry.
            EXPECT_EQ(GetScriptingThreadAttachCount(), 0);
            EXPECT_EQ(oxbind_thread_current(), nullptr);
        });
    SpinUntil(arrived, kWorkers);
    EXPECT_EQ(attached.load(), 4);
    EXPECT_EQ(refused.load(), 1);
    EXPECT_EQ(refusedWithRunTimeThread.load(), 0);
    EXPECT_EQ(GetAttachedScriptingThreadEntryCount(), 4);
    release.Open();
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(GetAttachedScriptingThreadEntryCount(), 0);
}

TEST_F(ScriptingTest, NestedGuardsAttachOnce)
{
    std::thread worker([] {
        EXPECT_FALSE(DetachScriptingThread(nullptr));
        {
            ScopedThreadAttach outer(scripting_domain_get());
            OxbindThread* thread = oxbind_thread_current();
            EXPECT_NE(thread, nullptr);
            {
                ScopedThreadAttach inner(scripting_domain_get());
                EXPECT_EQ(GetScriptingThreadAttachCount(), 2);
                EXPECT_EQ(GetAttachedScriptingThreadEntryCount(), 1);
                EXPECT_EQ(oxbind_thread_current(), thread);
            }
            EXPECT_EQ(GetScriptingThreadAttachCount(), 1);
            EXPECT_EQ(oxbind_thread_current(), thread);
        }
        EXPECT_EQ(oxbind_thread_current(), nullptr);
        EXPECT_EQ(GetAttachedScriptingThreadEntryCount(), 0);
    });
    worker.join();

    // The main thread is never entered.
    ScopedThreadAttach main(scripting_domain_get());
    EXPECT_TRUE(main.IsAttached());
    EXPECT_EQ(GetAttachedScriptingThreadEntryCount(), 0);
    EXPECT_FALSE(DetachScriptingThread(nullptr));
}

// The loading thread attaches itself for its life; the guards its binding work opens must not
// detach it, or the next script object it makes aborts the program.
TEST_F(ScriptingTest, GuardsOnAThreadAttachedBeforeLeaveItAttached)
{
    std::thread worker([] {
        OxbindThread* thread = scripting_thread_attach(scripting_domain_get());
        {
            ScopedThreadAttach guard(scripting_domain_get());
            EXPECT_EQ(GetScriptingThreadAttachCount(), 1);
        }
        EXPECT_EQ(GetAttachedScriptingThreadEntryCount(), 0);
        EXPECT_EQ(oxbind_thread_current(), thread);
        scripting_thread_detach(thread);
        EXPECT_EQ(oxbind_thread_current(), nullptr);
    });
    worker.join();
}

TEST_F(ScriptingTest, ConcurrentPostprocessingSetsTheProjectFolderOnce)
{
    const int kWorkers = 3;
    Gate start;
    std::vector<std::thread> workers;
    for (int i = 0; i < kWorkers; ++i)
        workers.emplace_back([&] {
            ScopedThreadAttach guard(scripting_domain_get());
            ASSERT_TRUE(guard.IsAttached());
            start.Wait();
            std::string result;
            PostprocessStacktrace("Game.A:B()\n", result);
            EXPECT_EQ(result, "Game.A:B()\n");
        });
    start.Open();
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(FixtureProjectFolderCalls(), 1);
}
