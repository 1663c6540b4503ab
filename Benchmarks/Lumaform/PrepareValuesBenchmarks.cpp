// Collecting a 12-parameter program's values from a property sheet against copying the same values
// from plain arrays into the same buffer, in the same run. Every draw pays the collection.

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "External/lumaform/Library/PropertySheet.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Tests/Support/RecordingGfxDevice.h"

namespace
{
const int kFloats = 5;
const int kVectors = 5;
const int kMatrices = 2;

// Keeps each value twice, in the sheet and in plain arrays, so both benchmarks write equal
// numbers. The parameter indices run on across the kinds: floats 0 to 4, vectors 5 to 9, matrices
// 10 and 11.
struct Scenario
{
    Scenario()
    {
        SetGfxDevice(&device);
        for (int i = 0; i < kFloats; ++i)
        {
            const std::string name = "_BenchFloat" + std::to_string(i);
            params.AddVectorParam(i, kShaderParamFloat, 1, name.c_str(), -1, nullptr);
            floats[i] = float(i) + 0.5F;
            sheet.SetFloat(Intern(name), floats[i]);
        }
        for (int i = 0; i < kVectors; ++i)
        {
            const std::string name = "_BenchVector" + std::to_string(i);
            params.AddVectorParam(kFloats + i, kShaderParamFloat, 4, name.c_str(), -1, nullptr);
            // Distinct numbers throughout: vector 2 holds 8, 9, 10, 11, and matrix 1 below holds
            // 16 to 31.
            for (int c = 0; c < 4; ++c)
                vectors[i][c] = float(i * 4 + c);
            sheet.SetVector(Intern(name), vectors[i]);
        }
        for (int i = 0; i < kMatrices; ++i)
        {
            const std::string name = "_BenchMatrix" + std::to_string(i);
            params.AddMatrixParam(kFloats + kVectors + i, kShaderParamFloat, name.c_str(), 4, 4, -1, nullptr);
            for (int c = 0; c < 16; ++c)
                matrices[i][c] = float(i * 16 + c);
            sheet.SetValueProp(Intern(name), 16, matrices[i]);
        }
        // Comes after the last parameter is added and before the size is asked for, since the
        // buffer has to hold all twelve.
        params.MakeReady();
        buffer.resize(size_t(params.GetValuesSize()));
    }
    // Unsets the device before the member it points to is destroyed.
    ~Scenario() { SetGfxDevice(nullptr); }

    static Lumaform::FastPropertyName Intern(const std::string& name)
    {
        Lumaform::FastPropertyName property;
        property.Init(name.c_str());
        return property;
    }

    RecordingGfxDevice device;
    GpuProgramParameters params;
    Lumaform::PropertySheet sheet;
    float floats[kFloats];
    float vectors[kVectors][4];
    float matrices[kMatrices][16];
    std::vector<unsigned char> buffer;
};

void BM_PrepareValues_Sheet(benchmark::State& state)
{
    Scenario scenario;
    for (auto _ : state)
    {
        // The returned end and the clobber keep the compiler from dropping writes that nothing
        // reads.
        unsigned char* end =
            scenario.params.PrepareValues(&scenario.sheet, scenario.buffer.data(), scenario.buffer.data(), nullptr, nullptr);
        benchmark::DoNotOptimize(end);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PrepareValues_Sheet);

// The same bytes in the same order, written by hand from arrays.
void BM_PrepareValues_HandCopy(benchmark::State& state)
{
    Scenario scenario;
    for (auto _ : state)
    {
        // Writes 5 * 16 + 5 * 16 + 2 * 68 = 296 bytes with no bounds check, into a buffer sized by
        // GetValuesSize. A change to the counts or to the layout has to be made on both sides.
        unsigned char* out = scenario.buffer.data();
        for (int i = 0; i < kFloats; ++i)
        {
            // A single float still takes a full slot of four, padded with zeros, so it advances 16
            // bytes like a vector.
            const float value[4] = {scenario.floats[i], 0, 0, 0};
            std::memcpy(out, value, sizeof(value));
            out += sizeof(value);
        }
        for (int i = 0; i < kVectors; ++i)
        {
            std::memcpy(out, scenario.vectors[i], sizeof(scenario.vectors[i]));
            out += sizeof(scenario.vectors[i]);
        }
        for (int i = 0; i < kMatrices; ++i)
        {
            // A matrix is preceded by its element count, 4 + 64 = 68 bytes in all. The first
            // starts at offset 160, the second at 228.
            const int32_t count = 16;
            std::memcpy(out, &count, sizeof(count));
            std::memcpy(out + sizeof(count), scenario.matrices[i], sizeof(scenario.matrices[i]));
            out += sizeof(count) + sizeof(scenario.matrices[i]);
        }
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PrepareValues_HandCopy);
} // namespace
