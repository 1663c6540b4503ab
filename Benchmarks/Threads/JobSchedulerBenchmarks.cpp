// One job group of 1,000 tiny jobs submitted and waited for on a scheduler using every
// processor, against the same jobs run serially and against one std::thread per job, in
// one run. The argument is the job's size in mixing rounds: 16 is the tiny job (a few
// nanoseconds), 4096 a job of a few microseconds for comparison. The ratios to the job
// group are printed after the table.

#include <benchmark/benchmark.h>

#include "Benchmarks/Support/BenchmarkReport.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Utilities/SystemInfo.h"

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

} // namespace

int main(int argc, char** argv)
{
    BenchmarkReport::Recorder recorder;
    const int code = BenchmarkReport::Run(argc, argv, recorder);
    // Each way of running the jobs against the job group's.
    for (const std::string size : {"16", "4096"})
        for (const std::string other : {"Serial", "ThreadPerJob"})
        {
            const double ratio = recorder.Ratio(other + "/" + size + "/real_time", "JobGroupSubmitAndWait/" + size + "/real_time");
            if (ratio > 0)
                std::printf("%s/%s / JobGroupSubmitAndWait/%s = %.2f\n", other.c_str(), size.c_str(), size.c_str(), ratio);
        }
    benchmark::Shutdown();
    return code;
}
