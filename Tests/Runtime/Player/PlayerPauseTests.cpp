// Pause, focus and quit as the shell drives them, seen by a component that records the messages it
// receives, and the game time after a pause.

#include <gmock/gmock.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Utilities/Word.h"
#include "Tests/Runtime/Player/PlayerTestSupport.h"
#include "Tests/Support/ProbeComponent.h"
#include "Tests/Support/SceneBuilder.h"

using ::testing::ElementsAre;

namespace
{
void RegisterActivityMessages()
{
    Quarn::GameObject::RegisterMessageHandler(ClassID_Animation, kPlayerPause, &ProbeMessageCallback, ClassID_bool);
    Quarn::GameObject::RegisterMessageHandler(ClassID_Animation, kPlayerFocus, &ProbeMessageCallback, ClassID_bool);
    Quarn::GameObject::RegisterMessageHandler(ClassID_Animation, kPlayerQuit, &ProbeMessageCallback, 0);
}

// "OnApplicationPause 1", "OnApplicationFocus 0", ...
std::vector<std::string> ActivityMessages()
{
    std::vector<std::string> messages;
    for (const ProbeEvent& event : ProbeLog())
        if (event.what.compare(0, 8, "message:") == 0)
            messages.push_back(event.what.substr(8) + " " + std::to_string(event.value));
    return messages;
}

class PlayerActivity : public PlayerFixture
{
protected:
    void SetUp() override
    {
        LeaveProbeClass<ClassID_Animation>(ClassID_Behaviour, &RegisterActivityMessages);
        PlayerFixture::SetUp();
    }
    void StartWithRecorder()
    {
        ASSERT_TRUE(StartPlayer());
        AddComponentOfClass<ProbeComponentBase>(NewGameObject("Recorder"), ClassID_Animation);
        ProbeLog().clear();
    }
    void RunFrame(double seconds)
    {
        m_Clock.Advance(seconds);
        ASSERT_TRUE(PlayerLoop());
    }
};

TEST_F(PlayerActivity, APauseBeforeTheSettingsAreLoadedIsDropped)
{
    SetPlayerPause(kPlayerPaused);
    StartWithRecorder();
    EXPECT_EQ(kPlayerRunning, GetPlayerPause());
    EXPECT_TRUE(ActivityMessages().empty());
}

// The shell's order on resign and on becoming active again; a repeated change sends nothing.
TEST_F(PlayerActivity, ResignAndReactivationSendFocusAndPauseInTheShellsOrder)
{
    StartWithRecorder();
    SetPlayerFocus(false);
    SetPlayerPause(kPlayerPaused);
    SetPlayerPause(kPlayerPaused);
    EXPECT_EQ(kPlayerPaused, GetPlayerPause());
    SetPlayerPause(kPlayerRunning);
    SetPlayerFocus(true);
    EXPECT_THAT(ActivityMessages(), ElementsAre("OnApplicationFocus 0", "OnApplicationPause 1", "OnApplicationPause 0",
                                                "OnApplicationFocus 1"));
}

TEST_F(PlayerActivity, ContentOfAnOldReleaseGetsNoFocusMessages)
{
    StartWithRecorder();
    GetBuildSettings().numericVersion = int32_t(GetNumericVersion(kFocusMessagesThresholdVersion));
    SetPlayerFocus(false);
    SetPlayerPause(kPlayerPaused);
    EXPECT_THAT(ActivityMessages(), ElementsAre("OnApplicationPause 1"));
}

// However long the pause, the first frame after it advances game time by 0.02 s times the scale.
TEST_F(PlayerActivity, TheFirstFrameAfterAPauseAdvancesAFixedStep)
{
    StartWithRecorder();
    RunFrame(0.02);
    RunFrame(0.02);
    GetTimeManager().SetTimeScale(0.5f);
    SetPlayerPause(kPlayerPaused);
    m_Clock.Advance(30.0);
    SetPlayerPause(kPlayerRunning);
    const double before = GetTimeManager().GetCurTime();
    RunFrame(0.02);
    EXPECT_NEAR(0.01, GetTimeManager().GetCurTime() - before, 1e-6);
}

// Termination announces the quit once, before the engine is cleaned up, and sets the quit flag.
TEST_F(PlayerActivity, CleanUpAnnouncesTheQuitOnce)
{
    StartWithRecorder();
    bool flagSetWhenSent = false;
    ProbeLog().clear();
    EXPECT_TRUE(NotifyPlayerQuit(true));
    flagSetWhenSent = GetInputManager().ShouldQuit();
    EXPECT_TRUE(flagSetWhenSent);
    EXPECT_THAT(ActivityMessages(), ElementsAre("OnApplicationQuit 0"));

    ProbeLog().clear();
    EXPECT_TRUE(PlayerCleanup(true, true));
    m_Started = false;
    EXPECT_THAT(ActivityMessages(), ElementsAre("OnApplicationQuit 0")) << "cleaned up after the message";
    EXPECT_EQ(kPlayerPaused, GetPlayerPause());
}

// A second engine of the process still sends messages: clean-up must not drop the registrations
// the message identifiers made before main.
TEST_F(PlayerActivity, AnEngineStartedAfterACleanUpStillSendsMessages)
{
    StartWithRecorder();
    ASSERT_TRUE(PlayerCleanup(true, true));
    m_Started = false;
    LeaveProbeClass<ClassID_Animation>(ClassID_Behaviour, &RegisterActivityMessages);
    StartWithRecorder();
    SetPlayerPause(kPlayerPaused);
    EXPECT_THAT(ActivityMessages(), ElementsAre("OnApplicationPause 1"));
}
} // namespace
