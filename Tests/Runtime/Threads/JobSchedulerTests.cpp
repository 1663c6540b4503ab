/*
 * Runs the job scheduler with no workers, one and seven, and checks results, group bookkeeping and
 * logged errors. The calls follow one path: BeginGroup reserves a group for a number of jobs,
 * SubmitJob hands them over, and WaitForGroup returns when they are done and frees the group.
 * Without workers a job runs inside SubmitJob, so several expectations depend on the worker count.
 * Small job functions leave traces, a mixed number or a thread ID, that the tests compare
 * afterwards. The last test covers the process-wide scheduler from creation to destruction.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Runtime/Threads/AtomicOps.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/SystemInfo.h"
#include "Tests/Runtime/Threads/MixHash.h"
#include "Tests/Support/LogCapture.h"

#include <sched.h>
#include <stdint.h>
#include <string.h>
#include <thread>
#include <vector>

struct JobSchedulerTestAccess
{
    // Workers change this count while the test polls it, hence the atomic load.
    static int IdleThreadCount(JobScheduler& scheduler) { return AtomicLoad(&scheduler.m_IdleThreadCount); }
};

namespace
{
// Valid group IDs run from 0 to 15, which makes kGroups itself the first invalid one.
const int kGroups = 16;

struct Item
{
    uint32_t input;
    uint32_t output;
    // Filled by the scheduler with the job's return value, possibly from another thread, while
    // output is written by the job itself.
    void* volatile result;
};

void* MixJob(void* data)
{
    Item* item = static_cast<Item*>(data);
    item->output = Mix(item->input);
    // The returned value always differs from output, so a result slot that received the wrong one
    // of the two is noticed.
    return reinterpret_cast<void*>(static_cast<uintptr_t>(item->output ^ 0xA5A5A5A5U));
}

struct ThreadRecord
{
    ThreadId thread;
};

void* RecordThreadJob(void* data)
{
    static_cast<ThreadRecord*>(data)->thread = Thread::GetCurrentThreadID();
    // Returning the argument lets a test recognise the result slot by the record's address.
    return data;
}

class JobSchedulerWorkers : public testing::TestWithParam<int>
{
};

INSTANTIATE_TEST_SUITE_P(WorkerCounts, JobSchedulerWorkers, testing::Values(0, 1, 7),
                         [](const testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "Workers"; });

// Several threads each run rounds of three overlapping groups of many jobs; every output
// and every result slot must match a serial computation.
TEST_P(JobSchedulerWorkers, ManyGroupsOfManyJobsMatchASerialRun)
{
    JobScheduler scheduler(GetParam(), kGroups, -1);
    // Four submitters with three groups each hold at most 12 of the 16 groups at once, so
    // BeginGroup has no reason to run out.
    const int kSubmitters = 4;
    const int kRounds = 12;
    const int kGroupsPerRound = 3;
    // Each submitter counts in its own element, so no lock is needed; the totals are read only
    // after the threads are joined.
    std::vector<int> failures(kSubmitters, 0);

    auto submitter = [&](int id) {
        for (int round = 0; round < kRounds; ++round)
        {
            std::vector<std::vector<Item>> items(kGroupsPerRound);
            int groups[kGroupsPerRound];
            for (int g = 0; g < kGroupsPerRound; ++g)
            {
                // Between 1 and 700 jobs, the same on each run because the count is mixed from the
                // thread, round and group numbers.
                int count = 1 + static_cast<int>(Mix(id * 1000 + round * 10 + g) % 700);
                // Sized in full before the first job is submitted: growing the vector later would
                // move items that workers already point to.
                items[g].resize(count);
                groups[g] = scheduler.BeginGroup(count);
                ASSERT_GE(groups[g], 0);
                for (int i = 0; i < count; ++i)
                {
                    Item& item = items[g][i];
                    item.input = Mix(id) + round * 7919 + g * 104729 + i;
                    item.output = 0;
                    item.result = nullptr;
                    // Every third job has no result slot: it still counts toward completion.
                    ASSERT_TRUE(scheduler.SubmitJob(groups[g], MixJob, &item, i % 3 == 2 ? nullptr : &item.result));
                }
            }
            // Waits in the reverse of the order in which the groups were begun, so completion
            // cannot depend on that order.
            for (int g = kGroupsPerRound - 1; g >= 0; --g)
                scheduler.WaitForGroup(groups[g]);
            for (int g = 0; g < kGroupsPerRound; ++g)
            {
                for (size_t i = 0; i < items[g].size(); ++i)
                {
                    const Item& item = items[g][i];
                    uint32_t expected = Mix(item.input);
                    // An item submitted without a slot must still have its null result, which
                    // shows that the scheduler wrote nowhere for it.
                    void* expectedResult = i % 3 == 2 ? nullptr : reinterpret_cast<void*>(static_cast<uintptr_t>(expected ^ 0xA5A5A5A5U));
                    if (item.output != expected || item.result != expectedResult)
                        ++failures[id];
                }
            }
        }
    };

    std::vector<std::thread> threads;
    for (int id = 0; id < kSubmitters; ++id)
        threads.emplace_back(submitter, id);
    for (std::thread& t : threads)
        t.join();
    EXPECT_THAT(failures, testing::Each(0));
}

TEST_P(JobSchedulerWorkers, RunningOutOfGroupsGivesMinusOneAndTheWorkStillRuns)
{
    JobScheduler scheduler(GetParam(), kGroups, -1);
    LogCapture capture;
    int groups[kGroups];
    for (int i = 0; i < kGroups; ++i)
    {
        // Four jobs are reserved in each group but none is submitted. The waits at the end still
        // return, so a wait does not insist on the reserved number.
        groups[i] = scheduler.BeginGroup(4);
        EXPECT_EQ(i, groups[i]);
    }
    EXPECT_EQ(-1, scheduler.BeginGroup(4));
    EXPECT_THAT(capture.Messages(), testing::ElementsAre("JobScheduler: too many job groups"));
    EXPECT_TRUE(capture.HasEntry("JobScheduler: too many job groups", kError));

    // The jobs of the group that could not be had run at once on the submitting thread.
    ThreadRecord record = {};
    void* volatile result = nullptr;
    EXPECT_TRUE(scheduler.SubmitJob(-1, RecordThreadJob, &record, &result));
    EXPECT_TRUE(pthread_equal(Thread::GetCurrentThreadID(), record.thread));
    EXPECT_EQ(&record, result);
    // Waiting for -1 returns without logging anything, so a caller can use the ID from a failed
    // BeginGroup all the way through.
    scheduler.WaitForGroup(-1);
    EXPECT_EQ(1u, capture.EntryCount());

    // Group 5 is now the only free one, so the next BeginGroup has to return 5.
    scheduler.WaitForGroup(groups[5]);
    EXPECT_EQ(5, scheduler.BeginGroup(1));
    for (int i = 0; i < kGroups; ++i)
        scheduler.WaitForGroup(groups[i]);
    EXPECT_EQ(1u, capture.EntryCount());
}

TEST_P(JobSchedulerWorkers, InvalidGroupIdsAreReported)
{
    JobScheduler scheduler(GetParam(), kGroups, -1);
    LogCapture capture;
    ThreadRecord record = {};
    void* volatile result = nullptr;
    bool withWorkers = GetParam() > 0;
    // Without workers a job runs at once and the group is not looked at.
    EXPECT_EQ(!withWorkers, scheduler.SubmitJob(kGroups, RecordThreadJob, &record, &result));
    EXPECT_EQ(!withWorkers, scheduler.SubmitJob(-2, RecordThreadJob, &record, &result));
    // With workers, a refused job is not run at all and its slot stays null.
    EXPECT_EQ(withWorkers ? nullptr : &record, result);
    scheduler.WaitForGroup(kGroups);
    scheduler.WaitForGroup(-7);

    // The two waits are reported whatever the worker count; with workers the two refused
    // submissions are reported as well, which makes four.
    std::vector<std::string> expected(withWorkers ? 4 : 2, "Invalid job group ID");
    EXPECT_EQ(expected, capture.Messages());
}

TEST_P(JobSchedulerWorkers, AnEmptyGroupIsFreeAgainAfterItsWait)
{
    JobScheduler scheduler(GetParam(), kGroups, -1);
    for (int round = 0; round < 3; ++round)
    {
        // A group with no jobs still occupies its ID until it is waited for. Getting 0 in each
        // round shows that the wait gave it back.
        int group = scheduler.BeginGroup(0);
        EXPECT_EQ(0, group);
        scheduler.WaitForGroup(group);
    }
}

// With every worker held inside a job of another group, the waiting thread must run all of
// its group's jobs itself.
struct Gate
{
    // Signalled once by each gate job, from inside the worker that it is about to hold; release is
    // signalled by the test, once for each held worker.
    Semaphore started;
    Semaphore release;
};

void* GateJob(void* data)
{
    Gate* gate = static_cast<Gate*>(data);
    gate->started.Signal();
    gate->release.WaitForSignal();
    return nullptr;
}

TEST_P(JobSchedulerWorkers, TheWaitingThreadRunsTheUnclaimedJobsItself)
{
    const int workers = GetParam();
    JobScheduler scheduler(workers, kGroups, -1);
    Gate gate;
    int gateGroup = scheduler.BeginGroup(workers);
    // Holds one worker for each pass. With 7 workers and k = 2, two are already inside gate jobs
    // and the loop waits until the other 5 are idle. Without workers it does nothing and the gate
    // group stays empty.
    for (int k = 0; k < workers; ++k)
    {
        // Submit only when every free worker is asleep, so that the wake-up cannot be missed.
        while (JobSchedulerTestAccess::IdleThreadCount(scheduler) != workers - k)
            sched_yield();
        scheduler.SubmitJob(gateGroup, GateJob, &gate, nullptr);
        // Only after this signal is the job known to be held by a worker; until then the idle
        // count could not be relied on for the next pass.
        gate.started.WaitForSignal();
    }

    // The second round shows that a group finished wholly by its waiting thread leaves the
    // scheduler fit for another one.
    for (int round = 0; round < 2; ++round)
    {
        std::vector<ThreadRecord> records(300);
        int group = scheduler.BeginGroup(static_cast<int>(records.size()));
        for (ThreadRecord& record : records)
            scheduler.SubmitJob(group, RecordThreadJob, &record, nullptr);
        scheduler.WaitForGroup(group);
        for (const ThreadRecord& record : records)
            ASSERT_TRUE(pthread_equal(Thread::GetCurrentThreadID(), record.thread));
    }

    // The release has to come before the wait for the gate group, which would otherwise block
    // forever on jobs that are themselves waiting. That wait also keeps the gate, a local, alive
    // until the last job has finished with it.
    for (int k = 0; k < workers; ++k)
        gate.release.Signal();
    scheduler.WaitForGroup(gateGroup);
}

TEST_P(JobSchedulerWorkers, ContractBreachesRunTheJobAndAssert)
{
    JobScheduler scheduler(GetParam(), kGroups, -1);
    LogCapture capture;
    int group = scheduler.BeginGroup(1);
    Item items[2] = {{1, 0, nullptr}, {2, 0, nullptr}};
    EXPECT_TRUE(scheduler.SubmitJob(group, MixJob, &items[0], &items[0].result));
    // One job more than the group was begun with. It is still run and its submission still
    // succeeds, but on the submitting thread, so its output can be read before any wait.
    EXPECT_TRUE(scheduler.SubmitJob(group, MixJob, &items[1], &items[1].result));
    EXPECT_EQ(Mix(2), items[1].output); // ran at once, beyond the reserved count
    scheduler.WaitForGroup(group);
    EXPECT_EQ(Mix(1), items[0].output);
    scheduler.WaitForGroup(group); // a second wait must not corrupt the group

    // Without workers every job runs at once anyway; only the second wait is a breach.
    std::vector<std::string> expected;
    if (GetParam() > 0)
        expected.push_back("JobScheduler: job submitted to group 0 beyond the 1 jobs it was begun with");
    expected.push_back("JobScheduler: waiting for group 0, which is not in use");
    EXPECT_EQ(expected, capture.Messages());
    // Every group, the breached one included, can be begun again (a worker still leaving group 0
    // may make it come last, so the order is not checked).
    std::vector<int> begun;
    // Beginning all 16 groups without getting -1 shows that neither the extra job nor the second
    // wait used up a group for good.
    for (int i = 0; i < kGroups; ++i)
        begun.push_back(scheduler.BeginGroup(1));
    EXPECT_THAT(begun, testing::Contains(0));
    EXPECT_THAT(begun, testing::Not(testing::Contains(-1)));
    for (int g : begun)
        scheduler.WaitForGroup(g);
}

TEST(JobScheduler, WorkersAreNamedAndThePoolLeavesOneProcessorToTheCaller)
{
    JobScheduler scheduler(3, kGroups, -1);
    ASSERT_EQ(3, scheduler.GetThreadCount());
    for (int i = 0; i < 3; ++i)
        EXPECT_STREQ("QuarnWorker", scheduler.GetWorkerThread(i).GetName());

    struct Case
    {
        int processors;
        int workers;
    };
    // One worker fewer than there are processors, up to 128: 129 processors give exactly 128
    // workers and 200 give no more. A single processor gives none, so jobs run on the caller.
    const Case cases[] = {{1, 0}, {2, 1}, {8, 7}, {128, 127}, {129, 128}, {200, 128}};
    for (const Case& c : cases)
        EXPECT_EQ(c.workers, JobScheduler::GetWorkerCountForProcessors(c.processors)) << c.processors << " processors";
}

TEST(JobScheduler, TheProcessSchedulerLivesFromCreateToDestroy)
{
    // The accessor returns null outside the span from create to destroy. The test destroys the
    // scheduler at the end, which leaves this true for whatever runs next.
    EXPECT_EQ(nullptr, GetJobScheduler());
    CreateJobScheduler();
    ASSERT_NE(nullptr, GetJobScheduler());
    EXPECT_EQ(JobScheduler::GetWorkerCountForProcessors(systeminfo::GetProcessorCount()), GetJobScheduler()->GetThreadCount());
    EXPECT_EQ(16, GetJobScheduler()->GetGroupCount());

    Item item = {42, 0, nullptr};
    int group = GetJobScheduler()->BeginGroup(1);
    GetJobScheduler()->SubmitJob(group, MixJob, &item, &item.result);
    GetJobScheduler()->WaitForGroup(group);
    EXPECT_EQ(Mix(42), item.output);

    DestroyJobScheduler();
    EXPECT_EQ(nullptr, GetJobScheduler());
}
} // namespace
