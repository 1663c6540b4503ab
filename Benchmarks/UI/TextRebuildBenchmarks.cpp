// 100 texts of 20 characters whose strings change every frame, rebuilt by the canvas update
// registry's pass through the script run time (the setter's dirtying, the generation settings, the
// layout, 84 vertices scaled into a pooled list and copied into the canvas renderer), paired in one
// run with the simplest loop doing the same layout work: TextGenerator.Populate of the same strings
// with the same settings, from a script generator each. "x_populate" is the median of the
// iterations' ratios of the pass over the loop (goal at most 1.5x: the UI layer's own share).

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "Benchmarks/Support/BenchmarkReport.h"
#include "Benchmarks/UI/UIBenchmarkSupport.h"
#include "Benchmarks/UI/UIScriptBenchmarkSupport.h"
#include "Platform/Oxbind/Handle.h"
#include "Platform/Oxbind/OxbindApi.h"
#include "Platform/Oxbind/String.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/RectTransform.h"
#include "Scripts/QuarnEngine.UI/UI/Text.h"
#include "Scripts/QuarnEngine/Canvas.h"
#include "Scripts/QuarnEngine/Font.h"
#include "Scripts/QuarnEngine/TextGenerator.h"
#include "Tests/Support/ManualClock.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tests/Support/TestScripting.h"

namespace
{
const int kTexts = 100;
const int kLength = 20;
const char kGlyphs[] = " 0123456789:abcdefghijklmnopqrstuvwxyz";

using QuarnEngine::UI::Text;

// A font whose glyphs come with it (16 pixels, the texts' own size): the layout is the same work on
// both sides, without the dynamic font's rasteriser.
Font& GlyphFont()
{
    Font& font = *static_cast<Font*>(Object::Produce(ClassID_Font, 0, kMemBaseObject, kObjectCreateLocked));
    font.Reset();
    font.SetFontSize(16);
    font.SetLineSpacing(19.0F);
    font.SetAscent(15.0F);
    for (const char* ch = kGlyphs; *ch != '\0'; ++ch)
    {
        Font::CharacterInfo info;
        info.index = unsigned(uint8_t(*ch));
        info.uv = Rectf(0.0F, 0.0F, 0.0625F, 0.0625F);
        info.vert = Rectf(1.0F, 0.0F, 8.0F, -12.0F);
        info.width = *ch == ' ' ? 4.0F : 9.0F;
        font.GetCharacterRects().push_back(info);
    }
    font.CacheRects();
    return font;
}

// Text i's string of frame parity p: "score " and 14 digits, different in every text and frame.
std::string TextFor(int i, int parity)
{
    char digits[16];
    std::snprintf(digits, sizeof(digits), "%014d", i * 7919 + parity * 104729 + 1);
    return std::string("score ") + digits;
}

struct Scene
{
    Scene()
    {
        StartUIScriptEngine();
        CreateScriptAsset(Text::StaticClass());
        font = Oxbind::Ref<QuarnEngine::Font>::FromObject(Scripting::ScriptingWrapperFor(&GlyphFont()));

        Quarn::GameObject& root = NewOverlayCanvas();
        for (int i = 0; i < kTexts; ++i)
        {
            Quarn::GameObject& element = NewGameObject("Text", &root.GetComponentTransform());
            auto& rect = *static_cast<UI::RectTransform*>(AddComponent(element, ClassID_RectTransform, nullptr));
            rect.SetSizeDelta(Vector2f(240, 24));
            rect.SetAnchoredPosition(Vector2f(0, float(i) * 24));
            renderers.push_back(static_cast<UI::CanvasRenderer*>(AddComponent(element, ClassID_CanvasRenderer, nullptr)));
            auto* behaviour = static_cast<MonoBehaviour*>(AddComponent(element, ClassID_MonoBehaviour, Text::StaticClass()));
            Oxbind::Ref<Text> text = TextOf(behaviour);
            text->set_font(font.Get());
            text->set_fontSize(16);
            texts.push_back(behaviour);
            generators.emplace_back(Oxbind::New<QuarnEngine::TextGenerator>(kLength));
            for (int parity = 0; parity < 2; ++parity)
                strings[parity].emplace_back(System::String::New(TextFor(i, parity)));
        }
        // Both sides once, so that each holds its lists at full size; then the same layout on both.
        for (int parity = 0; parity < 2; ++parity)
        {
            SetTexts(parity);
            ScriptPass();
            PopulatePass(parity);
        }
        for (int i = 0; i < kTexts; ++i)
        {
            // Kept without the font: a script reference in the C++ heap is refused (the font goes
            // back in on the stack, where the collector looks).
            QuarnEngine::TextGenerationSettings s = TextOf(texts[size_t(i)])->GetGenerationSettings(QuarnEngine::Vector2(240, 24));
            s.font = nullptr;
            settings.push_back(s);
            if (renderers[size_t(i)]->GetVertexCount() < 4 * kLength ||
                generators[size_t(i)].Get()->get_vertexCount() != renderers[size_t(i)]->GetVertexCount())
            {
                std::fprintf(stderr, "text %d handed over %d vertices, its generator %d\n", i, renderers[size_t(i)]->GetVertexCount(),
                             int(generators[size_t(i)].Get()->get_vertexCount()));
                std::abort();
            }
        }
    }
    static Oxbind::Ref<Text> TextOf(MonoBehaviour* behaviour)
    {
        return Oxbind::Ref<Text>::FromObject(static_cast<System::Object*>(behaviour->GetInstance()));
    }
    // Every text's string changed (queued in the registry).
    void SetTexts(int parity)
    {
        for (int i = 0; i < kTexts; ++i)
            TextOf(texts[size_t(i)])->set_text(strings[parity][size_t(i)].Get());
    }
    void ScriptPass() { SendWillRenderCanvases(); }
    void PopulatePass(int parity)
    {
        for (int i = 0; i < kTexts; ++i)
        {
            QuarnEngine::TextGenerationSettings s =
                settings.empty() ? TextOf(texts[size_t(i)])->GetGenerationSettings(QuarnEngine::Vector2(240, 24)) : settings[size_t(i)];
            s.font = font.Get();
            generators[size_t(i)].Get()->Populate(strings[parity][size_t(i)].Get(), s);
        }
    }
    Oxbind::Handle<QuarnEngine::Font> font;
    std::vector<UI::CanvasRenderer*> renderers;
    std::vector<MonoBehaviour*> texts;
    std::vector<Oxbind::Handle<QuarnEngine::TextGenerator>> generators;
    std::vector<Oxbind::Handle<System::String>> strings[2];
    std::vector<QuarnEngine::TextGenerationSettings> settings;
};

void BM_RebuildChangingTexts(benchmark::State& state)
{
    static Scene* scene = new Scene();
    std::vector<double> ratios;
    int frame = 0;
    BenchmarkReport::PairedSides sides(
        [&] {
            const int parity = frame & 1;
            return SecondsOf([&] {
                scene->SetTexts(parity);
                scene->ScriptPass();
            });
        },
        [&] { return SecondsOf([&] { scene->PopulatePass(frame & 1); }); });
    sides.beforeEach = [&] { ++frame; };
    BenchmarkReport::RunPaired(state, sides, [&](const BenchmarkReport::PairedSeconds& seconds) {
        ratios.push_back(seconds.measured / seconds.baseline);
        state.SetIterationTime(seconds.measured);
    });
    state.SetItemsProcessed(state.iterations() * kTexts);
    state.counters["x_populate"] = BenchmarkReport::Median(ratios);
    state.counters["goal"] = 1.5;
}
BENCHMARK(BM_RebuildChangingTexts)->UseManualTime()->Iterations(300)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    BenchmarkReport::Recorder recorder;
    const int code = BenchmarkReport::Run(argc, argv, recorder);
    BenchmarkReport::PrintGoal("the registry pass rebuilding 100 changing texts of 20 characters / TextGenerator.Populate of the same",
                               recorder.Counter("BM_RebuildChangingTexts/manual_time", "x_populate"), 1.5, true);
    benchmark::Shutdown();
    return code;
}
