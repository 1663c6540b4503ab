// A 16-vector program's uploads through its uniform cache against plain glUniform4fv, on a real
// OpenGL ES 2.0 context, in the same run (medians of repeated runs): unchanged values should cost at most a fifth of the
// plain calls, changed ones at most 1.3 times them. The ratios are printed at the end.

#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/UniformCacheGLES.h"
#include "Runtime/GfxDevice/opengles/UniformReflectionGLES.h"
#include "Tests/Support/GLContextFixture.h"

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
        for (int set = 0; set < 2; ++set)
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
    std::vector<float> values[2];
    std::vector<int> locations;
};

Scenario* g_Scenario = nullptr;

// The machine is shared: medians of several runs keep the ratios steady.
void Repeated(benchmark::internal::Benchmark* b)
{
    b->Repetitions(7)->ReportAggregatesOnly(true);
}

void BM_Uniforms_RawUnchanged(benchmark::State& state)
{
    for (auto _ : state)
        g_Scenario->Raw(0);
}
BENCHMARK(BM_Uniforms_RawUnchanged)->Apply(Repeated);

void BM_Uniforms_CachedUnchanged(benchmark::State& state)
{
    g_Scenario->Cached(0);
    for (auto _ : state)
        g_Scenario->Cached(0);
}
BENCHMARK(BM_Uniforms_CachedUnchanged)->Apply(Repeated);

void BM_Uniforms_RawChanged(benchmark::State& state)
{
    int set = 0;
    for (auto _ : state)
    {
        g_Scenario->Raw(set);
        set ^= 1;
    }
}
BENCHMARK(BM_Uniforms_RawChanged)->Apply(Repeated);

void BM_Uniforms_CachedChanged(benchmark::State& state)
{
    int set = 0;
    for (auto _ : state)
    {
        g_Scenario->Cached(set);
        set ^= 1;
    }
}
BENCHMARK(BM_Uniforms_CachedChanged)->Apply(Repeated);

// Keeps each benchmark's time for the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
        {
            if (run.error_occurred)
                continue;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                m_Times[run.run_name.function_name] = run.GetAdjustedRealTime();
            else if (run.run_type == Run::RT_Iteration && !m_Times.count(run.run_name.function_name))
                m_Times[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintRatio(const char* name, const char* baseline, double limit) const
    {
        auto a = m_Times.find(name), b = m_Times.find(baseline);
        if (a == m_Times.end() || b == m_Times.end() || b->second <= 0)
            return;
        const double ratio = a->second / b->second;
        std::printf("%-28s / %-24s = %5.2fx   (goal at most %.2fx: %s)\n", name, baseline, ratio, limit,
                    ratio <= limit ? "met" : "missed");
    }

private:
    std::map<std::string, double> m_Times;
};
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
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    reporter.PrintRatio("BM_Uniforms_CachedUnchanged", "BM_Uniforms_RawUnchanged", 0.2);
    reporter.PrintRatio("BM_Uniforms_CachedChanged", "BM_Uniforms_RawChanged", 1.3);
    g_Scenario = nullptr;
    scenario.reset();
    benchmark::Shutdown();
    return 0;
}
