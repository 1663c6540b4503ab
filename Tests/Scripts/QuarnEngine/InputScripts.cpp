/*
 * Test scripts that record what they read from the input, time, screen and keyboard classes, for a
 * test to compare afterwards. InputReader tries edge values once in Start, then stores one record
 * per Update with the script's values beside the engine's. KeyboardUser takes one keyboard through
 * opening, changing and releasing, all within Start. The results go to lists that live as long as
 * the process, so whoever runs the scripts has to empty them between runs.
 */
#include "Tests/Scripts/QuarnEngine/InputScripts.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Runtime/Input/TimeManager.h"
#include "Platform/Oxbind/ICall.h"
#include "Scripts/QuarnEngine/InternalCalls.h"
#include "Scripts/QuarnEngine/Screen.h"
#include "Scripts/QuarnEngine/TouchScreenKeyboard.h"
#include "Scripts/QuarnEngine/Time.h"
#include "Tests/Scripts/QuarnEngine/TestScripts.h"

using Oxbind::Ref;
using System::String;
using namespace Oxbind::Literals;

namespace QuarnEngineTests
{
std::vector<InputFrame>& InputFrames()
{
    // Created at the first call and shared by all callers; the reference stays valid, but
    // references to single elements do not survive a push_back.
    static std::vector<InputFrame> frames;
    return frames;
}

std::vector<float>& FixedSteps()
{
    static std::vector<float> steps;
    return steps;
}

namespace
{
bool SameTouch(const Touch& a, const Touch& b)
{
    // Floats are compared with == on purpose: both touches are read in the same Update and should
    // be copies of the same data. A field added to Touch has to be added here too, or a difference
    // in it goes unnoticed.
    return a.m_FingerId == b.m_FingerId && a.m_Position.x == b.m_Position.x && a.m_Position.y == b.m_Position.y &&
           a.m_RawPosition.x == b.m_RawPosition.x && a.m_RawPosition.y == b.m_RawPosition.y &&
           a.m_PositionDelta.x == b.m_PositionDelta.x && a.m_PositionDelta.y == b.m_PositionDelta.y &&
           a.m_TimeDelta == b.m_TimeDelta && a.m_TapCount == b.m_TapCount && a.m_Phase == b.m_Phase;
}

std::string Flag(bool value)
{
    return value ? "true" : "false";
}
} // namespace

void InputReader::Start()
{
    // The touch count is one past the last valid index, so this is the smallest index that must be
    // refused, whatever the number of touches.
    Note("GetTouch(touchCount): " + Outcome([] { Input::GetTouch(Input::get_touchCount()); }));
    Note("GetTouch(-1): " + Outcome([] { Input::GetTouch(-1); }));
    // 570 is the first value above the accepted range; 569, tried two lines below, is the last one
    // inside it.
    Note("GetKey(570): " + Outcome([] { Input::GetKey(static_cast<KeyCode>(570)); }));
    Note("GetKeyDown(-1): " + Outcome([] { Input::GetKeyDown(static_cast<KeyCode>(-1)); }));
    Note("GetKey(569): " + Outcome([] { Input::GetKey(static_cast<KeyCode>(569)); }));
    Note("GetKey(None): " + Flag(Input::GetKey(KeyCode::None)));
    // The four answers are joined with ||, so the note reads "false" only if every one of them is
    // false.
    Note("GetMouseButton(-1, 247, 100000): " + Flag(Input::GetMouseButton(-1) || Input::GetMouseButton(247) ||
                                                      Input::GetMouseButtonDown(100000) || Input::GetMouseButtonUp(247)));
    Note("GetAxis(Nope): " + std::to_string(Input::GetAxis("Nope"_s)) + ", GetButtonDown(Nope): " +
         Flag(Input::GetButtonDown("Nope"_s)));
    Note("mousePresent " + Flag(Input::get_mousePresent()) + ", touchSupported " + Flag(Input::get_touchSupported()));
    Ref<String> composition = Input::get_compositionString();
    // Null and an empty string give different notes: null without quotes, empty as a pair of
    // quotes.
    Note("compositionString " + (composition == nullptr ? std::string("null") : "\"" + composition->ToUTF8() + "\""));
    Note("scroll z " + std::to_string(Input::get_mouseScrollDelta().z));
    Note("screen " + std::to_string(Screen::get_width()) + "x" + std::to_string(Screen::get_height()));
    // One value above and one below the range of 0 to 100, each expected to be refused with its
    // own message.
    Time::set_timeScale(101.0f);
    Time::set_timeScale(-0.5f);
}

void InputReader::Update()
{
    InputFrame f;
    f.frame = ScriptFrame();
    f.touchCount = Input::get_touchCount();
    Ref<Oxbind::Array<Touch>> touches = Input::get_touches();
    // The array's length is checked in every frame, with or without a touch. The element
    // comparison comes only when there is a touch, as index 0 does not exist in an empty array.
    f.touchesMatch = touches->get_Length() == f.touchCount;
    if (f.touchCount > 0)
    {
        f.hasTouch = true;
        f.touch = Input::GetTouch(0);
        f.touchesMatch = f.touchesMatch && SameTouch((*touches)[0], f.touch);
    }
    f.buttonDown = Input::GetButtonDown("Action"_s);
    f.mouseButton = Input::GetMouseButton(0);
    f.keyMouse0 = Input::GetKey(KeyCode::Mouse0);
    f.mousePosition = Input::get_mousePosition();
    f.deltaTime = Time::get_deltaTime();
    f.time = Time::get_time();
    f.unscaledTime = Time::get_unscaledTime();
    TimeManager& engine = GetTimeManager();
    // The engine's values are read in the same Update as the script's, so no time passes between
    // them. The casts bring them to float, the precision of the script side, which makes an exact
    // comparison possible.
    f.engineDeltaTime = engine.GetDeltaTime();
    f.engineTime = static_cast<float>(engine.GetCurTime());
    f.engineUnscaledTime = static_cast<float>(engine.GetUnscaledTime());
    InputFrames().push_back(f);
}

void InputReader::FixedUpdate()
{
    // Only the first fixed step is recorded; after that the list is no longer empty and later
    // steps leave it alone.
    if (FixedSteps().empty())
    {
        FixedSteps().push_back(Time::get_deltaTime());
        FixedSteps().push_back(GetTimeManager().GetFixedDeltaTime());
    }
}

std::vector<std::string>& KeyboardNotes()
{
    static std::vector<std::string> notes;
    return notes;
}

void KeyboardUser::Start()
{
    std::vector<std::string>& notes = KeyboardNotes();
    notes.push_back("isSupported " + Flag(TouchScreenKeyboard::get_isSupported()));
    // The form with four arguments leaves the secure, alert and placeholder settings to their
    // defaults, which the test then reads from the shell's keyboard.
    Ref<TouchScreenKeyboard> keyboard = TouchScreenKeyboard::Open("hello"_s, TouchScreenKeyboardType::EmailAddress, true, false);
    notes.push_back("open: text " + keyboard->get_text()->ToUTF8() + ", active " + Flag(keyboard->get_active()) + ", done " +
                    Flag(keyboard->get_done()));
    keyboard->set_text("changed"_s);
    notes.push_back("text " + keyboard->get_text()->ToUTF8());
    // What the finaliser does, twice: the second release finds nothing.
    QuarnEngine::ICalls::TouchScreenKeyboard_Destroy(keyboard.Get());
    QuarnEngine::ICalls::TouchScreenKeyboard_Destroy(keyboard.Get());
    // Both setters are called on the released keyboard, so the note below shows whether "ignored"
    // or the active state got through: it should still read empty text and false.
    keyboard->set_text("ignored"_s);
    keyboard->set_active(true);
    notes.push_back("released: text \"" + keyboard->get_text()->ToUTF8() + "\", active " + Flag(keyboard->get_active()) + ", done " +
                    Flag(keyboard->get_done()) + ", canceled " + Flag(keyboard->get_wasCanceled()));
}
} // namespace QuarnEngineTests

OXBIND_DEFINE_CLASS(QuarnEngineTests, KeyboardUser)
void QuarnEngineTests::KeyboardUser::Bind(Oxbind::ClassBuilder<KeyboardUser>& c)
{
    c.Method("Start", &KeyboardUser::Start, Oxbind::Access::Private);
}

OXBIND_DEFINE_CLASS(QuarnEngineTests, InputReader)
void QuarnEngineTests::InputReader::Bind(Oxbind::ClassBuilder<InputReader>& c)
{
    c.Method("Start", &InputReader::Start, Oxbind::Access::Private);
    c.Method("Update", &InputReader::Update, Oxbind::Access::Private);
    c.Method("FixedUpdate", &InputReader::FixedUpdate, Oxbind::Access::Private);
}
