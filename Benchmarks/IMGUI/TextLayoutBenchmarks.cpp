// The layout generator over a 2,000-character paragraph wrapped at 300 pixels, paired in every
// iteration with the simplest loop that writes the same four vertices per character from the same
// font metrics (goal: the generator at most 3 times the loop), once without pixel correction and
// once with it (the loop then snaps the same values with floor(x + 0.5)). Also a hit in the
// text-mesh cache holding 256 live entries, the one asked for being the last of them.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Benchmarks/Support/BenchmarkReport.h"
#include "Runtime/IMGUI/TextGenerator.h"
#include "Runtime/IMGUI/TextMeshGenerator2.h"
#include "Tests/Support/EngineBootstrap.h"
#include "Tests/Support/FakeTextFont.h"
#include "Tests/Support/ManualClock.h"

namespace
{
const ColorRGBA32 kWhite(255, 255, 255, 255);

// Words of 2 to 9 letters, fixed seed.
std::string Paragraph(size_t length)
{
    // The fixed seed gives the same paragraph on every run, so results can be compared. The
    // standard does not fix the distributions' algorithm, so another standard library may produce
    // other words.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> wordLength(2, 9);
    std::uniform_int_distribution<int> letter('a', 'z');
    std::string text;
    // Whole words are added until the length is reached, so the text can overshoot: from 1,999
    // characters a space and nine letters lead to 2,009. The resize below cuts it to the exact
    // length and may leave a shorter last word.
    while (text.size() < length)
    {
        if (!text.empty())
            text.push_back(' ');
        for (int n = wordLength(random); n > 0; --n)
            text.push_back(char(letter(random)));
    }
    text.resize(length);
    return text;
}

// Keeps the text, the font and one vertex array for both sides of the comparison. Each run
// overwrites what the other left in the array, so neither may rely on its earlier contents.
struct Paragraph2000
{
    explicit Paragraph2000(bool snap) : pixelCorrect(snap), text(Paragraph(2000).c_str()), vertices(kMemTempAlloc)
    {
        // Room for 2,000 characters and one spare quad, 8,004 vertices. This is exactly what
        // WriteQuads asks for, so its resize does not have to allocate inside the timed part.
        vertices.reserve(4 * 2001);
    }

    // The choice is made at compile time, so the loop without snapping pays nothing for it. Halves
    // go up: 2.5 becomes 3 and -2.5 becomes -2.
    template<bool kSnap> static float Snap(float value) { return kSnap ? std::floor(value + 0.5F) : value; }

    double Generate()
    {
        const auto start = std::chrono::steady_clock::now();
        // The generator is built inside the timed part, so its construction counts. The width of
        // 300 forces wrapping, while the height of 1e30 sets no practical limit on the number of
        // lines.
        NativeTextGenerator generator(text, &font, kWhite, 0, Vector2f(300, 1e30F), true, 0, 1.0F, kLeft, 4, pixelCorrect, 1.0F,
                                      false, &vertices);
        generator.Setup();
        generator.ProcessString();
        benchmark::DoNotOptimize(generator.GetBounds());
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    // Chooses the variant once per run, which keeps the test for pixel correction out of the
    // character loop.
    double WriteQuads() { return pixelCorrect ? WriteQuads<true>() : WriteQuads<false>(); }

    // The same glyph quads from the same font calls, with no tags, wrapping or alignment.
    template<bool kSnap> double WriteQuads()
    {
        const auto start = std::chrono::steady_clock::now();
        // Skips clearing, since the loop writes position, uv0 and colour for every character. The
        // four extra vertices at the end stay unwritten, so nothing may read them.
        vertices.resize_uninitialized(4 * size_t(text.length) + 4);
        UI::UIVertex* quad = vertices.data();
        // The pen only moves right. With no wrapping, all 2,000 characters end up on one line.
        float x = 0;
        for (int i = 0; i < text.length; ++i, quad += 4)
        {
            Rectf glyph, uv;
            bool flipped;
            font.GetCharacterRenderInfo(text.text[i], 16, 0, glyph, uv, flipped);
            const float advance = Snap<kSnap>(font.GetCharacterWidth(text.text[i], 16, 0));
            if (kSnap)
                glyph = Rectf(Snap<kSnap>(glyph.x), Snap<kSnap>(glyph.y), Snap<kSnap>(glyph.width), Snap<kSnap>(glyph.height));
            // The corners run around the quad, with y negated. A pen at 10 and a glyph of x 1, y
            // 2, width 6, height 8 give (11, -2), (17, -2), (17, -10) and (11, -10). The texture
            // coordinates below follow the same order.
            quad[0].position = Vector3f(x + glyph.x, -glyph.y, 0);
            quad[1].position = Vector3f(x + glyph.x + glyph.width, -glyph.y, 0);
            quad[2].position = Vector3f(x + glyph.x + glyph.width, -glyph.y - glyph.height, 0);
            quad[3].position = Vector3f(x + glyph.x, -glyph.y - glyph.height, 0);
            quad[0].uv0 = Vector2f(uv.x, uv.y + uv.height);
            quad[1].uv0 = Vector2f(uv.x + uv.width, uv.y + uv.height);
            quad[2].uv0 = Vector2f(uv.x + uv.width, uv.y);
            quad[3].uv0 = Vector2f(uv.x, uv.y);
            for (int k = 0; k < 4; ++k)
                quad[k].color = kWhite;
            x += advance;
        }
        // Letting the pointer escape and then clobbering memory forces the compiler to treat the
        // vertex writes as seen. Otherwise it could drop them, as nothing here reads the array.
        benchmark::DoNotOptimize(vertices.data());
        benchmark::ClobberMemory();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    bool pixelCorrect;
    QuarnTest::FakeTextFont font;
    UTF16String text;
    UIVertexArray vertices;
};

void BM_GeneratorAgainstQuadLoop(benchmark::State& state)
{
    // The argument, 0 or 1, turns snapping on for both sides together, so each ratio compares like
    // with like.
    Paragraph2000 paragraph(state.range(0) != 0);
    std::vector<double> ratios, generatorUs, loopUs;
    BenchmarkReport::RunPaired(state, {[&] { return paragraph.Generate(); }, [&] { return paragraph.WriteQuads(); }},
                               [&](const BenchmarkReport::PairedSeconds& seconds) {
                                   ratios.push_back(seconds.measured / seconds.baseline);
                                   generatorUs.push_back(seconds.measured * 1e6);
                                   loopUs.push_back(seconds.baseline * 1e6);
                                   state.SetIterationTime(seconds.measured);
                               });
    state.counters["generator/loop"] = BenchmarkReport::Median(ratios);
    state.counters["generator_us"] = BenchmarkReport::Median(generatorUs);
    state.counters["loop_us"] = BenchmarkReport::Median(loopUs);
}
// The argument's name and value become part of the benchmark's name, as in pixelCorrect:0, and
// main looks its counters up by that name.
BENCHMARK(BM_GeneratorAgainstQuadLoop)->ArgName("pixelCorrect")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(301);

void BM_CacheHitAmong256Entries(benchmark::State& state)
{
    ScopedEngine engine;
    EnsureTestTimeManager();
    QuarnTest::FakeTextFont font;
    std::vector<UTF16String> texts;
    // The texts run from Score 1000 to Score 1255. They have equal length and differ only in their
    // digits, so length alone can't tell them apart.
    for (int i = 0; i < 256; ++i)
        texts.emplace_back(("Score " + std::to_string(1000 + i)).c_str());
    // Fills the cache before the timed loop, which repeats the call with identical arguments. If
    // the two argument lists drift apart, the first timed request adds an entry and the count
    // check below fails.
    for (const UTF16String& text : texts)
        TextMeshGenerator2::Get(text, &font, kUpperLeft, kLeft, 0, 4, 1, true, true, kWhite, 0, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(&TextMeshGenerator2::Get(texts.back(), &font, kUpperLeft, kLeft, 0, 4, 1, true, true, kWhite, 0, 0));
    if (TextMeshGenerator2::GetEntryCount() != 256)
        state.SkipWithError("the cache grew: a request missed");
    // The entries were made with a font that is local to this function, so they are flushed before
    // it is destroyed.
    TextMeshGenerator2::Flush();
}
BENCHMARK(BM_CacheHitAmong256Entries)->Unit(benchmark::kNanosecond);
} // namespace

int main(int argc, char** argv)
{
    BenchmarkReport::Recorder recorder;
    const int code = BenchmarkReport::Run(argc, argv, recorder);
    std::printf("\n");
    BenchmarkReport::PrintGoal("generator / quad loop, 2,000 characters wrapped at 300 px",
                               recorder.Counter("BM_GeneratorAgainstQuadLoop/pixelCorrect:0/manual_time", "generator/loop"), 3.0, true);
    BenchmarkReport::PrintGoal("the same, pixel-corrected on both sides",
                               recorder.Counter("BM_GeneratorAgainstQuadLoop/pixelCorrect:1/manual_time", "generator/loop"), 3.0, true);
    // Prints only for a positive time, so a run whose filter leaves this benchmark out shows no
    // line for it. The value is in nanoseconds because the benchmark is registered with that unit.
    if (const double ns = recorder.RealTime("BM_CacheHitAmong256Entries"); ns > 0)
        std::printf("cache hit among 256 entries: %.0f ns\n", ns);
    benchmark::Shutdown();
    return code;
}
