// Reading 100,000 small objects (three ints, a string, a vector of floats) from memory through
// StreamedBinaryRead, against a hand-written memcpy reader of the same bytes in the same run.
// Both read into fresh objects, so both pay the same string and vector allocations.

#include <benchmark/benchmark.h>

#include "Runtime/Serialize/FileCacherRead.h"
#include "Runtime/Serialize/MemoryCache.h"
#include "Tests/Support/SerializeScenarios.h"

namespace
{
const size_t kObjectCount = 100000;

// The stream in memory, readable through the memory cache (256-byte blocks, over a byte array)
// and through memory cut into blocks of the serialized-file block size (7,168 bytes).
struct Scenario
{
    enum { kFileBlockSize = 7168 };

    std::vector<SmallObject> objects;
    std::vector<size_t> offsets;
    std::vector<uint8_t> bytes;
    dynamic_array<uint8_t> array;
    std::vector<uint8_t*> blocks;

    Scenario()
    {
        objects = MakeSmallObjects(kObjectCount);
        bytes = WriteSmallObjects(objects, &offsets);
        array.assign(bytes.data(), bytes.data() + bytes.size());
        for (size_t start = 0; start < bytes.size(); start += kFileBlockSize)
            blocks.push_back(bytes.data() + start);
    }
};

Scenario& GetScenario()
{
    static Scenario scenario;
    return scenario;
}

struct Source
{
    explicit Source(size_t blockSize)
        : memoryCache(GetScenario().array), blocks(GetScenario().blocks.data(), GetScenario().bytes.size(), Scenario::kFileBlockSize),
          source(blockSize == kMemoryCacheBlockSize ? static_cast<CacheReaderBase*>(&memoryCache) : &blocks) {}
    MemoryCacheReader memoryCache;
    MemoryCacherReadBlocks blocks;
    CacheReaderBase* source;
};

// One StreamedBinaryRead per object over its byte range, as the loader reads objects.
void BM_StreamedBinaryRead_PerObject(benchmark::State& state)
{
    const Scenario& scenario = GetScenario();
    Source source(size_t(state.range(0)));
    for (auto _ : state)
    {
        std::vector<SmallObject> out(kObjectCount);
        for (size_t i = 0; i < kObjectCount; i++)
        {
            StreamedBinaryRead<false> reader;
            reader.Init(0).InitRead(*source.source, scenario.offsets[i], scenario.offsets[i + 1] - scenario.offsets[i]);
            reader.Transfer(out[i], "Base");
            reader.GetCachedReader().End();
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations() * kObjectCount));
    state.SetBytesProcessed(int64_t(state.iterations() * scenario.bytes.size()));
}

// One StreamedBinaryRead over the whole stream.
void BM_StreamedBinaryRead_OneStream(benchmark::State& state)
{
    const Scenario& scenario = GetScenario();
    Source source(size_t(state.range(0)));
    for (auto _ : state)
    {
        std::vector<SmallObject> out(kObjectCount);
        StreamedBinaryRead<false> reader;
        reader.Init(0).InitRead(*source.source, 0, scenario.bytes.size());
        for (SmallObject& o : out)
            reader.Transfer(o, "Base");
        reader.GetCachedReader().End();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations() * kObjectCount));
    state.SetBytesProcessed(int64_t(state.iterations() * scenario.bytes.size()));
}

void BM_HandWrittenMemcpyReader(benchmark::State& state)
{
    const Scenario& scenario = GetScenario();
    for (auto _ : state)
    {
        std::vector<SmallObject> out(kObjectCount);
        const uint8_t* p = scenario.bytes.data();
        for (SmallObject& o : out)
            p = HandReadSmallObject(p, o);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations() * kObjectCount));
    state.SetBytesProcessed(int64_t(state.iterations() * scenario.bytes.size()));
}
}

BENCHMARK(BM_HandWrittenMemcpyReader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamedBinaryRead_PerObject)->Arg(kMemoryCacheBlockSize)->Arg(Scenario::kFileBlockSize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamedBinaryRead_OneStream)->Arg(kMemoryCacheBlockSize)->Arg(Scenario::kFileBlockSize)->Unit(benchmark::kMillisecond);
