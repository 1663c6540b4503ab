// The logical button in a running player: the event orders of its operations, recorded by a
// subscriber script, and its hold and repeat timers on the engine's scaled frame time.

#include <limits>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/NewDelegate.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/VX/Input/Button/vxButton.h"
#include "Tests/Scripts/QuarnEngine/TestScriptsAssembly.h"
#include "Tests/Scripts/VX/FrameworkScene.h"

namespace
{
std::vector<std::string>& ButtonEvents()
{
    static std::vector<std::string> events;
    return events;
}
// Pressed as each event saw it.
std::vector<bool>& PressedDuringEvents()
{
    static std::vector<bool> pressed;
    return pressed;
}
} // namespace

namespace VXButtonTests
{
using Oxbind::Ref;
using vx::vxButton;

class ButtonRecorder : public System::Object
{
    OXBIND_CLASS(ButtonRecorder, System::Object)
public:
    Ref<vxButton> button;
    Ref<System::String> prefix = System::String::get_Empty();
    bool cancelOnDown = false;
    // Subscribed to onDown by the first onDown it sees.
    Ref<ButtonRecorder> lateSubscriber;

    void Listen(Ref<vxButton> target)
    {
        using B = vxButton;
        button = target;
        target->onStateChange = System::Delegate::Combine(target->onStateChange, Oxbind::NewDelegate<B::OnStateChangeDelegate>(this, &ButtonRecorder::OnStateChange));
        target->onEnable = System::Delegate::Combine(target->onEnable, Oxbind::NewDelegate<B::OnButtonDelegate>(this, &ButtonRecorder::OnEnable));
        target->onToggle = System::Delegate::Combine(target->onToggle, Oxbind::NewDelegate<B::OnToggleDelegate>(this, &ButtonRecorder::OnToggle));
        target->onDown = System::Delegate::Combine(target->onDown, Oxbind::NewDelegate<B::OnButtonDelegate>(this, &ButtonRecorder::OnDown));
        target->onUp = System::Delegate::Combine(target->onUp, Oxbind::NewDelegate<B::OnButtonDelegate>(this, &ButtonRecorder::OnUp));
        target->onClick = System::Delegate::Combine(target->onClick, Oxbind::NewDelegate<B::OnButtonDelegate>(this, &ButtonRecorder::OnClick));
        target->onHold = System::Delegate::Combine(target->onHold, Oxbind::NewDelegate<B::OnButtonDelegate>(this, &ButtonRecorder::OnHold));
    }

    void OnStateChange(Ref<vxButton> source, bool canceled)
    {
        Note(source == button ? (canceled ? "onStateChange(true)" : "onStateChange(false)") : "onStateChange(another button)");
    }
    void OnEnable() { Note("onEnable"); }
    void OnToggle(bool pressed) { Note(pressed ? "onToggle(true)" : "onToggle(false)"); }
    void OnDown()
    {
        Note("onDown");
        if (lateSubscriber != nullptr)
        {
            button->onDown = System::Delegate::Combine(button->onDown, Oxbind::NewDelegate<vxButton::OnButtonDelegate>(lateSubscriber, &ButtonRecorder::OnDown));
            lateSubscriber = nullptr;
        }
        if (cancelOnDown)
            button->Cancel();
    }
    void OnUp() { Note("onUp"); }
    void OnClick() { Note("onClick"); }
    void OnHold() { Note("onHold"); }

private:
    void Note(const char* event)
    {
        ButtonEvents().push_back(prefix->ToUTF8() + event);
        PressedDuringEvents().push_back(button->get_Pressed());
    }
};
} // namespace VXButtonTests

OXBIND_DEFINE_CLASS(VXButtonTests, ButtonRecorder)
void VXButtonTests::ButtonRecorder::Bind(Oxbind::ClassBuilder<ButtonRecorder>& c)
{
    c.Field("button", &ButtonRecorder::button);
    c.Field("prefix", &ButtonRecorder::prefix);
    c.Field("cancelOnDown", &ButtonRecorder::cancelOnDown);
    c.Field("lateSubscriber", &ButtonRecorder::lateSubscriber);
    c.Method("OnStateChange", &ButtonRecorder::OnStateChange);
    c.Method("OnEnable", &ButtonRecorder::OnEnable);
    c.Method("OnToggle", &ButtonRecorder::OnToggle);
    c.Method("OnDown", &ButtonRecorder::OnDown);
    c.Method("OnUp", &ButtonRecorder::OnUp);
    c.Method("OnClick", &ButtonRecorder::OnClick);
    c.Method("OnHold", &ButtonRecorder::OnHold);
}

namespace
{
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Oxbind::Ref;
using vx::vxButton;
using EButtonType = vx::vxButton::EButtonType;
using VXButtonTests::ButtonRecorder;
using namespace Oxbind::Literals;

class ButtonScene : public StartedFrameworkScene
{
protected:
    void SetUp() override
    {
        ButtonEvents().clear();
        PressedDuringEvents().clear();
        StartedFrameworkScene::SetUp();
        // Past the engine's fixed start-up steps: from here a frame's step is the clock's.
        RunFrames(1);
    }

    // A new button with a recorder listening (kept alive by the button's lists); nothing recorded yet.
    static Ref<vxButton> NewButton(EButtonType type = EButtonType::ClickButton, Ref<ButtonRecorder>* recorder = nullptr)
    {
        Ref<vxButton> button = Oxbind::New<QuarnEngine::GameObject>("Button"_s)->AddComponent<vxButton>();
        button->buttonType = type;
        Ref<ButtonRecorder> listening = Oxbind::New<ButtonRecorder>();
        listening->Listen(button);
        if (recorder != nullptr)
            *recorder = listening;
        return button;
    }

    // Runs `count` frames of `seconds`; each entry is "<frame from 1> <events of the frame>".
    std::vector<std::string> Frames(int count, double seconds)
    {
        std::vector<std::string> frames;
        for (int i = 1; i <= count; ++i)
        {
            ButtonEvents().clear();
            ++ScriptFrame();
            m_Clock.Advance(seconds);
            EXPECT_TRUE(PlayerLoop());
            if (!ButtonEvents().empty())
                frames.push_back(std::to_string(i) + " " + ::testing::PrintToString(ButtonEvents()));
        }
        ButtonEvents().clear();
        return frames;
    }
    // Out of the way of the next case: its object inactive, it still holds its press.
    static void Retire(Ref<vxButton> button) { button->get_gameObject()->SetActive(false); }
    static std::string At(int frame, std::vector<std::string> events) { return std::to_string(frame) + " " + ::testing::PrintToString(events); }
};

const std::vector<std::string> kClickRepeat = {"onClick", "onUp", "onStateChange(false)", "onDown", "onStateChange(false)"};

TEST_F(ButtonScene, ANewButtonIsAnUpClickButtonWithTheDefaultTimers)
{
    Ref<vxButton> button = Oxbind::New<QuarnEngine::GameObject>("Fresh"_s)->AddComponent<vxButton>();
    EXPECT_EQ(button->buttonType, EButtonType::ClickButton);
    EXPECT_FALSE(button->get_Pressed());
    EXPECT_EQ(button->hold->holdDelay, 0.5F);
    EXPECT_FALSE(button->hold->get_IsHeld());
    EXPECT_FALSE(button->repeat->repeatButton);
    EXPECT_EQ(button->repeat->firstRepeatButtonDelay, 0.25F);
    EXPECT_EQ(button->repeat->repeatButtonPeriod, 0.05F);
    EXPECT_FALSE(button->cancel->onHold);
    EXPECT_FALSE(button->cancel->onDisable);
}

TEST_F(ButtonScene, OperationsRaiseTheirEventsInOrder)
{
    using Act = void (*)(Ref<vxButton>);
    const struct
    {
        const char* name;
        EButtonType type;
        Act prepare; // before recording
        Act act;
        std::vector<std::string> events;
        bool pressedAfter;
    } cases[] = {
        {"click pressed and released", EButtonType::ClickButton, nullptr, [](Ref<vxButton> b) { b->Press(); b->Release(); },
         {"onDown", "onStateChange(false)", "onClick", "onUp", "onStateChange(false)"}, false},
        {"toggle pressed while up", EButtonType::ToggleButton, nullptr, [](Ref<vxButton> b) { b->Press(); },
         {"onDown", "onToggle(true)", "onStateChange(false)"}, true},
        {"toggle pressed while down", EButtonType::ToggleButton, [](Ref<vxButton> b) { b->Press(); }, [](Ref<vxButton> b) { b->Press(); },
         {"onUp", "onToggle(false)", "onStateChange(false)"}, false},
        {"click cancelled", EButtonType::ClickButton, [](Ref<vxButton> b) { b->Press(); }, [](Ref<vxButton> b) { b->Cancel(); },
         {"onUp", "onStateChange(true)"}, false},
        {"toggle cancelled", EButtonType::ToggleButton, [](Ref<vxButton> b) { b->Press(); }, [](Ref<vxButton> b) { b->Cancel(); },
         {"onUp", "onToggle(false)", "onStateChange(true)"}, false},
        {"Release on a toggle button", EButtonType::ToggleButton, [](Ref<vxButton> b) { b->Press(); }, [](Ref<vxButton> b) { b->Release(); }, {}, true},
        {"Press on a pressed click button", EButtonType::ClickButton, [](Ref<vxButton> b) { b->Press(); }, [](Ref<vxButton> b) { b->Press(); }, {}, true},
        {"Cancel on an up button", EButtonType::ClickButton, nullptr, [](Ref<vxButton> b) { b->Cancel(); }, {}, false},
        {"Release on an up click button", EButtonType::ClickButton, nullptr, [](Ref<vxButton> b) { b->Release(); }, {}, false},
        {"Toggle(true) on a pressed click button", EButtonType::ClickButton, [](Ref<vxButton> b) { b->Press(); },
         [](Ref<vxButton> b) { b->Toggle(true); }, {"onDown", "onStateChange(false)"}, true},
        {"Toggle(true) on a pressed toggle button", EButtonType::ToggleButton, [](Ref<vxButton> b) { b->Press(); },
         [](Ref<vxButton> b) { b->Toggle(true); }, {"onDown", "onToggle(true)", "onStateChange(false)"}, true},
        // It does not look at the state: an up click button still clicks.
        {"Toggle(false) on an up click button", EButtonType::ClickButton, nullptr, [](Ref<vxButton> b) { b->Toggle(false); },
         {"onClick", "onUp", "onStateChange(false)"}, false},
        {"Toggle() on an up toggle button", EButtonType::ToggleButton, nullptr, [](Ref<vxButton> b) { b->Toggle(); },
         {"onDown", "onToggle(true)", "onStateChange(false)"}, true},
        {"Click on a click button", EButtonType::ClickButton, nullptr, [](Ref<vxButton> b) { b->Click(); }, {"onClick"}, false},
        {"Click on a toggle button", EButtonType::ToggleButton, nullptr, [](Ref<vxButton> b) { b->Click(); }, {}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<vxButton> button = NewButton(c.type);
        if (c.prepare != nullptr)
            c.prepare(button);
        ButtonEvents().clear();
        PressedDuringEvents().clear();
        c.act(button);
        EXPECT_THAT(ButtonEvents(), ElementsAreArray(c.events));
        EXPECT_EQ(button->get_Pressed(), c.pressedAfter);
    }

    // Pressed is set before onDown and onUp are raised and still true inside onClick.
    Ref<vxButton> button = NewButton();
    PressedDuringEvents().clear();
    button->Press();
    button->Release();
    EXPECT_THAT(PressedDuringEvents(), ElementsAre(true, true, true, false, false));
}

TEST_F(ButtonScene, SubscribersRunInsideTheRaiseAndChangesTakeEffectFromTheNextRaise)
{
    // Cancelled by an onDown subscriber: the cancel runs inside the press, which then completes.
    Ref<ButtonRecorder> recorder;
    Ref<vxButton> button = NewButton(EButtonType::ClickButton, &recorder);
    recorder->cancelOnDown = true;
    button->Press();
    EXPECT_THAT(ButtonEvents(), ElementsAre("onDown", "onUp", "onStateChange(true)", "onStateChange(false)"));
    EXPECT_FALSE(button->get_Pressed());

    // Subscribed during the first onDown: not called by that raise, called by the next.
    button = NewButton(EButtonType::ClickButton, &recorder);
    recorder->lateSubscriber = Oxbind::New<ButtonRecorder>();
    recorder->lateSubscriber->button = button;
    recorder->lateSubscriber->prefix = "late "_s;
    ButtonEvents().clear();
    button->Press();
    button->Release();
    button->Press();
    EXPECT_THAT(ButtonEvents(), ElementsAre("onDown", "onStateChange(false)", "onClick", "onUp", "onStateChange(false)", "onDown", "late onDown",
                                            "onStateChange(false)"));
}

TEST_F(ButtonScene, TheHoldFiresOnceInTheFrameReachingTheDelayAndALaterReleaseStillClicks)
{
    // 1/64 s frames add up exactly: the accumulated time reaches 0.5 in frame 32.
    Ref<vxButton> button = NewButton();
    button->Press();
    EXPECT_THAT(Frames(40, 1.0 / 64.0), ElementsAre(At(32, {"onHold"})));
    EXPECT_TRUE(button->hold->get_IsHeld());
    button->Release();
    EXPECT_THAT(ButtonEvents(), ElementsAre("onClick", "onUp", "onStateChange(false)"));
    EXPECT_FALSE(button->hold->get_IsHeld());

    // A hold that cancels: up first, then the hold; the release of the input finds the button up.
    button = NewButton();
    button->cancel->onHold = true;
    button->Press();
    EXPECT_THAT(Frames(40, 1.0 / 64.0), ElementsAre(At(32, {"onUp", "onStateChange(true)", "onHold"})));
    button->Release();
    EXPECT_THAT(ButtonEvents(), ElementsAre());

    // A down again while down starts the hold time over: 0.25 s in, Toggle(true) moves the hold
    // from frame 32 to 32 frames after it.
    Retire(button);
    button = NewButton();
    button->Press();
    EXPECT_THAT(Frames(16, 1.0 / 64.0), ElementsAre());
    button->Toggle(true);
    EXPECT_THAT(Frames(40, 1.0 / 64.0), ElementsAre(At(32, {"onHold"})));
}

TEST_F(ButtonScene, RepeatsComeAfterTheFirstDelayThenEveryPeriodAtMostOncePerFrame)
{
    Ref<vxButton> button = NewButton();
    button->repeat->repeatButton = true;
    button->Press();
    // 0.25 s is frame 16; 0.05 s is 3.2 frames, so every fourth frame: an overshoot carried over
    // would make some gaps three frames. Each repeat restarts the hold time: no hold ever.
    std::vector<std::string> expected;
    for (int frame = 16; frame <= 64; frame += 4)
        expected.push_back(At(frame, kClickRepeat));
    EXPECT_THAT(Frames(64, 1.0 / 64.0), ElementsAreArray(expected));

    // Frames longer than the period: one repeat per frame, never two.
    Retire(button);
    button = NewButton();
    button->repeat->repeatButton = true;
    button->Press();
    EXPECT_THAT(Frames(5, 0.1), ElementsAre(At(3, kClickRepeat), At(4, kClickRepeat), At(5, kClickRepeat)));
    Retire(button);

    // A toggle button repeats without a click, with its toggles.
    button = NewButton(EButtonType::ToggleButton);
    button->repeat->repeatButton = true;
    button->Press();
    ButtonEvents().clear();
    EXPECT_THAT(Frames(16, 1.0 / 64.0),
                ElementsAre(At(16, {"onUp", "onToggle(false)", "onStateChange(false)", "onDown", "onToggle(true)", "onStateChange(false)"})));
    Retire(button);

    // A hold that cancels in the frame the repeat is due ends the press: no repeat of a cancelled
    // press (it would click and leave the button down with nothing holding it).
    button = NewButton();
    button->repeat->repeatButton = true;
    button->hold->holdDelay = 0.25F;
    button->cancel->onHold = true;
    button->Press();
    EXPECT_THAT(Frames(20, 1.0 / 64.0), ElementsAre(At(16, {"onUp", "onStateChange(true)", "onHold"})));
    EXPECT_FALSE(button->get_Pressed());
}

TEST_F(ButtonScene, ANaNDelayOrPeriodNeverFires)
{
    // Each hold cancels its press, so a hold that fired shows as the press ending.
    const std::vector<std::string> kCancellingHold = {"onUp", "onStateChange(true)", "onHold"};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        const char* name;
        float holdDelay;
        bool repeat;
        float firstRepeat;
        float period;
        std::vector<std::string> frames;
    } cases[] = {
        {"hold delay", nan, false, 0.25F, 0.05F, {}},
        // No repeat restarts the hold time: the hold comes at 0.5 s.
        {"first repeat delay", 0.5F, true, nan, 0.05F, {At(32, kCancellingHold)}},
        // The first repeat at 0.25 s, then none: the hold 0.5 s after that repeat's down.
        {"repeat period", 0.5F, true, 0.25F, nan, {At(16, kClickRepeat), At(48, kCancellingHold)}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<vxButton> button = NewButton();
        button->hold->holdDelay = c.holdDelay;
        button->cancel->onHold = true;
        button->repeat->repeatButton = c.repeat;
        button->repeat->firstRepeatButtonDelay = c.firstRepeat;
        button->repeat->repeatButtonPeriod = c.period;
        button->Press();
        EXPECT_THAT(Frames(64, 1.0 / 64.0), ElementsAreArray(c.frames));
        EXPECT_EQ(button->get_Pressed(), c.frames.empty());
        Retire(button);
    }
}

TEST_F(ButtonScene, TimersStandStillAtTimeScaleZeroAndWhileDisabled)
{
    Ref<vxButton> button = NewButton();
    button->repeat->repeatButton = true;
    button->repeat->firstRepeatButtonDelay = 1.0F;
    button->Press();
    GetTimeManager().SetTimeScale(0.0F);
    EXPECT_THAT(Frames(100, 1.0 / 64.0), ElementsAre());
    GetTimeManager().SetTimeScale(1.0F);
    EXPECT_THAT(Frames(32, 1.0 / 64.0), ElementsAre(At(32, {"onHold"})));

    // Disabled without cancel.onDisable: still pressed, the timers frozen, then going on after
    // onEnable: 32 + 16 frames of 1/64 s make 0.75 s, 64 the repeat's 1 s.
    button->set_enabled(false);
    EXPECT_THAT(ButtonEvents(), ElementsAre());
    EXPECT_TRUE(button->get_Pressed());
    EXPECT_THAT(Frames(100, 1.0 / 64.0), ElementsAre());
    button->set_enabled(true);
    EXPECT_THAT(ButtonEvents(), ElementsAre("onEnable"));
    EXPECT_THAT(Frames(32, 1.0 / 64.0), ElementsAre(At(32, kClickRepeat)));

    // With cancel.onDisable the press is cancelled.
    button->cancel->onDisable = true;
    button->set_enabled(false);
    EXPECT_THAT(ButtonEvents(), ElementsAre("onUp", "onStateChange(true)"));
    EXPECT_FALSE(button->get_Pressed());
}
} // namespace

namespace
{
using Oxbind::Ref;
using vx::vxButton;

// The settings a scene author gives, through the written scene.
class StoredButtonScene : public FrameworkScene
{
protected:
    std::vector<SceneObject> SceneObjects() const override { return {{"Stored", "", true, {"[VX.dll]vx.vxButton"}}}; }
    std::function<void()> ScriptFields() const override
    {
        return [] {
            Ref<vxButton> button = Oxbind::Cast<vxButton>(
                Ref<System::Object>::FromObject(reinterpret_cast<System::Object*>(FindGameObject("Stored")->QueryComponent<MonoBehaviour>()->GetInstance())));
            button->buttonType = vxButton::EButtonType::ToggleButton;
            button->hold->holdDelay = 2.0F;
            button->repeat->repeatButton = true;
            button->repeat->firstRepeatButtonDelay = 0.75F;
            button->repeat->repeatButtonPeriod = 0.125F;
            button->cancel->onHold = true;
            button->cancel->onDisable = true;
        };
    }
};

TEST_F(StoredButtonScene, TheTypeAndTheTimerRecordsLoadWithTheScene)
{
    RunFrames(1);
    Ref<vxButton> button = QuarnEngine::GameObject::Find("Stored"_s)->GetComponent<vxButton>();
    ASSERT_TRUE(button != nullptr);
    EXPECT_EQ(button->buttonType, vxButton::EButtonType::ToggleButton);
    EXPECT_EQ(button->hold->holdDelay, 2.0F);
    EXPECT_TRUE(button->repeat->repeatButton);
    EXPECT_EQ(button->repeat->firstRepeatButtonDelay, 0.75F);
    EXPECT_EQ(button->repeat->repeatButtonPeriod, 0.125F);
    EXPECT_TRUE(button->cancel->onHold);
    EXPECT_TRUE(button->cancel->onDisable);
    EXPECT_FALSE(button->get_Pressed());
}
} // namespace
