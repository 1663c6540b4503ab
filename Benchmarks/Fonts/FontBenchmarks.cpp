// Font::GetCharacterBitmap over the 95 printable ASCII characters of DejaVu Sans at 12, 16 and 32
// pixels, plain and (synthetic) bold, paired in every iteration with the simplest loop doing the
// same FreeType work on the same face: transform, character size, glyph index, load and render with
// the same flags. Goal: the font at most 1.2 times the loop (it adds the face look-up).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Benchmarks/Fonts/TextMeshBenchmarks.h"
#include "Benchmarks/Support/BenchmarkReport.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/FreeTypeMemory.h"
#include "Tests/Support/EngineBootstrap.h"

namespace
{
// Times two callbacks over one dynamic font and leaves the results in benchmark counters, which
// main reads back after the run. The benchmark function builds an engine and a font, takes a face
// from that font for the hand-written loop and hands both lambdas to RunPaired. Byte totals
// gathered in the lambdas are compared afterwards as a check on the pairing. The counters reach
// main through the Recorder, so Run must finish before a goal line is printed.
const char kDejaVuSans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_CharacterBitmapAgainstFreeType(benchmark::State& state)
{
    const int size = int(state.range(0));
    const unsigned style = unsigned(state.range(1));
    EngineBootstrapOptions options;
    options.classIDs = {ClassID_Texture, ClassID_Texture2D, ClassID_Font};
    ScopedEngine engine(options);
    Font& font = *static_cast<Font*>(Object::Produce(ClassID_Font, 0, kMemBaseObject, kObjectCreateLocked));
    font.Reset();
    font.SetConvertCase(Font::kDynamicConvertCase);
    font.SetFontSize(16);
    // The file's bytes must be in the font before SetupDynamicFont runs. A file that cannot be
    // opened gives an empty range here and no exception; the run is stopped further down if no
    // face comes back.
    std::ifstream in(kDejaVuSans, std::ios::binary);
    font.GetFontData().assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    font.SetupDynamicFont();
    FT_Face face = font.GetDynamicFontData().StoredFace(FontRef("DejaVu Sans", 0));
    if (face == nullptr)
    {
        state.SkipWithError("DejaVu Sans could not be opened");
        return;
    }

    size_t fontBytes = 0, loopBytes = 0;
    const auto fontSide = [&] {
        const auto start = std::chrono::steady_clock::now();
        for (unsigned ch = 32; ch < 127; ++ch)
        {
            unsigned w = 0, h = 0, pitch = 0;
            Rectf rect;
            float advance = 0.0F;
            const uint8_t* bits = font.GetCharacterBitmap(w, h, pitch, rect, advance, ch, size, style);
            benchmark::DoNotOptimize(bits);
            fontBytes += size_t(h) * pitch;
        }
        return Seconds(start);
    };
    const auto loopSide = [&] {
        const auto start = std::chrono::steady_clock::now();
        // FreeType matrices hold 16.16 fixed-point numbers in the order xx, xy, yx, yy. 0x10000 is
        // 1.0 and 0x14000 is 1.25, so bold glyphs are stretched by a quarter in width and keep
        // their height.
        FT_Matrix matrix = {style != 0 ? 0x14000 : 0x10000, 0, 0, 0x10000};
        for (unsigned ch = 32; ch < 127; ++ch)
        {
            FT_Set_Transform(face, &matrix, nullptr);
            // The size is in 26.6 fixed point, and at 72 dpi a point equals a pixel: size 12 is
            // passed as 768 and gives 12 pixels. A width of zero means the same as the height.
            FT_Set_Char_Size(face, 0, size * 64, 72, 72);
            if (FT_Load_Glyph(face, FT_Get_Char_Index(face, ch), FT_LOAD_NO_HINTING) == 0 &&
                FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0)
            {
                benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
                loopBytes += size_t(face->glyph->bitmap.rows) * size_t(face->glyph->bitmap.pitch);
            }
        }
        return Seconds(start);
    };
    std::vector<double> ratios, fontUs, loopUs;
    BenchmarkReport::RunPaired(state, {fontSide, loopSide}, [&](const BenchmarkReport::PairedSeconds& seconds) {
        ratios.push_back(seconds.measured / seconds.baseline);
        fontUs.push_back(seconds.measured * 1e6);
        loopUs.push_back(seconds.baseline * 1e6);
        // The reported time is the font's side alone; this call depends on UseManualTime in the
        // registration.
        state.SetIterationTime(seconds.measured);
    });
    // Rows times pitch is summed over the whole run on both sides, so the totals agree when both
    // lambdas ran equally often and got bitmaps of the same size.
    if (fontBytes != loopBytes)
        state.SkipWithError("the two sides rendered different images");
    state.counters["font/loop"] = BenchmarkReport::Median(ratios);
    state.counters["font_us"] = BenchmarkReport::Median(fontUs);
    state.counters["loop_us"] = BenchmarkReport::Median(loopUs);
}
BENCHMARK(BM_CharacterBitmapAgainstFreeType)
    ->ArgNames({"size", "bold"})
    ->ArgsProduct({{12, 16, 32}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(201);
} // namespace

int main(int argc, char** argv)
{
    BenchmarkReport::Recorder recorder;
    const int code = BenchmarkReport::Run(argc, argv, recorder);
    std::printf("\n");
    for (int size : {12, 16, 32})
        for (int bold : {0, 1})
        {
            // Must match the name the library builds from the registration, for example
            // BM_CharacterBitmapAgainstFreeType/size:12/bold:0/iterations:201/manual_time.
            // Changing the argument names or the 201 iterations there means changing this string
            // too.
            const std::string name = "BM_CharacterBitmapAgainstFreeType/size:" + std::to_string(size) +
                                     "/bold:" + std::to_string(bold) + "/iterations:201/manual_time";
            const std::string label = "GetCharacterBitmap / FreeType loop, " + std::to_string(size) + " px" +
                                      (bold != 0 ? ", bold" : "");
            BenchmarkReport::PrintGoal(label.c_str(), recorder.Counter(name, "font/loop"), 1.2, true);
        }
    PrintTextMeshGoals(recorder);
    benchmark::Shutdown();
    return code;
}
