// Small allocate/free pairs through the memory manager against plain malloc/free, in one run.
// The run ends with the ratios against their limits: the default label within 1.5x of malloc,
// the thread temp allocator faster than malloc.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "Runtime/Allocator/Internal/AllocatorLock.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/Thread.h"

namespace
{
// Small sizes as engine code asks for them: strings, nodes, scratch buffers.
const size_t kSizes[16] = {16, 24, 32, 48, 64, 80, 96, 128, 40, 56, 72, 112, 144, 160, 200, 256};

void BM_MallocFree(benchmark::State& state)
{
    unsigned i = 0;
    for (auto _ : state)
    {
        void* ptr = std::malloc(kSizes[i++ & 15]);
        benchmark::DoNotOptimize(ptr);
        std::free(ptr);
    }
}

// What one uncontended lock and unlock of an allocator costs: the default allocator takes its lock
// once to record a block and once to forget it.
void BM_AllocatorLockPair(benchmark::State& state)
{
    AllocatorLock lock;
    for (auto _ : state)
    {
        lock.Lock();
        benchmark::ClobberMemory();
        lock.Unlock();
    }
}

template<MemLabelIdentifier Label>
void BM_LabelAllocateFree(benchmark::State& state)
{
    const MemLabelId label(Label);
    unsigned i = 0;
    for (auto _ : state)
    {
        void* ptr = malloc_internal(kSizes[i++ & 15], 16, label, kAllocateOptionNone, __FILE__, __LINE__);
        benchmark::DoNotOptimize(ptr);
        free_alloc_internal(ptr, label);
    }
}

void BM_NewDelete(benchmark::State& state)
{
    unsigned i = 0;
    for (auto _ : state)
    {
        char* ptr = new char[kSizes[i++ & 15]];
        benchmark::DoNotOptimize(ptr);
        delete[] ptr;
    }
}

// Sixty-four live blocks freed in reverse, as a function's scratch buffers are.
void BM_MallocFreeBatch(benchmark::State& state)
{
    void* ptrs[64];
    for (auto _ : state)
    {
        for (int i = 0; i < 64; ++i)
            ptrs[i] = std::malloc(kSizes[i & 15]);
        benchmark::DoNotOptimize(ptrs);
        for (int i = 63; i >= 0; --i)
            std::free(ptrs[i]);
    }
}

template<MemLabelIdentifier Label>
void BM_LabelBatch(benchmark::State& state)
{
    const MemLabelId label(Label);
    void* ptrs[64];
    for (auto _ : state)
    {
        for (int i = 0; i < 64; ++i)
            ptrs[i] = malloc_internal(kSizes[i & 15], 16, label, kAllocateOptionNone, __FILE__, __LINE__);
        benchmark::DoNotOptimize(ptrs);
        for (int i = 63; i >= 0; --i)
            free_alloc_internal(ptrs[i], label);
    }
}
}

BENCHMARK(BM_MallocFree);
BENCHMARK(BM_AllocatorLockPair);
BENCHMARK_TEMPLATE(BM_LabelAllocateFree, kMemDefaultId)->Name("BM_LabelDefault");
BENCHMARK_TEMPLATE(BM_LabelAllocateFree, kMemTempAllocId)->Name("BM_LabelTempAlloc");
BENCHMARK_TEMPLATE(BM_LabelAllocateFree, kMemStaticStringId)->Name("BM_LabelStaticString");
BENCHMARK(BM_NewDelete);
BENCHMARK(BM_MallocFreeBatch);
BENCHMARK_TEMPLATE(BM_LabelBatch, kMemDefaultId)->Name("BM_LabelDefaultBatch");
BENCHMARK_TEMPLATE(BM_LabelBatch, kMemTempAllocId)->Name("BM_LabelTempAllocBatch");

namespace
{
// Keeps each benchmark's time per iteration for the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // With repetitions the medians count; otherwise the single run.
        for (const Run& run : runs)
        {
            if (run.error_occurred)
                continue;
            if (run.run_type == Run::RT_Iteration && !m_Medians.count(run.run_name.function_name))
                m_Times[run.run_name.function_name] = run.GetAdjustedRealTime();
            else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
            {
                m_Times[run.run_name.function_name] = run.GetAdjustedRealTime();
                m_Medians[run.run_name.function_name] = true;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintRatio(const char* name, const char* baseline, double limit, const char* relation) const
    {
        auto a = m_Times.find(name), b = m_Times.find(baseline);
        if (a == m_Times.end() || b == m_Times.end() || b->second <= 0)
            return;
        const double ratio = a->second / b->second;
        const bool within = ratio < limit;
        std::printf("%-24s / %-20s = %5.2fx   (goal %s %.2fx: %s)\n", name, baseline, ratio, relation, limit, within ? "met" : "missed");
    }

private:
    std::map<std::string, double> m_Times;
    std::map<std::string, bool> m_Medians;
};
}

int main(int argc, char** argv)
{
    Thread::mainThreadId = Thread::GetCurrentThreadID();
    MemoryManager::StaticInitialize();

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    reporter.PrintRatio("BM_LabelDefault", "BM_MallocFree", 1.5, "below");
    reporter.PrintRatio("BM_LabelTempAlloc", "BM_MallocFree", 1.0, "below");
    reporter.PrintRatio("BM_LabelDefaultBatch", "BM_MallocFreeBatch", 1.5, "below");
    reporter.PrintRatio("BM_LabelTempAllocBatch", "BM_MallocFreeBatch", 1.0, "below");
    reporter.PrintRatio("BM_NewDelete", "BM_MallocFree", 1.5, "below");
    reporter.PrintRatio("BM_AllocatorLockPair", "BM_MallocFree", 1.0, "below");
    benchmark::Shutdown();

    MemoryManager::StaticDestroy();
    return 0;
}
