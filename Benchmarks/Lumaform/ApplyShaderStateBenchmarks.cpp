// Applying a pass's state (a vertex and a fragment program with four parameters each, the four
// device state objects) on the null device, against setting the same programs, values and state
// objects directly, in the same run. Every drawn pass pays this.

#include <benchmark/benchmark.h>

#include <string>

#include "External/lumaform/Library/Program.h"
#include "External/lumaform/Library/PropertySheet.h"
#include "External/lumaform/Library/ShaderState.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Shaders/ShaderParser/ParserShader.h"
#include "Runtime/Shaders/ShaderParser/ShaderErrors.h"

namespace
{
const int kParamsPerProgram = 4;

struct Scenario
{
    Scenario()
    {
        SetGfxDevice(&device);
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
            program->Release();
        }
        state.BuildDeviceStates(0, sheet);
        for (int kind : {int(kShaderVertex), int(kShaderFragment)})
        {
            ShaderSnippetResult result;
            subPrograms[kind] = state.m_Programs[kind]->GetMatchingSubProgram(nullptr, ShaderKeywordSet(), result);
        }
    }
    ~Scenario()
    {
        state.MainThreadCleanup();
        sheet->Release();
        SetGfxDevice(nullptr);
    }

    NullGfxDevice device;
    Lumaform::PropertySheet* sheet = new Lumaform::PropertySheet();
    Lumaform::ShaderState state;
    Lumaform::SubProgram* subPrograms[kShaderTypeCount] = {};
};

void BM_ApplyShaderState(benchmark::State& run)
{
    Scenario scenario;
    for (auto _ : run)
    {
        const ChannelAssigns* channels = scenario.state.ApplyShaderState(0, scenario.sheet, nullptr);
        benchmark::DoNotOptimize(channels);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ApplyShaderState);

// The same programs, values and state objects set straight on the device.
void BM_ApplyShaderState_Direct(benchmark::State& run)
{
    Scenario scenario;
    const Lumaform::ShaderState::DeviceStates& states = scenario.state.m_DeviceStates[0];
    alignas(16) unsigned char values[kShaderTypeCount][kParamsPerProgram * 16];
    for (auto _ : run)
    {
        GpuProgram* programs[kShaderTypeCount] = {};
        const GpuProgramParameters* params[kShaderTypeCount] = {};
        const unsigned char* buffers[kShaderTypeCount] = {};
        for (int kind : {int(kShaderVertex), int(kShaderFragment)})
        {
            Lumaform::SubProgram* sub = scenario.subPrograms[kind];
            params[kind] = &sub->GetParams(kFogDisabled);
            programs[kind] = sub->GetGpuProgram();
            params[kind]->PrepareValues(scenario.sheet, values[kind], values[kind], nullptr, nullptr);
            buffers[kind] = values[kind];
        }
        scenario.device.SetShadersThreadable(&scenario.subPrograms[kShaderVertex]->GetChannels(), programs, params,
                                             buffers);
        scenario.device.SetBlendState(states.blend, 0);
        scenario.device.SetDepthState(states.depth);
        scenario.device.SetRasterState(states.raster);
        scenario.device.SetStencilState(states.stencil, 0);
        benchmark::DoNotOptimize(buffers);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ApplyShaderState_Direct);
} // namespace
