// Applying a pass's state (a vertex and a fragment program with four parameters each, the four
// device state objects) on the null device, against setting the same programs, values and state
// objects directly, in the same run. Every drawn pass pays this. Goal: at most twice the direct
// calls, and no heap allocation per call.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "Benchmarks/Support/BenchmarkReport.h"
#include "External/lumaform/Library/Program.h"
#include "External/lumaform/Library/PropertySheet.h"
#include "External/lumaform/Library/ShaderState.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Shaders/ShaderParser/ParserShader.h"
#include "Runtime/Shaders/ShaderParser/ShaderErrors.h"

namespace
{
const int kParamsPerProgram = 4;

// Builds what both sides share: one sheet, one state with a vertex and a fragment program, and the
// sub programs already picked out of them. Device state objects and values come from the same
// places for both sides, so a change made here moves both figures together.
struct Scenario
{
    Scenario()
    {
        SetGfxDevice(&device);
        // The kind goes into the property name, so the two programs share no property and the
        // sheet ends up with 2 * 4 = 8 vectors. Parameter 2 of a program, for example, sits at
        // index 2 and holds (2, 1, 2, 3).
        for (int kind : {int(kShaderVertex), int(kShaderFragment)})
        {
            Lumaform::ParserProgram parsed;
            Lumaform::ParserSubProgram* sub = new Lumaform::ParserSubProgram();
            sub->m_Source = "!!GLES";
            for (int i = 0; i < kParamsPerProgram; ++i)
            {
                const std::string name = "_Bench" + std::to_string(kind) + "_" + std::to_string(i);
                sub->AddVectorParam(kShaderParamFloat, i, 4, name);
                Lumaform::FastPropertyName property;
                property.Init(name.c_str());
                sheet->SetVector(property, float(i), 1, 2, 3);
            }
            parsed.m_SubPrograms.push_back(sub);
            ShaderErrors errors;
            PropertyNamesSet names;
            Lumaform::Program* program =
                Lumaform::Program::CreateFromParsedProgram(parsed, ShaderType(kind), -1, errors, names);
            state.SetProgram(ShaderType(kind), program, nullptr);
            // Gives up the local reference. The program is still used through m_Programs below, so
            // the state has to hold its own by now.
            program->Release();
        }
        // Fills m_DeviceStates[0], which ApplyDirect reads; index 0 is also the one passed to
        // ApplyShaderState. It needs the device set above.
        state.BuildDeviceStates(0, sheet);
        for (int kind : {int(kShaderVertex), int(kShaderFragment)})
        {
            ShaderSnippetResult result;
            // Resolved once here, so the direct side pays no selection per call. No keywords are
            // set.
            subPrograms[kind] = state.m_Programs[kind]->GetMatchingSubProgram(nullptr, ShaderKeywordSet(), result);
        }
    }
    ~Scenario()
    {
        // Done by hand because the members are destroyed after this body, when no device is set
        // any more. The device goes last of all, being the first member declared.
        state.MainThreadCleanup();
        sheet->Release();
        SetGfxDevice(nullptr);
    }

    NullGfxDevice device;
    Lumaform::PropertySheet* sheet = new Lumaform::PropertySheet();
    Lumaform::ShaderState state;
    Lumaform::SubProgram* subPrograms[kShaderTypeCount] = {};
};

const ChannelAssigns* ApplyThroughState(Scenario& scenario)
{
    return scenario.state.ApplyShaderState(0, scenario.sheet, nullptr);
}

// The same programs, values and state objects set straight on the device.
void ApplyDirect(Scenario& scenario, unsigned char (&values)[kShaderTypeCount][kParamsPerProgram * 16])
{
    const Lumaform::ShaderState::DeviceStates& states = scenario.state.m_DeviceStates[0];
    GpuProgram* programs[kShaderTypeCount] = {};
    const GpuProgramParameters* params[kShaderTypeCount] = {};
    const unsigned char* buffers[kShaderTypeCount] = {};
    for (int kind : {int(kShaderVertex), int(kShaderFragment)})
    {
        // Collecting the values from the sheet is part of the baseline too, repeated on each call.
        // What is left out is finding the sub program, read here from the table. Slots of the
        // other shader types stay null.
        Lumaform::SubProgram* sub = scenario.subPrograms[kind];
        params[kind] = &sub->GetParams(kFogDisabled);
        programs[kind] = sub->GetGpuProgram();
        params[kind]->PrepareValues(scenario.sheet, values[kind], values[kind], nullptr, nullptr);
        buffers[kind] = values[kind];
    }
    scenario.device.SetShadersThreadable(&scenario.subPrograms[kShaderVertex]->GetChannels(), programs, params, buffers);
    scenario.device.SetBlendState(states.blend, 0);
    scenario.device.SetDepthState(states.depth);
    scenario.device.SetRasterState(states.raster);
    scenario.device.SetStencilState(states.stencil, 0);
    benchmark::DoNotOptimize(buffers);
}

void BM_ApplyShaderState(benchmark::State& run)
{
    Scenario scenario;
    for (auto _ : run)
    {
        benchmark::DoNotOptimize(ApplyThroughState(scenario));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ApplyShaderState);

void BM_ApplyShaderState_Direct(benchmark::State& run)
{
    Scenario scenario;
    // Room for four parameters of 16 bytes each, 64 bytes per program. It lives outside the loop
    // because the device is handed pointers into it.
    alignas(16) unsigned char values[kShaderTypeCount][kParamsPerProgram * 16];
    for (auto _ : run)
    {
        ApplyDirect(scenario, values);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ApplyShaderState_Direct);

// Both sides in every iteration, in alternating order, each over a block of calls; the ratio is the
// median of the iterations' own ratios, so load changing between two separate runs cannot move it.
void BM_ApplyShaderStateAgainstDirect(benchmark::State& run)
{
    using Clock = std::chrono::steady_clock;
    // Long blocks spread the cost of the two clock readings over 2000 calls.
    constexpr int kCalls = 2000;
    Scenario scenario;
    alignas(16) unsigned char values[kShaderTypeCount][kParamsPerProgram * 16];
    // One untimed call first, so that whatever a first call sets up or allocates stays out of the
    // times and the allocation count.
    ApplyThroughState(scenario);
    std::vector<double> ratios;
    uint64_t allocations = 0;
    bool stateFirst = true;
    for (auto _ : run)
    {
        double stateSeconds = 0.0, directSeconds = 0.0;
        for (int side = 0; side < 2; ++side)
        {
            // With stateFirst true, side 0 is the state and side 1 the direct calls; with it
            // false, side 0 is direct and side 1 the state. Both run once per iteration either
            // way.
            const bool throughState = (side == 0) == stateFirst;
            // Read before the clock starts, and again after the seconds are taken, so the
            // counter's own cost is not timed. The difference is added up for the state's side
            // alone.
            const uint64_t allocationsBefore = GetThreadHeapAllocationCount();
            const Clock::time_point start = Clock::now();
            for (int call = 0; call < kCalls; ++call)
            {
                // Tested inside the loop, so both sides carry the same branch.
                if (throughState)
                    benchmark::DoNotOptimize(ApplyThroughState(scenario));
                else
                    ApplyDirect(scenario, values);
                benchmark::ClobberMemory();
            }
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            if (throughState)
                allocations += GetThreadHeapAllocationCount() - allocationsBefore;
            (throughState ? stateSeconds : directSeconds) = seconds;
        }
        stateFirst = !stateFirst;
        // Both blocks make the same number of calls, so the totals divide directly. The time
        // reported next is per call: a block of 1 ms gives 500 ns.
        ratios.push_back(stateSeconds / directSeconds);
        run.SetIterationTime(stateSeconds / kCalls);
    }
    std::sort(ratios.begin(), ratios.end());
    // With 301 iterations this is index 150, with 150 ratios on either side. The check for empty
    // avoids reading past the end when the loop never ran.
    run.counters["x_direct"] = ratios.empty() ? 0.0 : ratios[ratios.size() / 2];
    // Over 301 * 2000 = 602,000 calls a single allocation still gives about 1.7e-06. The goal in
    // main compares with exactly 0, so that one would already miss it.
    run.counters["heap_allocations_per_call"] = double(allocations) / (double(run.iterations()) * kCalls);
}
BENCHMARK(BM_ApplyShaderStateAgainstDirect)->UseManualTime()->Unit(benchmark::kNanosecond)->Iterations(301);
} // namespace

int main(int argc, char** argv)
{
    BenchmarkReport::Recorder recorder;
    const int code = BenchmarkReport::Run(argc, argv, recorder);
    // A filter on the command line can leave this benchmark out; then there is no figure to judge
    // and no goal is printed.
    if (recorder.Find("BM_ApplyShaderStateAgainstDirect/manual_time") != nullptr)
    {
        BenchmarkReport::PrintGoal("ApplyShaderState / direct", recorder.Counter("BM_ApplyShaderStateAgainstDirect/manual_time", "x_direct"),
                                   2.0, true);
        const double allocations = recorder.Counter("BM_ApplyShaderStateAgainstDirect/manual_time", "heap_allocations_per_call");
        std::printf("heap allocations per call: %g (goal 0: %s)\n", allocations, allocations == 0 ? "met" : "missed");
    }
    // Comes from the run alone: a missed goal is printed but does not change the exit code.
    return code;
}
