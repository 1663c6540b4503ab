/*
 * Turns touches into pointer events, or lets the left mouse button play a single touch when the
 * device reports no touch support. Process picks one of the two sources on each call, and both end
 * in ProcessTouchPress for presses and lifts, followed by move and drag handling while the contact
 * lasts. The pointer data carries the entered object from one frame to the next, so a lift has to
 * clear it. UpdateModule keeps the last two mouse positions, which ShouldActivateModule compares
 * to notice movement in the simulated case.
 */
#include "Scripts/QuarnEngine.UI/EventSystems/TouchInputModule.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/StringBuilder.h"
#include "Scripts/QuarnEngine.UI/EventSystems/EventSystem.h"
#include "Scripts/QuarnEngine.UI/EventSystems/ExecuteEvents.h"
#include "Scripts/QuarnEngine/Attributes.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Ref;
using namespace QuarnEngine::EventSystems;
using InputButton = PointerEventData::InputButton;

void TouchInputModule::UpdateModule()
{
    // The old position must be saved before the new one is read; the other way round both fields
    // would be equal and movement would never be seen.
    m_LastMousePosition = m_MousePosition;
    const Vector3 mouse = Input::get_mousePosition();
    m_MousePosition = Vector2(mouse.x, mouse.y);
}

bool TouchInputModule::IsModuleSupported()
{
    // The flag starts as false, so without touch support the module counts as unsupported until
    // allowActivationOnStandalone is set.
    return m_AllowActivationOnStandalone || Input::get_touchSupported();
}

bool TouchInputModule::UseFakeInput()
{
    return !Input::get_touchSupported();
}

// The base class can veto activation. After that, the simulated case needs a click this frame or
// mouse movement, and the touch case needs one touch in a suitable phase.
bool TouchInputModule::ShouldActivateModule()
{
    if (!BaseInputModule::ShouldActivateModule())
        return false;
    // Moving from (100, 50) to (103, 54) gives a difference of (3, 4) and a squared length of 25,
    // which is above 0 and activates the module. The squared length is enough because only zero or
    // non-zero matters.
    if (UseFakeInput())
        return Input::GetMouseButtonDown(0) || (m_MousePosition - m_LastMousePosition).get_sqrMagnitude() > 0.0f;
    for (int32_t i = 0; i < Input::get_touchCount(); ++i)
    {
        // A touch in another phase does not end the search; the next touch is still examined. With
        // no touches the loop is skipped and the answer is false.
        const TouchPhase phase = Input::GetTouch(i).get_phase();
        if (phase == TouchPhase::Began || phase == TouchPhase::Moved || phase == TouchPhase::Stationary)
            return true;
    }
    return false;
}

void TouchInputModule::Process()
{
    if (UseFakeInput())
        FakeTouches();
    else
        ProcessTouchEvents();
}

void TouchInputModule::FakeTouches()
{
    Ref<MouseButtonEventData> pointerData = GetMousePointerEventData()->GetButtonState(InputButton::Left)->get_eventData();
    // The frame of the press starts with no movement, so a jump of the cursor before the click is
    // not carried into the move and drag calls below.
    if (pointerData->PressedThisFrame())
        pointerData->buttonData->set_delta(Vector2::get_zero());
    ProcessTouchPress(pointerData->buttonData, pointerData->PressedThisFrame(), pointerData->ReleasedThisFrame());
    // On the frame of the release the button is no longer held, so the pointer is not moved or
    // dragged after ProcessTouchPress has made it leave its object.
    if (Input::GetMouseButton(0))
    {
        ProcessMove(pointerData->buttonData);
        ProcessDrag(pointerData->buttonData);
    }
}

// Handles each current touch as a pointer of its own. GetTouchPointerEventData supplies the event
// data and sets the two flags through its arguments.
void TouchInputModule::ProcessTouchEvents()
{
    for (int32_t i = 0; i < Input::get_touchCount(); ++i)
    {
        const Touch input = Input::GetTouch(i);
        bool pressed = false;
        bool released = false;
        Ref<PointerEventData> pointer = GetTouchPointerEventData(input, pressed, released);
        ProcessTouchPress(pointer, pressed, released);
        if (!released)
        {
            ProcessMove(pointer);
            ProcessDrag(pointer);
        }
        else
        {
            // A lifted touch has no further use for its data. It is removed after
            // ProcessTouchPress, which still needs it to deliver the release and the exit.
            RemovePointerData(pointer);
        }
    }
}

// The two flags are tested independently, so a frame that carries both runs the press first and
// then the release on the same pointer.
void TouchInputModule::ProcessTouchPress(Ref<PointerEventData> pointerEvent, bool pressed, bool released)
{
    // Read once and used for both halves, so the release goes to the object found by this frame's
    // raycast even if a press handler has changed the scene.
    Ref<GameObject> currentOverGo = pointerEvent->get_pointerCurrentRaycast().get_gameObject();
    if (pressed)
    {
        PointerPressProcessing::Begin(pointerEvent);
        DeselectIfSelectionChanged(currentOverGo, pointerEvent);
        // The object under the touch is entered before it is pressed. If the pointer is already
        // inside that object, no second enter is sent.
        if (Object::op_Inequality(pointerEvent->get_pointerEnter(), currentOverGo))
        {
            HandlePointerExitAndEnter(pointerEvent, currentOverGo);
            pointerEvent->set_pointerEnter(currentOverGo);
        }
        PointerPressProcessing::Press(pointerEvent, currentOverGo);
    }
    if (released)
    {
        PointerPressProcessing::Release(pointerEvent, currentOverGo);
        // The press entered the whole path from the touched object up: the lift exits all of it,
        // child first, not only the nearest exit handler.
        HandlePointerExitAndEnter(pointerEvent, nullptr);
        // With the entered object cleared, a later press with the same data over an object finds a
        // difference again and sends a new enter.
        pointerEvent->set_pointerEnter(nullptr);
    }
}

void TouchInputModule::DeactivateModule()
{
    BaseInputModule::DeactivateModule();
    ClearSelection();
}

Ref<System::String> TouchInputModule::ToString()
{
    Ref<System::Text::StringBuilder> text = Oxbind::New<System::Text::StringBuilder>();
    text->Append(UseFakeInput() ? "Input: Faked" : "Input: Touch");
    if (UseFakeInput())
    {
        Ref<PointerEventData> pointerData = GetLastPointerEventData(kMouseLeftId);
        // There may be no data for the left button yet; then the text is just the heading.
        if (pointerData != nullptr)
            text->Append(pointerData->ToString());
    }
    else
    {
        for (auto pointer : *m_PointerData)
            text->Append(System::String::Format("[{0}, {1}]\n", pointer.Key, pointer.Value));
    }
    return text->ToString();
}

OXBIND_DEFINE_CLASS(QuarnEngine::EventSystems, TouchInputModule)

void TouchInputModule::Bind(ClassBuilder<TouchInputModule>& c)
{
    c.Attribute<AddComponentMenu>(System::String::New("Event/Touch Input Module"));
    c.Field("m_LastMousePosition", &TouchInputModule::m_LastMousePosition, Access::Private);
    c.Field("m_MousePosition", &TouchInputModule::m_MousePosition, Access::Private);
    // The field is private but marked for serialization, unlike the two mouse positions, which are
    // only working state.
    c.Field("m_AllowActivationOnStandalone", &TouchInputModule::m_AllowActivationOnStandalone, Access::Private).Attribute<SerializeField>();
    c.Property("allowActivationOnStandalone", &TouchInputModule::get_allowActivationOnStandalone,
               &TouchInputModule::set_allowActivationOnStandalone);
    c.Override("UpdateModule", &TouchInputModule::UpdateModule);
    c.Override("IsModuleSupported", &TouchInputModule::IsModuleSupported);
    c.Override("ShouldActivateModule", &TouchInputModule::ShouldActivateModule);
    c.Override("Process", &TouchInputModule::Process);
    c.Override("DeactivateModule", &TouchInputModule::DeactivateModule);
    c.Override("ToString", &TouchInputModule::ToString);
}
