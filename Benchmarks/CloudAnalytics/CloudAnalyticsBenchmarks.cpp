// An archive flush: 300 data strings of about 150 bytes queued in a session queue and written to
// their "e" item through the file store (joining the lines, UTF-8, the store's guarded replace),
// paired in every iteration with the simplest loop doing the same work: the same bytes, encoded
// beforehand, written with one write to a new file in the same folder and put in place by the
// store's replace (temporary file, rename). "x_replace" is the median of the iterations' ratios
// (goal at most 3x). BM_ToDataString is the cost of one event's data string, apart.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "Benchmarks/Support/BenchmarkReport.h"
#include "Platform/Oxbind/File.h"
#include "Platform/Oxbind/OxbindApi.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/AnalyticsEvent.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/FileStore.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/QuarnEngineCloudAnalyticsAssembly.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/SessionEventQueue.h"

using namespace Oxbind;
using namespace QuarnEngine::Cloud::Analytics;
using System::String;

namespace
{
constexpr int kEvents = 300;

void StartRunTime()
{
    static bool s_Started = false;
    if (s_Started)
        return;
    oxbind_register_assembly(kQuarnEngineCloudAnalyticsAssemblyName, &RegisterQuarnEngineCloudAnalyticsAssembly);
    if (oxbind_init("Analytics Benchmarks") == nullptr ||
        oxbind_domain_assembly_open(oxbind_domain_get(), kQuarnEngineCloudAnalyticsAssemblyName) == nullptr)
    {
        std::fprintf(stderr, "the run time did not start\n");
        std::abort();
    }
    s_Started = true;
}

// A custom event whose data string is about 150 bytes.
Ref<CustomEvent> SampleEvent(int n)
{
    Ref<CustomEvent> event = New<CustomEvent>(String::New("level_complete_" + std::to_string(n)));
    Ref<ValueDictionary> data = New<ValueDictionary>();
    data->set_Item("score"_s, Box(int64_t{1000 + n}));
    data->set_Item("time"_s, Box(int64_t{93}));
    data->set_Item("mode"_s, "endless"_s);
    event->SetEventData(data);
    return event;
}

std::string Folder()
{
    static const std::string s_Folder = [] {
        const std::string path = std::filesystem::temp_directory_path() / ("quarn-analytics-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    return s_Folder;
}

void BM_ArchiveFlush(benchmark::State& state)
{
    StartRunTime();
    Ref<Array<String>> lines = Array<String>::New(kEvents);
    std::string joined;
    for (int i = 0; i < kEvents; ++i)
    {
        (*lines)[i] = SampleEvent(i)->ToDataString();
        joined += (*lines)[i]->ToUTF8() + "\n";
    }
    Ref<Array<uint8_t>> bytes = Array<uint8_t>::New(static_cast<int32_t>(joined.size()));
    std::copy(joined.begin(), joined.end(), bytes->Data());
    Ref<FileStore> store = New<FileStore>(New<FileSystem>(), String::New(Folder()));
    Ref<String> plainPath = String::New(Folder() + "/plain");

    using Clock = std::chrono::steady_clock;
    std::vector<double> ratios;
    BenchmarkReport::PairedSides sides(
        [&] {
            const Clock::time_point start = Clock::now();
            Ref<SessionEventQueue> queue = New<SessionEventQueue>();
            for (int32_t i = 0; i < kEvents; ++i)
                queue->QueueEvent((*lines)[i]);
            queue->SaveToFile(store, "e1704067200000"_s);
            return std::chrono::duration<double>(Clock::now() - start).count();
        },
        [&] {
            const Clock::time_point start = Clock::now();
            System::IO::File::ReplaceAllBytes(plainPath, bytes, &FileSystem::InterruptedWritePath);
            return std::chrono::duration<double>(Clock::now() - start).count();
        });
    BenchmarkReport::RunPaired(state, sides, [&](const BenchmarkReport::PairedSeconds& seconds) {
        ratios.push_back(seconds.measured / seconds.baseline);
        state.SetIterationTime(seconds.measured);
    });
    // Both sides wrote the same bytes.
    if (std::filesystem::file_size(Folder() + "/e1704067200000") != joined.size() || std::filesystem::file_size(Folder() + "/plain") != joined.size())
    {
        std::fprintf(stderr, "the two files differ in size\n");
        std::abort();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(joined.size()));
    state.counters["x_replace"] = BenchmarkReport::Median(ratios);
    state.counters["goal"] = 3;
}
BENCHMARK(BM_ArchiveFlush)->UseManualTime()->Iterations(200)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

void BM_ToDataString(benchmark::State& state)
{
    StartRunTime();
    Ref<CustomEvent> event = SampleEvent(7);
    for (auto _ : state)
        benchmark::DoNotOptimize(event->ToDataString().Get());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ToDataString)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    BenchmarkReport::Recorder recorder;
    const int code = BenchmarkReport::Run(argc, argv, recorder);
    BenchmarkReport::PrintGoal("300 data strings flushed to their archive item / the same bytes by one replace",
                               recorder.Counter("BM_ArchiveFlush/manual_time", "x_replace"), 3, true);
    benchmark::Shutdown();
    std::filesystem::remove_all(Folder());
    return code;
}
