// The engine-backed coroutine manager in the player: its hidden host, the engine's waits and what the
// wrapper's state does not change.
#include <gtest/gtest.h>

#include "Classes/Native/InternalCallRegistration.h"
#include "Platform/Oxbind/Coroutine.h"
#include "Platform/Oxbind/List.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Input/InputManager.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/GameObserver.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/QuarnCoroutineManager.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/QuarnEngineCloudAnalyticsAssembly.h"
#include "Scripts/QuarnEngine/Application.h"
#include "Scripts/QuarnEngine/Time.h"
#include "Tests/Scripts/QuarnEngine.Cloud.Analytics/TestPlatform.h"
#include "Tests/Support/ScriptSceneFixture.h"
#include "Tests/Support/TouchFeed.h"

using Oxbind::Box;
using Oxbind::Cast;
using Oxbind::New;
using Oxbind::Ref;
using Oxbind::Unbox;
using namespace QuarnEngine::Cloud::Analytics;
using ObjectList = Oxbind::List<System::Object>;
using System::Collections::IEnumerator;

namespace AnalyticsTests
{
// The observer's calls, in order: "click", "level 2", "pause", "resume".
class RecordingObserverListener final : public System::Object, public IGameObserverListener
{
    OXBIND_CLASS(RecordingObserverListener, System::Object)
public:
    // Calls are kept as text in arrival order, so one string comparison checks kind, number and
    // order together.
    Ref<Oxbind::List<System::String>> calls = New<Oxbind::List<System::String>>();
    void OnAppPause() override { calls->Add(System::String::New("pause")); }
    void OnAppResume() override { calls->Add(System::String::New("resume")); }
    void OnClick() override { calls->Add(System::String::New("click")); }
    void OnKey() override { calls->Add(System::String::New("key")); }
    void OnLevelWasLoaded(int32_t level) override { calls->Add(System::String::New("level " + std::to_string(level))); }
    // Joins the calls with commas and no leading one: a click followed by a pause gives
    // "click,pause", and no calls give an empty string.
    std::string Calls()
    {
        std::string text;
        for (int32_t i = 0; i < calls->get_Count(); ++i)
            text += (i > 0 ? "," : "") + calls->get_Item(i)->ToUTF8();
        return text;
    }
};
} // namespace AnalyticsTests

OXBIND_DEFINE_CLASS(AnalyticsTests, RecordingObserverListener)
void AnalyticsTests::RecordingObserverListener::Bind(Oxbind::ClassBuilder<RecordingObserverListener>& c)
{
    // The methods below are bound under the names of the interface's own methods; a rename on one
    // side has to be made on the other.
    c.Implements<IGameObserverListener>();
    c.Method("OnAppPause", &RecordingObserverListener::OnAppPause);
    c.Method("OnAppResume", &RecordingObserverListener::OnAppResume);
    c.Method("OnClick", &RecordingObserverListener::OnClick);
    c.Method("OnKey", &RecordingObserverListener::OnKey);
    c.Method("OnLevelWasLoaded", &RecordingObserverListener::OnLevelWasLoaded);
}

namespace
{
class EngineCoroutines : public ScriptSceneFixture
{
protected:
    void SetUp() override
    {
        // Registered before the base fixture sets up, so that the engine's internal calls are in
        // place for whatever that starts.
        RegisterPlayerInternalCalls();
        ScriptSceneFixture::SetUp();
    }
    // The test looks for "Root" by name to see that a level load has really replaced the scene's
    // objects.
    std::vector<SceneObject> SceneObjects() const override { return {{"Root", "", true, {}}}; }
    std::vector<TestAssembly> TestAssemblies() const override
    {
        return {{kQuarnEngineCloudAnalyticsAssemblyName, &RegisterQuarnEngineCloudAnalyticsAssembly}};
    }
};

// Notes the game time before and after its wait.
Ref<IEnumerator> WaitThenNote(Ref<ICoroutineManager> manager, Ref<ObjectList> times, int64_t seconds)
{
    // Runs in the coroutine's first step, before the wait. One entry therefore means that the task
    // has started, two that its wait has ended.
    times->Add(Box(QuarnEngine::Time::get_time()));
    // The wait is made by the manager under test, so the engine is handed the same kind of object
    // a real task would yield.
    co_yield manager->newWaitForSeconds(seconds);
    times->Add(Box(QuarnEngine::Time::get_time()));
}

TEST_F(EngineCoroutines, TheHiddenHostRunsTasksAcrossLevelLoadsWhateverTheWrapperSays)
{
    RunFrames(1);
    Ref<QuarnCoroutineManager> manager = New<QuarnCoroutineManager>();
    Quarn::GameObject* host = FindGameObject("Quarn CloudRegistration Coroutine Host");
    ASSERT_NE(nullptr, host);
    EXPECT_EQ(13, host->GetHideFlags());

    Ref<System::Object> wait = manager->newWaitForSeconds(2);
    // Compares object identity, not the number of seconds: two requests for the same timeout give
    // one shared wait.
    EXPECT_EQ(wait.GetObject(), manager->newWaitForSeconds(2).GetObject()) << "pooled by timeout";
    // A timeout of zero is a wait of its own. The next line shows that asking for it left the
    // pooled 2 s wait as it was.
    EXPECT_EQ(0.0f, Cast<QuarnEngine::WaitForSeconds>(manager->newWaitForSeconds(0))->m_Seconds);
    EXPECT_EQ(2.0f, Cast<QuarnEngine::WaitForSeconds>(wait)->m_Seconds);

    // Kept through a load of the level, which replaces the scene's own objects.
    const int rootBefore = FindGameObject("Root")->GetInstanceID();
    // Loads the level that is already loaded, so the new "Root" has the same name as the old one
    // and the instance ID alone tells them apart.
    QuarnEngine::Application::LoadLevel(QuarnEngine::Application::get_loadedLevelName());
    RunFrames(2);
    ASSERT_NE(nullptr, FindGameObject("Root"));
    EXPECT_NE(rootBefore, FindGameObject("Root")->GetInstanceID());
    // A pointer comparison, so a second host made under the same name would fail here.
    EXPECT_EQ(host, FindGameObject("Quarn CloudRegistration Coroutine Host"));

    Ref<ObjectList> times = New<ObjectList>();
    // The coroutine reads the time before it yields, and that first step runs inside this call; no
    // frame is run before the count is checked below.
    Ref<ICoroutine> wrapper = manager->StartCoroutine(WaitThenNote(manager, times, 2));
    EXPECT_EQ(CoroutineState::Running, wrapper->getState());
    EXPECT_EQ(1, manager->get_coroutines()->get_Count());
    ASSERT_EQ(1, times->get_Count()) << "the engine takes the first step at once";
    wrapper->Pause(); // changes the wrapper only: the engine runs the task on
    // The bound turns a task that never goes on into a failed assertion instead of an endless
    // loop.
    int frames = 0;
    while (times->get_Count() < 2 && frames < 600)
    {
        RunFrames(1);
        ++frames;
    }
    ASSERT_EQ(2, times->get_Count()) << "the paused wrapper did not hold the engine's task";
    // Both entries are boxed floats of game time, so the result does not depend on how fast the
    // test machine runs the frames.
    const float waited = Unbox<float>(times->get_Item(1)) - Unbox<float>(times->get_Item(0));
    // The small tolerance covers the rounding of a float subtraction; without it a wait of exactly
    // 2 s could fail.
    EXPECT_GE(waited, 2.0f - 1e-4f);
    // The limit leaves two frames of 1/60 s, about 2.033 s in all.
    EXPECT_LT(waited, 2.0f + 2.0f / 60.0f) << "it ends at the first frame after 2 s of game time";
    // The end of the engine's task does not move the wrapper on either: it keeps the state that
    // Pause gave it.
    EXPECT_EQ(CoroutineState::Paused, wrapper->getState());
    EXPECT_EQ(1, manager->get_coroutines()->get_Count()) << "an ended task stays listed";
}
TEST_F(EngineCoroutines, TheObserverCountsTheFirstFingersBeganFrameAndForwardsTheApplicationsMessages)
{
    RunFrames(1);
    TouchFeed touches;
    touches.Start();
    // Touches are processed before the frame runs, so the observer can see a Began phase in that
    // same frame.
    auto frame = [&] {
        touches.Process();
        RunFrames(1);
    };
    Ref<AnalyticsTests::RecordingObserverListener> listener = New<AnalyticsTests::RecordingObserverListener>();
    Ref<GameObserver> observer = GameObserver::CreateComponent(New<AnalyticsTests::ConfigTestPlatform>(), listener);
    Quarn::GameObject* host = FindGameObject("Quarn CloudRegistration GameObserver Host");
    ASSERT_NE(nullptr, host);
    EXPECT_EQ(13, host->GetHideFlags());

    touches.Send(0, UITouchPhaseBegan, 100, 100);
    frame();
    EXPECT_EQ("click", listener->Calls()) << "in the frame of its Began phase";
    // Five more frames with the finger down; a count per frame touched would add a click in each
    // of them.
    for (int i = 0; i < 5; ++i)
    {
        touches.Send(0, UITouchPhaseStationary, 100, 100);
        frame();
    }
    // Finger 1 goes down while finger 0 has not been lifted, which must not add a click.
    touches.Send(1, UITouchPhaseBegan, 300, 300);
    frame();
    EXPECT_EQ("click", listener->Calls()) << "a held finger counts once; a second finger while it is held not at all";
    // Both fingers are lifted here, so no touch is left down when the mouse is tried further on.
    touches.Send(0, UITouchPhaseEnded, 100, 100);
    touches.Send(1, UITouchPhaseEnded, 300, 300);
    frame();

    // The messages, as the engine sends them; a quit is a pause.
    observer->OnApplicationPause(true);
    // The message is called directly with 2 as its argument; no level is loaded by it.
    observer->OnLevelWasLoaded(2);
    observer->OnApplicationPause(false);
    observer->OnApplicationQuit();
    // The touch gave "click", true gave "pause", 2 gave "level 2", false gave "resume", and the
    // quit gave the last "pause".
    EXPECT_EQ("click,pause,level 2,resume,pause", listener->Calls());

    // The host survives a level load.
    QuarnEngine::Application::LoadLevel(QuarnEngine::Application::get_loadedLevelName());
    RunFrames(2);
    EXPECT_EQ(host, FindGameObject("Quarn CloudRegistration GameObserver Host"));
    EXPECT_EQ("click,pause,level 2,resume,pause,level 0", listener->Calls()) << "the engine's level message arrives";

    // In a web player the mouse counts, on the device never.
    Ref<AnalyticsTests::ConfigTestPlatform> webPlayer = New<AnalyticsTests::ConfigTestPlatform>();
    // Set before the component is created, so the observer finds a web player from its start.
    webPlayer->webPlayer = true;
    Ref<AnalyticsTests::RecordingObserverListener> webListener = New<AnalyticsTests::RecordingObserverListener>();
    // Works beside the first observer, so one mouse press reaches both and the platform makes the
    // difference. The returned reference is dropped, and the observer still reports.
    GameObserver::CreateComponent(webPlayer, webListener);
    GetInputManager().SetKeyState(323, true); // mouse button 0
    frame();
    // The release gets a frame of its own; it must not count as a second click.
    GetInputManager().SetKeyState(323, false);
    frame();
    EXPECT_EQ("click,pause,level 2,resume,pause,level 0", listener->Calls()) << "the mouse never counts on the device";
    EXPECT_EQ("click", webListener->Calls());
    touches.Stop();
}
} // namespace
