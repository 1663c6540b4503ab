// vx.vxTouchButtonController: turns a touch (or a held mouse button, which is how the engine presents
// touches while multi-touch is off) that starts in its zones into a press of one logical button,
// follows it every frame, detects swipes and holds, and at its end releases (clicks) or cancels the
// button. It claims its touch through the usage manager and is updated by the scheduler when one
// existed at its Start, by itself otherwise.
#pragma once

#include <cstdint>

#include "Platform/Oxbind/Delegate.h"
#include "Platform/Oxbind/List.h"
#include "Platform/Oxbind/String.h"
#include "Scripts/QuarnEngine/Input.h"
#include "Scripts/QuarnEngine/MonoBehaviour.h"
#include "Scripts/QuarnEngine/Vector2.h"
#include "Scripts/QuarnEngine/Vector3.h"
#include "Scripts/VX/Input/Button/vxButton.h"
#include "Scripts/VX/Input/Touch/vxTouchZone.h"

namespace vx
{
using Oxbind::Ref;

// The values are written out in this and the following enums, so moving an entry does not change
// its number; a new entry needs a number not yet taken in its enum.
enum class ETouchStartMode : int32_t
{
    MustTap = 0,
    DontNeedToTap = 1,
    MustTapButDontNeedToOnEnable = 2,
    MustTapButDontNeedToOnStart = 3
};

enum class ETouchUsageMode : int32_t
{
    UseTouchExclusively = 0,
    DontUseTouchExclusively = 1,
    CancelOtherTouchOnRelease = 2
};

enum class ETouchEndMode : int32_t
{
    EndOnRelease = 0,
    EndOnSwipe = 1,
    EndOnSwipeOrOnRelease = 2,
    EndOnHold = 3
};

enum class ETouchCancelationMode : int32_t
{
    CancelWhenReleaseOutOfZone = 0,
    CancelWhenCursorOutOfZone = 1,
    CancelWhenSwiped = 2,
    NeverCancel = 3
};

enum class ETouchTransfertMode : int32_t
{
    SelectAnOtherValidTouchOnTouchEnd = 0,
    DontTransfertTouch = 1
};

// Records how the touch ended. CanTransfertCurrentTouch accepts Release alone, so a touch ended by
// a swipe or a hold does not qualify for transfer.
enum class ETouchEndType : int32_t
{
    Release = 0,
    Swipe = 1,
    Hold = 2
};

// Tells how to read the index in TouchInfos: a mouse button number for Mouse, a finger id for
// Finger. Index 0 alone does not say which of the two it is.
enum class ETouchInstigator : int32_t
{
    Mouse = 0,
    Finger = 1
};

// Multi-touch stays off: touches reach the controllers as the engine's simulated mouse.
class vxTouch : public System::Object
{
    OXBIND_CLASS(vxTouch, System::Object)
public:
    static bool get_MultiTouchEnabled();

private:
    static bool m_bDeactivateMultiTouch;
};

class vxTouchUtility : public System::Object
{
    OXBIND_CLASS(vxTouchUtility, System::Object)
public:
    // The first touch of the frame with that finger id; false with an empty touch otherwise.
    static bool TryGetTouchByFingerId(int32_t a_iFingerId, QuarnEngine::Touch& a_rTouch);
};

class vxTouchButtonController : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(vxTouchButtonController, QuarnEngine::MonoBehaviour)
public:
    using Vector2 = QuarnEngine::Vector2;
    using Vector3 = QuarnEngine::Vector3;
    using ZoneList = System::Collections::Generic::List<vxTouchZoneBase>;

    // delegate void OnSwipeDelegate(bool a_bSwiping);
    class OnSwipeDelegate final : public System::MulticastDelegate
    {
        OXBIND_CLASS(OnSwipeDelegate, System::MulticastDelegate)
    public:
        void Invoke(bool a_bSwiping) { InvokeTyped<void>(a_bSwiping); }
    };
    // delegate void AfterUpdateDelegate();
    class AfterUpdateDelegate final : public System::MulticastDelegate
    {
        OXBIND_CLASS(AfterUpdateDelegate, System::MulticastDelegate)
    public:
        void Invoke() { InvokeTyped<void>(); }
    };

    // Holds the threshold and no touch state: both positions are arguments of IsASwipe, so nothing
    // has to be reset between touches.
    class SwipeParameters : public System::Object
    {
        OXBIND_CLASS(SwipeParameters, System::Object)
    public:
        float minDistance = 5.0F;

        bool IsASwipe(Vector2 a_f2StartPosition, Vector2 a_f2CurrentPosition);
    };

    // Unlike SwipeParameters this carries state, the time held so far, so one instance can follow
    // only one touch at a time. StartTouch has to come before the first UpdateTouch of a touch.
    class HoldParameters : public System::Object
    {
        OXBIND_CLASS(HoldParameters, System::Object)
    public:
        float minimumHoldDuration = 0.5F;

        // Drops the time left by the previous touch. Without this, a leftover 0.6 would already
        // satisfy the default minimum of 0.5 and the new touch would count as held at once.
        void StartTouch() { m_fHoldDuration = 0.0F; }
        void UpdateTouch();
        // The limit itself counts: with the default, 0.49 is too short and 0.5 is enough. A
        // minimum of 0 is met as soon as StartTouch has run.
        bool HasHeldLongEnough() { return m_fHoldDuration >= minimumHoldDuration; }

    private:
        float m_fHoldDuration = 0.0F;
    };

    class ClickCountRules : public System::Object
    {
        OXBIND_CLASS(ClickCountRules, System::Object)
    public:
        int32_t numberOfClickNeeded = 1;
        float clickRemanenceDuration = 0.1F;
    };

    class ClickFilter : public System::Object
    {
        OXBIND_CLASS(ClickFilter, System::Object)
    public:
        // The primary button only.
        static Ref<System::Collections::Generic::List<int32_t>> DefaultMouseButtons();

        Ref<System::Collections::Generic::List<int32_t>> mouseButtons = DefaultMouseButtons();
    };

    // Identity and positions of the followed touch. The controller keeps one such object and its
    // index and position getters forward to it, so it describes one touch at a time.
    class TouchInfos : public System::Object
    {
        OXBIND_CLASS(TouchInfos, System::Object)
    public:
        int32_t get_TouchIndex() { return m_iTouchIndex; }
        void set_TouchIndex(int32_t value) { m_iTouchIndex = value; }
        Vector2 get_CurrentTouchPosition() { return m_f2TouchPosition; }
        Vector2 get_StartTouchPosition() { return m_f2StartTouchPosition; }
        void set_StartTouchPosition(Vector2 value) { m_f2StartTouchPosition = value; }

        // The index carries a finger id for a finger.
        void StartTouch(ETouchInstigator a_eTouchInstigator, int32_t a_iMouseButtonIndex, Vector2 a_f2TouchPosition);
        // False when the touch is gone (a lifted finger, a released mouse button).
        bool TryToUpdateTouchPosition();

    private:
        ETouchInstigator m_eTouchInstigator = ETouchInstigator::Mouse;
        // Starts at -1, before any touch has been taken; get_CurrentTouchIndex passes that value
        // on unchanged, so callers have to expect it.
        int32_t m_iTouchIndex = -1;
        Vector2 m_f2TouchPosition;
        Vector2 m_f2StartTouchPosition;
    };

    // Neither delegate has an initial value, so both are null until something is assigned and have
    // to be tested before Invoke.
    Ref<OnSwipeDelegate> onSwipe;
    Ref<AfterUpdateDelegate> afterUpdate;

private:
    // This name and m_iTouchSortingLayerID stand for the same layer. The scheduler compares the
    // number only, so a new name has no effect on the update order until the number has been
    // brought into line.
    Ref<System::String> touchSortingLayerName = System::String::get_Empty();
    int32_t touchSortingOrder = 0;

public:
    Ref<vxButton> controlledButton;
    ETouchStartMode touchStartMode = ETouchStartMode::MustTap;
    ETouchUsageMode touchUsageMode = ETouchUsageMode::UseTouchExclusively;
    ETouchEndMode touchEndMode = ETouchEndMode::EndOnRelease;
    ETouchCancelationMode touchCancelationMode = ETouchCancelationMode::CancelWhenReleaseOutOfZone;
    ETouchTransfertMode touchTransfertMode = ETouchTransfertMode::SelectAnOtherValidTouchOnTouchEnd;
    Ref<SwipeParameters> swipe = Oxbind::New<SwipeParameters>();
    // Created with the controller because HasHeldTheCurrentTouchLongEnough dereferences it without
    // a test; EnoughClick does the same with clickCountRules. Whoever replaces either object must
    // not assign null.
    Ref<HoldParameters> hold = Oxbind::New<HoldParameters>();
    Ref<ClickCountRules> clickCountRules = Oxbind::New<ClickCountRules>();
    Ref<ClickFilter> clickFilter = Oxbind::New<ClickFilter>();
    Ref<ZoneList> touchZones = Oxbind::New<ZoneList>();
    // Starts empty like touchZones, but the two lists need opposite answers when empty: asking
    // about an empty exclusion list with a_bInfiniteZoneIfNoZones set to true would exclude every
    // point.
    Ref<ZoneList> touchZonesExcluded = Oxbind::New<ZoneList>();

    Ref<System::String> get_TouchSortingLayerName() { return touchSortingLayerName; }
    void set_TouchSortingLayerName(Ref<System::String> value);
    int32_t get_TouchSortingLayerID() { return m_iTouchSortingLayerID; }
    void set_TouchSortingLayerID(int32_t value);
    int32_t get_TouchSortingOrder() { return touchSortingOrder; }
    // The scheduler sorts again only when told to. A changed layer number or order takes effect
    // through vxTouchControllerScheduler::OnUpdateSorting; writing the field alone would leave the
    // controller at its old place.
    void set_TouchSortingOrder(int32_t value);
    int32_t get_CurrentTouchIndex() { return m_oCurrentTouchInfos->get_TouchIndex(); }
    bool get_IsTouched() { return m_bTouched; }
    bool get_IsSwiping() { return m_bSwiping; }
    Vector2 get_CurrentTouchPosition() { return m_oCurrentTouchInfos->get_CurrentTouchPosition(); }
    Vector2 get_StartTouchPosition() { return m_oCurrentTouchInfos->get_StartTouchPosition(); }
    float get_TouchDistanceFromStart();
    Vector3 get_TouchMovementFromStart();

    // For a registered controller the scheduler makes this call, once per frame and only while the
    // game object is active in the hierarchy.
    void UpdateController();
    // Also called by vxTouchUsageManager on behalf of another controller using the same touch, so
    // it can arrive outside this controller's own UpdateController.
    void CancelTouch();
    // Takes a touch that is down whatever the zones, start mode, tap count and exclusive use say.
    void ForceStartTouch(int32_t a_iTouchIndex, bool a_bForceSwipe);
    void SendSwipeEvent(int32_t a_iTouchIndex);
    void AccordTouchLayerIDToName();
    void AccordTouchLayerNameToID();
    // This and OnButtonDisable run the same code as the private engine messages, so that code can
    // run without the component itself having been switched.
    void OnButtonEnable() { OnEnable(); }
    void OnButtonDisable() { OnDisable(); }
    bool CanTheTouchBeUsed(int32_t a_iTouchIndex);
    // Also true before the first touch, since m_eTouchEndType starts as Release.
    bool CanTransfertCurrentTouch() { return m_eTouchEndType == ETouchEndType::Release; }
    bool HasHeldTheCurrentTouchLongEnough() { return hold->HasHeldLongEnough(); }
    // With numberOfClickNeeded at 2, one click gives 1 >= 2 and is refused, the second gives 2 >=
    // 2 and passes. A value of 0 or less passes without any click.
    bool EnoughClick() { return m_iNumberOfClick >= clickCountRules->numberOfClickNeeded; }
    void AddClick();

    bool IsInTheTouchZone(Vector2 a_f2TouchPosition);
    // An empty list answers a_bInfiniteZoneIfNoZones; an absent or destroyed zone holds every point.
    static bool IsInTheTouchZone(Vector2 a_f2TouchPosition, Ref<ZoneList> a_rTouchZones, bool a_bInfiniteZoneIfNoZones);

private:
    bool m_bTouched = false;
    Ref<TouchInfos> m_oCurrentTouchInfos = Oxbind::New<TouchInfos>();
    int32_t m_iNumberOfClick = 0;
    float m_fTimeSinceLastClick = 0.0F;
    bool m_bTouchHasBeenCanceled = false;
    ETouchEndType m_eTouchEndType = ETouchEndType::Release;
    bool m_bButtonEnabled = false;
    bool m_bUseCurrentTouch = false;
    // vxTouchControllerScheduler::TryToRegister answers false when there is no live scheduler, the
    // case in which the controller has to update itself. Doing both would update it twice per
    // frame.
    bool m_bManageByScheduler = false;
    bool m_bSwiping = false;
    int32_t m_iTouchSortingLayerID = 0;

    // CompareTouchController reads m_iTouchSortingLayerID and touchSortingOrder directly, and both
    // are private.
    friend class vxTouchControllerScheduler;

    void Start();
    void OnEnable();
    void OnDisable();
    void OnDestroy();
    void Update();

    void UpdateTouch();
    bool TryToStartTheTouch();
    bool TryToTouch_NeedATap();
    bool TryToTouch_DontNeedATap();
    bool TryToFindABeginningTouchInTheZone();
    bool TryToFindATouchInTheZone();
    bool TryToFindATouchInTheZone(bool a_bBeginning);
    bool TryToGetTheTouchIfInTheZone(ETouchInstigator a_eInstigator, int32_t a_iTouchIndex, Vector2 a_f2TouchPosition);
    bool StartTouchIfEnoughClick();
    void StartTouch();
    // The flag decides whether the claim also goes into the manager's exclusive map.
    // StopUseCurrentTouch needs no such flag, because vxTouchUsageManager::StopUseTouch removes
    // the claim from both maps.
    void StartUseCurrentTouch(bool a_bExclusively);
    void StopUseCurrentTouch();
    bool TryToUpdateCurrentTouchPosition();
    bool IsTouchStillValidOnTouched(Vector2 a_f2TouchPosition);
    bool HasTouchEnded(Vector2 a_f2TouchPosition);
    void UpdateSwiping();
    void EndTouch();
    bool IsTouchASuccess(Vector2 a_f2TouchPosition);
    void PressButton();
    void ReleaseButton();
    void CancelButton();
    void StopSwiping();
    void CancelOtherUsedTouchesWithLesserPriorities();
    void CancelAllOtherUsedTouches();
};
} // namespace vx

OXBIND_ENUM(vx::ETouchStartMode)
OXBIND_ENUM(vx::ETouchUsageMode)
OXBIND_ENUM(vx::ETouchEndMode)
OXBIND_ENUM(vx::ETouchCancelationMode)
OXBIND_ENUM(vx::ETouchTransfertMode)
OXBIND_ENUM(vx::ETouchEndType)
OXBIND_ENUM(vx::ETouchInstigator)
