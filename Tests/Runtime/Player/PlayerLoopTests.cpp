// One frame of the player: the hook slots at their call points (recorders in every slot), the
// recursion guard, a lost device, the present modes and the frame statistics handed to the shell.

#include <gmock/gmock.h>

#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/Graphics/ProceduralMaterial.h"
#include "Runtime/Graphics/ProceduralTexture.h"
#include "Runtime/Graphics/SubstanceArchive.h"
#include "Runtime/Graphics/SubstanceSystem.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Tests/Platform/SubstanceKit/SubstancePackageBuilder.h"
#include "Tests/Runtime/IMGUI/NativeGUIParticipant.h"
#include "Tests/Runtime/Player/PlayerTestSupport.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace
{
template<int Slot>
void RecordSlot()
{
    NotePlayerEvent("slot" + std::to_string(Slot));
}

template<int... Slots>
void FillSlots(std::integer_sequence<int, Slots...>)
{
    ((gPlayerLoopCallbacks[Slots] = &RecordSlot<Slots>), ...);
}

class PlayerLoopTest : public PlayerFixture
{
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        ASSERT_TRUE(StartPlayer());
        FillSlots(std::make_integer_sequence<int, kPlayerLoopCallbackCount>());
        // The first frame after the reset keeps the time and the next one advances a fixed 0.02 s:
        // after these two, frames follow the clock.
        RunFrame(0.02);
        RunFrame(0.02);
        PlayerEvents().clear();
    }
    void TearDown() override
    {
        for (PlayerLoopCallback& slot : gPlayerLoopCallbacks)
            slot = nullptr;
        SetPlayerLoopClock(nullptr);
        PlayerFixture::TearDown();
    }
    bool RunFrame(double seconds)
    {
        m_Clock.Advance(seconds);
        return PlayerLoop();
    }
    static std::vector<std::string> SlotEvents(std::initializer_list<int> slots)
    {
        std::vector<std::string> found;
        for (const std::string& event : PlayerEvents())
            for (int slot : slots)
                if (event == "slot" + std::to_string(slot))
                    found.push_back(event);
        return found;
    }
};

TEST_F(PlayerLoopTest, ThreeFixedStepsResetInterpolationOnlyInTheFirst)
{
    ASSERT_TRUE(RunFrame(0.065));
    EXPECT_THAT(SlotEvents({8, 3, 13, 4, 10, 0}),
                ElementsAre("slot8", "slot3", "slot13", "slot4", "slot10", "slot0", "slot3", "slot13", "slot4", "slot10",
                            "slot0", "slot3", "slot13", "slot4", "slot10", "slot0",
                            // after Update: slots 2, 13 and 1
                            "slot13"));
}

// The engine's start-up made the procedural-texture system; a frame integrates what it generated
// (its first step, and the preload step when integration work waits).
class PlayerLoopProcedural : public PlayerFixture
{
protected:
    void SetUp() override
    {
        RegisterClass_SubstanceArchive();
        RegisterClass_ProceduralMaterial();
        RegisterClass_ProceduralTexture();
        PlayerFixture::SetUp();
    }
    template<class T> static T* New() { return CreateObjectFromCode<T>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject); }
};

TEST_F(PlayerLoopProcedural, AFrameIntegratesGeneratedProceduralTextures)
{
    ASSERT_TRUE(StartPlayer());
    ASSERT_NE(nullptr, GetSubstanceSystemPtr());
    // A system without a worker: generation by hand, so only the frame integrates.
    DestroySubstanceSystem();
    CreateSubstanceSystem(false);
    SubstanceSystem& system = GetSubstanceSystem();

    SubstanceArchive* package = New<SubstanceArchive>();
    const std::vector<char> bytes = BuildSubstancePackage({{"Bricks", 2, 2, {10}, {{20, 8, "$outputsize", {2, 2, 0, 0}}}}});
    package->SetPackageData(bytes.data(), bytes.size());
    ProceduralTexture* texture = New<ProceduralTexture>();
    texture->SetSubstanceTextureUID((uint64_t(10) << 32) | 10);
    texture->SetOutputFormat(1);
    texture->FixNormalUsageAndFormatAtRuntime();
    ProceduralMaterial* material = New<ProceduralMaterial>();
    material->SetSubstanceFlags(0);
    material->SetLoadingBehavior(1);
    material->SetSubstancePackagePPtr(package);
    material->SetPrototypeName("Bricks");
    material->GetTextures().push_back(texture);
    SubstanceInput size;
    size.name = "$outputsize";
    size.internalType = 8;
    size.internalIdentifier = 20;
    size.value.scalar[0] = size.value.scalar[1] = 2;
    material->GetSubstanceInputs() = {size};
    material->AwakeDependencies(false);
    system.QueueSubstance(material);
    system.ProcessWork();
    ASSERT_EQ(1, system.GetIntegrationQueueSize());
    EXPECT_NE(4, texture->GetUploadState());

    PlayerLoop();
    EXPECT_EQ(0, system.GetIntegrationQueueSize());
    EXPECT_EQ(4, texture->GetUploadState());
}

TEST_F(PlayerLoopTest, AFrameWithoutFixedStepsRunsNoFixedWork)
{
    ASSERT_TRUE(RunFrame(0.005));
    EXPECT_TRUE(SlotEvents({8, 3, 4, 10, 0}).empty());
}

TEST_F(PlayerLoopTest, ThePausedPhysicsRefreshRunsOnlyWhileTimeStandsStill)
{
    GetTimeManager().SetTimeScale(0.0f);
    ASSERT_TRUE(RunFrame(0.02));
    EXPECT_THAT(SlotEvents({6}), ElementsAre("slot6"));

    PlayerEvents().clear();
    GetTimeManager().SetTimeScale(0.001f);
    ASSERT_TRUE(RunFrame(0.02));
    EXPECT_TRUE(SlotEvents({6}).empty());
}

// Every slot but 6 and 12 runs once in an ordinary frame, in the loop's order; slot 12 never, and the
// overlays (16) inside the drawn frame.
TEST_F(PlayerLoopTest, SlotsRunAtTheirPointsInTheFrame)
{
    ASSERT_TRUE(RunFrame(0.025));
    EXPECT_THAT(PlayerEvents(),
                ElementsAre("slot20", "slot17", "slot8", "slot3", "slot13", "slot4", "slot10", "slot0", "slot5", "slot9",
                            "slot11", "slot2", "slot13", "slot1", "slot7", "slot18", "slot19", "slot14", "slot15",
                            "BeginFrame", "slot16", "EndFrame", "PresentFrame"));
}

void RunNestedFrame()
{
    NotePlayerEvent(PlayerLoop() ? "nested true" : "nested false");
}

// Keys typed into a text field that takes focus during the frame must not also drive the game: only
// the frame in which the focus arrives resets the input. The GUI's repaint clears the flag and a
// focused text field sets it again while it repaints.
TEST_F(PlayerLoopTest, ATextFieldTakingFocusDuringTheFrameResetsTheInput)
{
    static bool s_FocusDuringFrame;
    QuarnTest::NativeGUIParticipant textField("text field");
    textField.onGUI = [](GUIState& state) {
        if (state.m_CurrentEvent->type == InputEvent::kRepaint && s_FocusDuringFrame)
            GetInputManager().SetTextFieldInput(true);
    };
    GetGUIManager().AddGUIScript(textField.Node());
    const int key = 'a';
    const struct
    {
        bool focusBefore, focusDuring, keyKept;
    } cases[] = {{false, true, false}, {true, true, true}, {false, false, true}, {true, false, true}};
    for (const auto& c : cases)
    {
        InputManager& input = GetInputManager();
        input.SetTextFieldInput(c.focusBefore);
        s_FocusDuringFrame = c.focusDuring;
        input.SetKeyState(key, true);
        RunFrame(0.02);
        EXPECT_EQ(c.keyKept, input.GetKey(key)) << c.focusBefore << " " << c.focusDuring;
        input.SetKeyState(key, false);
    }
    GetInputManager().SetTextFieldInput(false);
}

TEST_F(PlayerLoopTest, ANestedFrameIsRefusedAndTheOuterFrameCompletes)
{
    gPlayerLoopCallbacks[kNavMeshUpdate] = &RunNestedFrame;
    LogCapture log;
    ASSERT_TRUE(RunFrame(0.025));
    EXPECT_THAT(log.Messages(), ElementsAre("PlayerLoop called recursively!"));
    EXPECT_THAT(PlayerEventsStartingWith("nested"), ElementsAre("nested true"));
    EXPECT_EQ("PresentFrame", PlayerEvents().back());
    EXPECT_FALSE(IsInsidePlayerLoop());
}

// Present at the next frame: the first frame shows at once, each later one at the start of the next.
TEST_F(PlayerLoopTest, PresentAtNextFrameShowsTheFirstFrameAtOnce)
{
    m_Device.presentMode = kPresentAtNextFrame;
    ResetPresentState();
    ASSERT_TRUE(RunFrame(0.005));
    EXPECT_THAT(PlayerEvents(), ::testing::Contains("PresentFrame"));
    EXPECT_EQ("PresentFrame", PlayerEvents().back());
    EXPECT_FALSE(IsFrameAwaitingPresent());

    PlayerEvents().clear();
    ASSERT_TRUE(RunFrame(0.005));
    EXPECT_THAT(PlayerEventsStartingWith("PresentFrame"), ElementsAre()) << "the second frame waits";
    EXPECT_TRUE(IsFrameAwaitingPresent());

    PlayerEvents().clear();
    ASSERT_TRUE(RunFrame(0.005));
    ASSERT_GE(PlayerEvents().size(), 2u);
    EXPECT_EQ("PresentFrame", PlayerEvents()[0]) << "shown before the time update of the next frame";
    EXPECT_EQ("slot20", PlayerEvents()[1]);
}

// An applied resolution change drops the frame that waits and starts the present state again: the
// next frame shows at the end of its own iteration.
TEST_F(PlayerLoopTest, AResolutionChangeShowsTheNextFrameAtOnce)
{
    m_Device.presentMode = kPresentAtNextFrame;
    ResetPresentState();
    ASSERT_TRUE(RunFrame(0.005));
    GetScreenManagerPtr()->RequestResolution(320, 480, true, 0);
    PlayerEvents().clear();
    ASSERT_TRUE(RunFrame(0.005));
    EXPECT_THAT(PlayerEventsStartingWith("PresentFrame"), ElementsAre()) << "the frame drawn with the change waited";
    EXPECT_FALSE(IsFrameAwaitingPresent()) << "and the change dropped it";

    PlayerEvents().clear();
    ASSERT_TRUE(RunFrame(0.005));
    EXPECT_THAT(PlayerEventsStartingWith("PresentFrame"), ElementsAre("PresentFrame"));
    EXPECT_EQ("PresentFrame", PlayerEvents().back()) << ::testing::PrintToString(PlayerEvents());
    EXPECT_FALSE(IsFrameAwaitingPresent());
}

uint64_t gTicks = 0;
uint64_t CountingClock()
{
    return ++gTicks;
}

// With the present right after drawing, the statistics are cleared at the present: only the render
// block, which ends after it, stays (the shell's copy holds this frame's other phases).
TEST_F(PlayerLoopTest, PresentingAfterDrawingLeavesOnlyTheRenderTime)
{
    SetPlayerLoopClock(&CountingClock);
    ASSERT_TRUE(RunFrame(0.065));
    const FrameStats& stats = *GetFrameStats();
    EXPECT_EQ(0u, stats.fixedBehaviourTicks);
    EXPECT_EQ(0u, stats.fixedPhysicsTicks);
    EXPECT_EQ(0u, stats.behaviourTicks);
    EXPECT_EQ(0u, stats.delayedCallTicks);
    EXPECT_EQ(0u, stats.animationTicks);
    EXPECT_EQ(0u, stats.skinningTicks);
    EXPECT_EQ(1u, stats.renderTicks) << "one clock read on each side of the render block";
    EXPECT_EQ(0, stats.fixedStepCount);
}

TEST_F(PlayerLoopTest, ALostDeviceThatCannotBeRestoredSkipsTheWholeFrame)
{
    const int frame = GetTimeManager().GetFrameCount();
    m_Device.valid = false;
    m_Device.restorable = false;
    LogCapture log;
    EXPECT_FALSE(RunFrame(0.02));
    EXPECT_THAT(log.Messages(), ElementsAre("Skipped frame because GfxDevice is in invalid state (device lost)"));
    EXPECT_THAT(PlayerEvents(), ElementsAre("HandleInvalidState"));
    EXPECT_EQ(frame, GetTimeManager().GetFrameCount());

    m_Device.restorable = true;
    EXPECT_TRUE(RunFrame(0.02));
    EXPECT_EQ(frame + 1, GetTimeManager().GetFrameCount());
}

TEST_F(PlayerLoopTest, TheTargetFrameRateReachesTheShellUnchanged)
{
    EXPECT_EQ(1000, GetTargetFrameRate()) << "the game's scene asks for its rate as it wakes";
    SetTargetFrameRate(120);
    EXPECT_EQ(120, GetTargetFrameRate());
    EXPECT_THAT(PlayerEvents(), ElementsAre("FramerateChange 120"));
}

// The mouse position counts as inside the screen up to and including its edges.
TEST_F(PlayerLoopTest, TheCursorIsInsideTheScreenUpToItsEdges)
{
    ScreenManager& screen = *GetScreenManagerPtr();
    screen.SetupScreenManagerEditor(320, 480);
    const float w = 320;
    const float h = 480;
    const struct
    {
        float x, y;
        bool inside;
    } cases[] = {{0, 0, true},         {w, h, true},      {w / 2, h / 2, true}, {-0.5f, 1, false},
                 {w + 0.5f, 1, false}, {1, -0.5f, false}, {1, h + 0.5f, false}};
    for (const auto& c : cases)
    {
        screen.SetCursorInsideWindow(!c.inside);
        GetInputManager().GetMousePosition() = Vector2f(c.x, c.y);
        ProcessMouseInWindow();
        EXPECT_EQ(c.inside, screen.GetCursorInsideWindow()) << c.x << ", " << c.y;
    }
}

void NoteRenderEvent(int eventId)
{
    NotePlayerEvent("plugin " + std::to_string(eventId));
}

TEST_F(PlayerLoopTest, PluginRenderEventsAreBracketedByTheDevice)
{
    AddRenderPlugin(nullptr);
    AddRenderPlugin(&NoteRenderEvent);
    const size_t before = m_Device.Calls().size();
    PluginsRenderMarker(7);
    EXPECT_THAT(PlayerEvents(), ElementsAre("plugin 7"));
    const std::vector<std::string> calls(m_Device.Calls().begin() + long(before), m_Device.Calls().end());
    EXPECT_THAT(calls, ElementsAre("InvalidateState", "InvalidateState")) << "before and after the one set function";
    ClearRenderPlugins();
}
} // namespace
