// The engine-backed coroutine manager in the player: its hidden host, the engine's waits and what the
// wrapper's state does not change.
#include <gtest/gtest.h>

#include "Classes/Native/InternalCallRegistration.h"
#include "Platform/Oxbind/Coroutine.h"
#include "Platform/Oxbind/List.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/QuarnCoroutineManager.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/QuarnEngineCloudAnalyticsAssembly.h"
#include "Scripts/QuarnEngine/Application.h"
#include "Scripts/QuarnEngine/Time.h"
#include "Tests/Support/ScriptSceneFixture.h"

using Oxbind::Box;
using Oxbind::Cast;
using Oxbind::New;
using Oxbind::Ref;
using Oxbind::Unbox;
using namespace QuarnEngine::Cloud::Analytics;
using ObjectList = Oxbind::List<System::Object>;
using System::Collections::IEnumerator;

namespace
{
class EngineCoroutines : public ScriptSceneFixture
{
protected:
    void SetUp() override
    {
        RegisterPlayerInternalCalls();
        ScriptSceneFixture::SetUp();
    }
    std::vector<SceneObject> SceneObjects() const override { return {{"Root", "", true, {}}}; }
    std::vector<TestAssembly> TestAssemblies() const override
    {
        return {{kQuarnEngineCloudAnalyticsAssemblyName, &RegisterQuarnEngineCloudAnalyticsAssembly}};
    }
};

// Notes the game time before and after its wait.
Ref<IEnumerator> WaitThenNote(Ref<ICoroutineManager> manager, Ref<ObjectList> times, int64_t seconds)
{
    times->Add(Box(QuarnEngine::Time::get_time()));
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
    EXPECT_EQ(wait.GetObject(), manager->newWaitForSeconds(2).GetObject()) << "pooled by timeout";
    EXPECT_EQ(0.0f, Cast<QuarnEngine::WaitForSeconds>(manager->newWaitForSeconds(0))->m_Seconds);
    EXPECT_EQ(2.0f, Cast<QuarnEngine::WaitForSeconds>(wait)->m_Seconds);

    // Kept through a load of the level, which replaces the scene's own objects.
    const int rootBefore = FindGameObject("Root")->GetInstanceID();
    QuarnEngine::Application::LoadLevel(QuarnEngine::Application::get_loadedLevelName());
    RunFrames(2);
    ASSERT_NE(nullptr, FindGameObject("Root"));
    EXPECT_NE(rootBefore, FindGameObject("Root")->GetInstanceID());
    EXPECT_EQ(host, FindGameObject("Quarn CloudRegistration Coroutine Host"));

    Ref<ObjectList> times = New<ObjectList>();
    Ref<ICoroutine> wrapper = manager->StartCoroutine(WaitThenNote(manager, times, 2));
    EXPECT_EQ(CoroutineState::Running, wrapper->getState());
    EXPECT_EQ(1, manager->get_coroutines()->get_Count());
    ASSERT_EQ(1, times->get_Count()) << "the engine takes the first step at once";
    wrapper->Pause(); // changes the wrapper only: the engine runs the task on
    int frames = 0;
    while (times->get_Count() < 2 && frames < 600)
    {
        RunFrames(1);
        ++frames;
    }
    ASSERT_EQ(2, times->get_Count()) << "the paused wrapper did not hold the engine's task";
    const float waited = Unbox<float>(times->get_Item(1)) - Unbox<float>(times->get_Item(0));
    EXPECT_GE(waited, 2.0f - 1e-4f);
    EXPECT_LT(waited, 2.0f + 2.0f / 60.0f) << "it ends at the first frame after 2 s of game time";
    EXPECT_EQ(CoroutineState::Paused, wrapper->getState());
    EXPECT_EQ(1, manager->get_coroutines()->get_Count()) << "an ended task stays listed";
}
} // namespace
