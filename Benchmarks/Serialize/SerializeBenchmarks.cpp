// Reading 100,000 small objects (three ints, a string, a vector of floats) from memory through
// StreamedBinaryRead, against a hand-written memcpy reader of the same bytes in the same run.
// Both read into fresh objects, so both pay the same string and vector allocations.

#include <benchmark/benchmark.h>

#include "Runtime/Serialize/FileCacherRead.h"
#include "Tests/Support/SerializeScenarios.h"

namespace
{
const size_t kObjectCount = 100000;

struct Scenario
{
    std::vector<SmallObject> objects;
    std::vector<size_t> offsets;
    std::vector<uint8_t> bytes;
    std::vector<uint8_t*> blocks;

    explicit Scenario(size_t blockSize)
    {
        objects = MakeSmallObjects(kObjectCount);
        bytes = WriteSmallObjects(objects, &offsets);
        for (size_t start = 0; start < bytes.size(); start += blockSize)
            blocks.push_back(bytes.data() + start);
    }
};

const Scenario& GetScenario(size_t blockSize)
{
    static Scenario small(256);
    static Scenario large(7168);
    return blockSize == 256 ? small : large;
}

// One StreamedBinaryRead per object over its byte range, as the loader reads objects.
void BM_StreamedBinaryRead_PerObject(benchmark::State& state)
{
    const size_t blockSize = size_t(state.range(0));
    const Scenario& scenario = GetScenario(blockSize);
    MemoryCacherReadBlocks source(const_cast<uint8_t**>(scenario.blocks.data()), scenario.bytes.size(), blockSize);
    for (auto _ : state)
    {
        std::vector<SmallObject> out(kObjectCount);
        for (size_t i = 0; i < kObjectCount; i++)
        {
            StreamedBinaryRead<false> reader;
            reader.Init(0).InitRead(source, scenario.offsets[i], scenario.offsets[i + 1] - scenario.offsets[i]);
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
    const size_t blockSize = size_t(state.range(0));
    const Scenario& scenario = GetScenario(blockSize);
    MemoryCacherReadBlocks source(const_cast<uint8_t**>(scenario.blocks.data()), scenario.bytes.size(), blockSize);
    for (auto _ : state)
    {
        std::vector<SmallObject> out(kObjectCount);
        StreamedBinaryRead<false> reader;
        reader.Init(0).InitRead(source, 0, scenario.bytes.size());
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
    const Scenario& scenario = GetScenario(7168);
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
BENCHMARK(BM_StreamedBinaryRead_PerObject)->Arg(256)->Arg(7168)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamedBinaryRead_OneStream)->Arg(256)->Arg(7168)->Unit(benchmark::kMillisecond);
