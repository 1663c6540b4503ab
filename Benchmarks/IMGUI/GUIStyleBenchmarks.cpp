// A repaint of 500 text buttons through GUIStyle::Draw (cached text, a background each) on the
// OpenGL ES 3.0 device, paired in every iteration with the simplest loop that does the same drawing:
// 500 DrawGUITexture calls of the same backgrounds through the GUI blend material and 500 RenderRaw
// calls of the same cached text entries, fetched beforehand, through the GUI text material (goal:
// the styles at most 2 times the loop).

#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Benchmarks/Support/BenchmarkReport.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIStyleDraw.h"
#include "Runtime/IMGUI/TextMeshGenerator2.h"
#include "Runtime/Shaders/Material.h"
#include "Tests/Runtime/IMGUI/GUIGLESScene.h"
#include "Tests/Runtime/IMGUI/GUITestSupport.h"

namespace
{
constexpr int kButtons = 500;
// The button grid has to fit this square: ten columns at a step of 51 end at x = 509, and fifty
// rows of 10 end at y = 500.
constexpr int kTarget = 512;

// Holds one style, its labels and rectangles, and the two ways of drawing them. Styles has to run
// once before FetchEntries, and FetchEntries before Loop, which indexes the entries and matrices
// without checking that they are there.
struct ButtonScene
{
    ButtonScene()
    {
        // Without a context the constructor returns with ready still false. The object is complete
        // all the same, so the destructor runs and calls Stop.
        if (!scene.Start(harness, QuarnTest::GLESVersion::kGLES3, kTarget))
            return;

        Texture2D& glyphs = QuarnTest::SolidTexture(1, 1);
        background = &QuarnTest::SolidTexture(8, 8, 90, 90, 90, 255);
        style.m_Font = &QuarnTest::BitmapFont(&glyphs);
        style.m_Normal.m_Background = background;
        style.m_Normal.m_TextColor = ColorRGBAf(1.0F, 1.0F, 1.0F, 1.0F);
        // Border, padding and alignment appear again as plain numbers in FetchEntries and Loop.
        // Changing one here without changing it there makes the two sides draw different pictures.
        style.m_Border = RectOffset{2, 2, 2, 2};
        style.m_Padding = RectOffset{4, 4, 2, 2};
        style.m_Alignment = 4;
        // Each label is different, so each needs its own cache entry. Button 57 reads B57 and sits
        // in column 7, row 5, at x = 357, y = 50.
        for (int i = 0; i < kButtons; ++i)
        {
            GUIContent content;
            content.m_Text = UTF16String(("B" + std::to_string(i)).c_str());
            contents.push_back(content);
            // 10 columns of 50 buttons, 50 x 10 pixels each.
            rects.push_back(Rectf(float(i % 10) * 51.0F, float(i / 10) * 10.0F, 50.0F, 10.0F));
        }
        ready = true;
    }
    ~ButtonScene() { scene.Stop(); }

    double Styles()
    {
        // Starting and ending the repaint stay outside the clock on both sides, so only the draws
        // and the wait for them are compared.
        scene.BeginRepaint();
        GUIState& state = GetGUIState();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kButtons; ++i)
            style.Draw(state, rects[i], contents[i], 1000 + i, false);
        // glFinish returns only when the commands issued so far are complete. Without it the clock
        // could stop while draws were still queued, and part of the cost would fall outside the
        // measurement or into the other side.
        glFinish();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        scene.EndRepaint();
        return seconds;
    }

    // The same quads and meshes: the drawn rectangles and text rectangles worked out beforehand.
    void FetchEntries()
    {
        // Appends to entries and textViews, so it is meant to run once per scene.
        for (int i = 0; i < kButtons; ++i)
        {
            // The colour is the style's text colour of 1, 1, 1, 1 written in bytes. The pointers
            // are only borrowed from the text cache, so the entries must stay in it for as long as
            // Loop draws them.
            TextMeshGenerator2* entry = style.GetGenerator(rects[i], contents[i], ColorRGBA32(255, 255, 255, 255));
            entries.push_back(entry);
            Rectf image, text;
            float w = 0, h = 0;
            const Rectf& r = rects[i];
            // Takes off the style's padding of 4 left and right and 2 above and below: the first
            // button's 0, 0, 50, 10 becomes 4, 2, 42, 6.
            const Rectf padded(r.x + 4.0F, r.y + 2.0F, r.width - 8.0F, r.height - 4.0F);
            GUIStyle::CalcContentRects(padded, Vector2f(0, 0), Vector2f(entry->GetRect().width, entry->GetRect().height), image,
                                       text, w, h, kTextOnly, 4, Vector2f(0, 0));
            Matrix4x4f view;
            // Where the text lands is turned into a translation once, here, so that Loop only has
            // to load a ready matrix for each label.
            const Vector2f offset = entry->GetTextOffset(text);
            view.SetTranslate(Vector3f(offset.x, offset.y, 0.0F));
            textViews.push_back(view);
        }
    }

    double Loop()
    {
        scene.BeginRepaint();
        GfxDevice& device = GetGfxDevice();
        Quarn::Material* blend = GetGUIBlendMaterial();
        Quarn::Material* text = GetGUITextMaterial();
        const ColorRGBA32 white(255, 255, 255, 255);
        const Matrix4x4f identity;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kButtons; ++i)
        {
            // The four 2s are the style's border.
            DrawGUITexture(rects[i], background, 2, 2, 2, 2, white, blend);
            device.SetViewMatrix(textViews[i].GetPtr());
            // When SetPass gives no channels the label is skipped, as there is nothing to render
            // the mesh with.
            if (const ChannelAssigns* channels = text->SetPass(0, 0))
                entries[i]->RenderRaw(*channels);
            // Puts the view back, or the next button's background would be drawn shifted by this
            // label's offset.
            device.SetViewMatrix(identity.GetPtr());
        }
        glFinish();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        scene.EndRepaint();
        return seconds;
    }

    // The harness is declared before the scene that was started with it, so it is destroyed after
    // it.
    QuarnTest::GfxDeviceGLESHarness harness;
    QuarnTest::GUIGLESScene scene;
    bool ready = false;
    GUIStyle style;
    Texture2D* background = nullptr;
    std::vector<GUIContent> contents;
    std::vector<Rectf> rects;
    std::vector<TextMeshGenerator2*> entries;
    std::vector<Matrix4x4f> textViews;
};

void BM_StyleRepaintAgainstDrawLoop(benchmark::State& state)
{
    ScopedEngine engine;
    std::unique_ptr<ButtonScene> scene = std::make_unique<ButtonScene>();
    if (!scene->ready)
    {
        state.SkipWithError("no OpenGL ES 3.0 context or built-in resources");
        return;
    }
    // One repaint fills the text cache and makes the materials; the loop then fetches the entries.
    scene->Styles();
    // Must follow the repaint above, which has put the labels in the cache. It also has to stay
    // outside the timed pair, since the baseline is meant to draw only.
    scene->FetchEntries();
    std::vector<double> ratios, styleUs, loopUs;
    BenchmarkReport::RunPaired(state, {[&] { return scene->Styles(); }, [&] { return scene->Loop(); }},
                               [&](const BenchmarkReport::PairedSeconds& seconds) {
                                   ratios.push_back(seconds.measured / seconds.baseline);
                                   styleUs.push_back(seconds.measured * 1e6);
                                   loopUs.push_back(seconds.baseline * 1e6);
                                   state.SetIterationTime(seconds.measured);
                               });
    // One entry per label is expected. A higher count means some request did not match the
    // existing entry, so text generation would have been timed along with drawing.
    if (TextMeshGenerator2::GetEntryCount() != kButtons)
        state.SkipWithError("the text cache grew: a repaint missed");
    state.counters["styles/loop"] = BenchmarkReport::Median(ratios);
    state.counters["styles_us"] = BenchmarkReport::Median(styleUs);
    state.counters["loop_us"] = BenchmarkReport::Median(loopUs);
    scene.reset();
}
BENCHMARK(BM_StyleRepaintAgainstDrawLoop)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(101);
} // namespace

int main(int argc, char** argv)
{
    BenchmarkReport::Recorder recorder;
    const int code = BenchmarkReport::Run(argc, argv, recorder);
    std::printf("\n");
    // The exit code was fixed by the run above, so missing this goal shows in the printed line and
    // not in the code returned.
    BenchmarkReport::PrintGoal("500 text buttons through GUIStyle::Draw / the same draws in a plain loop",
                               recorder.Counter("BM_StyleRepaintAgainstDrawLoop/manual_time", "styles/loop"), 2.0,
                               true);
    benchmark::Shutdown();
    return code;
}
