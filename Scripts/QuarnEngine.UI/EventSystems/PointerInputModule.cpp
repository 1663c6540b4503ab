/*
 * Turns raw mouse and touch input into event records, one per pointer id, and delivers hover,
 * press, click, drag and drop events from them. The records stay in m_PointerData between frames,
 * so a delta can be taken from the previous position and a release can be matched with its earlier
 * press. For the mouse, GetMousePointerEventData comes first: it refreshes the left record with
 * one raycast and copies the shared values to the other two buttons, and ProcessMove and
 * ProcessDrag then act on those records. PointerPressProcessing also keeps its state in the
 * record, so Begin, Press and Release must get the same one, in that order.
 */
#include "Scripts/QuarnEngine.UI/EventSystems/PointerInputModule.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/StringBuilder.h"
#include "Platform/Oxbind/Type.h"
#include "Scripts/QuarnEngine.UI/EventSystems/EventSystem.h"
#include "Scripts/QuarnEngine.UI/EventSystems/ExecuteEvents.h"
#include "Scripts/QuarnEngine/Time.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Ref;
using namespace QuarnEngine::EventSystems;
using FramePressState = PointerEventData::FramePressState;
using InputButton = PointerEventData::InputButton;

// PressedAndReleased counts here and in ReleasedThisFrame, so a click that goes down and up within
// one frame runs both the press and the release handling.
bool PointerInputModule::MouseButtonEventData::PressedThisFrame()
{
    return buttonState == FramePressState::Pressed || buttonState == FramePressState::PressedAndReleased;
}

bool PointerInputModule::MouseButtonEventData::ReleasedThisFrame()
{
    return buttonState == FramePressState::Released || buttonState == FramePressState::PressedAndReleased;
}

PointerInputModule::MouseState::MouseState() : m_TrackedButtons(Oxbind::New<System::Collections::Generic::List<ButtonState>>())
{
}

// Covers just the buttons tracked so far; a MouseState that SetButtonState has not filled yet has
// an empty list and reports false.
bool PointerInputModule::MouseState::AnyPressesThisFrame()
{
    for (int32_t i = 0; i < m_TrackedButtons->get_Count(); ++i)
        if ((*m_TrackedButtons)[i]->get_eventData()->PressedThisFrame())
            return true;
    return false;
}

bool PointerInputModule::MouseState::AnyReleasesThisFrame()
{
    for (int32_t i = 0; i < m_TrackedButtons->get_Count(); ++i)
        if ((*m_TrackedButtons)[i]->get_eventData()->ReleasedThisFrame())
            return true;
    return false;
}

// Linear search that adds an entry on a miss, so the result is never null. A new entry has a null
// buttonData and the field's default state, Pressed, until SetButtonState fills both; call that
// first and read afterwards.
Ref<PointerInputModule::ButtonState> PointerInputModule::MouseState::GetButtonState(InputButton button)
{
    for (int32_t i = 0; i < m_TrackedButtons->get_Count(); ++i)
        if ((*m_TrackedButtons)[i]->get_button() == button)
            return (*m_TrackedButtons)[i];
    Ref<ButtonState> tracked = Oxbind::New<ButtonState>();
    tracked->set_button(button);
    tracked->set_eventData(Oxbind::New<MouseButtonEventData>());
    m_TrackedButtons->Add(tracked);
    return tracked;
}

// Overwrites the entry in place, which lets one MouseState serve frame after frame without
// growing. The record is stored by reference, so later changes to it show through buttonData.
void PointerInputModule::MouseState::SetButtonState(InputButton button, FramePressState stateForMouseButton, Ref<PointerEventData> data)
{
    Ref<ButtonState> toModify = GetButtonState(button);
    toModify->get_eventData()->buttonState = stateForMouseButton;
    toModify->get_eventData()->buttonData = data;
}

PointerInputModule::PointerInputModule()
    : m_PointerData(Oxbind::New<System::Collections::Generic::Dictionary<int32_t, PointerEventData>>()),
      m_MouseState(Oxbind::New<MouseState>())
{
}

// False has two meanings: the record was already there, or it is missing and create is false.
// Callers that pass create as false must test data for null rather than the return value.
bool PointerInputModule::GetPointerData(int32_t id, Ref<PointerEventData>& data, bool create)
{
    if (m_PointerData->TryGetValue(id, data))
        return false;
    data = nullptr;
    if (!create)
        return false;
    data = Oxbind::New<PointerEventData>(get_eventSystem());
    data->set_pointerId(id);
    m_PointerData->Add(id, data);
    return true;
}

// Removes by id, not by identity. The next lookup of that id with create set starts a new record,
// so click count, click time and hover target do not carry over.
void PointerInputModule::RemovePointerData(Ref<PointerEventData> data)
{
    m_PointerData->Remove(data->get_pointerId());
}

void PointerInputModule::RaycastInto(Ref<PointerEventData> data)
{
    get_eventSystem()->RaycastAll(data, m_RaycastResultCache);
    // The hit has to be taken before the list is cleared, since the same cache member serves the
    // raycasts of all pointers.
    data->set_pointerCurrentRaycast(FindFirstRaycast(m_RaycastResultCache));
    m_RaycastResultCache->Clear();
}

// Refreshes one finger's record and reports its press edges. A finger that begins at (100, 50)
// gets delta (0, 0); if it is at (110, 50) on the next call, the delta is (10, 0). Both flags can
// be true at once, for example when a finger is first seen in its Ended phase. The record stays in
// the dictionary after a release until RemovePointerData is called.
Ref<PointerEventData> PointerInputModule::GetTouchPointerEventData(Touch input, bool& pressed, bool& released)
{
    Ref<PointerEventData> data;
    const bool created = GetPointerData(input.get_fingerId(), data, true);
    data->Reset();
    // A new record counts as a press even if the phase is already past Began, so a finger first
    // seen while moving still gets its press handling.
    pressed = created || input.get_phase() == TouchPhase::Began;
    released = input.get_phase() == TouchPhase::Canceled || input.get_phase() == TouchPhase::Ended;
    if (created)
        data->set_position(input.get_position());
    // A finger id can return while its old record still exists; a zero delta keeps the jump from
    // the old position to the new one from looking like movement.
    if (pressed)
        data->set_delta(Vector2::get_zero());
    else
        data->set_delta(input.get_position() - data->get_position());
    // Must come after the delta, which needs the previous position, and before the raycast, which
    // is given this record.
    data->set_position(input.get_position());
    // A touch acts as the left button, so handlers that react to the left button work for fingers
    // too.
    data->set_button(InputButton::Left);
    RaycastInto(data);
    return data;
}

// Reports changes only: a button held down gives NotChanged, just like one that is not touched at
// all.
FramePressState PointerInputModule::StateForMouseButton(int32_t buttonId)
{
    const bool pressed = Input::GetMouseButtonDown(buttonId);
    const bool released = Input::GetMouseButtonUp(buttonId);
    if (pressed && released)
        return FramePressState::PressedAndReleased;
    if (pressed)
        return FramePressState::Pressed;
    if (released)
        return FramePressState::Released;
    return FramePressState::NotChanged;
}

// Copies what the mouse buttons have in common. Pointer id, button, press, click and drag state
// are left alone, so each button keeps its own press and drag although all three share one
// position, hit and hover target.
void PointerInputModule::CopyFromTo(Ref<PointerEventData> from, Ref<PointerEventData> to)
{
    to->set_position(from->get_position());
    to->set_delta(from->get_delta());
    to->set_scrollDelta(from->get_scrollDelta());
    to->set_pointerCurrentRaycast(from->get_pointerCurrentRaycast());
    to->set_pointerEnter(from->get_pointerEnter());
}

// Refreshes the three mouse records and returns the one MouseState this module owns. The next call
// overwrites that object, so a caller that keeps the result does not keep a snapshot.
Ref<PointerInputModule::MouseState> PointerInputModule::GetMousePointerEventData()
{
    Ref<PointerEventData> leftData;
    const bool created = GetPointerData(kMouseLeftId, leftData, true);
    leftData->Reset();
    const Vector3 mouse = Input::get_mousePosition();
    const Vector2 pos(mouse.x, mouse.y);
    // Seeds a new record with the current position, so that the first delta is zero instead of the
    // distance from the record's initial position.
    if (created)
        leftData->set_position(pos);
    // Taken before the position is overwritten: moving from (200, 100) to (203, 104) gives (3, 4).
    leftData->set_delta(pos - leftData->get_position());
    leftData->set_position(pos);
    const Vector3 scroll = Input::get_mouseScrollDelta();
    leftData->set_scrollDelta(Vector2(scroll.x, scroll.y));
    leftData->set_button(InputButton::Left);
    RaycastInto(leftData);

    Ref<PointerEventData> rightData;
    GetPointerData(kMouseRightId, rightData, true);
    // Has to follow RaycastInto, or the right and middle records would receive the previous
    // frame's hit.
    CopyFromTo(leftData, rightData);
    rightData->set_button(InputButton::Right);

    Ref<PointerEventData> middleData;
    GetPointerData(kMouseMiddleId, middleData, true);
    CopyFromTo(leftData, middleData);
    middleData->set_button(InputButton::Middle);

    // The numbers 0, 1 and 2 are the Input button indices; they are separate from the negative
    // pointer ids that key the records.
    m_MouseState->SetButtonState(InputButton::Left, StateForMouseButton(0), leftData);
    m_MouseState->SetButtonState(InputButton::Right, StateForMouseButton(1), rightData);
    m_MouseState->SetButtonState(InputButton::Middle, StateForMouseButton(2), middleData);
    return m_MouseState;
}

// Null for an id without a record. Looking one up this way never adds it to the dictionary.
Ref<PointerEventData> PointerInputModule::GetLastPointerEventData(int32_t id)
{
    Ref<PointerEventData> data;
    GetPointerData(id, data, false);
    return data;
}

// Compares squares, which avoids a square root. With a threshold of 10, a move of (6, 8) gives 100
// >= 100 and starts the drag, while (6, 7) gives 85 and does not. The limit itself counts as
// reached.
bool PointerInputModule::ShouldStartDrag(Vector2 pressPos, Vector2 currentPos, float threshold, bool useDragThreshold)
{
    if (!useDragThreshold)
        return true;
    return (pressPos - currentPos).get_sqrMagnitude() >= threshold * threshold;
}

// Moves the hover to the object of the latest raycast. That object is null when nothing was hit,
// which leaves the old hover target without a new one.
void PointerInputModule::ProcessMove(Ref<PointerEventData> pointerEvent)
{
    HandlePointerExitAndEnter(pointerEvent, pointerEvent->get_pointerCurrentRaycast().get_gameObject());
}

// Starts a drag once the pointer is far enough from the press position, then sends drag events
// while it keeps moving. A frame without movement sends nothing, even in the middle of a drag.
void PointerInputModule::ProcessDrag(Ref<PointerEventData> pointerEvent)
{
    // Written as a negated comparison, so a delta that is not a number returns here as well.
    if (!(pointerEvent->get_delta().get_sqrMagnitude() > 0.0f))
        return;
    if (Object::op_Inequality(pointerEvent->get_pointerDrag(), nullptr) && !pointerEvent->get_dragging() &&
        ShouldStartDrag(pointerEvent->get_pressPosition(), pointerEvent->get_position(),
                        static_cast<float>(get_eventSystem()->get_pixelDragThreshold()), pointerEvent->get_useDragThreshold()))
    {
        // Sent once per drag, because dragging is set right after it; the handler itself still
        // sees dragging as false.
        ExecuteEvents::Execute(pointerEvent->get_pointerDrag(), pointerEvent, ExecuteEvents::get_beginDragHandler());
        pointerEvent->set_dragging(true);
    }
    // Tests pointerDrag again, since the beginDrag handler may have destroyed the object or
    // changed the record. On the frame that starts a drag, the first drag event follows beginDrag
    // directly.
    if (pointerEvent->get_dragging() && Object::op_Inequality(pointerEvent->get_pointerDrag(), nullptr))
    {
        // A drag that belongs to another object cancels the press. Press a button inside a
        // scrolling panel and pull: the button gets its pointerUp, and with eligibleForClick false
        // Release will not click it. When one object takes both press and drag, the press is kept
        // and a click remains possible.
        if (Object::op_Inequality(pointerEvent->get_pointerPress(), pointerEvent->get_pointerDrag()))
        {
            ExecuteEvents::Execute(pointerEvent->get_pointerPress(), pointerEvent, ExecuteEvents::get_pointerUpHandler());
            pointerEvent->set_eligibleForClick(false);
            pointerEvent->set_pointerPress(nullptr);
            pointerEvent->set_rawPointerPress(nullptr);
        }
        ExecuteEvents::Execute(pointerEvent->get_pointerDrag(), pointerEvent, ExecuteEvents::get_dragHandler());
    }
}

// Answers from the hover target stored in the record, without a new raycast, so it is as current
// as the last hover processing. An id without a record gives false.
bool PointerInputModule::IsPointerOverGameObject(int32_t pointerId)
{
    Ref<PointerEventData> lastPointer = GetLastPointerEventData(pointerId);
    return lastPointer != nullptr && Object::op_Inequality(lastPointer->get_pointerEnter(), nullptr);
}

// Ends the hover of each record before the dictionary is emptied, because the hover target is
// known only to the record. Presses and drags in progress are dropped along with their records.
void PointerInputModule::ClearSelection()
{
    Ref<BaseEventData> baseEventData = GetBaseEventData();
    for (auto pointer : *m_PointerData)
        HandlePointerExitAndEnter(pointer.Value, nullptr);
    m_PointerData->Clear();
    get_eventSystem()->SetSelectedGameObject(nullptr, baseEventData);
}

// Clears the selection when the select handler found for the pressed object is not the selected
// one. Pressing empty space yields a null handler, so it deselects too. Choosing a new selection
// is left to the handlers of the press.
void PointerInputModule::DeselectIfSelectionChanged(Ref<GameObject> currentOverGo, Ref<BaseEventData> pointerEvent)
{
    Ref<GameObject> selectHandlerGO = ExecuteEvents::GetEventHandler<ISelectHandler>(currentOverGo);
    if (Object::op_Inequality(selectHandlerGO, get_eventSystem()->get_currentSelectedGameObject()))
        get_eventSystem()->SetSelectedGameObject(nullptr, pointerEvent);
}

Ref<System::String> PointerInputModule::ToString()
{
    Ref<System::Text::StringBuilder> text = Oxbind::New<System::Text::StringBuilder>();
    text->Append(System::String::Format("<b>Pointer Input Module of type: </b>{0}\n", GetType()));
    for (auto pointer : *m_PointerData)
    {
        if (pointer.Value == nullptr)
            continue;
        text->Append(System::String::Format("<B>Pointer:</b> {0}\n", pointer.Key));
        text->Append(System::String::Format("{0}\n", pointer.Value));
    }
    return text->ToString();
}

// Freezes the position and hit of the press, from which ProcessDrag later measures the drag
// distance. Runs before Press, so that the handlers called there already see the fresh state.
void PointerPressProcessing::Begin(Ref<PointerEventData> pointerEvent)
{
    pointerEvent->set_eligibleForClick(true);
    pointerEvent->set_delta(QuarnEngine::Vector2::get_zero());
    pointerEvent->set_dragging(false);
    // Set again for each press; an initializePotentialDrag handler, called later from Press, can
    // turn it off to let the drag start without the threshold.
    pointerEvent->set_useDragThreshold(true);
    pointerEvent->set_pressPosition(pointerEvent->get_position());
    pointerEvent->set_pointerPressRaycast(pointerEvent->get_pointerCurrentRaycast());
}

void PointerPressProcessing::Press(Ref<PointerEventData> pointerEvent, Ref<GameObject> currentOverGo)
{
    // If nothing handles pointerDown, the click handler becomes the pressed object, so an object
    // that handles only clicks can still be clicked on release.
    Ref<GameObject> newPressed = ExecuteEvents::ExecuteHierarchy(currentOverGo, pointerEvent, ExecuteEvents::get_pointerDownHandler());
    if (QuarnEngine::Object::op_Equality(newPressed, nullptr))
        newPressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(currentOverGo);
    // Unscaled time keeps double clicks working when the game's time scale is changed or zero.
    const float time = QuarnEngine::Time::get_unscaledTime();
    if (QuarnEngine::Object::op_Equality(newPressed, pointerEvent->get_lastPress()))
    {
        const float diffTime = time - pointerEvent->get_clickTime();
        // The series is measured from press to press. Presses on the same object at 1.0, 1.2 and
        // 1.6 seconds count 1, 2 and 1, as 0.2 is below the limit and 0.4 is not.
        pointerEvent->set_clickCount(diffTime < 0.3f ? pointerEvent->get_clickCount() + 1 : 1);
    }
    else
    {
        pointerEvent->set_clickCount(1);
    }
    pointerEvent->set_pointerPress(newPressed);
    // Keeps the object that was hit, whereas pointerPress holds the one that handles the press and
    // may be null.
    pointerEvent->set_rawPointerPress(currentOverGo);
    pointerEvent->set_clickTime(time);
    // Only a candidate: dragging stays false until ProcessDrag sees enough movement.
    pointerEvent->set_pointerDrag(ExecuteEvents::GetEventHandler<IDragHandler>(currentOverGo));
    if (QuarnEngine::Object::op_Inequality(pointerEvent->get_pointerDrag(), nullptr))
        ExecuteEvents::Execute(pointerEvent->get_pointerDrag(), pointerEvent, ExecuteEvents::get_initializePotentialDrag());
}

void PointerPressProcessing::Release(Ref<PointerEventData> pointerEvent, Ref<GameObject> currentOverGo)
{
    using QuarnEngine::Object;
    ExecuteEvents::Execute(pointerEvent->get_pointerPress(), pointerEvent, ExecuteEvents::get_pointerUpHandler());
    // A click needs the click handler under the pointer now to be the object pressed earlier, so
    // sliding off before letting go cancels it. The drop branch asks for a drag candidate, not for
    // dragging to be true.
    Ref<GameObject> pointerUpHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(currentOverGo);
    if (Object::op_Equality(pointerEvent->get_pointerPress(), pointerUpHandler) && pointerEvent->get_eligibleForClick())
        ExecuteEvents::Execute(pointerEvent->get_pointerPress(), pointerEvent, ExecuteEvents::get_pointerClickHandler());
    else if (Object::op_Inequality(pointerEvent->get_pointerDrag(), nullptr))
        ExecuteEvents::ExecuteHierarchy(currentOverGo, pointerEvent, ExecuteEvents::get_dropHandler());
    // The press is cleared before endDrag, so that handler finds pointerPress null but can still
    // read pointerDrag and dragging, which are reset last.
    pointerEvent->set_eligibleForClick(false);
    pointerEvent->set_pointerPress(nullptr);
    pointerEvent->set_rawPointerPress(nullptr);
    if (Object::op_Inequality(pointerEvent->get_pointerDrag(), nullptr) && pointerEvent->get_dragging())
        ExecuteEvents::Execute(pointerEvent->get_pointerDrag(), pointerEvent, ExecuteEvents::get_endDragHandler());
    pointerEvent->set_dragging(false);
    pointerEvent->set_pointerDrag(nullptr);
}

OXBIND_DEFINE_CLASS(QuarnEngine::EventSystems::PointerInputModule, MouseButtonEventData)

void PointerInputModule::MouseButtonEventData::Bind(ClassBuilder<MouseButtonEventData>& c)
{
    // Each name is tied to its member by hand. The compiler checks the pointer but not the string,
    // so a rename has to change both.
    c.Field("buttonState", &MouseButtonEventData::buttonState);
    c.Field("buttonData", &MouseButtonEventData::buttonData);
    c.Method("PressedThisFrame", &MouseButtonEventData::PressedThisFrame);
    c.Method("ReleasedThisFrame", &MouseButtonEventData::ReleasedThisFrame);
}

OXBIND_DEFINE_CLASS(QuarnEngine::EventSystems::PointerInputModule, ButtonState)

void PointerInputModule::ButtonState::Bind(ClassBuilder<ButtonState>& c)
{
    c.Field("m_Button", &ButtonState::m_Button, Access::Private);
    c.Field("m_EventData", &ButtonState::m_EventData, Access::Private);
    c.Property("button", &ButtonState::get_button, &ButtonState::set_button);
    c.Property("eventData", &ButtonState::get_eventData, &ButtonState::set_eventData);
}

OXBIND_DEFINE_CLASS(QuarnEngine::EventSystems::PointerInputModule, MouseState)

void PointerInputModule::MouseState::Bind(ClassBuilder<MouseState>& c)
{
    c.Field("m_TrackedButtons", &MouseState::m_TrackedButtons, Access::Private);
    c.Method("AnyPressesThisFrame", &MouseState::AnyPressesThisFrame);
    c.Method("AnyReleasesThisFrame", &MouseState::AnyReleasesThisFrame);
    c.Method("GetButtonState", &MouseState::GetButtonState);
    c.Method("SetButtonState", &MouseState::SetButtonState);
}

OXBIND_DEFINE_CLASS(QuarnEngine::EventSystems, PointerInputModule)

void PointerInputModule::Bind(ClassBuilder<PointerInputModule>& c)
{
    c.Abstract();
    c.Field("m_PointerData", &PointerInputModule::m_PointerData, Access::Protected);
    // ReadOnly fits the reference, which is set in the constructor; the button states inside it
    // change with each mouse refresh.
    c.Field("m_MouseState", &PointerInputModule::m_MouseState, Access::Private).ReadOnly();
    // Registered as virtual, matching the header, so derived modules can replace these steps; the
    // entries added with Method further down are fixed.
    c.Virtual("GetMousePointerEventData", &PointerInputModule::GetMousePointerEventData, Access::Protected);
    c.Virtual("ProcessMove", &PointerInputModule::ProcessMove, Access::Protected);
    c.Virtual("ProcessDrag", &PointerInputModule::ProcessDrag, Access::Protected);
    c.Override("IsPointerOverGameObject", &PointerInputModule::IsPointerOverGameObject);
    c.Override("ToString", &PointerInputModule::ToString);
    c.Method("GetPointerData", &PointerInputModule::GetPointerData, Access::Protected);
    c.Method("RemovePointerData", &PointerInputModule::RemovePointerData, Access::Protected);
    c.Method("GetTouchPointerEventData", &PointerInputModule::GetTouchPointerEventData, Access::Protected);
    c.Method("StateForMouseButton", &PointerInputModule::StateForMouseButton, Access::Protected);
    c.Method("GetLastPointerEventData", &PointerInputModule::GetLastPointerEventData, Access::Protected);
    c.Method("ClearSelection", &PointerInputModule::ClearSelection, Access::Protected);
    c.Method("DeselectIfSelectionChanged", &PointerInputModule::DeselectIfSelectionChanged, Access::Protected);
}
