// Input, time and screen from scripts: a finger on the game view between frames, what a script reads
// of it, the key-code and touch-index refusals, and the time scale's range.

#include <algorithm>
#include <iterator>
#include <memory>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Classes/Native/InternalCallRegistration.h"
#include "Classes/QuarnAppController.h"
#include "Classes/Keyboard.h"
#include "Classes/UI/QuarnView.h"
#include "Platform/Oxbind/Enum.h"
#include "Platform/Oxbind/ICall.h"
#include "Platform/UIKit/Touch.h"
#include "Platform/UIKit/ViewController.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInput.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Scripts/QuarnEngine/Event.h"
#include "Scripts/QuarnEngine/Input.h"
#include "Scripts/QuarnEngine/InternalCalls.h"
#include "Scripts/QuarnEngine/TouchScreenKeyboard.h"
#include "Tests/Scripts/QuarnEngine/InputScripts.h"
#include "Tests/Scripts/QuarnEngine/TestScriptsAssembly.h"
#include "Tests/Support/ScriptSceneFixture.h"

using ::testing::ElementsAre;
using QuarnEngineTests::InputFrame;
using QuarnEngineTests::InputFrames;

namespace
{
// Plays one scene whose Root object carries both test scripts. A test calls StartWithInput once
// and then RunInputFrame for each frame; the scripts leave their readings in lists shared by the
// whole process, which the test compares with the engine's own values.
class InputScripts : public ScriptSceneFixture
{
protected:
    // Both scripts sit on the same object and start in the same run, so every test here also opens
    // the keyboard of KeyboardUser, even one that only looks at touches.
    std::vector<SceneObject> SceneObjects() const override { return {{"Root", "", true, {"InputReader", "KeyboardUser"}}}; }

    // The builder's default axes have no "Action": the test's data adds one on the primary button.
    DataFolderContent Content() const override
    {
        // The base content is copied into the lambda and run first, because the input manager has
        // to exist before an axis can be added to it.
        DataFolderContent scene = ScriptSceneFixture::Content();
        return [scene](SerializedFileWriter& writer, const DataFolderFiles& files) {
            scene(writer, files);
            std::vector<Object*> managers;
            Object::FindObjectsOfType(ClassID_InputManager, &managers, false);
            // "Action" is tied to the key "mouse 0", so a finger that acts as the primary button
            // also drives GetButtonDown("Action") in the script.
            InputAxis action("Action");
            action.MakeButton(StringToKey("mouse 0"), 0);
            // at(0) throws if no input manager was built, so a missing manager stops the test
            // instead of reading past the end.
            static_cast<InputManager*>(managers.at(0))->GetAxes().push_back(action);
        };
    }

    void SetUp() override
    {
        // These lists are function statics and outlive a test. Without clearing them, the frame
        // count of 10 and the two fixed-step values would include what an earlier test left.
        InputFrames().clear();
        QuarnEngineTests::KeyboardNotes().clear();
        QuarnEngineTests::FixedSteps().clear();
        RegisterPlayerInternalCalls();
        ScriptSceneFixture::SetUp();
    }

    void TearDown() override
    {
        // The flag is false when a test never got through StartWithInput; then there is no input
        // to shut down and no controller to take back.
        if (m_InputStarted)
        {
            InputShutdown();
            // The registered controller is a member of this fixture, so the pointer is cleared
            // before the fixture is destroyed.
            SetAppController(nullptr);
        }
        ScriptSceneFixture::TearDown();
    }

    void StartWithInput()
    {
        // The player starts first, then the view and root controller are filled in and registered,
        // and input is initialised last. If the player does not start, the assertion leaves this
        // helper with m_InputStarted still false, and TearDown skips the input shutdown.
        ASSERT_TRUE(StartPlayer());
        m_App._quarnView = std::make_shared<QuarnView>(CGRectMake(0, 0, 320, 568));
        m_App._rootController = std::make_shared<UIViewController>();
        SetAppController(&m_App);
        InputInit();
        m_InputStarted = true;
    }

    // One frame as the shell runs it: the events that arrived since the last, input processing,
    // then the player loop. Keeps the engine's first touch of the frame as input processing left it.
    void RunInputFrame(int fingerPhase = -1)
    {
        // The frame number is raised before the player loop, so the script's Update records the
        // number of the frame being run.
        ++ScriptFrame();
        // The clock moves by exactly one sixtieth of a second per frame, which is where the
        // expected deltaTime of 1/60 comes from.
        m_Clock.Advance(1.0 / 60.0);
        // The default of -1 means that no touch event arrived in this frame; a finger already down
        // stays as it was.
        if (fingerPhase >= 0)
        {
            m_Finger.phase = fingerPhase;
            m_Finger.view = m_App._quarnView.get();
            // The old location is saved before the new one overwrites it, otherwise the event
            // would report no movement.
            m_Finger.previousLocation = m_Finger.location;
            // The x position depends on the frame: 130 in frame 3 and 150 in frame 5, with y fixed
            // at 200. The finger therefore lies at a different place in each event.
            m_Finger.location = CGPoint{100.0f + 10.0f * ScriptFrame(), 200.0f};
            // Timestamps follow the same sixtieths as the clock: frame 3 gives 0.05 seconds.
            m_Finger.timestamp = ScriptFrame() / 60.0;
            iphone::OnProcessTouchEvents({&m_Finger}, {&m_Finger});
        }
        // Input is processed after the event and before the loop, so the scripts read this frame's
        // touch in the same frame.
        InputProcess();
        ::Touch first;
        // The touch is copied before the loop runs. A null entry stands for a frame without a
        // touch, which keeps the list at one entry per frame and lets index i match the script's
        // frame i + 1.
        m_EngineTouches.push_back(GetTouch(0, first) ? std::make_unique<::Touch>(first) : nullptr);
        ASSERT_TRUE(PlayerLoop());
    }

    QuarnAppController m_App;
    UITouch m_Finger;
    std::vector<std::unique_ptr<::Touch>> m_EngineTouches;
    bool m_InputStarted = false;
};

TEST_F(InputScripts, AFingerDownInFrameThreeAndUpInFiveAsAScriptReadsIt)
{
    StartWithInput();
    // Events arrive in frames 3 and 5 only. Frame 4 has none, yet the finger is still down, so it
    // shows whether a touch is held between events.
    for (int frame = 1; frame <= 10; ++frame)
        RunInputFrame(frame == 3 ? UITouchPhaseBegan : frame == 5 ? UITouchPhaseEnded : -1);
    const std::vector<InputFrame>& frames = InputFrames();
    // One record per Update is needed before the loop below can use the same index for both lists.
    ASSERT_EQ(frames.size(), 10u);
    for (size_t i = 0; i < frames.size(); ++i)
    {
        const InputFrame& f = frames[i];
        SCOPED_TRACE("frame " + std::to_string(f.frame));
        // Index 0 must hold frame 1. A skipped or doubled Update would shift the records against
        // m_EngineTouches and make the comparisons below meaningless.
        ASSERT_EQ(f.frame, int(i) + 1);
        // The frame in which the finger lifts still counts the touch: 1 in frames 3, 4 and 5, and
        // 0 in the other seven.
        EXPECT_EQ(f.touchCount, f.frame >= 3 && f.frame <= 5 ? 1 : 0);
        EXPECT_EQ(f.hasTouch, m_EngineTouches[i] != nullptr);
        // Both sides are tested again because the EXPECT above does not stop the test, and a
        // missing engine touch would be dereferenced.
        if (f.hasTouch && m_EngineTouches[i])
        {
            const ::Touch& e = *m_EngineTouches[i];
            // Values are compared exactly, without a tolerance, since the script should receive
            // the engine's own numbers and not recomputed ones.
            EXPECT_EQ(f.touch.m_FingerId, e.id);
            EXPECT_EQ(f.touch.m_Position.x, e.pos.x);
            EXPECT_EQ(f.touch.m_Position.y, e.pos.y);
            EXPECT_EQ(f.touch.m_RawPosition.x, e.rawPos.x);
            EXPECT_EQ(f.touch.m_RawPosition.y, e.rawPos.y);
            EXPECT_EQ(f.touch.m_PositionDelta.x, e.deltaPos.x);
            EXPECT_EQ(f.touch.m_PositionDelta.y, e.deltaPos.y);
            EXPECT_EQ(f.touch.m_TimeDelta, e.deltaTime);
            EXPECT_EQ(f.touch.m_TapCount, e.tapCount);
            EXPECT_EQ(static_cast<int>(f.touch.m_Phase), e.phase);
        }
        EXPECT_TRUE(f.touchesMatch);
        // The press is reported in frame 3 alone, while the held state below lasts through frames
        // 3 and 4 and is already gone in frame 5, where the touch itself is still listed as ended.
        EXPECT_EQ(f.buttonDown, f.frame == 3);
        // The mouse button and the Mouse0 key are two ways to ask for the same state and have to
        // agree in every frame.
        EXPECT_EQ(f.mouseButton, f.keyMouse0);
        EXPECT_EQ(f.mouseButton, f.frame == 3 || f.frame == 4);
        EXPECT_EQ(f.mousePosition.z, 0.0f);
        EXPECT_EQ(f.deltaTime, f.engineDeltaTime);
        EXPECT_EQ(f.time, f.engineTime);
        EXPECT_EQ(f.unscaledTime, f.engineUnscaledTime);
    }
    // Indexes are one below the frame number: 2 is the press, 3 the frame without an event, 4 the
    // release.
    EXPECT_EQ(static_cast<int>(frames[2].touch.m_Phase), kTouchBegan);
    EXPECT_EQ(static_cast<int>(frames[3].touch.m_Phase), kTouchStationary);
    EXPECT_EQ(static_cast<int>(frames[4].touch.m_Phase), kTouchEnded);
    // The primary button follows the finger: the mouse sits where it is.
    EXPECT_EQ(frames[2].mousePosition.x, frames[2].touch.m_Position.x);
    EXPECT_EQ(frames[2].mousePosition.y, frames[2].touch.m_Position.y);
    // The last frame is used for the step length; the tolerance covers the rounding of 1/60 to a
    // float.
    EXPECT_NEAR(frames[9].deltaTime, 1.0f / 60.0f, 1e-6f);
    EXPECT_GT(frames[9].time, frames[8].time);
    // The list holds one pair, the script's deltaTime in the first fixed step and the engine's
    // fixed step. The size is asserted first because the next line indexes both.
    ASSERT_EQ(QuarnEngineTests::FixedSteps().size(), 2u);
    EXPECT_EQ(QuarnEngineTests::FixedSteps()[0], QuarnEngineTests::FixedSteps()[1]);
}

TEST_F(InputScripts, RefusalsConstantsAndTheTimeScaleRange)
{
    StartWithInput();
    RunInputFrame();
    // The screen size is taken from the engine at run time, so the expected note does not depend
    // on a fixed resolution.
    const std::string screen = "screen " + std::to_string(GetScreenManager().GetWidth()) + "x" + std::to_string(GetScreenManager().GetHeight());
    // One frame is enough, as all these notes come from InputReader's Start. ElementsAre also
    // checks their order and that there are no others, so a new Note in that method needs a new
    // entry here.
    EXPECT_THAT(ScriptNotes(), ElementsAre("GetTouch(touchCount): QuarnEngine.QuarnException|Index out of bounds.",
                                           "GetTouch(-1): QuarnEngine.QuarnException|Index out of bounds.",
                                           "GetKey(570): QuarnEngine.QuarnException|Invalid KeyCode enum.",
                                           "GetKeyDown(-1): QuarnEngine.QuarnException|Invalid KeyCode enum.", "GetKey(569): ok",
                                           "GetKey(None): false", "GetMouseButton(-1, 247, 100000): false",
                                           "GetAxis(Nope): 0.000000, GetButtonDown(Nope): false",
                                           "mousePresent false, touchSupported true", "compositionString \"\"",
                                           "scroll z 0.000000", screen));
    const std::vector<std::string> log = LogMessages();
    // Start sets the scale to 101 and then to -0.5, one beyond each end of the range, which makes
    // two messages. The check after this one shows that neither value was taken over.
    EXPECT_EQ(std::count(log.begin(), log.end(), "Time.timeScale is out of range. Needs to be between 0 and 100."), 2);
    EXPECT_EQ(GetTimeManager().GetTimeScale(), 1.0f);
}

TEST_F(InputScripts, TheInputEnumerationsNameEveryMemberWithItsValue)
{
    // Looks a member up by its name and unboxes the number; the last argument, false, asks for an
    // exact match of letter case.
    auto value = [](Oxbind::TypeInfo* enumeration, const char* name) {
        return Oxbind::Unbox<int32_t>(Oxbind::ParseEnum(enumeration, System::String::New(name), false));
    };
    struct Member
    {
        Oxbind::TypeInfo* enumeration;
        const char* name;
        int32_t value;
    };
    Oxbind::TypeInfo* const phase = Oxbind::ClassOf<QuarnEngine::TouchPhase>::Get();
    Oxbind::TypeInfo* const ime = Oxbind::ClassOf<QuarnEngine::IMECompositionMode>::Get();
    Oxbind::TypeInfo* const keyboard = Oxbind::ClassOf<QuarnEngine::TouchScreenKeyboardType>::Get();
    // Each row ties a name to its number, so renaming or renumbering a member fails, and the
    // failure message prints the name.
    const Member members[] = {
        {phase, "Began", 0},       {phase, "Moved", 1},          {phase, "Stationary", 2},
        {phase, "Ended", 3},       {phase, "Canceled", 4},       {ime, "Auto", 0},
        {ime, "On", 1},            {ime, "Off", 2},              {keyboard, "Default", 0},
        {keyboard, "ASCIICapable", 1}, {keyboard, "NumbersAndPunctuation", 2}, {keyboard, "URL", 3},
        {keyboard, "NumberPad", 4}, {keyboard, "PhonePad", 5},   {keyboard, "NamePhonePad", 6},
        {keyboard, "EmailAddress", 7},
    };
    for (const Member& m : members)
        EXPECT_EQ(value(m.enumeration, m.name), m.value) << m.name;

    // The event types and modifier bits of the GUI event queue.
    const char* const types[] = {"MouseDown",   "MouseUp",        "MouseMove",  "MouseDrag",    "KeyDown",      "KeyUp",
                                 "ScrollWheel", "Repaint",        "Layout",     "DragUpdated",  "DragPerform",  "Ignore",
                                 "Used",        "ValidateCommand", "ExecuteCommand", "DragExited", "ContextClick"};
    // The position in the array is the expected value: "MouseDown" is 0, "Repaint" is 7 and
    // "ContextClick" is 16. Inserting a name in the middle would shift all that follow.
    for (int32_t code = 0; code < int32_t(std::size(types)); ++code)
        EXPECT_EQ(value(Oxbind::ClassOf<QuarnEngine::EventType>::Get(), types[code]), code) << types[code];
    // Modifiers are single bits that can be combined, so each value after None doubles the one
    // before, from 1 to 64.
    const std::pair<const char*, int32_t> modifiers[] = {{"None", 0},     {"Shift", 1},     {"Control", 2},    {"Alt", 4},
                                                         {"Command", 8},  {"Numeric", 16},  {"CapsLock", 32},  {"FunctionKey", 64}};
    for (const auto& [name, bit] : modifiers)
        EXPECT_EQ(value(Oxbind::ClassOf<QuarnEngine::EventModifiers>::Get(), name), bit) << name;
}

// The keyboard opens with secure entry and the alert look off and no placeholder; a released one
// answers "" and false and ignores what is set.
TEST_F(InputScripts, AKeyboardOpensWithTheShortFormsDefaultsAndAReleasedOneAnswersQuietly)
{
    StartWithInput();
    RunInputFrame();
    EXPECT_THAT(QuarnEngineTests::KeyboardNotes(),
                ElementsAre("isSupported true", "open: text hello, active true, done false", "text changed",
                            "released: text \"\", active false, done false, canceled false"));
    // The script's object was released in Start, so the test goes to the shell's keyboard directly
    // to see what was opened.
    KeyboardDelegate* keyboard = KeyboardDelegate::Existing();
    ASSERT_NE(keyboard, nullptr);
    ASSERT_TRUE(keyboard->textField);
    EXPECT_FALSE(keyboard->textField->traits.secureTextEntry);
    // 7 is the value of EmailAddress, the type the script passes to Open.
    EXPECT_EQ(keyboard->textField->traits.keyboardType, 7);
    EXPECT_EQ(keyboard->textField->placeholder, "");
    EXPECT_EQ(keyboard->getText(), "changed"); // the release leaves the shell's keyboard as it is
}

// The long form hands each flag to the on-screen keyboard in its place: a password field's form
// opens secure entry in the usual look, the alert look leaves the entry plain.
TEST_F(InputScripts, TheLongFormOpensTheKeyboardWithItsSecureAndAlertFlagsInTheirPlaces)
{
    StartWithInput();
    RunInputFrame();
    using QuarnEngine::TouchScreenKeyboard;
    using QuarnEngine::TouchScreenKeyboardType;
    // Checks the keyboard that was just opened and then releases the script object, so each case
    // ends before the next one opens. The assertion comes first because everything after it goes
    // through the text field.
    const auto expectShown = [](Oxbind::Ref<TouchScreenKeyboard> opened, const char* what, bool secure, int appearance, const char* placeholder) {
        KeyboardDelegate* keyboard = KeyboardDelegate::Existing();
        ASSERT_TRUE(keyboard != nullptr && keyboard->textField) << what;
        EXPECT_EQ(keyboard->textField->traits.secureTextEntry, secure) << what;
        EXPECT_EQ(keyboard->textField->traits.keyboardAppearance, appearance) << what;
        EXPECT_EQ(keyboard->textField->placeholder, placeholder) << what;
        QuarnEngine::ICalls::TouchScreenKeyboard_Destroy(opened.Get());
    };
    const struct
    {
        const char* placeholder;
        bool secure;
        bool alert;
    } cases[] = {{"secure entry", true, false}, {"the alert look", false, true}};
    // Each case sets just one of the two flags. If they were swapped on the way, both cases would
    // fail, whereas a case with equal flags would not notice. The placeholder doubles as the label
    // of the failure message.
    for (const auto& c : cases)
        expectShown(TouchScreenKeyboard::Open(System::String::New("text"), TouchScreenKeyboardType::Default, true, false, c.secure, c.alert,
                                              System::String::New(c.placeholder)),
                    c.placeholder, c.secure, c.alert ? 1 : 0, c.placeholder);
    // The form a password field opens.
    expectShown(TouchScreenKeyboard::Open(System::String::New("text"), TouchScreenKeyboardType::Default, false, false, true), "password",
                true, 0, "");
}
} // namespace
