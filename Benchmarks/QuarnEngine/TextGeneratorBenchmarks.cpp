// 1,000 TextGenerator.Populate calls from a script with the string and settings unchanged (each a
// cache hit after the first) against the simplest loop doing the work a miss does: 1,000 native
// layouts of the same 200-character string with the same settings, paired in every iteration.
// Goal: at most 0.05, since a hit compares the string and the settings and returns, while a layout
// walks every glyph. "x_layouts" is the median of the iterations' ratios; nothing may be allocated
// by the hits.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "Benchmarks/Support/BenchmarkReport.h"
#include "Classes/Native/InternalCallRegistration.h"
#include "Platform/Oxbind/Handle.h"
#include "Platform/Oxbind/OxbindApi.h"
#include "Platform/Oxbind/String.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/IMGUI/TextGenerator.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Scripts/QuarnEngine/Font.h"
#include "Scripts/QuarnEngine/TextGenerator.h"
#include "Tests/Support/EngineBootstrap.h"
#include "Tests/Support/TestScripting.h"

namespace
{
// Measures script-side cache hits against native layouts, with one Scene shared by all
// repetitions. The Scene starts the engine, builds the font and the string, and populates the
// script generator once so that its cache is already filled when timing begins. The benchmark
// function then hands two timed lambdas to RunPaired, and the callback turns each pair of seconds
// into a manual time and a ratio. The counters set at the end of the run are what main reads back
// from the recorder and prints.
constexpr int kCalls = 1000;
constexpr int kLength = 200;

// Words of 2 to 9 letters, fixed seed.
std::string Paragraph()
{
    // The engine's sequence is fixed by the C++ standard but the distributions' mapping is not, so
    // the text repeats from run to run of one build and may differ with another standard library.
    std::mt19937 random(11);
    std::uniform_int_distribution<int> wordLength(2, 9);
    std::uniform_int_distribution<int> letter('a', 'z');
    std::string text;
    while (text.size() < size_t(kLength))
    {
        if (!text.empty())
            text.push_back(' ');
        for (int n = wordLength(random); n > 0; --n)
            text.push_back(char(letter(random)));
    }
    // The last word may overshoot: at 199 characters the loop adds a space and up to nine letters,
    // giving 209, and the cut brings that back to exactly 200.
    text.resize(kLength);
    return text;
}

// A static font with a glyph for the space and every lower-case letter.
Font& LetterFont()
{
    Font& font = *static_cast<Font*>(Object::Produce(ClassID_Font, 0, kMemBaseObject, kObjectCreateLocked));
    font.Reset();
    font.SetFontSize(16);
    font.SetLineSpacing(19.0F);
    font.SetAscent(15.0F);
    for (char ch : std::string(" abcdefghijklmnopqrstuvwxyz"))
    {
        Font::CharacterInfo info;
        // Going through uint8_t keeps a char above 127 from sign-extending into a huge index where
        // char is signed; the characters used here are all below that.
        info.index = unsigned(uint8_t(ch));
        info.uv = Rectf(0.0F, 0.0F, 0.0625F, 0.0625F);
        info.vert = Rectf(1.0F, 0.0F, 8.0F, -12.0F);
        info.width = ch == ' ' ? 4.0F : 9.0F;
        font.GetCharacterRects().push_back(info);
    }
    // Called after the last push, so that all 27 glyphs, the space and 26 letters, are in the list
    // it works from.
    font.CacheRects();
    return font;
}

// White, line spacing 1, wrapped at 300 pixels; no size or style override.
QuarnEngine::TextGenerationSettings Settings(Font& font)
{
    // The native side of the benchmark repeats these values as literal arguments: white as 255
    // four times, spacing 1.0 and extents of 300 by 1000. A change here has to be made there too,
    // or the two sides no longer do the same layout.
    QuarnEngine::TextGenerationSettings settings;
    settings.font = Oxbind::Ref<QuarnEngine::Font>::FromObject(Scripting::ScriptingWrapperFor(&font));
    settings.color = QuarnEngine::Color(1, 1, 1, 1);
    settings.lineSpacing = 1.0f;
    settings.generationExtents = QuarnEngine::Vector2(300, 1000);
    return settings;
}

// Held through a static pointer and never deleted, so its destructor does not run at exit.
struct Scene
{
    Scene()
    {
        // The text rows before the run time starts, as the player's start-up registers them.
        RegisterUIInternalCalls();
        EnsureProcessEngine(EngineBootstrapOptions());
        EnsureTestScriptManager();
        font = &LetterFont();
        utf8 = Paragraph();
        text = System::String::New(utf8);
        Oxbind::Ref<QuarnEngine::TextGenerator> made = Oxbind::New<QuarnEngine::TextGenerator>();
        generator = made;
        // This call does the one real layout for the script generator and leaves the cache filled
        // for the timed calls. Fewer than 200 characters would mean that part of the string was
        // left out, so the program stops before measuring anything.
        if (!made->Populate(text.Get(), Settings(*font)) || made->get_characterCount() < kLength)
        {
            std::fprintf(stderr, "the first population laid out %d characters\n", int(made->get_characterCount()));
            std::abort();
        }
    }
    Font* font = nullptr;
    std::string utf8;
    Oxbind::Handle<System::String> text;
    Oxbind::Handle<QuarnEngine::TextGenerator> generator;
};

using Clock = std::chrono::steady_clock;

// Returns the elapsed seconds of one run of the work; a steady clock never steps back, so the
// result cannot be negative.
template<class Work>
double Timed(Work&& work)
{
    const Clock::time_point start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_CachedPopulateAgainstLayouts(benchmark::State& state)
{
    static Scene* scene = new Scene();
    ScriptingTextGenerator native;
    std::vector<double> ratios;
    uint64_t allocations = 0;
    int64_t collected = 0;
    // The references and settings are fetched once, outside the timed lambdas, so that unwrapping
    // handles and building settings add neither time nor allocations to the hits.
    const Oxbind::Ref<QuarnEngine::TextGenerator> generator = scene->generator.Get();
    const Oxbind::Ref<System::String> text = scene->text.Get();
    const QuarnEngine::TextGenerationSettings settings = Settings(*scene->font);
    bool allHits = true;
    BenchmarkReport::PairedSides sides(
        [&] {
            // Both allocation counters are read outside Timed, so reading them does not count
            // towards the measured seconds.
            const uint64_t heapBefore = GetThreadHeapAllocationCount();
            const int64_t bytesBefore = oxbind_gc_get_total_allocated_bytes();
            const double seconds = Timed([&] {
                // The compound assignment does not short-circuit: Populate still runs after a
                // false result, so the number of calls stays at 1,000.
                for (int i = 0; i < kCalls; ++i)
                    allHits &= generator->Populate(text, settings);
            });
            allocations += GetThreadHeapAllocationCount() - heapBefore;
            collected += oxbind_gc_get_total_allocated_bytes() - bytesBefore;
            return seconds;
        },
        [&] {
            return Timed([&] {
                for (int i = 0; i < kCalls; ++i)
                    native.GetStringRenderInfo(scene->utf8, scene->font, ColorRGBA32(255, 255, 255, 255), 0, 1.0f, 0, false, false, 0, 0,
                                               0, 0, false, 0, Vector2f(300, 1000), Vector2f(0, 0), false);
                benchmark::DoNotOptimize(native.m_VertexCount);
            });
        });
    // Only the script side's seconds become the reported time; the layouts show up solely through
    // the ratio.
    BenchmarkReport::RunPaired(state, sides, [&](const BenchmarkReport::PairedSeconds& seconds) {
        ratios.push_back(seconds.measured / seconds.baseline);
        state.SetIterationTime(seconds.measured);
    });
    // Equal vertex counts show that both sides produced geometry of the same size, so a ratio from
    // mismatched text or settings is not reported quietly.
    if (!allHits || native.m_VertexCount != generator->get_vertexCount())
        state.SkipWithError("the hits and the layouts disagree");
    state.SetItemsProcessed(state.iterations() * kCalls);
    // A median shrugs off a disturbed iteration: ratios of 0.02, 0.02 and 0.5 give 0.02, where
    // their mean would be 0.18.
    state.counters["x_layouts"] = BenchmarkReport::Median(ratios);
    // One stray allocation in a repetition of 200 iterations shows as 1 / 200,000, or 0.000005, so
    // even a single one is visible as a non-zero figure.
    state.counters["heap_allocations_per_call"] = double(allocations) / (double(state.iterations()) * kCalls);
    state.counters["collected_bytes_per_call"] = double(collected) / (double(state.iterations()) * kCalls);
    state.counters["goal"] = 0.05;
}
BENCHMARK(BM_CachedPopulateAgainstLayouts)->UseManualTime()->Iterations(200)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    BenchmarkReport::Recorder recorder;
    const int code = BenchmarkReport::Run(argc, argv, recorder);
    const char* name = "BM_CachedPopulateAgainstLayouts/manual_time";
    // The 0.05 here and the "goal" counter are separate literals and have to change together. The
    // exit code was taken from Run beforehand, so PrintGoal's outcome does not alter it.
    BenchmarkReport::PrintGoal("1,000 cached TextGenerator.Populate / 1,000 layouts of 200 characters",
                               recorder.Counter(name, "x_layouts"), 0.05, true);
    std::printf("per cached Populate: heap allocations %.3g, collected bytes %.3g\n", recorder.Counter(name, "heap_allocations_per_call"),
                recorder.Counter(name, "collected_bytes_per_call"));
    benchmark::Shutdown();
    return code;
}
