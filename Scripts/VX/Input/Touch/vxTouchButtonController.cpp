/*
 * Polls fingers and mouse buttons and turns them into press, release and cancel calls on one
 * controlled button, plus swipe events. UpdateController first compares the button's enabled state
 * with the last one seen, then UpdateTouch looks for a touch to follow or advances the one it has,
 * and EndTouch chooses between release, cancel and passing on to another touch. The mode enums
 * steer each of these steps. The followed touch lives in m_oCurrentTouchInfos, and its claim with
 * vxTouchUsageManager has to be dropped while the index there still names that touch.
 */
#include "Scripts/VX/Input/Touch/vxTouchButtonController.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/Time.h"
#include "Scripts/VX/Input/Touch/vxTouchScheduling.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using QuarnEngine::Input;
using QuarnEngine::Object;
using QuarnEngine::Time;
using QuarnEngine::TouchPhase;
using System::String;
using namespace Oxbind::Literals;

namespace vx
{
// While this is true, get_MultiTouchEnabled answers false whatever Input reports, and touches are
// looked for through mouse buttons alone.
bool vxTouch::m_bDeactivateMultiTouch = true;

bool vxTouch::get_MultiTouchEnabled()
{
    return !m_bDeactivateMultiTouch && Input::get_multiTouchEnabled();
}

// Searches by finger id, which is not the position in the array. When nothing matches, the output
// is overwritten with a default Touch, so callers have to go by the return value.
bool vxTouchUtility::TryGetTouchByFingerId(int32_t a_iFingerId, QuarnEngine::Touch& a_rTouch)
{
    Ref<Oxbind::Array<QuarnEngine::Touch>> touches = Input::get_touches();
    for (int32_t i = 0; i < touches->get_Length(); ++i)
        if ((*touches)[i].get_fingerId() == a_iFingerId)
        {
            a_rTouch = (*touches)[i];
            return true;
        }
    a_rTouch = QuarnEngine::Touch();
    return false;
}

using C = vxTouchButtonController;

namespace
{
QuarnEngine::Vector2 MousePosition()
{
    const QuarnEngine::Vector3 position = Input::get_mousePosition();
    return QuarnEngine::Vector2(position.x, position.y);
}

// A cancelled finger counts as lifted, just like one that ended.
bool IsOver(TouchPhase phase)
{
    return phase == TouchPhase::Ended || phase == TouchPhase::Canceled;
}
} // namespace

// Compares squares, which spares a square root, and includes the limit: with minDistance 10, a
// move of (6, 8) gives 36 + 64 = 100 >= 100 and is a swipe.
bool C::SwipeParameters::IsASwipe(Vector2 a_f2StartPosition, Vector2 a_f2CurrentPosition)
{
    return (a_f2CurrentPosition - a_f2StartPosition).get_sqrMagnitude() >= minDistance * minDistance;
}

void C::HoldParameters::UpdateTouch()
{
    // UpdateTouch calls this for a touch already followed, so the update that starts a touch adds
    // nothing to its hold time.
    m_fHoldDuration += Time::get_deltaTime();
}

// Returns a new list at each call, holding button 0 alone, so controllers do not share one filter.
Ref<System::Collections::Generic::List<int32_t>> C::ClickFilter::DefaultMouseButtons()
{
    Ref<System::Collections::Generic::List<int32_t>> buttons = Oxbind::New<System::Collections::Generic::List<int32_t>>();
    buttons->Add(0);
    return buttons;
}

// Start and current position are equal at first, so a new touch has moved a distance of 0. The
// index is a finger id or a mouse button number, depending on the instigator.
void C::TouchInfos::StartTouch(ETouchInstigator a_eTouchInstigator, int32_t a_iMouseButtonIndex, Vector2 a_f2TouchPosition)
{
    m_eTouchInstigator = a_eTouchInstigator;
    m_iTouchIndex = a_iMouseButtonIndex;
    m_f2TouchPosition = a_f2TouchPosition;
    m_f2StartTouchPosition = a_f2TouchPosition;
}

// False means the touch is gone. The position then keeps its last value, which EndTouch uses for
// its zone test on release.
bool C::TouchInfos::TryToUpdateTouchPosition()
{
    switch (m_eTouchInstigator)
    {
    case ETouchInstigator::Finger:
    {
        QuarnEngine::Touch touch;
        if (!vxTouchUtility::TryGetTouchByFingerId(m_iTouchIndex, touch) || IsOver(touch.get_phase()))
            return false;
        m_f2TouchPosition = touch.get_position();
        return true;
    }
    case ETouchInstigator::Mouse:
        if (!Input::GetMouseButton(m_iTouchIndex))
            return false;
        m_f2TouchPosition = MousePosition();
        return true;
    }
    return false;
}

// Name and ID describe one layer and have to change together. The ID is brought in line before the
// scheduler is told, so it does not meet a mixed pair.
void C::set_TouchSortingLayerName(Ref<String> value)
{
    if (String::Equals(value, touchSortingLayerName))
        return;
    touchSortingLayerName = value;
    AccordTouchLayerIDToName();
    vxTouchControllerScheduler::OnUpdateSorting(this);
}

void C::set_TouchSortingLayerID(int32_t value)
{
    if (value == m_iTouchSortingLayerID)
        return;
    m_iTouchSortingLayerID = value;
    // Writes the name field directly. Going through the name's setter would notify the scheduler a
    // second time.
    AccordTouchLayerNameToID();
    vxTouchControllerScheduler::OnUpdateSorting(this);
}

void C::set_TouchSortingOrder(int32_t value)
{
    if (value == touchSortingOrder)
        return;
    touchSortingOrder = value;
    vxTouchControllerScheduler::OnUpdateSorting(this);
}

float C::get_TouchDistanceFromStart()
{
    return (get_CurrentTouchPosition() - get_StartTouchPosition()).get_magnitude();
}

QuarnEngine::Vector3 C::get_TouchMovementFromStart()
{
    const Vector2 movement = get_CurrentTouchPosition() - get_StartTouchPosition();
    return Vector3(movement.x, movement.y, 0.0F);
}

void C::AccordTouchLayerIDToName()
{
    m_iTouchSortingLayerID = vxTouchLayer::TouchLayerNameToID(touchSortingLayerName);
}

void C::AccordTouchLayerNameToID()
{
    touchSortingLayerName = vxTouchLayer::TouchLayerIDToName(m_iTouchSortingLayerID);
}

bool C::CanTheTouchBeUsed(int32_t a_iTouchIndex)
{
    return !vxTouchUsageManager::IsTouchUsedExclusively(a_iTouchIndex);
}

void C::AddClick()
{
    ++m_iNumberOfClick;
    // Each click restarts the time window, so a series lasts as long as no single gap outlives it.
    m_fTimeSinceLastClick = 0.0F;
}

void C::Start()
{
    // The name is the serialized half of the pair, so the ID is worked out from it before the
    // controller registers.
    m_iTouchSortingLayerID = vxTouchLayer::TouchLayerNameToID(touchSortingLayerName);
    m_bManageByScheduler = vxTouchControllerScheduler::TryToRegister(this);
    // A single attempt to take a touch that is already down; later touches in this mode need a
    // tap.
    if (touchStartMode == ETouchStartMode::MustTapButDontNeedToOnStart)
        TryToTouch_DontNeedATap();
}

void C::OnEnable()
{
    if (touchStartMode == ETouchStartMode::MustTapButDontNeedToOnEnable)
        TryToTouch_DontNeedATap();
    // Set without looking at the controlled button. If that button is disabled, the next
    // UpdateController sees the difference and cancels.
    m_bButtonEnabled = true;
}

void C::OnDisable()
{
    CancelTouch();
}

void C::OnDestroy()
{
    vxTouchControllerScheduler::TryToUnregister(this);
}

void C::Update()
{
    // A registered controller is left to the scheduler; updating it here too would count hold and
    // click time twice in a frame.
    if (!m_bManageByScheduler)
        UpdateController();
}

void C::UpdateController()
{
    // A controller without a button counts as enabled and keeps tracking touches.
    const bool buttonEnabled = !Object::op_Implicit(controlledButton) || controlledButton->get_enabled();
    if (buttonEnabled == m_bButtonEnabled)
    {
        if (m_bButtonEnabled)
            UpdateTouch();
    }
    else if (buttonEnabled)
    {
        // The button has just become enabled, which this mode treats like the component's own
        // OnEnable: a touch already held may be taken once.
        if (touchStartMode == ETouchStartMode::MustTapButDontNeedToOnEnable)
            TryToTouch_DontNeedATap();
        m_bButtonEnabled = true;
        UpdateTouch();
    }
    else
    {
        // Runs once per disabling: CancelTouch clears m_bButtonEnabled, so the next updates find
        // both states false and do nothing.
        CancelTouch();
    }
    // Raised on every path, also while the button is disabled.
    if (Ref<AfterUpdateDelegate> handlers = afterUpdate)
        handlers->Invoke();
}

void C::UpdateTouch()
{
    // The count is dropped one update after the time passes the limit. With a duration of 0.5 and
    // frames of 0.2, the time after a click runs 0.2, 0.4, 0.6, and the fourth update finds 0.6
    // and clears the count.
    if (m_fTimeSinceLastClick < clickCountRules->clickRemanenceDuration)
        m_fTimeSinceLastClick += Time::get_deltaTime();
    else
        m_iNumberOfClick = 0;
    if (m_bTouched)
        hold->UpdateTouch();
    else if (!TryToStartTheTouch())
        return;
    // Also polled in the update that started the touch. The result is held back until
    // UpdateSwiping has run, so the last movement is judged while m_bTouched is still true.
    const bool goesOn = TryToUpdateCurrentTouchPosition();
    UpdateSwiping();
    if (!goesOn)
        EndTouch();
}

bool C::TryToStartTheTouch()
{
    // The two modes with an exception for enable or start fall through to the tap rule here; their
    // exceptions are handled elsewhere.
    if (touchStartMode == ETouchStartMode::DontNeedToTap)
        return TryToTouch_DontNeedATap();
    return TryToTouch_NeedATap();
}

bool C::TryToTouch_NeedATap()
{
    // The click is counted after a touch in the zone is found, so taps elsewhere do not add to the
    // series.
    return TryToFindABeginningTouchInTheZone() && StartTouchIfEnoughClick();
}

bool C::TryToTouch_DontNeedATap()
{
    return TryToFindATouchInTheZone() && StartTouchIfEnoughClick();
}

bool C::TryToFindABeginningTouchInTheZone()
{
    return TryToFindATouchInTheZone(true);
}

bool C::TryToFindATouchInTheZone()
{
    return TryToFindATouchInTheZone(false);
}

bool C::TryToFindATouchInTheZone(bool a_bBeginning)
{
    // A new tap is a finger in its Began frame or a mouse button that went down this frame; a touch
    // already down is a moving or stationary finger or a held button.
    if (vxTouch::get_MultiTouchEnabled())
    {
        Ref<Oxbind::Array<QuarnEngine::Touch>> touches = Input::get_touches();
        for (int32_t i = 0; i < touches->get_Length(); ++i)
        {
            const QuarnEngine::Touch touch = (*touches)[i];
            const TouchPhase phase = touch.get_phase();
            const bool wanted = a_bBeginning ? phase == TouchPhase::Began : phase == TouchPhase::Moved || phase == TouchPhase::Stationary;
            // The first finger that fits wins; the search goes on past fingers that are outside
            // the zone or used exclusively.
            if (wanted && TryToGetTheTouchIfInTheZone(ETouchInstigator::Finger, touch.get_fingerId(), touch.get_position()))
                return true;
        }
    }
    // Reached with multi-touch on as well, when no finger has qualified, so fingers take
    // precedence over mouse buttons.
    for (int32_t button : *clickFilter->mouseButtons)
        if ((a_bBeginning ? Input::GetMouseButtonDown(button) : Input::GetMouseButton(button)) &&
            TryToGetTheTouchIfInTheZone(ETouchInstigator::Mouse, button, MousePosition()))
            return true;
    return false;
}

bool C::TryToGetTheTouchIfInTheZone(ETouchInstigator a_eInstigator, int32_t a_iTouchIndex, Vector2 a_f2TouchPosition)
{
    // Refuses before anything is stored, so a rejected touch leaves the current touch data as it
    // was.
    if (!IsInTheTouchZone(a_f2TouchPosition) || vxTouchUsageManager::IsTouchUsedExclusively(a_iTouchIndex))
        return false;
    m_oCurrentTouchInfos->StartTouch(a_eInstigator, a_iTouchIndex, a_f2TouchPosition);
    return true;
}

bool C::StartTouchIfEnoughClick()
{
    // Counted before the test, so the tap being handled is part of its own series.
    AddClick();
    if (!EnoughClick())
        return false;
    StartTouch();
    return true;
}

void C::StartTouch()
{
    // Both non-exclusive modes claim the touch in the same way; they part in EndTouch, where one
    // of them cancels other users of the touch.
    if (touchUsageMode == ETouchUsageMode::UseTouchExclusively)
        StartUseCurrentTouch(true);
    else if (touchUsageMode == ETouchUsageMode::DontUseTouchExclusively || touchUsageMode == ETouchUsageMode::CancelOtherTouchOnRelease)
        StartUseCurrentTouch(false);
    hold->StartTouch();
    m_bTouched = true;
    m_bTouchHasBeenCanceled = false;
    // Comes last, so code that reacts to the press already finds the claim made and IsTouched
    // true.
    PressButton();
}

void C::StartUseCurrentTouch(bool a_bExclusively)
{
    vxTouchUsageManager::StartUseTouch(get_CurrentTouchIndex(), this, a_bExclusively);
    // Remembers that a claim exists, which StopUseCurrentTouch needs to undo it exactly once.
    m_bUseCurrentTouch = true;
}

void C::StopUseCurrentTouch()
{
    // Lets EndTouch and CancelTouch call this without knowing whether a claim was made.
    if (!m_bUseCurrentTouch)
        return;
    vxTouchUsageManager::StopUseTouch(get_CurrentTouchIndex(), this);
    m_bUseCurrentTouch = false;
}

// The order of the checks ranks the outcomes: a lifted touch first, then a cancelling rule, then a
// normal end. Each false path has set m_eTouchEndType, which EndTouch relies on.
bool C::TryToUpdateCurrentTouchPosition()
{
    if (!m_oCurrentTouchInfos->TryToUpdateTouchPosition())
    {
        m_eTouchEndType = ETouchEndType::Release;
        return false;
    }
    const Vector2 position = get_CurrentTouchPosition();
    if (!IsTouchStillValidOnTouched(position))
    {
        m_bTouchHasBeenCanceled = true;
        return false;
    }
    return !HasTouchEnded(position);
}

bool C::IsTouchStillValidOnTouched(Vector2 a_f2TouchPosition)
{
    // m_bSwiping still holds the previous update's result, because UpdateSwiping runs after this.
    // The swipe event therefore goes out one update before the touch is cancelled for it.
    if (touchCancelationMode == ETouchCancelationMode::CancelWhenSwiped && m_bSwiping)
    {
        m_eTouchEndType = ETouchEndType::Swipe;
        return false;
    }
    if (touchCancelationMode == ETouchCancelationMode::CancelWhenCursorOutOfZone && !IsInTheTouchZone(a_f2TouchPosition))
    {
        // Recorded as Release, so EndTouch may look for another valid touch when the transfer mode
        // allows it.
        m_eTouchEndType = ETouchEndType::Release;
        return false;
    }
    return true;
}

bool C::HasTouchEnded(Vector2)
{
    if (touchEndMode == ETouchEndMode::EndOnHold && HasHeldTheCurrentTouchLongEnough())
    {
        m_eTouchEndType = ETouchEndType::Hold;
        return true;
    }
    // Like the cancel rule, this acts on the swipe state found by the previous update.
    if ((touchEndMode == ETouchEndMode::EndOnSwipe || touchEndMode == ETouchEndMode::EndOnSwipeOrOnRelease) && m_bSwiping)
    {
        m_eTouchEndType = ETouchEndType::Swipe;
        return true;
    }
    return false;
}

void C::UpdateSwiping()
{
    const bool swiping = m_bTouched && swipe->IsASwipe(get_StartTouchPosition(), get_CurrentTouchPosition());
    // Handlers hear of changes alone, not of each update spent swiping.
    if (swiping == m_bSwiping)
        return;
    m_bSwiping = swiping;
    if (Ref<OnSwipeDelegate> handlers = onSwipe)
        handlers->Invoke(m_bSwiping);
}

void C::EndTouch()
{
    // Has to come before the transfer attempt, which may overwrite the current index; the claim
    // would then be dropped for the wrong touch.
    StopUseCurrentTouch();
    m_bTouched = false;
    // When another touch is taken, StartTouch has already pressed the button for it. The early
    // return means no release or cancel is sent for the old touch. Ends by swipe or hold do not
    // transfer.
    if (touchTransfertMode == ETouchTransfertMode::SelectAnOtherValidTouchOnTouchEnd && m_eTouchEndType == ETouchEndType::Release &&
        TryToTouch_DontNeedATap())
        return;
    if (m_bTouchHasBeenCanceled)
        CancelButton();
    else if (IsTouchASuccess(get_CurrentTouchPosition()))
    {
        // Other users of the touch are cancelled before the button is released, while the index
        // still names this touch.
        if (touchUsageMode == ETouchUsageMode::CancelOtherTouchOnRelease)
            CancelOtherUsedTouchesWithLesserPriorities();
        ReleaseButton();
    }
    else
        CancelButton();
    // Swiping ends after the button call, so a release handler can still see that the touch was a
    // swipe.
    StopSwiping();
}

// Decides between release and cancel for a touch no rule has cancelled. Under EndOnSwipe, lifting
// the finger early leaves the end type at Release, which is not Swipe, so the button is cancelled.
// EndOnHold works the same way with Hold.
bool C::IsTouchASuccess(Vector2 a_f2TouchPosition)
{
    switch (touchEndMode)
    {
    case ETouchEndMode::EndOnRelease:
    case ETouchEndMode::EndOnSwipeOrOnRelease:
        return touchCancelationMode != ETouchCancelationMode::CancelWhenReleaseOutOfZone || IsInTheTouchZone(a_f2TouchPosition);
    case ETouchEndMode::EndOnSwipe:
        return m_eTouchEndType == ETouchEndType::Swipe;
    case ETouchEndMode::EndOnHold:
        return m_eTouchEndType == ETouchEndType::Hold;
    }
    return true;
}

// An exclusion beats an inclusion. The flags give an empty list opposite meanings: without
// touchZones the whole screen counts, without touchZonesExcluded nothing is left out.
bool C::IsInTheTouchZone(Vector2 a_f2TouchPosition)
{
    return IsInTheTouchZone(a_f2TouchPosition, touchZones, true) && !IsInTheTouchZone(a_f2TouchPosition, touchZonesExcluded, false);
}

bool C::IsInTheTouchZone(Vector2 a_f2TouchPosition, Ref<ZoneList> a_rTouchZones, bool a_bInfiniteZoneIfNoZones)
{
    if (a_rTouchZones->get_Count() == 0)
        return a_bInfiniteZoneIfNoZones;
    for (const Ref<vxTouchZoneBase>& zone : *a_rTouchZones)
        if (!Object::op_Implicit(zone) || zone->ContainsScreenPoint(a_f2TouchPosition))
            return true;
    return false;
}

void C::PressButton()
{
    if (Object::op_Implicit(controlledButton))
        controlledButton->Press();
}

void C::ReleaseButton()
{
    if (Object::op_Implicit(controlledButton))
        controlledButton->Release();
}

void C::CancelButton()
{
    if (Object::op_Implicit(controlledButton))
        controlledButton->Cancel();
}

// Ends a swipe without measuring anything, for use when the touch itself is over. A controller
// that is not swiping raises no event.
void C::StopSwiping()
{
    if (!m_bSwiping)
        return;
    m_bSwiping = false;
    if (Ref<OnSwipeDelegate> handlers = onSwipe)
        handlers->Invoke(false);
}

// Drops the touch from any state. The button gets Cancel even if no touch was followed, and the
// click series starts anew.
void C::CancelTouch()
{
    StopUseCurrentTouch();
    m_bTouched = false;
    CancelButton();
    StopSwiping();
    m_iNumberOfClick = 0;
    m_fTimeSinceLastClick = 0.0F;
    // If the button is in fact enabled, the next UpdateController takes its just-enabled branch
    // and sets this back to true.
    m_bButtonEnabled = false;
}

void C::CancelOtherUsedTouchesWithLesserPriorities()
{
    // The last argument is the whole difference from CancelAllOtherUsedTouches: true spares users
    // that do not rank lower, false spares none on that account.
    vxTouchUsageManager::CancelOtherUsedTouches(get_CurrentTouchIndex(), this, true);
}

void C::CancelAllOtherUsedTouches()
{
    vxTouchUsageManager::CancelOtherUsedTouches(get_CurrentTouchIndex(), this, false);
}

// Takes over a given touch without the zone, click count or start mode checks. The index is read
// as a finger id with multi-touch on and as a mouse button otherwise.
void C::ForceStartTouch(int32_t a_iTouchIndex, bool a_bForceSwipe)
{
    // Comes before the lookup, so a request for a touch that is not down still ends the one being
    // followed.
    CancelTouch();
    if (vxTouch::get_MultiTouchEnabled())
    {
        Ref<Oxbind::Array<QuarnEngine::Touch>> touches = Input::get_touches();
        int32_t found = -1;
        for (int32_t i = 0; i < touches->get_Length() && found < 0; ++i)
            if ((*touches)[i].get_fingerId() == a_iTouchIndex && !IsOver((*touches)[i].get_phase()))
                found = i;
        if (found < 0)
            return;
        m_oCurrentTouchInfos->StartTouch(ETouchInstigator::Finger, a_iTouchIndex, (*touches)[found].get_position());
    }
    else
    {
        // The button has to be held and also be one the click filter admits.
        if (!Input::GetMouseButton(a_iTouchIndex) || !clickFilter->mouseButtons->Contains(a_iTouchIndex))
            return;
        m_oCurrentTouchInfos->StartTouch(ETouchInstigator::Mouse, a_iTouchIndex, MousePosition());
    }
    // Placed after the new index is stored, because the call reads it, and before StartTouch, so
    // other users are off the touch when this controller claims it.
    CancelAllOtherUsedTouches();
    StartTouch();
    if (a_bForceSwipe && !m_bSwiping)
    {
        // Set without measuring. The next UpdateSwiping does measure, and reports false if the
        // touch has moved less than minDistance.
        m_bSwiping = true;
        if (Ref<OnSwipeDelegate> handlers = onSwipe)
            handlers->Invoke(true);
    }
}

// Repeats the present swipe state to the handlers under a new touch index; the state itself is not
// changed.
void C::SendSwipeEvent(int32_t a_iTouchIndex)
{
    m_oCurrentTouchInfos->set_TouchIndex(a_iTouchIndex);
    if (Ref<OnSwipeDelegate> handlers = onSwipe)
        handlers->Invoke(m_bSwiping);
}
} // namespace vx

// MustTap wants a touch that begins in the zone, DontNeedToTap also takes one that slides in while
// held. The other two take a held touch once, on enable or on start, and want a tap after that.
OXBIND_DEFINE_ENUM(vx, ETouchStartMode)
{
    using E = vx::ETouchStartMode;
    c.Value("MustTap", E::MustTap);
    c.Value("DontNeedToTap", E::DontNeedToTap);
    c.Value("MustTapButDontNeedToOnEnable", E::MustTapButDontNeedToOnEnable);
    c.Value("MustTapButDontNeedToOnStart", E::MustTapButDontNeedToOnStart);
}

OXBIND_DEFINE_ENUM(vx, ETouchUsageMode)
{
    using E = vx::ETouchUsageMode;
    c.Value("UseTouchExclusively", E::UseTouchExclusively);
    c.Value("DontUseTouchExclusively", E::DontUseTouchExclusively);
    c.Value("CancelOtherTouchOnRelease", E::CancelOtherTouchOnRelease);
}

// EndOnRelease has no rule of its own in HasTouchEnded: the touch ends when the finger or button
// is no longer down.
OXBIND_DEFINE_ENUM(vx, ETouchEndMode)
{
    using E = vx::ETouchEndMode;
    c.Value("EndOnRelease", E::EndOnRelease);
    c.Value("EndOnSwipe", E::EndOnSwipe);
    c.Value("EndOnSwipeOrOnRelease", E::EndOnSwipeOrOnRelease);
    c.Value("EndOnHold", E::EndOnHold);
}

// CancelWhenReleaseOutOfZone is tested once, at the end of the touch; CancelWhenCursorOutOfZone
// and CancelWhenSwiped are tested at each update. NeverCancel matches none of these tests.
OXBIND_DEFINE_ENUM(vx, ETouchCancelationMode)
{
    using E = vx::ETouchCancelationMode;
    c.Value("CancelWhenReleaseOutOfZone", E::CancelWhenReleaseOutOfZone);
    c.Value("CancelWhenCursorOutOfZone", E::CancelWhenCursorOutOfZone);
    c.Value("CancelWhenSwiped", E::CancelWhenSwiped);
    c.Value("NeverCancel", E::NeverCancel);
}

OXBIND_DEFINE_ENUM(vx, ETouchTransfertMode)
{
    using E = vx::ETouchTransfertMode;
    c.Value("SelectAnOtherValidTouchOnTouchEnd", E::SelectAnOtherValidTouchOnTouchEnd);
    c.Value("DontTransfertTouch", E::DontTransfertTouch);
}

// Written when a touch ends and read by EndTouch and IsTouchASuccess to choose what the button is
// told.
OXBIND_DEFINE_ENUM(vx, ETouchEndType)
{
    using E = vx::ETouchEndType;
    c.Value("Release", E::Release);
    c.Value("Swipe", E::Swipe);
    c.Value("Hold", E::Hold);
}

OXBIND_DEFINE_ENUM(vx, ETouchInstigator)
{
    c.Value("Mouse", vx::ETouchInstigator::Mouse);
    c.Value("Finger", vx::ETouchInstigator::Finger);
}

OXBIND_DEFINE_CLASS(vx, vxTouch)
void vx::vxTouch::Bind(ClassBuilder<vxTouch>& c)
{
    c.StaticField("m_bDeactivateMultiTouch", &vxTouch::m_bDeactivateMultiTouch, Access::Private);
    c.Property("MultiTouchEnabled", &vxTouch::get_MultiTouchEnabled);
}

OXBIND_DEFINE_CLASS(vx, vxTouchUtility)
void vx::vxTouchUtility::Bind(ClassBuilder<vxTouchUtility>& c)
{
    c.Method("TryGetTouchByFingerId", &vxTouchUtility::TryGetTouchByFingerId);
}

OXBIND_DEFINE_CLASS(vx::vxTouchButtonController, OnSwipeDelegate)
void vx::vxTouchButtonController::OnSwipeDelegate::Bind(ClassBuilder<OnSwipeDelegate>& c)
{
    c.Sealed();
    // Has to match the handlers' signature: one bool, true when a swipe starts and false when it
    // stops.
    c.DelegateInvoke<void, bool>();
}

OXBIND_DEFINE_CLASS(vx::vxTouchButtonController, AfterUpdateDelegate)
void vx::vxTouchButtonController::AfterUpdateDelegate::Bind(ClassBuilder<AfterUpdateDelegate>& c)
{
    c.Sealed();
    c.DelegateInvoke<void>();
}

OXBIND_DEFINE_CLASS(vx::vxTouchButtonController, SwipeParameters)
void vx::vxTouchButtonController::SwipeParameters::Bind(ClassBuilder<SwipeParameters>& c)
{
    c.Serializable();
    c.Field("minDistance", &SwipeParameters::minDistance);
    c.Method("IsASwipe", &SwipeParameters::IsASwipe);
}

OXBIND_DEFINE_CLASS(vx::vxTouchButtonController, HoldParameters)
void vx::vxTouchButtonController::HoldParameters::Bind(ClassBuilder<HoldParameters>& c)
{
    c.Serializable();
    c.Field("minimumHoldDuration", &HoldParameters::minimumHoldDuration);
    c.Field("m_fHoldDuration", &HoldParameters::m_fHoldDuration, Access::Private);
    c.Method("StartTouch", &HoldParameters::StartTouch);
    c.Method("UpdateTouch", &HoldParameters::UpdateTouch);
    c.Method("HasHeldLongEnough", &HoldParameters::HasHeldLongEnough);
}

OXBIND_DEFINE_CLASS(vx::vxTouchButtonController, ClickCountRules)
void vx::vxTouchButtonController::ClickCountRules::Bind(ClassBuilder<ClickCountRules>& c)
{
    c.Serializable();
    c.Field("numberOfClickNeeded", &ClickCountRules::numberOfClickNeeded);
    c.Field("clickRemanenceDuration", &ClickCountRules::clickRemanenceDuration);
}

OXBIND_DEFINE_CLASS(vx::vxTouchButtonController, ClickFilter)
void vx::vxTouchButtonController::ClickFilter::Bind(ClassBuilder<ClickFilter>& c)
{
    c.Serializable();
    c.Field("mouseButtons", &ClickFilter::mouseButtons);
}

OXBIND_DEFINE_CLASS(vx::vxTouchButtonController, TouchInfos)
void vx::vxTouchButtonController::TouchInfos::Bind(ClassBuilder<TouchInfos>& c)
{
    using T = TouchInfos;
    // Unlike the four parameter classes above, this one is not marked Serializable: it holds the
    // state of a running touch, not settings.
    c.Field("m_eTouchInstigator", &T::m_eTouchInstigator, Access::Private);
    c.Field("m_iTouchIndex", &T::m_iTouchIndex, Access::Private);
    c.Field("m_f2TouchPosition", &T::m_f2TouchPosition, Access::Private);
    c.Field("m_f2StartTouchPosition", &T::m_f2StartTouchPosition, Access::Private);
    c.Property("TouchIndex", &T::get_TouchIndex, &T::set_TouchIndex);
    c.Property("CurrentTouchPosition", &T::get_CurrentTouchPosition);
    c.Property("StartTouchPosition", &T::get_StartTouchPosition, &T::set_StartTouchPosition);
    c.Method("StartTouch", &T::StartTouch);
    c.Method("TryToUpdateTouchPosition", &T::TryToUpdateTouchPosition);
}

OXBIND_DEFINE_CLASS(vx, vxTouchButtonController)
void vx::vxTouchButtonController::Bind(ClassBuilder<vxTouchButtonController>& c)
{
    using Oxbind::Overload;
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/Input/Touch/vxTouchButtonController"_s);
    c.Field("onSwipe", &C::onSwipe);
    c.Field("afterUpdate", &C::afterUpdate);
    // Private, yet marked for serialization, so the name is stored. m_iTouchSortingLayerID has no
    // such mark and is worked out again in Start.
    c.Field("touchSortingLayerName", &C::touchSortingLayerName, Access::Private).Attribute<QuarnEngine::SerializeField>();
    c.Field("touchSortingOrder", &C::touchSortingOrder, Access::Private).Attribute<QuarnEngine::SerializeField>();
    c.Field("controlledButton", &C::controlledButton);
    c.Field("touchStartMode", &C::touchStartMode);
    c.Field("touchUsageMode", &C::touchUsageMode);
    c.Field("touchEndMode", &C::touchEndMode);
    c.Field("touchCancelationMode", &C::touchCancelationMode);
    c.Field("touchTransfertMode", &C::touchTransfertMode);
    c.Field("swipe", &C::swipe);
    c.Field("hold", &C::hold);
    c.Field("clickCountRules", &C::clickCountRules);
    c.Field("clickFilter", &C::clickFilter);
    c.Field("touchZones", &C::touchZones);
    c.Field("touchZonesExcluded", &C::touchZonesExcluded);
    c.Field("m_bTouched", &C::m_bTouched, Access::Private);
    c.Field("m_oCurrentTouchInfos", &C::m_oCurrentTouchInfos, Access::Private);
    c.Field("m_iNumberOfClick", &C::m_iNumberOfClick, Access::Private);
    c.Field("m_fTimeSinceLastClick", &C::m_fTimeSinceLastClick, Access::Private);
    c.Field("m_bTouchHasBeenCanceled", &C::m_bTouchHasBeenCanceled, Access::Private);
    c.Field("m_eTouchEndType", &C::m_eTouchEndType, Access::Private);
    c.Field("m_bButtonEnabled", &C::m_bButtonEnabled, Access::Private);
    c.Field("m_bUseCurrentTouch", &C::m_bUseCurrentTouch, Access::Private);
    c.Field("m_bManageByScheduler", &C::m_bManageByScheduler, Access::Private);
    c.Field("m_bSwiping", &C::m_bSwiping, Access::Private);
    c.Field("m_iTouchSortingLayerID", &C::m_iTouchSortingLayerID, Access::Private);
    c.Property("TouchSortingLayerName", &C::get_TouchSortingLayerName, &C::set_TouchSortingLayerName);
    c.Property("TouchSortingLayerID", &C::get_TouchSortingLayerID, &C::set_TouchSortingLayerID);
    c.Property("TouchSortingOrder", &C::get_TouchSortingOrder, &C::set_TouchSortingOrder);
    c.Property("CurrentTouchIndex", &C::get_CurrentTouchIndex);
    c.Property("IsTouched", &C::get_IsTouched);
    c.Property("IsSwiping", &C::get_IsSwiping);
    c.Property("CurrentTouchPosition", &C::get_CurrentTouchPosition);
    c.Property("StartTouchPosition", &C::get_StartTouchPosition);
    c.Property("TouchDistanceFromStart", &C::get_TouchDistanceFromStart);
    c.Property("TouchMovementFromStart", &C::get_TouchMovementFromStart);
    c.Method("UpdateController", &C::UpdateController);
    c.Method("CancelTouch", &C::CancelTouch);
    c.Method("ForceStartTouch", &C::ForceStartTouch);
    c.Method("SendSwipeEvent", &C::SendSwipeEvent);
    c.Method("AccordTouchLayerIDToName", &C::AccordTouchLayerIDToName);
    c.Method("AccordTouchLayerNameToID", &C::AccordTouchLayerNameToID);
    c.Method("OnButtonEnable", &C::OnButtonEnable);
    c.Method("OnButtonDisable", &C::OnButtonDisable);
    c.Method("CanTheTouchBeUsed", &C::CanTheTouchBeUsed);
    c.Method("CanTransfertCurrentTouch", &C::CanTransfertCurrentTouch);
    c.Method("HasHeldTheCurrentTouchLongEnough", &C::HasHeldTheCurrentTouchLongEnough);
    c.Method("EnoughClick", &C::EnoughClick);
    c.Method("AddClick", &C::AddClick);
    // Overload picks one of the two functions of this name; a plain member pointer would be
    // ambiguous.
    c.Method("IsInTheTouchZone", Overload<bool(Vector2)>(&C::IsInTheTouchZone));
    c.Method("IsInTheTouchZone", Overload<bool(Vector2, Ref<ZoneList>, bool)>(&C::IsInTheTouchZone));
    c.Method("Start", &C::Start, Access::Private);
    c.Method("OnEnable", &C::OnEnable, Access::Private);
    c.Method("OnDisable", &C::OnDisable, Access::Private);
    c.Method("OnDestroy", &C::OnDestroy, Access::Private);
    c.Method("Update", &C::Update, Access::Private);
    c.Method("UpdateTouch", &C::UpdateTouch, Access::Private);
    c.Method("TryToStartTheTouch", &C::TryToStartTheTouch, Access::Private);
    c.Method("TryToTouch_NeedATap", &C::TryToTouch_NeedATap, Access::Private);
    c.Method("TryToTouch_DontNeedATap", &C::TryToTouch_DontNeedATap, Access::Private);
    c.Method("TryToFindABeginningTouchInTheZone", &C::TryToFindABeginningTouchInTheZone, Access::Private);
    // Binds the version without arguments; the one that takes a bool is its helper and is not
    // registered.
    c.Method("TryToFindATouchInTheZone", Overload<bool()>(&C::TryToFindATouchInTheZone), Access::Private);
    c.Method("TryToGetTheTouchIfInTheZone", &C::TryToGetTheTouchIfInTheZone, Access::Private);
    c.Method("StartTouchIfEnoughClick", &C::StartTouchIfEnoughClick, Access::Private);
    c.Method("StartTouch", &C::StartTouch, Access::Private);
    c.Method("StartUseCurrentTouch", &C::StartUseCurrentTouch, Access::Private);
    c.Method("TryToUpdateCurrentTouchPosition", &C::TryToUpdateCurrentTouchPosition, Access::Private);
    c.Method("IsTouchStillValidOnTouched", &C::IsTouchStillValidOnTouched, Access::Private);
    c.Method("HasTouchEnded", &C::HasTouchEnded, Access::Private);
    c.Method("UpdateSwiping", &C::UpdateSwiping, Access::Private);
    c.Method("EndTouch", &C::EndTouch, Access::Private);
    c.Method("IsTouchASuccess", &C::IsTouchASuccess, Access::Private);
    c.Method("PressButton", &C::PressButton, Access::Private);
    c.Method("ReleaseButton", &C::ReleaseButton, Access::Private);
    c.Method("CancelButton", &C::CancelButton, Access::Private);
    c.Method("CancelOtherUsedTouchesWithLesserPriorities", &C::CancelOtherUsedTouchesWithLesserPriorities, Access::Private);
    c.Method("CancelAllOtherUsedTouches", &C::CancelAllOtherUsedTouches, Access::Private);
}
