/*
 * Drives the UI from the mouse and from named input axes and buttons. UpdateModule samples the
 * mouse position, and ShouldActivateModule compares the last two samples, among other signs of
 * input, to decide whether this module should take over. Process then serves the selected object
 * first, with update, move, submit and cancel events, and the mouse last. Mouse handling relies on
 * the pointer records of the base module and on PointerPressProcessing for the press and release
 * steps.
 */
#include "Scripts/QuarnEngine.UI/EventSystems/StandaloneInputModule.h"

#include "Platform/Oxbind/Attribute.h"
#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine.UI/EventSystems/AxisEventData.h"
#include "Scripts/QuarnEngine.UI/EventSystems/EventSystem.h"
#include "Scripts/QuarnEngine.UI/EventSystems/ExecuteEvents.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/Mathf.h"
#include "Scripts/QuarnEngine/Time.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Ref;
using namespace QuarnEngine::EventSystems;
using InputButton = PointerEventData::InputButton;

// Default names only; the fields are marked for serialization, so saved values can replace them.
// Each name must exist in the project's input settings.
StandaloneInputModule::StandaloneInputModule()
    : m_HorizontalAxis(System::String::New("Horizontal")), m_VerticalAxis(System::String::New("Vertical")),
      m_SubmitButton(System::String::New("Submit")), m_CancelButton(System::String::New("Cancel"))
{
}

namespace
{
QuarnEngine::Vector2 MousePosition()
{
    const QuarnEngine::Vector3 mouse = QuarnEngine::Input::get_mousePosition();
    return QuarnEngine::Vector2(mouse.x, mouse.y);
}
} // namespace

void StandaloneInputModule::UpdateModule()
{
    // The old sample has to be saved first; in the reverse order both values would be equal and
    // movement would never be noticed.
    m_LastMousePosition = m_MousePosition;
    m_MousePosition = MousePosition();
}

bool StandaloneInputModule::IsModuleSupported()
{
    return m_AllowActivationOnMobileDevice || Input::get_mousePresent();
}

// Any one sign of input is enough. The |= operator does not short-circuit, so each query runs even
// after one has succeeded.
bool StandaloneInputModule::ShouldActivateModule()
{
    if (!BaseInputModule::ShouldActivateModule())
        return false;
    bool shouldActivate = Input::GetButtonDown(m_SubmitButton);
    shouldActivate |= Input::GetButtonDown(m_CancelButton);
    shouldActivate |= !Mathf::Approximately(Input::GetAxisRaw(m_HorizontalAxis), 0.0f);
    shouldActivate |= !Mathf::Approximately(Input::GetAxisRaw(m_VerticalAxis), 0.0f);
    // No tolerance: the smallest difference between the two samples counts as movement.
    shouldActivate |= (m_MousePosition - m_LastMousePosition).get_sqrMagnitude() > 0.0f;
    shouldActivate |= Input::GetMouseButtonDown(0);
    return shouldActivate;
}

void StandaloneInputModule::ActivateModule()
{
    BaseInputModule::ActivateModule();
    // Both samples start equal, so movement from before the activation is not taken for new input.
    m_MousePosition = MousePosition();
    m_LastMousePosition = m_MousePosition;
    // Restores a selection for navigation: the current object, else the last selected, else the
    // configured first one. If all are null, null is passed on.
    Ref<GameObject> toSelect = get_eventSystem()->get_currentSelectedGameObject();
    if (Object::op_Equality(toSelect, nullptr))
        toSelect = get_eventSystem()->get_lastSelectedGameObject();
    if (Object::op_Equality(toSelect, nullptr))
        toSelect = get_eventSystem()->get_firstSelectedGameObject();
    get_eventSystem()->SetSelectedGameObject(toSelect, GetBaseEventData());
}

void StandaloneInputModule::DeactivateModule()
{
    BaseInputModule::DeactivateModule();
    // Ends hover and drops the pointer records, so a later activation does not continue an old
    // press.
    ClearSelection();
}

// A used update event suppresses navigation for this call, for example when a text field consumes
// the keys. A used move event likewise suppresses submit and cancel. The mouse is processed in
// every case.
void StandaloneInputModule::Process()
{
    const bool usedEvent = SendUpdateEventToSelectedObject();
    if (get_eventSystem()->get_sendNavigationEvents() && !usedEvent)
    {
        if (!SendMoveEventToSelectedObject())
            SendSubmitEventToSelectedObject();
    }
    ProcessMouseEvent();
}

// Submit and cancel share one event object, so the result is true if either handler used it.
bool StandaloneInputModule::SendSubmitEventToSelectedObject()
{
    Ref<GameObject> selected = get_eventSystem()->get_currentSelectedGameObject();
    if (Object::op_Equality(selected, nullptr))
        return false;
    Ref<BaseEventData> data = GetBaseEventData();
    if (Input::GetButtonDown(m_SubmitButton))
        ExecuteEvents::Execute(selected, data, ExecuteEvents::get_submitHandler());
    // Reads the selection again, because the submit handler may have changed it.
    if (Input::GetButtonDown(m_CancelButton))
        ExecuteEvents::Execute(get_eventSystem()->get_currentSelectedGameObject(), data, ExecuteEvents::get_cancelHandler());
    return data->get_used();
}

// On the frame an axis button goes down, any non-zero value snaps to full strength, so 0.3 becomes
// 1 and -0.3 becomes -1. On other frames the raw value passes through. Zero stays zero, as when
// opposite keys cancel out.
QuarnEngine::Vector2 StandaloneInputModule::GetRawMoveVector()
{
    Vector2 move(Input::GetAxisRaw(m_HorizontalAxis), Input::GetAxisRaw(m_VerticalAxis));
    if (Input::GetButtonDown(m_HorizontalAxis))
    {
        if (move.x < 0.0f)
            move.x = -1.0f;
        if (move.x > 0.0f)
            move.x = 1.0f;
    }
    if (Input::GetButtonDown(m_VerticalAxis))
    {
        if (move.y < 0.0f)
            move.y = -1.0f;
        if (move.y > 0.0f)
            move.y = 1.0f;
    }
    return move;
}

// Sends at most one move per call and limits how often a held direction repeats.
bool StandaloneInputModule::SendMoveEventToSelectedObject()
{
    const float time = Time::get_unscaledTime();
    if (!AllowMoveEventProcessing(time))
        return false;
    const Vector2 movement = GetRawMoveVector();
    Ref<AxisEventData> axisEventData = GetAxisEventData(movement.x, movement.y, 0.6f);
    if (!Mathf::Approximately(axisEventData->get_moveVector().x, 0.0f) || !Mathf::Approximately(axisEventData->get_moveVector().y, 0.0f))
        ExecuteEvents::Execute(get_eventSystem()->get_currentSelectedGameObject(), axisEventData, ExecuteEvents::get_moveHandler());
    // Set even if the axes were at rest and nothing was sent. With 10 actions per second, a pass
    // at 5.0 blocks the next until after 5.1, unless an axis button goes down. The rate should be
    // positive: 0 makes this infinite and leaves only fresh presses.
    m_NextAction = time + 1.0f / m_InputActionsPerSecond;
    return axisEventData->get_used();
}

// A fresh button press goes through at once; a held direction has to wait for the repeat time.
bool StandaloneInputModule::AllowMoveEventProcessing(float time)
{
    bool allow = Input::GetButtonDown(m_HorizontalAxis);
    allow |= Input::GetButtonDown(m_VerticalAxis);
    allow |= time > m_NextAction;
    return allow;
}

// A button merely held down with the mouse at rest does not count, so such frames send no mouse
// events.
bool StandaloneInputModule::UseMouse(bool pressed, bool released, Ref<PointerEventData> pointerData)
{
    return pressed || released || pointerData->IsPointerMoving() || pointerData->IsScrolling();
}

void StandaloneInputModule::ProcessMouseEvent()
{
    Ref<MouseState> mouseData = GetMousePointerEventData();
    const bool pressed = mouseData->AnyPressesThisFrame();
    const bool released = mouseData->AnyReleasesThisFrame();
    Ref<MouseButtonEventData> leftButtonData = mouseData->GetButtonState(InputButton::Left)->get_eventData();
    // The records were already refreshed above, so position and delta stay current even on frames
    // that stop here.
    if (!UseMouse(pressed, released, leftButtonData->buttonData))
        return;
    // The press comes before the drag because it sets the press position and the drag candidate.
    // Begin also zeroes the delta, so ProcessDrag returns at once on the press frame and a drag
    // starts on a later one at the earliest.
    ProcessMousePress(leftButtonData);
    // Hover is processed for the left record alone; the other two receive its hover target with
    // the next refresh.
    ProcessMove(leftButtonData->buttonData);
    ProcessDrag(leftButtonData->buttonData);
    ProcessMousePress(mouseData->GetButtonState(InputButton::Right)->get_eventData());
    ProcessDrag(mouseData->GetButtonState(InputButton::Right)->get_eventData()->buttonData);
    ProcessMousePress(mouseData->GetButtonState(InputButton::Middle)->get_eventData());
    ProcessDrag(mouseData->GetButtonState(InputButton::Middle)->get_eventData()->buttonData);
    // All three records carry the same scroll delta, so reading just the left one sends each
    // scroll once.
    if (!Mathf::Approximately(leftButtonData->buttonData->get_scrollDelta().get_sqrMagnitude(), 0.0f))
    {
        Ref<GameObject> scrollHandler =
            ExecuteEvents::GetEventHandler<IScrollHandler>(leftButtonData->buttonData->get_pointerCurrentRaycast().get_gameObject());
        ExecuteEvents::ExecuteHierarchy(scrollHandler, leftButtonData->buttonData, ExecuteEvents::get_scrollHandler());
    }
}

// Runs on each Process call while something is selected; true means a handler used the event.
bool StandaloneInputModule::SendUpdateEventToSelectedObject()
{
    Ref<GameObject> selected = get_eventSystem()->get_currentSelectedGameObject();
    if (Object::op_Equality(selected, nullptr))
        return false;
    Ref<BaseEventData> data = GetBaseEventData();
    ExecuteEvents::Execute(selected, data, ExecuteEvents::get_updateSelectedHandler());
    return data->get_used();
}

void StandaloneInputModule::ProcessMousePress(Ref<MouseButtonEventData> data)
{
    Ref<PointerEventData> pointerEvent = data->buttonData;
    Ref<GameObject> currentOverGo = pointerEvent->get_pointerCurrentRaycast().get_gameObject();
    // Two separate tests rather than an else, so a press and release within one frame are both
    // handled, in that order.
    if (data->PressedThisFrame())
    {
        PointerPressProcessing::Begin(pointerEvent);
        // Comes before Press, so that an object selected by a pointerDown handler is not
        // deselected again.
        DeselectIfSelectionChanged(currentOverGo, pointerEvent);
        PointerPressProcessing::Press(pointerEvent, currentOverGo);
    }
    if (data->ReleasedThisFrame())
    {
        PointerPressProcessing::Release(pointerEvent, currentOverGo);
        // The release handlers may have left the hover target out of step with the object under
        // the pointer. Passing null first exits the old target completely, and the second call
        // enters the current one.
        if (Object::op_Inequality(currentOverGo, pointerEvent->get_pointerEnter()))
        {
            HandlePointerExitAndEnter(pointerEvent, nullptr);
            HandlePointerExitAndEnter(pointerEvent, currentOverGo);
        }
    }
}

OXBIND_DEFINE_ENUM(QuarnEngine::EventSystems::StandaloneInputModule, InputMode)
{
    c.Value("Mouse", StandaloneInputModule::InputMode::Mouse);
    c.Value("Buttons", StandaloneInputModule::InputMode::Buttons);
}

OXBIND_DEFINE_CLASS(QuarnEngine::EventSystems, StandaloneInputModule)

void StandaloneInputModule::Bind(ClassBuilder<StandaloneInputModule>& c)
{
    c.Attribute<AddComponentMenu>(System::String::New("Event/Standalone Input Module"));
    c.Field("m_NextAction", &StandaloneInputModule::m_NextAction, Access::Private);
    c.Field("m_LastMousePosition", &StandaloneInputModule::m_LastMousePosition, Access::Private);
    c.Field("m_MousePosition", &StandaloneInputModule::m_MousePosition, Access::Private);
    // These private settings carry SerializeField, while the timer and mouse samples above do not,
    // as they are only running state.
    c.Field("m_HorizontalAxis", &StandaloneInputModule::m_HorizontalAxis, Access::Private).Attribute<SerializeField>();
    c.Field("m_VerticalAxis", &StandaloneInputModule::m_VerticalAxis, Access::Private).Attribute<SerializeField>();
    c.Field("m_SubmitButton", &StandaloneInputModule::m_SubmitButton, Access::Private).Attribute<SerializeField>();
    c.Field("m_CancelButton", &StandaloneInputModule::m_CancelButton, Access::Private).Attribute<SerializeField>();
    c.Field("m_InputActionsPerSecond", &StandaloneInputModule::m_InputActionsPerSecond, Access::Private).Attribute<SerializeField>();
    c.Field("m_AllowActivationOnMobileDevice", &StandaloneInputModule::m_AllowActivationOnMobileDevice, Access::Private)
        .Attribute<SerializeField>();
    // Registered with a getter only, unlike the settings below it.
    c.Property("inputMode", &StandaloneInputModule::get_inputMode);
    c.Property("allowActivationOnMobileDevice", &StandaloneInputModule::get_allowActivationOnMobileDevice,
               &StandaloneInputModule::set_allowActivationOnMobileDevice);
    c.Property("inputActionsPerSecond", &StandaloneInputModule::get_inputActionsPerSecond, &StandaloneInputModule::set_inputActionsPerSecond);
    c.Property("horizontalAxis", &StandaloneInputModule::get_horizontalAxis, &StandaloneInputModule::set_horizontalAxis);
    c.Property("verticalAxis", &StandaloneInputModule::get_verticalAxis, &StandaloneInputModule::set_verticalAxis);
    c.Property("submitButton", &StandaloneInputModule::get_submitButton, &StandaloneInputModule::set_submitButton);
    c.Property("cancelButton", &StandaloneInputModule::get_cancelButton, &StandaloneInputModule::set_cancelButton);
    c.Override("UpdateModule", &StandaloneInputModule::UpdateModule);
    c.Override("IsModuleSupported", &StandaloneInputModule::IsModuleSupported);
    c.Override("ShouldActivateModule", &StandaloneInputModule::ShouldActivateModule);
    c.Override("ActivateModule", &StandaloneInputModule::ActivateModule);
    c.Override("DeactivateModule", &StandaloneInputModule::DeactivateModule);
    c.Override("Process", &StandaloneInputModule::Process);
}
