// Script components in the GUI manager's walk: a component with OnGUI joins the list when it is
// added, its OnGUI runs inside the GUI state and reports a used event, an exception is logged and
// the walk goes on, and a destroyed component leaves the list.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "Platform/Oxbind/Exception.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Tests/Runtime/IMGUI/GUIDispatchFixture.h"
#include "Tests/Runtime/IMGUI/GUITestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tests/Support/TestScripting.h"
#include "Tests/Support/TestScripts.h"

namespace
{
QUARN_TEST_SCRIPT_CLASS(Clicker, QuarnEngine::MonoBehaviour)
QUARN_TEST_SCRIPT_CLASS(Thrower, QuarnEngine::MonoBehaviour)
QUARN_TEST_SCRIPT_CLASS(NoGUI, QuarnEngine::MonoBehaviour)
} // namespace
QUARN_DEFINE_TEST_SCRIPT_CLASS(Clicker, "", "Clicker", kTestOnGUI)
QUARN_DEFINE_TEST_SCRIPT_CLASS(Thrower, "", "Thrower", kTestOnGUI)
QUARN_DEFINE_TEST_SCRIPT_CLASS(NoGUI, "", "NoGUI", kTestUpdate)

namespace
{
using QuarnTest::GUIDispatchTest;
using QuarnTest::MakeEvent;
using ::testing::ElementsAre;

class ScriptOnGUITest : public GUIDispatchTest
{
protected:
    void SetUp() override
    {
        GUIDispatchTest::SetUp();
        EnsureTestScriptManager();
        QuarnTest::InstallBuiltinSkin();
        for (ScriptingClass* klass : {Clicker::StaticClass(), Thrower::StaticClass(), NoGUI::StaticClass()})
            CreateScriptAsset(klass);
    }
    void TearDown() override
    {
        Clicker::s_Hooks = TestScriptHooks();
        Thrower::s_Hooks = TestScriptHooks();
        GUIDispatchTest::TearDown();
    }
    static MonoBehaviour& Add(const char* name, ScriptingClass* klass)
    {
        return *static_cast<MonoBehaviour*>(AddComponent(NewGameObject(name), ClassID_MonoBehaviour, klass));
    }
};

TEST_F(ScriptOnGUITest, AScriptWithOnGUIJoinsTheWalkAndReportsTheEventItUsed)
{
    std::vector<std::string> seen;
    Clicker::s_Hooks.onGUI = [&seen](MonoBehaviour& self) {
        GUIState& state = GetGUIState();
        seen.push_back(std::string(self.GetName()) + ":" + std::to_string(state.m_CurrentEvent->type) + ":" +
                       std::to_string(state.m_OnGUIDepth));
        if (state.m_CurrentEvent->type == InputEvent::kMouseDown)
            state.m_CurrentEvent->type = InputEvent::kUsed;
    };
    MonoBehaviour& clicker = Add("clicker", Clicker::StaticClass());
    MonoBehaviour& plain = Add("plain", NoGUI::StaticClass());
    EXPECT_TRUE(clicker.IsInGUIList());
    EXPECT_FALSE(plain.IsInGUIList());

    EXPECT_EQ(Dispatch(MakeEvent(InputEvent::kMouseDown)), int(InputEvent::kUsed));
    EXPECT_THAT(seen, ElementsAre("clicker:8:1", "clicker:0:1"));
    EXPECT_EQ(GetGUIState().m_OnGUIDepth, 0);

    // Without automatic layout it is called once, directly.
    seen.clear();
    clicker.SetUseGUILayout(false);
    Dispatch(MakeEvent(InputEvent::kMouseDown));
    EXPECT_THAT(seen, ElementsAre("clicker:0:1"));

    DestroyObjectHighLevel(&clicker.GetGameObject());
    EXPECT_FALSE(GetGUIManager().HasParticipants());
}

TEST_F(ScriptOnGUITest, AnOnGUIThatThrowsIsLoggedAndTheWalkGoesOn)
{
    Thrower::s_Hooks.onGUI = [](MonoBehaviour&) {
        GetGUIState().m_ClipState.Push(*GetGUIState().m_CurrentEvent, Rectf(0, 0, 10, 10), Vector2f(0, 0), Vector2f(0, 0),
                                       false);
        Oxbind::ThrowNew<System::InvalidOperationException>(System::String::New("broken GUI"));
    };
    int clicks = 0;
    Clicker::s_Hooks.onGUI = [&clicks](MonoBehaviour&) {
        if (GetGUIState().m_CurrentEvent->type == InputEvent::kMouseDown)
            ++clicks;
    };
    Add("thrower", Thrower::StaticClass());
    Add("clicker", Clicker::StaticClass());

    LogCapture log;
    EXPECT_EQ(Dispatch(MakeEvent(InputEvent::kMouseDown)), int(InputEvent::kMouseDown));
    EXPECT_EQ(clicks, 1);
    // Once for the layout pass, once for the event.
    EXPECT_THAT(log.Messages(), ElementsAre("InvalidOperationException: broken GUI", "InvalidOperationException: broken GUI"));
    // The thrower's clip was dropped with its call: nothing is left on the stack.
    EXPECT_EQ(GetGUIState().m_ClipState.GetCount(), 0);
    EXPECT_EQ(GetGUIState().m_OnGUIDepth, 0);
}
} // namespace
