// A graphic in the player: an overlay canvas with a plain graphic on it, loaded from a data folder
// the builder writes, frames run on the manual clock. What the graphic hands over is read from its
// native canvas renderer; on real OpenGL ES devices the drawn quad is read back.

#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Classes/Native/InternalCallRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/RectTransform.h"
#include "Runtime/UI/UIModule.h"
#include "Runtime/UI/UIVertex.h"
#include "Scripts/QuarnEngine/RectTransform.h"
#include "Scripts/QuarnEngine.UI/QuarnEngineUIAssembly.h"
#include "Scripts/QuarnEngine.UI/UI/GraphicRegistry.h"
#include "Tests/Runtime/Player/PlayerGLESFixture.h"
#include "Tests/Scripts/QuarnEngine.UI/GraphicSceneScripts.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tests/Support/ScriptSceneFixture.h"
#include "Tests/Support/SettingsSeams.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Tools/DataBuilder/BuiltinShaders.h"
#include "Tools/DataBuilder/DataBuilder.h"

using ::testing::ElementsAre;
using Oxbind::Ref;
using GraphicSceneScripts::PlainGraphic;

namespace
{
const char kPlainGraphic[] = "[QuarnEngine.UI.GraphicTests.dll]GraphicSceneScripts.PlainGraphic";

struct RectValues
{
    Vector2f anchor{0.5F, 0.5F};
    Vector2f sizeDelta{100, 100};
    Vector2f pivot{0.5F, 0.5F};
    Vector2f anchoredPosition{0, 0};
};

// A rect transform with these values, plus the listed canvas components.
SceneObject::Setup Rect(RectValues values, std::vector<int> components)
{
    return [=](Quarn::GameObject& gameObject) {
        auto& rect = *static_cast<UI::RectTransform*>(AddComponent(gameObject, ClassID_RectTransform, nullptr));
        rect.SetAnchorMin(values.anchor);
        rect.SetAnchorMax(values.anchor);
        rect.SetSizeDelta(values.sizeDelta);
        rect.SetPivot(values.pivot);
        rect.SetAnchoredPosition(values.anchoredPosition);
        for (int classID : components)
        {
            Quarn::Component& added = AddComponentOfClass(gameObject, classID);
            if (classID == ClassID_Canvas)
                static_cast<UI::Canvas&>(added).SetRenderMode(UI::kScreenSpaceOverlay);
        }
    };
}

template<class T>
Ref<T> ScriptOf(const char* gameObject)
{
    OxbindObject* instance = FindGameObject(gameObject)->QueryComponent<MonoBehaviour>()->GetInstance();
    return Ref<T>::FromObject(static_cast<System::Object*>(instance));
}

const UI::CanvasRenderer& RendererOf(const char* gameObject)
{
    return *FindGameObject(gameObject)->QueryComponent<UI::CanvasRenderer>();
}

// "(x, y) uv (u, v) r g b a" for each vertex the renderer holds.
std::vector<std::string> Vertices(const UI::CanvasRenderer& renderer)
{
    std::vector<std::string> lines;
    for (int i = 0; i < renderer.GetVertexCount(); ++i)
    {
        const UI::UIVertex& v = renderer.GetVertices()[i];
        char line[128];
        std::snprintf(line, sizeof(line), "(%g, %g, %g) uv (%g, %g) %d %d %d %d", v.position.x, v.position.y, v.position.z, v.uv0.x, v.uv0.y,
                      v.color.r, v.color.g, v.color.b, v.color.a);
        lines.push_back(line);
    }
    return lines;
}

class GraphicSceneBase : public ScriptSceneFixture
{
protected:
    void SetUp() override
    {
        // As the UI module's entry does in the player and the builder programs.
        RegisterUIInternalCalls();
        AddModuleClassRegistration(&RegisterUIClasses);
        ScriptSceneFixture::SetUp();
    }
    std::vector<TestAssembly> TestAssemblies() const override
    {
        return {{kQuarnEngineUIAssemblyName, &RegisterQuarnEngineUIAssembly}, {kGraphicSceneScriptsAssemblyName, &RegisterGraphicSceneScripts}};
    }
    // The builder writes the scripts' fields as constructed (a graphic's colour is white).
    std::function<void()> ScriptFields() const override
    {
        return [] {};
    }
    DataFolderContent Content() const override
    {
        const DataFolderContent scene = ScriptSceneFixture::Content();
        const std::string folder = DataFolder();
        return [scene, folder](SerializedFileWriter& writer, const DataFolderFiles& files) {
            scene(writer, files);
            // The canvas's default material finds "UI/Default" in the script mapper; the white
            // texture comes from the built-in resources.
            AddDepthTextureShaders(writer, files);
            WriteBuiltinResources(folder);
        };
    }
};

// The rect (10, 20, 100, 50) in the graphic's own space: a pivot outside the rectangle.
RectValues QuadRect()
{
    RectValues quad;
    quad.sizeDelta = Vector2f(100, 50);
    quad.pivot = Vector2f(-0.1F, -0.4F);
    return quad;
}

class GraphicScene : public GraphicSceneBase
{
protected:
    std::vector<SceneObject> SceneObjects() const override
    {
        return {{"Canvas", "", true, {}, {}, Rect({}, {ClassID_Canvas})},
                {"Quad", "Canvas", true, {kPlainGraphic}, {}, Rect(QuadRect(), {ClassID_CanvasRenderer})}};
    }
};

TEST_F(GraphicScene, OneRebuildPerFrameOfTheBaseQuadAndDisablingClearsTheRenderer)
{
    RunFrames(1);
    Ref<PlainGraphic> graphic = ScriptOf<PlainGraphic>("Quad");
    ASSERT_NE(graphic, nullptr);
    // Enabled: rebuilt once in the frame's pass, quad in the graphic's colour with uv0 at the corners.
    EXPECT_EQ(graphic->geometryUpdates, 1);
    EXPECT_EQ(graphic->materialUpdates, 1);
    EXPECT_THAT(Vertices(RendererOf("Quad")),
                ElementsAre("(10, 20, 0) uv (0, 0) 255 255 255 255", "(10, 70, 0) uv (0, 1) 255 255 255 255",
                            "(110, 70, 0) uv (1, 1) 255 255 255 255", "(110, 20, 0) uv (1, 0) 255 255 255 255"));
    // The default canvas material and the white texture were handed over.
    EXPECT_NE(RendererOf("Quad").GetMaterialID(), 0);
    EXPECT_NE(RendererOf("Quad").GetTextureID(), 0);
    Ref<QuarnEngine::Canvas> canvas = graphic->get_canvas();
    ASSERT_TRUE(QuarnEngine::Object::op_Implicit(canvas));
    Ref<QuarnEngine::UI::GraphicRegistry::Graphics> registered = QuarnEngine::UI::GraphicRegistry::GetGraphicsForCanvas(canvas);
    ASSERT_EQ(registered->get_Count(), 1);
    EXPECT_EQ(registered->get_Item(0), graphic);

    // The same colour queues nothing.
    graphic->set_color(QuarnEngine::Color(1, 1, 1, 1));
    RunFrames(1);
    EXPECT_EQ(graphic->geometryUpdates, 1);
    EXPECT_EQ(graphic->materialUpdates, 1);

    // Three dirtying calls in a frame: one geometry and one material update, the new colour in it.
    graphic->set_color(QuarnEngine::Color(1, 0, 0, 1));
    graphic->SetMaterialDirty();
    graphic->SetAllDirty();
    RunFrames(1);
    EXPECT_EQ(graphic->geometryUpdates, 2);
    EXPECT_EQ(graphic->materialUpdates, 2);
    EXPECT_THAT(Vertices(RendererOf("Quad")), ElementsAre("(10, 20, 0) uv (0, 0) 255 0 0 255", "(10, 70, 0) uv (0, 1) 255 0 0 255",
                                                         "(110, 70, 0) uv (1, 1) 255 0 0 255", "(110, 20, 0) uv (1, 0) 255 0 0 255"));

    // Disabled: the renderer is emptied, the registry lets the graphic go, dirtying is ignored.
    graphic->set_enabled(false);
    EXPECT_EQ(RendererOf("Quad").GetVertexCount(), 0);
    EXPECT_EQ(registered->get_Count(), 0);
    graphic->set_color(QuarnEngine::Color(0, 1, 0, 1));
    RunFrames(1);
    EXPECT_EQ(graphic->geometryUpdates, 2);
    EXPECT_EQ(RendererOf("Quad").GetVertexCount(), 0);
    // Enabled again: rebuilt whole, in the colour set while it was off.
    graphic->set_enabled(true);
    RunFrames(1);
    EXPECT_EQ(graphic->geometryUpdates, 3);
    EXPECT_EQ(Vertices(RendererOf("Quad")).at(0), "(10, 20, 0) uv (0, 0) 0 255 0 255");
    EXPECT_EQ(registered->get_Count(), 1);

    // Moved to where no canvas is: the old canvas stays cached, and the graphic registered with it.
    graphic->get_transform()->SetParent(nullptr, false);
    EXPECT_EQ(graphic->get_canvas(), canvas);
    EXPECT_EQ(registered->get_Count(), 1);
}

TEST_F(GraphicScene, OnlyARectWhoseSizeIsANumberNotBelowZeroGetsTheQuad)
{
    RunFrames(1);
    Ref<PlainGraphic> graphic = ScriptOf<PlainGraphic>("Quad");
    ASSERT_NE(graphic, nullptr);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        float width, height;
        int vertices;
    } cases[] = {{0, 0, 4}, {-1, 50, 0}, {100, -0.5F, 0}, {nan, 50, 0}, {100, nan, 0}, {100, 50, 4}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
        graphic->get_rectTransform()->set_sizeDelta(QuarnEngine::Vector2(c.width, c.height));
        graphic->SetVerticesDirty();
        RunFrames(1);
        EXPECT_EQ(RendererOf("Quad").GetVertexCount(), c.vertices);
    }
}

// The script of the class at that place among the object's scripts of the class (component order).
template<class T>
Ref<T> NthScriptOf(const char* gameObject, int place)
{
    const Quarn::GameObject& object = *FindGameObject(gameObject);
    for (int i = 0; i < object.GetComponentCount(); ++i)
        if (auto* behaviour = dynamic_cast<MonoBehaviour*>(object.GetComponentPtrAtIndex(i)))
            if (Ref<T> script = Oxbind::As<T>(Ref<System::Object>::FromObject(static_cast<System::Object*>(behaviour->GetInstance()))))
                if (place-- == 0)
                    return script;
    return nullptr;
}

// Canvas > Outer (canvas group, raycast filter) > Inner (canvas group) > Quad: the graphic with two
// vertex modifiers and two material modifiers after it.
class ModifiedGraphicScene : public GraphicSceneBase
{
protected:
    std::vector<SceneObject> SceneObjects() const override
    {
        const char* const affine = "[QuarnEngine.UI.GraphicTests.dll]GraphicSceneScripts.VertexAffine";
        const char* const swap = "[QuarnEngine.UI.GraphicTests.dll]GraphicSceneScripts.MaterialSwap";
        return {{"Canvas", "", true, {}, {}, Rect({}, {ClassID_Canvas})},
                {"Outer", "Canvas", true, {"[QuarnEngine.UI.GraphicTests.dll]GraphicSceneScripts.RaycastFilter"}, {}, Rect({}, {ClassID_CanvasGroup})},
                {"Inner", "Outer", true, {}, {}, Rect({}, {ClassID_CanvasGroup})},
                {"Quad", "Inner", true, {kPlainGraphic, affine, affine, swap, swap}, {}, Rect(QuadRect(), {ClassID_CanvasRenderer})}};
    }
};

TEST_F(ModifiedGraphicScene, ModifiersApplyInComponentOrderEachOnTheLastOnesResult)
{
    RunFrames(1);
    Ref<PlainGraphic> graphic = ScriptOf<PlainGraphic>("Quad");
    Ref<GraphicSceneScripts::VertexAffine> firstAffine = NthScriptOf<GraphicSceneScripts::VertexAffine>("Quad", 0);
    Ref<GraphicSceneScripts::VertexAffine> secondAffine = NthScriptOf<GraphicSceneScripts::VertexAffine>("Quad", 1);
    Ref<GraphicSceneScripts::MaterialSwap> firstSwap = NthScriptOf<GraphicSceneScripts::MaterialSwap>("Quad", 0);
    Ref<GraphicSceneScripts::MaterialSwap> secondSwap = NthScriptOf<GraphicSceneScripts::MaterialSwap>("Quad", 1);
    ASSERT_TRUE(secondAffine != nullptr && secondSwap != nullptr);
    // x + 1, then twice that.
    firstAffine->add = 1;
    secondAffine->scale = 2;
    Ref<QuarnEngine::Material> other = QuarnEngine::Canvas::GetDefaultCanvasTextMaterial();
    ASSERT_TRUE(QuarnEngine::Object::op_Implicit(other));
    firstSwap->replacement = other;
    graphic->SetAllDirty();
    RunFrames(1);
    EXPECT_THAT(Vertices(RendererOf("Quad")),
                ElementsAre("(22, 20, 0) uv (0, 0) 255 255 255 255", "(22, 70, 0) uv (0, 1) 255 255 255 255",
                            "(222, 70, 0) uv (1, 1) 255 255 255 255", "(222, 20, 0) uv (1, 0) 255 255 255 255"));
    EXPECT_EQ(firstSwap->received, graphic->get_material());
    EXPECT_EQ(secondSwap->received, other);
    // The last modifier's answer (none here) is what the renderer was given.
    EXPECT_EQ(graphic->get_materialForRendering(), nullptr);
    EXPECT_EQ(RendererOf("Quad").GetMaterialID(), 0);
}

// The filters of the graphic's object and its ancestors; a group ignoring parent groups that lets the
// point through stops the groups above it from being asked, but not the other filters.
TEST_F(ModifiedGraphicScene, RaycastAsksTheFiltersUpToTheRoot)
{
    RunFrames(1);
    Ref<PlainGraphic> graphic = ScriptOf<PlainGraphic>("Quad");
    Ref<GraphicSceneScripts::RaycastFilter> filter = ScriptOf<GraphicSceneScripts::RaycastFilter>("Outer");
    ASSERT_NE(filter, nullptr);
    UI::CanvasGroup& outer = *FindGameObject("Outer")->QueryComponent<UI::CanvasGroup>();
    UI::CanvasGroup& inner = *FindGameObject("Inner")->QueryComponent<UI::CanvasGroup>();
    const struct
    {
        bool outerBlocks, innerBlocks, innerIgnoresParents, filterValid;
        bool hit;
    } cases[] = {
        {true, true, false, true, true},    {false, true, false, true, false}, {false, true, true, true, true},
        {true, false, true, true, false},   {false, true, true, false, false},
    };
    for (const auto& c : cases)
    {
        outer.SetBlocksRaycasts(c.outerBlocks);
        inner.SetBlocksRaycasts(c.innerBlocks);
        inner.SetIgnoreParentGroups(c.innerIgnoresParents);
        filter->valid = c.filterValid;
        EXPECT_EQ(graphic->Raycast(QuarnEngine::Vector2(20, 30), nullptr), c.hit)
            << c.outerBlocks << c.innerBlocks << c.innerIgnoresParents << c.filterValid;
    }
}

// Cross-fades at time scale 0 on unscaled frames of 0.04 s, from (1, 0, 0, 1) towards (0, 1, 0, 0):
// the renderer's colour after the start (whose first step takes the current frame's time) and after
// each later frame until the fade's last step. The graphic's own colour and vertices stay.
TEST_F(GraphicScene, CrossFadesDriveTheRenderersColourOverUnscaledTime)
{
    RunFrames(1);
    Ref<PlainGraphic> graphic = ScriptOf<PlainGraphic>("Quad");
    ASSERT_NE(graphic, nullptr);
    GetTimeManager().SetTimeScale(0);
    auto frame = [&] {
        m_Clock.Advance(0.04);
        ASSERT_TRUE(PlayerLoop());
    };
    // The clock's first frames are not yet 0.04 s apart.
    for (int i = 0; i < 3; ++i)
        frame();
    ASSERT_NEAR(GetTimeManager().GetUnscaledDeltaTime(), 0.04, 1e-9);
    const int geometryBefore = graphic->geometryUpdates;
    using QuarnEngine::Color;
    const Color start(1, 0, 0, 1);
    const Color target(0, 1, 0, 0);
    enum Call
    {
        kColor,
        kAlphaOnly,
        kRGBOnly,
        kNeither,
        kAlpha,
        kToCurrent,
        kScaledTime
    };
    const struct
    {
        const char* name;
        Call call;
        float duration;
        std::vector<Color> steps;
    } cases[] = {
        {"all channels, 0.1 s: 0.4, 0.8, 1, 1", kColor, 0.1f, {{0.6f, 0.4f, 0, 0.6f}, {0.2f, 0.8f, 0, 0.2f}, target, target}},
        {"alpha only at 0.5", kAlphaOnly, 0.08f, {{1, 0, 0, 0.5f}, {1, 0, 0, 0}, {1, 0, 0, 0}}},
        {"RGB only at 0.5", kRGBOnly, 0.08f, {{0.5f, 0.5f, 0, 1}, {0, 1, 0, 1}, {0, 1, 0, 1}}},
        {"neither: nothing", kNeither, 0.08f, {start, start}},
        {"CrossFadeAlpha keeps red, green and blue", kAlpha, 0.08f, {{1, 0, 0, 0.5f}, {1, 0, 0, 0}, {1, 0, 0, 0}}},
        {"to the current colour: nothing", kToCurrent, 0.08f, {start, start}},
        // Scaled time stands still at time scale 0.
        {"scaled time at scale 0", kScaledTime, 0.08f, {start, start, start}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        graphic->get_canvasRenderer()->SetColor(start);
        switch (c.call)
        {
        case kColor: graphic->CrossFadeColor(target, c.duration, true, true); break;
        case kAlphaOnly: graphic->CrossFadeColor(target, c.duration, true, true, false); break;
        case kRGBOnly: graphic->CrossFadeColor(target, c.duration, true, false, true); break;
        case kNeither: graphic->CrossFadeColor(target, c.duration, true, false, false); break;
        case kAlpha: graphic->CrossFadeAlpha(0, c.duration, true); break;
        case kToCurrent: graphic->CrossFadeColor(start, c.duration, true, true); break;
        case kScaledTime: graphic->CrossFadeColor(target, c.duration, false, true); break;
        }
        for (size_t step = 0; step < c.steps.size(); ++step)
        {
            if (step > 0)
                frame();
            const ColorRGBAf seen = RendererOf("Quad").GetColor();
            const Color& expected = c.steps[step];
            EXPECT_NEAR(seen.r, expected.r, 1e-5f) << "step " << step;
            EXPECT_NEAR(seen.g, expected.g, 1e-5f) << "step " << step;
            EXPECT_NEAR(seen.b, expected.b, 1e-5f) << "step " << step;
            EXPECT_NEAR(seen.a, expected.a, 1e-5f) << "step " << step;
        }
    }
    // Time running again ends the last fade (0.08 s at 0.04 a frame).
    GetTimeManager().SetTimeScale(1);
    for (int i = 0; i < 3; ++i)
        frame();
    EXPECT_EQ(RendererOf("Quad").GetColor(), ColorRGBAf(0, 1, 0, 0));
    EXPECT_EQ(graphic->geometryUpdates, geometryBefore) << "a fade rebuilds nothing";
    EXPECT_EQ(graphic->get_color().g, 1.0f);
    EXPECT_THAT(LogMessages(), ::testing::Not(::testing::Contains(::testing::HasSubstr("Coroutine"))));
}

class HiddenGraphicScene : public GraphicSceneBase
{
protected:
    std::vector<SceneObject> SceneObjects() const override
    {
        return {{"Canvas", "", true, {}, {}, Rect({}, {ClassID_Canvas})},
                {"Hidden", "Canvas", false, {kPlainGraphic}, {}, Rect(QuadRect(), {ClassID_CanvasRenderer})}};
    }
};

// A coroutine cannot run on an inactive object: the fade ends at once.
TEST_F(HiddenGraphicScene, ACrossFadeOnAnInactiveObjectAppliesItsEndAtOnce)
{
    RunFrames(1);
    Ref<PlainGraphic> graphic = ScriptOf<PlainGraphic>("Hidden");
    ASSERT_NE(graphic, nullptr);
    EXPECT_EQ(graphic->geometryUpdates, 0) << "never enabled, never built";
    graphic->CrossFadeColor(QuarnEngine::Color(0, 1, 0, 0.5f), 1.0f, true, true);
    EXPECT_EQ(RendererOf("Hidden").GetColor(), ColorRGBAf(0, 1, 0, 0.5f));
}

// ---- Drawn on real devices ---------------------------------------------------------------------

class DrawnGraphicScene : public PlayerGLESFixtureOn<GraphicSceneBase>
{
protected:
    // An 8 x 6 quad whose lower-left corner is 8 pixels left of and 4 below the screen's centre.
    std::vector<SceneObject> SceneObjects() const override
    {
        RectValues quad;
        quad.sizeDelta = Vector2f(8, 6);
        quad.pivot = Vector2f(0, 0);
        quad.anchoredPosition = Vector2f(-8, -4);
        return {{"Canvas", "", true, {}, {}, Rect({}, {ClassID_Canvas})},
                {"Quad", "Canvas", true, {kPlainGraphic}, {}, Rect(quad, {ClassID_CanvasRenderer})}};
    }
    void DrawFrame() { DrawPlayerFrame(); }
    // Whether the quad's rectangle (8, 12)-(16, 18) shows `inside` and the pixels around it the clear.
    void ExpectQuad(QuarnTest::RGBA8 inside)
    {
        const QuarnTest::RGBA8 clear{0, 0, 0, 255};
        const struct
        {
            int x, y;
            QuarnTest::RGBA8 expected;
        } points[] = {{8, 12, inside}, {15, 17, inside}, {12, 15, inside}, {7, 14, clear}, {16, 14, clear}, {12, 11, clear}, {12, 18, clear}};
        for (const auto& p : points)
            EXPECT_EQ(ReadPixel(p.x, p.y), p.expected) << p.x << ", " << p.y;
    }
};

TEST_P(DrawnGraphicScene, TheQuadFillsItsRectangleAndANewColourShowsNextFrame)
{
    DrawFrame();
    ExpectQuad({255, 255, 255, 255});
    Ref<PlainGraphic> graphic = ScriptOf<PlainGraphic>("Quad");
    ASSERT_NE(graphic, nullptr);
    graphic->set_color(QuarnEngine::Color(0, 1, 0, 1));
    DrawFrame();
    ExpectQuad({0, 255, 0, 255});
    graphic->set_enabled(false);
    DrawFrame();
    ExpectQuad({0, 0, 0, 255});
}

INSTANTIATE_TEST_SUITE_P(GLES, DrawnGraphicScene, QuarnTest::AllGLESVersions(), QuarnTest::GLESVersionName);
} // namespace
