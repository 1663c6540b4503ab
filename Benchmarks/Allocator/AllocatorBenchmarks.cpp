// Small allocate/free pairs through the memory manager against plain malloc/free, in one run, on
// one thread and on eight at once, and blocks freed on another thread than the one that made them.
// The run ends with the ratios against their limits: the default label and new/delete within 1.5x
// of malloc on one thread and 2x on eight, the thread temp allocator faster than malloc. Run with
// --benchmark_repetitions so that the ratios come from medians on a loaded machine. The one-thread
// and temp allocator goals come from paired runs (both sides in every iteration), since the machine
// drifts between a fast and a slow state for whole runs.
//
// "--repeat=<pattern>:<count>" instead runs a fixed number of pairs or batches and nothing else,
// for scripts/allocator-instructions.sh to count their instructions under callgrind.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Benchmarks/Support/BenchmarkReport.h"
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

namespace
{
// The three ways to get a block, for the benchmarks below that run each of them.
struct MallocOps
{
    static void* Allocate(size_t size) { return std::malloc(size); }
    static void Free(void* ptr) { std::free(ptr); }
};
struct DefaultLabelOps
{
    static void* Allocate(size_t size) { return malloc_internal(size, 16, kMemDefault, kAllocateOptionNone, __FILE__, __LINE__); }
    static void Free(void* ptr) { free_alloc_internal(ptr, kMemDefault); }
};
struct NewDeleteOps
{
    static void* Allocate(size_t size) { return new char[size]; }
    static void Free(void* ptr) { delete[] static_cast<char*>(ptr); }
};
struct TempAllocOps
{
    static void* Allocate(size_t size) { return malloc_internal(size, 16, kMemTempAlloc, kAllocateOptionNone, __FILE__, __LINE__); }
    static void Free(void* ptr) { free_alloc_internal(ptr, kMemTempAlloc); }
};

// A fixed number of the benchmarks' pairs or batches, for counting instructions under a simulator:
// the difference between two counts divided by the difference of the repetitions is the cost of one.
template<class Ops>
void RepeatPairs(long count)
{
    for (long n = 0; n < count; ++n)
    {
        void* ptr = Ops::Allocate(kSizes[n & 15]);
        benchmark::DoNotOptimize(ptr);
        Ops::Free(ptr);
    }
}

template<class Ops>
void RepeatBatches(long count)
{
    void* ptrs[64];
    for (long n = 0; n < count; ++n)
    {
        for (int i = 0; i < 64; ++i)
            ptrs[i] = Ops::Allocate(kSizes[i & 15]);
        benchmark::DoNotOptimize(ptrs);
        for (int i = 63; i >= 0; --i)
            Ops::Free(ptrs[i]);
    }
}

// "--repeat=<pattern>:<count>"; false when the argument names no pattern.
bool Repeat(const char* argument)
{
    const struct
    {
        const char* name;
        void (*run)(long);
    } patterns[] = {
        {"malloc", RepeatPairs<MallocOps>},          {"default", RepeatPairs<DefaultLabelOps>},
        {"newdelete", RepeatPairs<NewDeleteOps>},    {"temp", RepeatPairs<TempAllocOps>},
        {"malloc-batch", RepeatBatches<MallocOps>}, {"default-batch", RepeatBatches<DefaultLabelOps>},
        {"newdelete-batch", RepeatBatches<NewDeleteOps>}, {"temp-batch", RepeatBatches<TempAllocOps>},
    };
    const char* colon = std::strchr(argument, ':');
    if (!colon)
        return false;
    for (const auto& pattern : patterns)
    {
        if (std::strlen(pattern.name) == size_t(colon - argument) && std::strncmp(pattern.name, argument, size_t(colon - argument)) == 0)
        {
            pattern.run(std::atol(colon + 1));
            return true;
        }
    }
    return false;
}

template<class Ops>
void BM_Batch(benchmark::State& state)
{
    void* ptrs[64];
    for (auto _ : state)
    {
        for (int i = 0; i < 64; ++i)
            ptrs[i] = Ops::Allocate(kSizes[i & 15]);
        benchmark::DoNotOptimize(ptrs);
        for (int i = 63; i >= 0; --i)
            Ops::Free(ptrs[i]);
    }
}

// Cross-thread frees: each thread makes a batch of 64 blocks and hands it to the next thread,
// and frees the batch the previous thread handed to it. A batch nobody took yet comes back and
// is freed by its maker.
const int kMaxThreads = 8;
const int kBatchesPerThread = 4;
struct Batch
{
    void* ptrs[64];
};
Batch g_Batches[kMaxThreads * kBatchesPerThread];
std::atomic<Batch*> g_Mailboxes[kMaxThreads];
void (*g_MailboxFree)(void*) = nullptr;

void DrainMailboxes(const benchmark::State&)
{
    for (std::atomic<Batch*>& mailbox : g_Mailboxes)
    {
        if (Batch* batch = mailbox.exchange(nullptr))
        {
            for (void* ptr : batch->ptrs)
                g_MailboxFree(ptr);
        }
    }
}

template<class Ops>
void BM_CrossThread(benchmark::State& state)
{
    const int threads = state.threads();
    const int self = state.thread_index();
    g_MailboxFree = &Ops::Free;
    Batch* spares[kMaxThreads * kBatchesPerThread];
    int spareCount = 0;
    for (int i = 0; i < kBatchesPerThread; ++i)
        spares[spareCount++] = &g_Batches[self * kBatchesPerThread + i];

    auto freeBatch = [&](Batch* batch) {
        for (void* ptr : batch->ptrs)
            Ops::Free(ptr);
        spares[spareCount++] = batch;
    };
    for (auto _ : state)
    {
        if (Batch* incoming = g_Mailboxes[self].exchange(nullptr, std::memory_order_acquire))
            freeBatch(incoming);
        if (spareCount == 0)
            continue; // every batch is on its way elsewhere
        Batch* batch = spares[--spareCount];
        for (int i = 0; i < 64; ++i)
            batch->ptrs[i] = Ops::Allocate(kSizes[i & 15]);
        if (Batch* untaken = g_Mailboxes[(self + 1) % threads].exchange(batch, std::memory_order_acq_rel))
            freeBatch(untaken);
    }
}

// One side and malloc in every iteration, in alternating order, each over a block of pairs or
// batches; the ratio is the median of the iterations' own ratios, so a run-long drift of the
// machine between fast and slow falls on both sides alike.
template<class Ops, bool Batches>
void BM_AgainstMalloc(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    constexpr long kPairs = 16384;
    constexpr long kBatches = kPairs / 64;
    auto runSide = [](bool ofOps) {
        const Clock::time_point start = Clock::now();
        if constexpr (Batches)
            ofOps ? RepeatBatches<Ops>(kBatches) : RepeatBatches<MallocOps>(kBatches);
        else
            ofOps ? RepeatPairs<Ops>(kPairs) : RepeatPairs<MallocOps>(kPairs);
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    runSide(true);
    runSide(false);
    std::vector<double> ratios;
    BenchmarkReport::RunPaired(state, {[&] { return runSide(true); }, [&] { return runSide(false); }},
                               [&](const BenchmarkReport::PairedSeconds& seconds) {
                                   ratios.push_back(seconds.measured / seconds.baseline);
                                   state.SetIterationTime(seconds.measured / double(Batches ? kBatches : kPairs));
                               });
    state.counters["x_malloc"] = BenchmarkReport::Median(ratios);
}
}

#define QUARN_PER_THREAD_COUNTS(b) b->Threads(1)->Threads(8)->UseRealTime()

QUARN_PER_THREAD_COUNTS(BENCHMARK(BM_MallocFree));
QUARN_PER_THREAD_COUNTS(BENCHMARK_TEMPLATE(BM_LabelAllocateFree, kMemDefaultId)->Name("BM_LabelDefault"));
BENCHMARK_TEMPLATE(BM_LabelAllocateFree, kMemTempAllocId)->Name("BM_LabelTempAlloc");
BENCHMARK_TEMPLATE(BM_LabelAllocateFree, kMemStaticStringId)->Name("BM_LabelStaticString");
QUARN_PER_THREAD_COUNTS(BENCHMARK(BM_NewDelete));
QUARN_PER_THREAD_COUNTS(BENCHMARK_TEMPLATE(BM_Batch, MallocOps)->Name("BM_MallocFreeBatch"));
QUARN_PER_THREAD_COUNTS(BENCHMARK_TEMPLATE(BM_Batch, DefaultLabelOps)->Name("BM_LabelDefaultBatch"));
QUARN_PER_THREAD_COUNTS(BENCHMARK_TEMPLATE(BM_Batch, NewDeleteOps)->Name("BM_NewDeleteBatch"));
BENCHMARK_TEMPLATE(BM_CrossThread, MallocOps)->Name("BM_MallocCrossThread")->Threads(8)->UseRealTime()->Teardown(DrainMailboxes);
BENCHMARK_TEMPLATE(BM_CrossThread, DefaultLabelOps)->Name("BM_LabelDefaultCrossThread")->Threads(8)->UseRealTime()->Teardown(DrainMailboxes);
BENCHMARK_TEMPLATE(BM_CrossThread, NewDeleteOps)->Name("BM_NewDeleteCrossThread")->Threads(8)->UseRealTime()->Teardown(DrainMailboxes);
BENCHMARK_TEMPLATE(BM_LabelBatch, kMemTempAllocId)->Name("BM_LabelTempAllocBatch");

#define QUARN_PAIRED(ops, batches, name) \
    BENCHMARK_TEMPLATE(BM_AgainstMalloc, ops, batches)->Name(name)->UseManualTime()->Unit(benchmark::kNanosecond)->Iterations(301)
QUARN_PAIRED(DefaultLabelOps, false, "BM_LabelDefaultAgainstMalloc");
QUARN_PAIRED(NewDeleteOps, false, "BM_NewDeleteAgainstMalloc");
QUARN_PAIRED(TempAllocOps, false, "BM_LabelTempAllocAgainstMalloc");
QUARN_PAIRED(DefaultLabelOps, true, "BM_LabelDefaultBatchAgainstMalloc");
QUARN_PAIRED(NewDeleteOps, true, "BM_NewDeleteBatchAgainstMalloc");
QUARN_PAIRED(TempAllocOps, true, "BM_LabelTempAllocBatchAgainstMalloc");

namespace
{
void PrintWithin(const char* name, const char* baseline, double ratio, const char* detail, double limit, const char* relation)
{
    const bool within = relation[0] == 'a' ? ratio <= limit : ratio < limit;
    std::printf("%-46s / %-39s = %5.2fx (%s)   (goal %s %.2fx: %s)\n", name, baseline, ratio, detail, relation, limit,
                within ? "met" : "missed");
}

void PrintRatio(const BenchmarkReport::Recorder& recorder, const char* name, const char* baseline, double limit, const char* relation,
                const char* paired)
{
    // The paired run's median ratio where it ran: unlike two separate runs it does not move with the
    // machine's drift.
    if (const double ratio = paired ? recorder.Counter(std::string(paired) + "/manual_time", "x_malloc") : 0; ratio > 0)
    {
        PrintWithin(name, baseline, ratio, "paired median", limit, relation);
        return;
    }
    const BenchmarkReport::Figures* a = recorder.Find(name);
    const BenchmarkReport::Figures* b = recorder.Find(baseline);
    if (!a || !b || b->realTime <= 0 || b->cpuTime <= 0)
        return;
    // On a loaded machine a thread loses the processor at random; its CPU time shows the cost
    // without those pauses, so both ratios are printed.
    const double ratio = a->realTime / b->realTime;
    char detail[32];
    std::snprintf(detail, sizeof(detail), "CPU %5.2fx", a->cpuTime / b->cpuTime);
    PrintWithin(name, baseline, ratio, detail, limit, relation);
}
}

int main(int argc, char** argv)
{
    Thread::mainThreadId = Thread::GetCurrentThreadID();
    MemoryManager::StaticInitialize();

    if (argc == 2 && std::strncmp(argv[1], "--repeat=", 9) == 0)
    {
        const bool known = Repeat(argv[1] + 9);
        if (!known)
            std::fprintf(stderr, "unknown pattern: %s\n", argv[1] + 9);
        MemoryManager::StaticDestroy();
        return known ? 0 : 2;
    }

    BenchmarkReport::Recorder recorder;
    const int code = BenchmarkReport::Run(argc, argv, recorder);
    std::printf("\n");
    struct Goal
    {
        const char* name;
        const char* baseline;
        double limit;
        const char* relation;
        const char* paired = nullptr;
    };
    const Goal goals[] = {
        {"BM_LabelDefault/real_time/threads:1", "BM_MallocFree/real_time/threads:1", 1.5, "at most", "BM_LabelDefaultAgainstMalloc"},
        {"BM_NewDelete/real_time/threads:1", "BM_MallocFree/real_time/threads:1", 1.5, "at most", "BM_NewDeleteAgainstMalloc"},
        {"BM_LabelDefaultBatch/real_time/threads:1", "BM_MallocFreeBatch/real_time/threads:1", 1.5, "at most", "BM_LabelDefaultBatchAgainstMalloc"},
        {"BM_NewDeleteBatch/real_time/threads:1", "BM_MallocFreeBatch/real_time/threads:1", 1.5, "at most", "BM_NewDeleteBatchAgainstMalloc"},
        {"BM_LabelDefault/real_time/threads:8", "BM_MallocFree/real_time/threads:8", 2.0, "at most"},
        {"BM_NewDelete/real_time/threads:8", "BM_MallocFree/real_time/threads:8", 2.0, "at most"},
        {"BM_LabelDefaultBatch/real_time/threads:8", "BM_MallocFreeBatch/real_time/threads:8", 2.0, "at most"},
        {"BM_NewDeleteBatch/real_time/threads:8", "BM_MallocFreeBatch/real_time/threads:8", 2.0, "at most"},
        {"BM_LabelDefaultCrossThread/real_time/threads:8", "BM_MallocCrossThread/real_time/threads:8", 2.0, "at most"},
        {"BM_NewDeleteCrossThread/real_time/threads:8", "BM_MallocCrossThread/real_time/threads:8", 2.0, "at most"},
        {"BM_LabelTempAlloc", "BM_MallocFree/real_time/threads:1", 1.0, "below", "BM_LabelTempAllocAgainstMalloc"},
        {"BM_LabelTempAllocBatch", "BM_MallocFreeBatch/real_time/threads:1", 1.0, "below", "BM_LabelTempAllocBatchAgainstMalloc"},
    };
    for (const Goal& goal : goals)
        PrintRatio(recorder, goal.name, goal.baseline, goal.limit, goal.relation, goal.paired);
    benchmark::Shutdown();

    MemoryManager::StaticDestroy();
    return code;
}
