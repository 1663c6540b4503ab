// Rebuilding a text mesh for the score strings "Score: 0" to "Score: 999" through TextMesh::SetText,
// paired in every iteration with the simplest loop doing the same work: the same UTF-16 conversion,
// TextMeshGenerator2::Get with the same settings and the transformed copy into a mesh by hand.
// Goal: the text mesh at most 1.2 times the loop (it adds its change checks and the anchor arithmetic).

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "Benchmarks/Fonts/TextMeshBenchmarks.h"
#include "Benchmarks/Support/BenchmarkReport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/TextMesh.h"
#include "Runtime/IMGUI/TextMeshGenerator2.h"
#include "Runtime/IMGUI/TextUtil.h"
#include "Tests/Support/EngineBootstrap.h"
#include "Tests/Support/SceneBuilder.h"

namespace
{
double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A static font with a glyph for every character of the score strings.
Font& ScoreFont()
{
    Font& font = *static_cast<Font*>(Object::Produce(ClassID_Font, 0, kMemBaseObject, kObjectCreateLocked));
    font.Reset();
    font.SetFontSize(16);
    font.SetLineSpacing(19.0F);
    font.SetAscent(15.0F);
    font.SetPixelScale(0.1F);
    for (char ch : std::string("Score: 0123456789"))
    {
        Font::CharacterInfo info;
        info.index = unsigned(uint8_t(ch));
        info.uv = Rectf(0.0F, 0.0F, 0.0625F, 0.0625F);
        info.vert = Rectf(1.0F, 0.0F, 8.0F, -12.0F);
        info.width = ch == ' ' ? 4.0F : 9.0F;
        font.GetCharacterRects().push_back(info);
    }
    font.CacheRects();
    return font;
}

void BM_TextMeshSetTextAgainstGeneratorCopy(benchmark::State& state)
{
    ScopedEngine engine;
    std::vector<std::string> scores;
    for (int i = 0; i < 1000; ++i)
        scores.push_back("Score: " + std::to_string(i));
    Font& font = ScoreFont();
    Quarn::GameObject& gameObject = NewGameObject("Score");
    AddComponentOfClass(gameObject, ClassID_MeshRenderer);
    // The font first: the engine has no built-in font to fall back on while the component awakens.
    TextMesh& textMesh = *static_cast<TextMesh*>(Object::Produce(ClassID_TextMesh, 0, kMemBaseObject, kObjectCreateLocked));
    textMesh.Reset();
    textMesh.SetAnchor(4);
    textMesh.SetFont(&font);
    gameObject.AddComponentInternal(&textMesh);
    Mesh& byHand = *static_cast<Mesh*>(Object::Produce(ClassID_Mesh, 0, kMemBaseObject, kObjectCreateLocked));
    byHand.Reset();
    const ColorRGBA32 white(255, 255, 255, 255);
    // Both sides lay every string out once before timing: the cache then answers both alike.
    for (const std::string& score : scores)
        textMesh.SetText(score.c_str());

    std::vector<double> ratios, meshUs, loopUs;
    BenchmarkReport::RunPaired(
        state,
        {[&] {
             const auto start = std::chrono::steady_clock::now();
             for (const std::string& score : scores)
                 textMesh.SetText(score.c_str());
             benchmark::DoNotOptimize(textMesh.GetMesh()->GetVertexCount());
             return Seconds(start);
         },
         [&] {
             const auto start = std::chrono::steady_clock::now();
             for (const std::string& score : scores)
             {
                 const UTF16String text(score.c_str());
                 TextMeshGenerator2& generated =
                     TextMeshGenerator2::Get(text, &font, 4, 0, 0.0F, 4.0F, 1.0F, true, false, white, 0, 0);
                 const float e = font.GetPixelScale();
                 Matrix4x4f matrix;
                 matrix.SetTranslate(Vector3f(-0.5F * generated.GetRect().width * e, 0.5F * generated.GetRect().height * e, 0));
                 matrix.Scale(Vector3f(e, -e, e));
                 byHand.CopyTransformed(*generated.GetMesh(), matrix);
             }
             benchmark::DoNotOptimize(byHand.GetVertexCount());
             return Seconds(start);
         }},
        [&](const BenchmarkReport::PairedSeconds& seconds) {
            ratios.push_back(seconds.measured / seconds.baseline);
            meshUs.push_back(seconds.measured * 1e6);
            loopUs.push_back(seconds.baseline * 1e6);
            state.SetIterationTime(seconds.measured);
        });
    state.counters["textmesh/loop"] = BenchmarkReport::Median(ratios);
    state.counters["textmesh_us"] = BenchmarkReport::Median(meshUs);
    state.counters["loop_us"] = BenchmarkReport::Median(loopUs);
    TextMeshGenerator2::Flush();
}
BENCHMARK(BM_TextMeshSetTextAgainstGeneratorCopy)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(101);
} // namespace

void PrintTextMeshGoals(BenchmarkReport::Recorder& recorder)
{
    BenchmarkReport::PrintGoal("TextMesh::SetText / Get plus transformed copy, 1,000 score strings",
                               recorder.Counter("BM_TextMeshSetTextAgainstGeneratorCopy/manual_time",
                                                "textmesh/loop"),
                               1.2, true);
}
