// A 16-vector program's uploads through its uniform cache against plain glUniform4fv, on a real
// OpenGL ES 2.0 context, in the same run: unchanged values should cost at most a fifth of the
// plain calls, changed ones at most 1.3 times them. The ratios (medians of paired iterations) are
// printed at the end.

#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/UniformCacheGLES.h"
#include "Runtime/GfxDevice/opengles/UniformReflectionGLES.h"
#include "Tests/Support/GLContextFixture.h"
#include "Benchmarks/Support/BenchmarkReport.h"

namespace
{
const int kVectors = 16;

std::string FragmentText()
{
    std::string text = "precision mediump float;\n";
    for (int i = 0; i < kVectors; ++i)
        text += "uniform vec4 v" + std::to_string(i) + ";\n";
    text += "void main() { gl_FragColor = v0";
    for (int i = 1; i < kVectors; ++i)
        text += " + v" + std::to_string(i);
    return text + "; }\n";
}

struct Scenario
{
    Scenario()
    {
        std::string log;
        program = QuarnTest::BuildGLProgram("attribute vec4 p;\nvoid main() { gl_Position = p; }\n", FragmentText(), log);
        if (!program)
        {
            std::fprintf(stderr, "%s\n", log.c_str());
            return;
        }
        glUseProgram(program);
        FillParamsBaseGLES(program, params, nullptr, false);
        cache.Create(&params, -1, -1);
        for (int set = 0; set < 4; ++set)
        {
            values[set].resize(size_t(kVectors) * 4);
            for (size_t k = 0; k < values[set].size(); ++k)
                values[set][k] = float(k) + float(set) * 0.5f;
        }
        for (const ValueParameter& param : params.GetValueParams())
            locations.push_back(param.m_Index);
    }
    ~Scenario()
    {
        cache.Destroy();
        glDeleteProgram(program);
    }

    void Raw(int set) const
    {
        const float* v = values[set].data();
        for (int location : locations)
        {
            glUniform4fv(location, 1, v);
            v += 4;
        }
    }
    void Cached(int set)
    {
        const unsigned char* cursor = reinterpret_cast<const unsigned char*>(values[set].data());
        ApplyValuesBaseGLES(&cache, params, nullptr, &cursor);
    }

    QuarnTest::HeadlessGLContext context;
    unsigned program = 0;
    GpuProgramParameters params;
    UniformCacheGLES cache;
    std::vector<float> values[4];
    std::vector<int> locations;
};

Scenario* g_Scenario = nullptr;

void BM_Uniforms_RawUnchanged(benchmark::State& state)
{
    for (auto _ : state)
        g_Scenario->Raw(0);
}
BENCHMARK(BM_Uniforms_RawUnchanged);

void BM_Uniforms_CachedUnchanged(benchmark::State& state)
{
    g_Scenario->Cached(0);
    for (auto _ : state)
        g_Scenario->Cached(0);
}
BENCHMARK(BM_Uniforms_CachedUnchanged);

void BM_Uniforms_RawChanged(benchmark::State& state)
{
    int set = 0;
    for (auto _ : state)
    {
        g_Scenario->Raw(set);
        set ^= 1;
    }
}
BENCHMARK(BM_Uniforms_RawChanged);

void BM_Uniforms_CachedChanged(benchmark::State& state)
{
    int set = 0;
    for (auto _ : state)
    {
        g_Scenario->Cached(set);
        set ^= 1;
    }
}
BENCHMARK(BM_Uniforms_CachedChanged);

// The ratios: cached and plain uploads take turns in short timed batches, in alternating order,
// and each ratio is the median of the iterations' own ratios, so load that comes and goes on the
// shared machine hits both alike. The last run of each sets its ratio.
double g_Ratio[2] = {0, 0};
const int kBatch = 4;

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// changed: plain batches send sets 0 and 2, cached ones 1 and 3, so every upload differs from
// what GL and the cache hold; otherwise both send set 0 over and over.
void PairedUploads(benchmark::State& state, bool changed)
{
    auto uploads = [&](bool ofCache) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kBatch; ++i)
        {
            if (ofCache)
                g_Scenario->Cached(changed ? 2 * (i % 2) + 1 : 0);
            else
                g_Scenario->Raw(changed ? 2 * (i % 2) : 0);
        }
        return Seconds(start, std::chrono::steady_clock::now());
    };
    std::vector<double> ratios;
    BenchmarkReport::RunPaired(state, {[&] { return uploads(true); }, [&] { return uploads(false); }, false}, [&](const BenchmarkReport::PairedSeconds& seconds) {
        if (seconds.baseline > 0)
            ratios.push_back(seconds.measured / seconds.baseline);
    });
    if (!ratios.empty())
    {
        g_Ratio[changed ? 1 : 0] = BenchmarkReport::Median(ratios);
        state.counters["cached/plain"] = g_Ratio[changed ? 1 : 0];
    }
}

void BM_Uniforms_PairedUnchanged(benchmark::State& state)
{
    PairedUploads(state, false);
}
BENCHMARK(BM_Uniforms_PairedUnchanged);

void BM_Uniforms_PairedChanged(benchmark::State& state)
{
    PairedUploads(state, true);
}
BENCHMARK(BM_Uniforms_PairedChanged);

void PrintRatio(const char* what, double ratio, double limit)
{
    std::printf("%-32s cached / plain glUniform4fv = %5.2fx   (goal at most %.2fx: %s)\n", what, ratio, limit,
                ratio > 0 && ratio <= limit ? "met" : "missed");
}
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    auto scenario = std::make_unique<Scenario>();
    if (!scenario->context.IsValid() || !scenario->program || scenario->locations.size() != size_t(kVectors))
    {
        std::fprintf(stderr, "no OpenGL ES context or program: %s\n", scenario->context.GetError().c_str());
        return 1;
    }
    g_Scenario = scenario.get();
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\n");
    PrintRatio("16 unchanged vectors:", g_Ratio[0], 0.2);
    PrintRatio("16 changed vectors:", g_Ratio[1], 1.3);
    g_Scenario = nullptr;
    scenario.reset();
    benchmark::Shutdown();
    return 0;
}
