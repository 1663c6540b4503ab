/*
 * Turns the frame's touches into mouse state in the InputManager and then into GUI events.
 * SimulateMouseInput must set position and delta first, because the event functions read them back
 * from there. Presses and releases come from comparing the buttons with those remembered from the
 * previous call. The simulation setting governs only the key states; position, delta and GUI
 * events are produced without it.
 */
#include "PlatformDependent/iPhonePlayer/SimulateInputEvents.h"

#include <cfloat>

#include "PlatformDependent/iPhonePlayer/iPhoneInput.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"

namespace
{
enum { kMouseButton0Key = 323, kSimulatedButtons = 3 };

// Kept for the whole run, never reset.
int sPreviousActiveTouchCount = 0;
Vector2f sPreviousMousePosition(0.0f, 0.0f);
bool sPreviousPressed[2] = {false, false};
} // namespace

void CaptureEventMousePosition(InputEvent& event)
{
    const InputManager& input = GetInputManager();
    event.Init();
    const float height = static_cast<float>(GetScreenManager().GetHeight());
    // The y axis is flipped against the screen height: at a height of 960, a mouse y of 200
    // becomes 760.
    event.mousePosition = Vector2f(input.GetMousePosition().x, height - input.GetMousePosition().y);
    event.delta = Vector2f(input.GetMouseDelta().x, input.GetMouseDelta().y);
    event.pressure = 1.0f;
    event.clickCount = 1;
    const int active = GetActiveTouchCount();
    for (int i = 0; i < active; ++i)
    {
        // The largest tap count wins and never falls below 1, so touches with counts 1 and 2 give
        // 2.
        Touch touch;
        if (GetTouch(static_cast<unsigned>(i), touch) && touch.tapCount > event.clickCount)
            event.clickCount = touch.tapCount;
    }
}

void GenerateAndSendInputDownUpEvent(InputEvent::MouseButton button, bool down)
{
    InputEvent event;
    CaptureEventMousePosition(event);
    event.button = button;
    event.type = down ? InputEvent::kMouseDown : InputEvent::kMouseUp;
    GetGUIEventManager().QueueEvent(event);
    if (!down)
    {
        // A second release for button 0, far outside any screen, makes sure that the last position
        // queued is not that of the lifted finger.
        InputEvent away;
        away.Init();
        away.type = InputEvent::kMouseUp;
        away.mousePosition = Vector2f(FLT_MAX, FLT_MAX);
        away.button = 0;
        GetGUIEventManager().QueueEvent(away);
    }
}

void SimulateInputEvents(const bool pressed[3])
{
    const Vector4f& delta = GetInputManager().GetMouseDelta();
    // Compares the squared length, so a delta shorter than about 0.001 queues no event.
    if (delta.x * delta.x + delta.y * delta.y + delta.z * delta.z + delta.w * delta.w > 0.000001f)
    {
        InputEvent event;
        CaptureEventMousePosition(event);
        event.type = InputEvent::kMouseMove;
        event.button = 0;
        // A drag needs the button down in this call and the previous one, so motion in the frame
        // of a press is still a move. With both buttons held, the check below wins and the event
        // carries button 1.
        if (pressed[0] && sPreviousPressed[0])
            event.type = InputEvent::kMouseDrag;
        if (pressed[1] && sPreviousPressed[1])
        {
            event.type = InputEvent::kMouseDrag;
            event.button = 1;
        }
        GetGUIEventManager().QueueEvent(event);
    }
    // Comes after the motion event, which needs the previous states that this loop overwrites.
    for (int button = 0; button < 2; ++button)
    {
        if (pressed[button] == sPreviousPressed[button])
            continue;
        GenerateAndSendInputDownUpEvent(static_cast<InputEvent::MouseButton>(button), pressed[button]);
        sPreviousPressed[button] = pressed[button];
    }
}

void SimulateMouseInput()
{
    InputManager& input = GetInputManager();
    const int active = GetActiveTouchCount();
    bool pressed[kSimulatedButtons];
    for (int i = 0; i < kSimulatedButtons; ++i)
    {
        pressed[i] = i < active;
        if (!input.GetSimulateMouseWithTouches())
            continue;
        // Going from three fingers to one releases keys 324 and 325 and holds 323. Keys beyond the
        // previous count are left alone, so this does not release a key it had not pressed.
        if (i < active)
            input.SetKeyState(kMouseButton0Key + i, true);
        else if (i < sPreviousActiveTouchCount)
            input.SetKeyState(kMouseButton0Key + i, false);
    }
    sPreviousActiveTouchCount = active;

    const unsigned count = GetTouchCount();
    Vector2f sum(0.0f, 0.0f);
    for (unsigned i = 0; i < count; ++i)
    {
        Touch touch;
        if (GetTouch(i, touch))
            sum = sum + touch.pos;
    }
    // Without touches this leaves the mouse where it was, so the release is queued at the last
    // position.
    if (count > 0)
    {
        // Fingers at (100, 200) and (300, 400) put the mouse at (200, 300). Adding or lifting a
        // finger shifts this average, and so gives a delta even when no finger moved.
        const Vector2f p(sum.x / static_cast<float>(count), sum.y / static_cast<float>(count));
        input.GetMousePosition() = p;
        Vector4f& delta = input.GetMouseDelta();
        delta.x = p.x - sPreviousMousePosition.x;
        delta.y = p.y - sPreviousMousePosition.y;
        delta.z = 0.0f;
        delta.w = 0.0f;
        sPreviousMousePosition = p;
    }
    SimulateInputEvents(pressed);
}
