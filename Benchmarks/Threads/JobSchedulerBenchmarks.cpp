// One job group of 1,000 tiny jobs submitted and waited for on a scheduler using every
// processor, against the same jobs run serially and against one std::thread per job, in
// one run. The argument is the job's size in mixing rounds: 16 is the tiny job (a few
// nanoseconds), 4096 a job of a few microseconds for comparison. The ratios to the job
// group are printed after the table.

#include <benchmark/benchmark.h>

#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Utilities/SystemInfo.h"

#include <map>
#include <stdint.h>
#include <stdio.h>
#include <string>
#include <thread>
#include <vector>

namespace
{
const int kJobCount = 1000;

struct TinyJob
{
    uint32_t seed;
    uint32_t rounds;
    uint32_t result;
};

void* RunTinyJob(void* data)
{
    TinyJob* job = static_cast<TinyJob*>(data);
    uint32_t x = job->seed;
    for (uint32_t i = 0; i < job->rounds; ++i)
    {
        x ^= x >> 16;
        x *= 0x7feb352dU;
        x ^= x >> 15;
    }
    job->result = x;
    return nullptr;
}

std::vector<TinyJob> MakeJobs(const benchmark::State& state)
{
    std::vector<TinyJob> jobs(kJobCount);
    for (int i = 0; i < kJobCount; ++i)
        jobs[i] = TinyJob{static_cast<uint32_t>(i * 2654435761U), static_cast<uint32_t>(state.range(0)), 0};
    return jobs;
}

void JobGroupSubmitAndWait(benchmark::State& state)
{
    JobScheduler scheduler(JobScheduler::GetWorkerCountForProcessors(systeminfo::GetProcessorCount()), 16, -1);
    std::vector<TinyJob> jobs = MakeJobs(state);
    for (auto _ : state)
    {
        int group = scheduler.BeginGroup(kJobCount);
        for (TinyJob& job : jobs)
            scheduler.SubmitJob(group, RunTinyJob, &job, nullptr);
        scheduler.WaitForGroup(group);
        benchmark::DoNotOptimize(jobs.data());
    }
    state.counters["workers"] = scheduler.GetThreadCount();
    state.SetItemsProcessed(state.iterations() * kJobCount);
}

void Serial(benchmark::State& state)
{
    std::vector<TinyJob> jobs = MakeJobs(state);
    for (auto _ : state)
    {
        for (TinyJob& job : jobs)
            RunTinyJob(&job);
        benchmark::DoNotOptimize(jobs.data());
    }
    state.SetItemsProcessed(state.iterations() * kJobCount);
}

void ThreadPerJob(benchmark::State& state)
{
    std::vector<TinyJob> jobs = MakeJobs(state);
    std::vector<std::thread> threads;
    threads.reserve(kJobCount);
    for (auto _ : state)
    {
        for (TinyJob& job : jobs)
            threads.emplace_back(RunTinyJob, &job);
        for (std::thread& t : threads)
            t.join();
        threads.clear();
        benchmark::DoNotOptimize(jobs.data());
    }
    state.SetItemsProcessed(state.iterations() * kJobCount);
}

BENCHMARK(JobGroupSubmitAndWait)->Arg(16)->Arg(4096)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(Serial)->Arg(16)->Arg(4096)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(ThreadPerJob)->Arg(16)->Arg(4096)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Prints the table as usual, then each benchmark's time against the job group's.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
        {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                m_Times[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const char* size : {"16", "4096"})
        {
            auto group = m_Times.find(std::string("JobGroupSubmitAndWait/") + size + "/real_time");
            if (group == m_Times.end())
                continue;
            for (const char* other : {"Serial", "ThreadPerJob"})
            {
                auto it = m_Times.find(std::string(other) + "/" + size + "/real_time");
                if (it != m_Times.end())
                    printf("%s/%s / JobGroupSubmitAndWait/%s = %.2f\n", other, size, size, it->second / group->second);
            }
        }
    }

private:
    std::map<std::string, double> m_Times;
};
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
