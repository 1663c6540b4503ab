// The pausable time as the player runs it: named pauses with and without stacking, the time scale and
// the callback list, the instance made on demand, its own step during a pause, a rejected second copy,
// and no instance in edit mode or after the application quit.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Classes/Native/InternalCallRegistration.h"
#include "Platform/Oxbind/Delegate.h"
#include "Platform/Oxbind/NewDelegate.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Runtime/Misc/Player.h"
#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/Time.h"
#include "Scripts/VX/Time/vxTime.h"
#include "Tests/Scripts/VX/SingletonWarnings.h"
#include "Tests/Support/ScriptSceneFixture.h"

using Oxbind::Ref;
using System::String;
using vx::vxTime;
using namespace Oxbind::Literals;

namespace
{
std::vector<bool>& PauseCalls()
{
    static std::vector<bool> calls;
    return calls;
}

void RecordPause(bool paused)
{
    PauseCalls().push_back(paused);
}

// The steps a probe read in LateUpdate, after every Update of its frame.
struct ProbeStep
{
    float engine;
    float framework;
};
std::vector<ProbeStep>& ProbeSteps()
{
    static std::vector<ProbeStep> steps;
    return steps;
}
} // namespace

namespace VXTests
{
class DeltaTimeProbe : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(DeltaTimeProbe, QuarnEngine::MonoBehaviour)
    void LateUpdate() { ProbeSteps().push_back({QuarnEngine::Time::get_deltaTime(), vxTime::get_DeltaTime()}); }
};
} // namespace VXTests

OXBIND_DEFINE_CLASS(VXTests, DeltaTimeProbe)
void VXTests::DeltaTimeProbe::Bind(Oxbind::ClassBuilder<DeltaTimeProbe>& c)
{
    c.Method("LateUpdate", &DeltaTimeProbe::LateUpdate, Oxbind::Access::Private);
}

namespace
{
void RegisterProbeAssembly(Oxbind::AssemblyBuilder& assembly)
{
    assembly.Class<VXTests::DeltaTimeProbe>();
}

class TimeScripts : public ScriptSceneFixture
{
protected:
    void SetUp() override
    {
        RegisterPlayerInternalCalls();
        ScriptSceneFixture::SetUp();
        PauseCalls().clear();
        ProbeSteps().clear();
    }
    std::vector<SceneObject> SceneObjects() const override { return {{"Root", "", true, {}}}; }

    int WarningCount() const { return SingletonWarningCount(LogMessages()); }
    // Runs a frame whose real step is `seconds`.
    void RunFrameOf(double seconds)
    {
        m_Clock.Advance(seconds - 1.0 / 60.0);
        RunFrames(1);
    }
};

class TimeProbe : public TimeScripts
{
    std::vector<TestAssembly> TestAssemblies() const override { return {{"VX.Tests.dll", &RegisterProbeAssembly}}; }
    std::vector<SceneObject> SceneObjects() const override { return {{"Probe", "", true, {"[VX.Tests.dll]VXTests.DeltaTimeProbe"}}}; }
};

TEST_F(TimeScripts, NamedPausesHoldTheTimeScaleAndCallTheListOnEveryAppliedState)
{
    RunFrames(1);
    vxTime::onPause = System::Delegate::Combine(vxTime::onPause, Oxbind::NewDelegate<vxTime::OnPauseDelegate>(&RecordPause));
    struct Step
    {
        const char* name;
        bool pause;
        bool stack;
        const char* current; // null: running
        std::vector<bool> calls;
    };
    const Step steps[] = {
        {"A", true, false, "A", {true}},
        {"B", true, false, "B", {true}},
        {"A", false, false, "B", {true}}, // A released, B still held
        {"B", false, false, nullptr, {false}},
        // Without stacking a name is held once.
        {"A", true, false, "A", {true}},
        {"A", true, false, "A", {true}},
        {"A", false, false, nullptr, {false}},
        // With stacking each resume releases one.
        {"A", true, true, "A", {true}},
        {"A", true, true, "A", {true}},
        {"A", false, false, "A", {true}},
        {"A", false, false, nullptr, {false}},
        // A resume releases the most recent hold of its name: A, B, A leaves A, B.
        {"A", true, true, "A", {true}},
        {"B", true, true, "B", {true}},
        {"A", true, true, "A", {true}},
        {"A", false, false, "B", {true}},
        {"B", false, false, "A", {true}},
        {"A", false, false, nullptr, {false}},
        // A name not held changes nothing and calls nothing.
        {"C", false, false, nullptr, {}},
        // Names are case-sensitive.
        {"D", true, false, "D", {true}},
        {"d", false, false, "D", {}},
        {"D", false, false, nullptr, {false}},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(std::string(step.pause ? "pause " : "resume ") + step.name + (step.stack ? " stacked" : ""));
        PauseCalls().clear();
        vxTime::Pause(String::New(step.name), step.pause, step.stack);
        EXPECT_EQ(PauseCalls(), step.calls);
        EXPECT_EQ(vxTime::get_Paused(), step.current != nullptr);
        EXPECT_EQ(GetTimeManager().GetTimeScale(), step.current != nullptr ? 0.0F : 1.0F);
        if (step.current != nullptr)
        {
            EXPECT_TRUE(vxTime::IsTheCurrentPauseName(String::New(step.current)));
            auto names = Oxbind::New<System::Collections::Generic::List<String>>();
            names->Add("X"_s);
            names->Add(String::New(step.current));
            EXPECT_TRUE(vxTime::ContainsTheCurrentPauseName(names));
            names->RemoveAt(1);
            EXPECT_FALSE(vxTime::ContainsTheCurrentPauseName(names));
        }
        else
        {
            EXPECT_FALSE(vxTime::IsTheCurrentPauseName(""_s));
        }
    }

    // The forms without a name hold the "" pause.
    PauseCalls().clear();
    vxTime::Pause(true, false);
    EXPECT_TRUE(vxTime::IsTheCurrentPauseName(""_s));
    vxTime::set_Paused(false);
    EXPECT_FALSE(vxTime::get_Paused());
    EXPECT_EQ(PauseCalls(), (std::vector<bool>{true, false}));
}

TEST_F(TimeScripts, TheFirstPauseBuildsOneRootObjectAndASecondCopyIsRejectedWithoutRestartingTime)
{
    RunFrames(1);
    ASSERT_EQ(FindGameObject("vxTime"), nullptr);
    vxTime::Pause("A"_s, true, false);
    Quarn::GameObject* made = FindGameObject("vxTime");
    ASSERT_NE(made, nullptr);
    // Transform and vxTime only, at the root; its Awake ran inside, so the pause took hold.
    EXPECT_EQ(made->GetComponentCount(), 2);
    EXPECT_EQ(made->GetComponentTransform().GetParent(), nullptr);
    EXPECT_TRUE(vxTime::get_Paused());
    EXPECT_EQ(WarningCount(), 0);

    Oxbind::New<QuarnEngine::GameObject>("Second"_s)->AddComponent<vxTime>();
    EXPECT_EQ(WarningCount(), 1);
    RunFrames(1);
    EXPECT_EQ(FindGameObject("Second"), nullptr);
    EXPECT_EQ(FindGameObject("vxTime"), made);
    // The rejected copy's end leaves the pause's scale alone.
    EXPECT_EQ(GetTimeManager().GetTimeScale(), 0.0F);
    EXPECT_TRUE(vxTime::IsTheCurrentPauseName("A"_s));
    EXPECT_EQ(WarningCount(), 1);

    // The registered instance's end gives time back; the next call builds a fresh, running one.
    DestroyObjectHighLevel(made);
    EXPECT_EQ(GetTimeManager().GetTimeScale(), 1.0F);
    EXPECT_FALSE(vxTime::get_Paused());
    EXPECT_NE(FindGameObject("vxTime"), nullptr);
}

TEST_F(TimeProbe, DeltaTimeIsTheEngineStepOutsideAPauseAndTheClampedRealStepInside)
{
    RunFrames(2); // past the engine's fixed start-up steps
    vxTime::Pause(false, false); // builds the instance, holds nothing
    RunFrameOf(0.15);
    // The engine's own step, not clamped to maxDeltaTime.
    ASSERT_FALSE(ProbeSteps().empty());
    EXPECT_NEAR(ProbeSteps().back().engine, 0.15, 1e-4);
    EXPECT_EQ(ProbeSteps().back().framework, ProbeSteps().back().engine);

    vxTime::Pause(true, false);
    RunFrames(1);
    EXPECT_EQ(ProbeSteps().back().engine, 0.0F);
    EXPECT_NEAR(ProbeSteps().back().framework, 1.0 / 60.0, 1e-4);
    RunFrameOf(2.0);
    EXPECT_EQ(ProbeSteps().back().engine, 0.0F);
    EXPECT_FLOAT_EQ(ProbeSteps().back().framework, 0.1F);
    // Any real step above maxDeltaTime gives maxDeltaTime, one just above it too.
    RunFrameOf(0.15);
    EXPECT_FLOAT_EQ(ProbeSteps().back().framework, 0.1F);
    RunFrameOf(0.08);
    EXPECT_NEAR(ProbeSteps().back().framework, 0.08, 1e-4);
}

TEST_F(TimeScripts, NothingIsBuiltInEditModeOrAfterTheApplicationQuit)
{
    RunFrames(1);
    SetIsWorldPlaying(false);
    EXPECT_FALSE(vxTime::get_Paused());
    EXPECT_EQ(FindGameObject("vxTime"), nullptr);
    SetIsWorldPlaying(true);

    vxTime::Pause("A"_s, true, false);
    Quarn::GameObject* made = FindGameObject("vxTime");
    ASSERT_NE(made, nullptr);
    NotifyPlayerQuit(false);
    DestroyObjectHighLevel(made);
    vxTime::Pause("B"_s, true, false);
    EXPECT_EQ(FindGameObject("vxTime"), nullptr);
    EXPECT_FALSE(vxTime::get_Paused());
    EXPECT_FALSE(vxTime::IsTheCurrentPauseName("B"_s));
    EXPECT_EQ(GetTimeManager().GetTimeScale(), 1.0F);
}
} // namespace
