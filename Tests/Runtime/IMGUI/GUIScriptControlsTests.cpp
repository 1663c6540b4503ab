// The script side's GUI controls run from a script component's OnGUI: boxes, repeat buttons and the
// arrow repeat on an injected clock, groups, and the skin around a window function.
#include <gmock/gmock.h>

#include <functional>
#include <string>
#include <vector>

#include "Platform/Oxbind/Handle.h"
#include "Platform/Oxbind/NewDelegate.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Scripts/QuarnEngine/Event.h"
#include "Scripts/QuarnEngine/GUILayoutUtility.h"
#include "Scripts/QuarnEngine/GUISkin.h"
#include "Tests/Runtime/IMGUI/GUIDispatchFixture.h"
#include "Tests/Runtime/IMGUI/GUITestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tests/Support/TestScripting.h"
#include "Tests/Support/TestScripts.h"

namespace
{
QUARN_TEST_SCRIPT_CLASS(ControlsUser, QuarnEngine::MonoBehaviour)
} // namespace
QUARN_DEFINE_TEST_SCRIPT_CLASS(ControlsUser, "", "ControlsUser", kTestOnGUI)

namespace
{
using Oxbind::New;
using Oxbind::Ref;
namespace QE = QuarnEngine;
using QE::GUI;
using QuarnTest::GUIDispatchTest;
using QuarnTest::MakeEvent;

int64_t s_Ticks = 0;
int64_t FakeTicks()
{
    return s_Ticks;
}
constexpr int64_t kMs = 10000;

class GUIScriptControlsTest : public GUIDispatchTest
{
protected:
    void SetUp() override
    {
        GUIDispatchTest::SetUp();
        EnsureTestScriptManager();
        QuarnTest::InstallBuiltinSkin();
        QE::Event::Internal_MakeMasterEventCurrent();
        m_Style = New<QE::GUIStyle>();
        AddComponent(NewGameObject("controls"), ClassID_MonoBehaviour, ControlsUser::StaticClass());
    }
    void TearDown() override
    {
        ControlsUser::s_Hooks = TestScriptHooks();
        GUI::SetRepeatClock(nullptr);
        GetGUIState().m_OnGUIDepth = 0;
        GUIDispatchTest::TearDown();
    }
    // Runs one event through the component's OnGUI with the given body; answers the event's final type.
    int Run(int type, float x, float y, std::function<void()> body)
    {
        ControlsUser::s_Hooks.onGUI = [body](MonoBehaviour&) { body(); };
        m_Log.Clear();
        return Dispatch(MakeEvent(type, x, y));
    }
    // Controls here draw a null content: a style asked to draw it says so, which shows the draw
    // without a device that has the GUI shaders.
    bool Drew() const
    {
        for (const std::string& message : m_Log.Messages())
            if (message == "Style.Draw may not be called with GUIContent that is null.")
                return true;
        return false;
    }

    Oxbind::Handle<QE::GUIStyle> m_Style;
    LogCapture m_Log;
};

TEST_F(GUIScriptControlsTest, ABoxDrawsOnRepaintAndNeverUsesAnEvent)
{
    const QE::Rect rect(10, 10, 50, 20);
    EXPECT_EQ(Run(InputEvent::kMouseDown, 20, 15, [&] { GUI::Box(rect, nullptr, m_Style.Get()); }),
              int(InputEvent::kMouseDown));
    EXPECT_EQ(QE::GUIUtility::get_hotControl(), 0);
    Run(InputEvent::kRepaint, 20, 15, [&] { GUI::Box(rect, nullptr, m_Style.Get()); });
    EXPECT_TRUE(Drew());
}

TEST_F(GUIScriptControlsTest, ARepeatButtonIsTrueWhileHeldInsideAndOnAReleaseInside)
{
    const QE::Rect rect(10, 10, 50, 20);
    struct Step
    {
        int type;
        float x;
        bool result;
        bool used;
    };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
    } const cases[] = {
        {"released inside",
         {{InputEvent::kMouseDown, 20, false, true},
          {InputEvent::kRepaint, 20, true, false},
          {InputEvent::kRepaint, 90, false, false},
          {InputEvent::kRepaint, 20, true, false},
          {InputEvent::kMouseUp, 20, true, true},
          {InputEvent::kRepaint, 20, false, false}}},
        {"released outside", {{InputEvent::kMouseDown, 20, false, true}, {InputEvent::kMouseUp, 90, false, true}}},
        {"pressed outside",
         {{InputEvent::kMouseDown, 90, false, false}, {InputEvent::kRepaint, 20, false, false},
          {InputEvent::kMouseUp, 20, false, false}}},
    };
    for (const Case& c : cases)
    {
        for (const Step& step : c.steps)
        {
            bool result = !step.result;
            const int after = Run(step.type, step.x, 15, [&] {
                result = GUI::DoRepeatButton(rect, nullptr, m_Style.Get(), QE::FocusType::Passive);
            });
            EXPECT_EQ(result, step.result) << c.name << " event " << step.type << " at " << step.x;
            EXPECT_EQ(after == InputEvent::kUsed, step.used) << c.name << " event " << step.type << " at " << step.x;
            if (step.type == InputEvent::kRepaint)
            {
                EXPECT_TRUE(Drew()) << c.name;
            }
        }
        EXPECT_EQ(QE::GUIUtility::get_hotControl(), 0) << c.name;
    }
}

TEST_F(GUIScriptControlsTest, AHeldArrowStepsOnceThenWaits250MsThenAtMostEvery30Ms)
{
    GUI::SetRepeatClock(&FakeTicks);
    const QE::Rect rect(0, 0, 20, 20);
    const int32_t scroller = 4242;
    GUI::scrollControlID = 0;
    bool result = false;
    auto arrow = [&] { result = GUI::ScrollerRepeatButton(scroller, rect, m_Style.Get()); };
    s_Ticks = 1000 * kMs;
    Run(InputEvent::kMouseDown, 5, 5, arrow);
    EXPECT_FALSE(result);
    const struct
    {
        int64_t ms;
        bool step;
    } repaints[] = {{0, true}, {1, false}, {249, false}, {250, true}, {251, false}, {279, false}, {280, true},
                    {400, true}, {401, false}};
    for (const auto& r : repaints)
    {
        s_Ticks = (1000 + r.ms) * kMs;
        Run(InputEvent::kRepaint, 5, 5, arrow);
        EXPECT_EQ(result, r.step) << r.ms << " ms";
        EXPECT_EQ(GUI::scrollControlID, scroller);
    }
    // Setting the wall clock back does not matter: the repeat reads its own clock.
    s_Ticks = (1000 + 431) * kMs;
    Run(InputEvent::kRepaint, 5, 5, arrow);
    EXPECT_TRUE(result);
}

TEST_F(GUIScriptControlsTest, AGroupPushesItsClipAndOnlyAStyledOneDrawsOrUsesTheMouse)
{
    const QE::Rect rect(10, 10, 100, 50);
    int clipsInside = 0;
    bool mouseUsed = true;
    // Script references stay out of the std::function: the body picks its arguments by a flag.
    auto group = [&](bool styled) {
        return [&, styled] {
            const int before = GetGUIState().m_ClipState.GetCount();
            GetGUIState().m_MouseUsed = false;
            if (styled)
                GUI::BeginGroup(rect, nullptr, m_Style.Get());
            else
                GUI::BeginGroup(rect, QE::GUIContent::none, QE::GUIStyle::get_none());
            mouseUsed = GetGUIState().m_MouseUsed;
            clipsInside = GetGUIState().m_ClipState.GetCount() - before;
            GUI::EndGroup();
        };
    };
    Run(InputEvent::kMouseDown, 20, 20, group(false));
    EXPECT_EQ(clipsInside, 1);
    EXPECT_FALSE(mouseUsed);
    Run(InputEvent::kRepaint, 20, 20, group(false));
    EXPECT_EQ(clipsInside, 1);
    EXPECT_FALSE(Drew());

    Run(InputEvent::kMouseDown, 20, 20, group(true));
    EXPECT_EQ(clipsInside, 1);
    EXPECT_TRUE(mouseUsed);
    Run(InputEvent::kMouseDown, 200, 20, group(true));
    EXPECT_FALSE(mouseUsed);
    Run(InputEvent::kRepaint, 20, 20, group(true));
    EXPECT_TRUE(Drew());
}

Ref<QE::GUISkin> s_SkinInWindow;
void RecordSkin(int32_t)
{
    s_SkinInWindow = GUI::get_skin();
}

TEST_F(GUIScriptControlsTest, AWindowFunctionRunsWithItsSkinAndThePreviousSkinIsCurrentAfterwards)
{
    Oxbind::Handle<QE::GUISkin> windowSkin(QE::ScriptableObject::CreateInstance<QE::GUISkin>());
    Oxbind::Handle<QE::GUI::WindowFunction> function(Oxbind::NewDelegate<QE::GUI::WindowFunction>(&RecordSkin));
    Ref<QE::GUISkin> outside;
    Ref<QE::GUISkin> after;
    Run(InputEvent::kRepaint, 0, 0, [&] {
        outside = GUI::get_skin();
        GUI::CallWindowDelegate(function.Get(), 7, windowSkin.Get(), 0, 0, 0, m_Style.Get());
        after = GUI::get_skin();
    });
    EXPECT_EQ(s_SkinInWindow.Get(), windowSkin.Get().Get());
    EXPECT_EQ(after.Get(), outside.Get());
    EXPECT_NE(after.Get(), windowSkin.Get().Get());
    s_SkinInWindow = nullptr;

    // Through GUI.Window: the native window code calls the function later in the pass with the skin
    // current when the window was declared.
    Run(InputEvent::kLayout, 0, 0, [&] {
        GUI::set_skin(windowSkin.Get());
        GUI::Window(7, QE::Rect(0, 0, 100, 80), function.Get(), System::String::New("title"));
        GUI::set_skin(nullptr);
        outside = GUI::get_skin();
    });
    EXPECT_EQ(s_SkinInWindow.Get(), windowSkin.Get().Get());
    s_SkinInWindow = nullptr;
}

TEST_F(GUIScriptControlsTest, OutsideOnGUITheComposedControlsRaiseAndDoNothing)
{
    const QE::Rect rect(0, 0, 10, 10);
    EXPECT_THROW(GUI::Box(rect, nullptr, m_Style.Get()), Oxbind::ScriptException);
    EXPECT_THROW(GUI::DoRepeatButton(rect, nullptr, m_Style.Get(), QE::FocusType::Passive),
                 Oxbind::ScriptException);
    EXPECT_THROW(GUI::BeginGroup(rect, QE::GUIContent::none, QE::GUIStyle::get_none()), Oxbind::ScriptException);
    EXPECT_EQ(GetGUIState().m_ClipState.GetCount(), 0);
}
} // namespace
