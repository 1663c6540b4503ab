// Choosing a program's keyword variant through its cache against scoring all 32 variants on every
// call, in the same run. Passes ask on every application, so the cache hit is what draws pay.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "External/lumaform/Library/Program.h"
#include "Runtime/Shaders/ShaderParser/ShaderErrors.h"
#include "Tests/Support/RecordingGfxDevice.h"

namespace
{
// Times two ways of picking a shader variant on identical seeded data. A Scenario installs a
// recording device, fills one program with variants under random keyword sets and prepares a list
// of wanted sets. One benchmark asks GetMatchingSubProgram for them in rotation, the other
// FindBestMatchingSubProgram. Each builds its own Scenario before its loop, so setup stays out of
// the timing.
const int kVariants = 32;
const int kWantedSets = 16;

ShaderKeywordSet RandomSet(std::mt19937& random, int bits)
{
    ShaderKeywordSet set;
    // Draws may repeat a keyword, so the set can end up with fewer than `bits` keywords.
    for (int i = 0; i < bits; ++i)
        set.Enable(int(random() % kMaxShaderKeywords));
    return set;
}

struct Scenario
{
    Scenario()
    {
        SetGfxDevice(&device);
        program = new Lumaform::Program(kVariants, kShaderFragment);
        // The fixed seed gives both benchmarks the same variants and wanted sets.
        std::mt19937 random(27);
        for (int i = 0; i < kVariants; ++i)
        {
            ShaderErrors errors;
            program->AddSubProgram(new Lumaform::SubProgram("!!GLES", errors), RandomSet(random, 1 + i % 4));
        }
        for (int i = 0; i < kWantedSets; ++i)
            wanted.push_back(RandomSet(random, 3 + i % 5));
    }
    ~Scenario()
    {
        // The program is released while its device is still installed; the device member is
        // destroyed only after this body.
        program->Release();
        SetGfxDevice(nullptr);
    }

    RecordingGfxDevice device;
    Lumaform::Program* program;
    std::vector<ShaderKeywordSet> wanted;
};

void BM_ProgramVariant_Cached(benchmark::State& state)
{
    Scenario scenario;
    ShaderSnippetResult result;
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(scenario.program->GetMatchingSubProgram(nullptr, scenario.wanted[i], result));
        // Wraps from 15 back to 0, so requests repeat from the seventeenth iteration on.
        i = (i + 1) % scenario.wanted.size();
    }
}
BENCHMARK(BM_ProgramVariant_Cached);

void BM_ProgramVariant_Scored32(benchmark::State& state)
{
    Scenario scenario;
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(scenario.program->FindBestMatchingSubProgram(scenario.wanted[i]));
        i = (i + 1) % scenario.wanted.size();
    }
}
BENCHMARK(BM_ProgramVariant_Scored32);
} // namespace
