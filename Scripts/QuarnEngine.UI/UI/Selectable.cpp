/*
 * Base behaviour for controls that can be pointed at, pressed, selected and navigated between.
 * Event handlers record three facts, whether the pointer is inside, whether it is down and whether
 * the control is selected; these are then reduced to one selection state, which is shown as a
 * colour tint, a sprite swap or an animation trigger. Property setters skip the reduction and just
 * show the stored state again. Enabled controls enter themselves in one shared list, which
 * directional navigation searches for the best neighbour. Disabling removes the control from the
 * list and resets its flags and look, and enabling works the state out afresh.
 */
#include "Scripts/QuarnEngine.UI/UI/Selectable.h"

#include <limits>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine.UI/EventSystems/AxisEventData.h"
#include "Scripts/QuarnEngine.UI/EventSystems/EventSystem.h"
#include "Scripts/QuarnEngine.UI/EventSystems/PointerEventData.h"
#include "Scripts/QuarnEngine.UI/UI/Graphic.h"
#include "Scripts/QuarnEngine.UI/UI/Image.h"
#include "Scripts/QuarnEngine.UI/UI/SetPropertyUtility.h"
#include "Scripts/QuarnEngine/Animator.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/Canvas.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/Quaternion.h"
#include "Scripts/QuarnEngine/RectTransform.h"
#include "Scripts/QuarnEngine/Serialization/FormerlySerializedAsAttribute.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Ref;
using QuarnEngine::Serialization::FormerlySerializedAsAttribute;
using namespace QuarnEngine;
using namespace QuarnEngine::UI;
using QuarnEngine::EventSystems::EventSystem;
using QuarnEngine::EventSystems::MoveDirection;

namespace
{
// Asks the engine's own Object equality instead of comparing the Ref, so the engine decides which
// objects count as null.
bool IsNone(Ref<QuarnEngine::Object> object)
{
    return QuarnEngine::Object::op_Equality(object, nullptr);
}

// Tested against the integer value of the navigation mode in FindSelectableIn; a mode with both
// bits set searches in all four directions.
constexpr int32_t kHorizontalBit = 1;
constexpr int32_t kVerticalBit = 2;
} // namespace

// Shared by all controls: OnEnable adds to it, OnDisable removes from it and FindSelectable walks
// it.
Ref<Selectable::SelectableList> Selectable::s_List;

Ref<Selectable::SelectableList> Selectable::get_allSelectables()
{
    // Created on first use, so it does not matter which control asks first or when static data is
    // set up.
    if (s_List == nullptr)
        s_List = Oxbind::New<SelectableList>();
    return s_List;
}

// The group list is allocated once here and refilled by OnCanvasGroupChanged, which saves a new
// list for every object on the way up.
Selectable::Selectable()
    : m_Navigation(Navigation::get_defaultNavigation()), m_Colors(ColorBlock::get_defaultColorBlock()),
      m_AnimationTriggers(Oxbind::New<AnimationTriggers>()), m_CanvasGroupCache(Oxbind::New<System::Collections::Generic::List<CanvasGroup>>())
{
}

// Like the setters after it, this repaints only when the value really changed. The repaint is not
// instant, so a tint fades to its new colour.
void Selectable::set_navigation(Navigation value)
{
    if (SetPropertyUtility::SetStruct(m_Navigation, value))
        OnSetProperty();
}

void Selectable::set_transition(Transition value)
{
    if (SetPropertyUtility::SetStruct(m_Transition, value))
        OnSetProperty();
}

void Selectable::set_colors(ColorBlock value)
{
    if (SetPropertyUtility::SetStruct(m_Colors, value))
        OnSetProperty();
}

void Selectable::set_spriteState(SpriteState value)
{
    if (SetPropertyUtility::SetStruct(m_SpriteState, value))
        OnSetProperty();
}

void Selectable::set_animationTriggers(Ref<AnimationTriggers> value)
{
    if (SetPropertyUtility::SetClass(m_AnimationTriggers, value))
        OnSetProperty();
}

void Selectable::set_targetGraphic(Ref<Graphic> value)
{
    if (SetPropertyUtility::SetClass(m_TargetGraphic, value))
        OnSetProperty();
}

// Switching this off does not touch the stored selection state, only how it is shown; switching it
// on again brings back the highlighted or pressed look that still applies.
void Selectable::set_interactable(bool value)
{
    if (SetPropertyUtility::SetStruct(m_Interactable, value))
        OnSetProperty();
}

// Null when the target graphic is some other kind of Graphic, which is why DoSpriteSwap tests the
// result.
Ref<Image> Selectable::get_image()
{
    return Oxbind::As<Image>(m_TargetGraphic);
}

// Stores the graphic without the repaint that set_targetGraphic does; the new image takes on the
// state's look at the next transition.
void Selectable::set_image(Ref<Image> value)
{
    m_TargetGraphic = value;
}

// Looked up on each call and not cached, so an Animator added later is found.
Ref<Animator> Selectable::get_animator()
{
    return GetComponent<Animator>();
}

// Falls back to a graphic on the same object only if none was assigned, so a target chosen in the
// scene wins.
void Selectable::Awake()
{
    if (IsNone(m_TargetGraphic))
        m_TargetGraphic = GetComponent<Graphic>();
}

// Walks from this object to the root to find whether the canvas groups allow interaction. One
// non-interactable group is enough to block, unless a group nearer to the control ignores its
// parents: if the parent's group ignores parent groups, a blocking group on the grandparent is
// never reached.
void Selectable::OnCanvasGroupChanged()
{
    bool groupAllowInteraction = true;
    for (Ref<Transform> t = get_transform(); !IsNone(t); t = t->get_parent())
    {
        t->GetComponents<CanvasGroup>(m_CanvasGroupCache);
        bool shouldBreak = false;
        // All groups on one object are looked at before the walk stops, so a blocking group still
        // counts when another on the same object ignores its parents.
        for (int32_t i = 0; i < m_CanvasGroupCache->get_Count(); ++i)
        {
            Ref<CanvasGroup> group = (*m_CanvasGroupCache)[i];
            if (!group->get_interactable())
            {
                groupAllowInteraction = false;
                shouldBreak = true;
            }
            if (group->get_ignoreParentGroups())
                shouldBreak = true;
        }
        if (shouldBreak)
            break;
    }
    // Repaints only when the answer changed, since a change in a group need not alter the outcome
    // for this control.
    if (groupAllowInteraction != m_GroupsAllowInteraction)
    {
        m_GroupsAllowInteraction = groupAllowInteraction;
        OnSetProperty();
    }
}

// Needs both the groups' permission, cached by OnCanvasGroupChanged, and the control's own switch.
// It says nothing about being active; callers test IsActive separately.
bool Selectable::IsInteractable()
{
    return m_GroupsAllowInteraction && m_Interactable;
}

// An animation writes the fields directly and bypasses the setters, so the repaint they would have
// done is made up for here.
void Selectable::OnDidApplyAnimationProperties()
{
    OnSetProperty();
}

void Selectable::OnEnable()
{
    UIBehaviour::OnEnable();
    // From here on FindSelectable of other controls can pick this one.
    get_allSelectables()->Add(Ref<Selectable>(this));
    // Selection can be recorded while the control is inactive, because OnSelect sets the flag
    // before the activity test; such a control starts out highlighted.
    m_CurrentSelectionState = hasSelection ? SelectionState::Highlighted : SelectionState::Normal;
    // Instant, so the control appears in its final look instead of fading into it.
    InternalEvaluateAndTransitionToSelectionState(true);
}

void Selectable::OnSetProperty()
{
    InternalEvaluateAndTransitionToSelectionState(false);
}

void Selectable::OnDisable()
{
    // Taken out of the list first, so navigation no longer offers a control that is going away.
    get_allSelectables()->Remove(Ref<Selectable>(this));
    InstantClearState();
    UIBehaviour::OnDisable();
}

// Returns flags and look to neutral without DoStateTransition, which would do nothing on an object
// that is already inactive. The stored selection state is left alone, as OnEnable computes it
// again.
void Selectable::InstantClearState()
{
    Ref<System::String> triggerName = m_AnimationTriggers->get_normalTrigger();
    isPointerInside = false;
    isPointerDown = false;
    hasSelection = false;
    switch (m_Transition)
    {
    case Transition::ColorTint:
        // White is the neutral tint: multiplied in, it leaves the graphic's own colour unchanged.
        StartColorTween(Color(1.0f, 1.0f, 1.0f, 1.0f), true);
        break;
    case Transition::SpriteSwap:
        // A null sprite takes the override away, so the image shows its own sprite again.
        DoSpriteSwap(nullptr);
        break;
    case Transition::Animation:
        TriggerAnimation(triggerName);
        break;
    default:
        break;
    }
}

// Gathers colour, sprite and trigger for the state, then applies only the one the transition mode
// asks for. A subclass can override this to show states in its own way.
void Selectable::DoStateTransition(SelectionState state, bool instant)
{
    Color tintColor;
    Ref<Sprite> transitionSprite;
    Ref<System::String> triggerName;
    switch (state)
    {
    // No sprite is set here on purpose of the swap: the null sprite clears the override and brings
    // back the image's own sprite.
    case SelectionState::Normal:
        tintColor = m_Colors.get_normalColor();
        triggerName = m_AnimationTriggers->get_normalTrigger();
        break;
    case SelectionState::Highlighted:
        tintColor = m_Colors.get_highlightedColor();
        transitionSprite = m_SpriteState.get_highlightedSprite();
        triggerName = m_AnimationTriggers->get_highlightedTrigger();
        break;
    case SelectionState::Pressed:
        tintColor = m_Colors.get_pressedColor();
        transitionSprite = m_SpriteState.get_pressedSprite();
        triggerName = m_AnimationTriggers->get_pressedTrigger();
        break;
    case SelectionState::Disabled:
        tintColor = m_Colors.get_disabledColor();
        transitionSprite = m_SpriteState.get_disabledSprite();
        triggerName = m_AnimationTriggers->get_disabledTrigger();
        break;
    default:
        tintColor = Color(0.0f, 0.0f, 0.0f, 1.0f);
        triggerName = System::String::get_Empty();
        break;
    }
    // An object that is not active in the hierarchy is left untouched; OnEnable shows the state
    // once it becomes active.
    if (!get_gameObject()->get_activeInHierarchy())
        return;
    switch (m_Transition)
    {
    case Transition::ColorTint:
        // The multiplier lets a tint go beyond its plain colour value: a channel of 0.5 with
        // multiplier 2 ends up at 1.
        StartColorTween(tintColor * m_Colors.get_colorMultiplier(), instant);
        break;
    case Transition::SpriteSwap:
        DoSpriteSwap(transitionSprite);
        break;
    case Transition::Animation:
        TriggerAnimation(triggerName);
        break;
    default:
        break;
    }
}

void Selectable::StartColorTween(Color targetColor, bool instant)
{
    if (IsNone(m_TargetGraphic))
        return;
    // The fade goes through the graphic, and a duration of 0 makes the change immediate.
    m_TargetGraphic->CrossFadeColor(targetColor, instant ? 0.0f : m_Colors.get_fadeDuration(), true, true);
}

void Selectable::DoSpriteSwap(Ref<Sprite> newSprite)
{
    Ref<Image> image = get_image();
    if (image == nullptr)
        return;
    image->set_overrideSprite(newSprite);
}

// Fires one trigger on the control's Animator. It returns quietly if there is no enabled Animator
// with a controller, or if the trigger name is empty, so a state without a trigger keeps the
// current animation.
void Selectable::TriggerAnimation(Ref<System::String> triggername)
{
    if (IsNone(get_animator()) || !get_animator()->get_enabled() || !get_animator()->get_isActiveAndEnabled() ||
        IsNone(get_animator()->get_runtimeAnimatorController()) || System::String::IsNullOrEmpty(triggername))
        return;
    // All four are reset first, because a trigger set earlier and not yet consumed could otherwise
    // send the Animator into an outdated state.
    get_animator()->ResetTrigger(m_AnimationTriggers->get_normalTrigger());
    get_animator()->ResetTrigger(m_AnimationTriggers->get_pressedTrigger());
    get_animator()->ResetTrigger(m_AnimationTriggers->get_highlightedTrigger());
    get_animator()->ResetTrigger(m_AnimationTriggers->get_disabledTrigger());
    get_animator()->SetTrigger(triggername);
}

// The pointer must be both down and inside, so sliding off with the button held drops the pressed
// look and sliding back restores it.
bool Selectable::IsPressed()
{
    return IsActive() && isPointerInside && isPointerDown;
}

// The argument is ignored; the overload only serves callers that still pass event data.
bool Selectable::IsPressed(Ref<BaseEventData>)
{
    return IsPressed();
}

// Selection alone is enough to highlight, but a pressed control is never highlighted as well,
// because pressed is ruled out first. Otherwise the outcome depends on the pointer flags and on
// which object the event says was pressed.
bool Selectable::IsHighlighted(Ref<BaseEventData> eventData)
{
    if (!IsActive() || IsPressed())
        return false;
    bool selected = hasSelection;
    if (Ref<PointerEventData> pointerData = Oxbind::As<PointerEventData>(eventData); pointerData != nullptr)
    {
        Ref<GameObject> pressed = pointerData->get_pointerPress();
        const bool pressedHere = QuarnEngine::Object::op_Equality(pressed, get_gameObject());
        // Three pointer cases highlight: held after pressing here but moved outside, released and
        // inside with the press made here, or just hovering with nothing pressed. Hovering while
        // another object holds the press therefore does not highlight.
        selected |= (isPointerDown && !isPointerInside && pressedHere) || (!isPointerDown && isPointerInside && pressedHere) ||
                    (!isPointerDown && isPointerInside && IsNone(pressed));
    }
    else
    {
        // Events without pointer data, such as select and deselect, cannot tell what was pressed,
        // so the pointer being inside is enough.
        selected |= isPointerInside;
    }
    return selected;
}

// Pressed wins over highlighted, and normal is what remains. Disabled is never stored here; it is
// laid over the result when the state is shown.
void Selectable::UpdateSelectionState(Ref<BaseEventData> eventData)
{
    if (IsPressed())
        m_CurrentSelectionState = SelectionState::Pressed;
    else if (IsHighlighted(eventData))
        m_CurrentSelectionState = SelectionState::Highlighted;
    else
        m_CurrentSelectionState = SelectionState::Normal;
}

// The event handlers change their flag before calling this, so the flags stay up to date even when
// an inactive control returns here without a repaint.
void Selectable::EvaluateAndTransitionToSelectionState(Ref<BaseEventData> eventData)
{
    if (!IsActive())
        return;
    UpdateSelectionState(eventData);
    InternalEvaluateAndTransitionToSelectionState(false);
}

// Shows Disabled in place of the stored state while interaction is off, but does not overwrite it.
// The control can thus return to its former look without waiting for a new event.
void Selectable::InternalEvaluateAndTransitionToSelectionState(bool instant)
{
    SelectionState transitionState = m_CurrentSelectionState;
    if (IsActive() && !IsInteractable())
        transitionState = SelectionState::Disabled;
    DoStateTransition(transitionState, instant);
}

// Finds where a direction from the rect's centre meets its edge, in local space. For a 100 by 40
// rect centred on the origin and direction (0.6, 0.8), dividing by the larger part gives (0.75,
// 1), and half of that scaled by the size gives (37.5, 20), on the top edge. A missing rect gives
// the origin.
Vector3 Selectable::GetPointOnRectEdge(Ref<RectTransform> rect, Vector2 dir)
{
    if (IsNone(rect))
        return Vector3(0.0f, 0.0f, 0.0f);
    // A zero direction is left alone, as dividing by its largest part would divide by zero; the
    // result is then the centre.
    if (dir != Vector2(0.0f, 0.0f))
        dir = dir / std::max(std::abs(dir.x), std::abs(dir.y));
    const Rect r = rect->get_rect();
    const Vector2 point = r.get_center() + Vector2::Scale(r.get_size(), dir * 0.5f);
    return Vector3(point.x, point.y, 0.0f);
}

// Picks the enabled control that lies best in a world-space direction, or null when there is none.
// It measures from this control's edge to each candidate's centre and keeps the highest score. On
// equal scores the one earlier in the list stays, because only a greater score replaces it.
Ref<Selectable> Selectable::FindSelectable(Vector3 dir)
{
    dir = dir.get_normalized();
    Ref<Transform> transform = get_transform();
    // The edge point is worked out in the rect's own space, so the direction is rotated into it
    // first and the point transformed back to world space after.
    const Vector3 localDir = Quaternion::Inverse(transform->get_rotation()) * dir;
    const Vector3 pos = transform->TransformPoint(GetPointOnRectEdge(Oxbind::As<RectTransform>(transform), Vector2(localDir.x, localDir.y)));
    float maxScore = -std::numeric_limits<float>::infinity();
    Ref<Selectable> bestPick;
    Ref<SelectableList> list = get_allSelectables();
    for (int32_t i = 0; i < list->get_Count(); ++i)
    {
        Ref<Selectable> sel = (*list)[i];
        // A control must not navigate to itself, and it is in the list as long as it is enabled.
        if (sel.Get() == this || IsNone(sel))
            continue;
        // The mode alone: a copy of the whole navigation per candidate costs its four references.
        if (!sel->IsInteractable() || sel->m_Navigation.get_mode() == Navigation::Mode::None)
            continue;
        Ref<Transform> selTransform = sel->get_transform();
        Ref<RectTransform> selRect = Oxbind::As<RectTransform>(selTransform);
        Vector3 selCenter(0.0f, 0.0f, 0.0f);
        // Candidates without a RectTransform are measured to their own origin.
        if (selRect != nullptr)
        {
            const Vector2 center = selRect->get_rect().get_center();
            selCenter = Vector3(center.x, center.y, 0.0f);
        }
        const Vector3 myVector = selTransform->TransformPoint(selCenter) - pos;
        const float dot = Vector3::Dot(dir, myVector);
        // Leaves out everything behind or exactly sideways. A candidate at the very same point has
        // dot 0 and is left out too, so the division below never meets a zero length.
        if (dot <= 0.0f)
            continue;
        // Equals the cosine of the angle divided by the distance, so near and well-aligned
        // candidates win. One straight ahead at distance 10 scores 10 / 100 = 0.1, while one at
        // (4, 4) to the direction scores 4 / 32 = 0.125 and is preferred despite the angle.
        const float score = dot / myVector.get_sqrMagnitude();
        if (score > maxScore)
        {
            maxScore = score;
            bestPick = sel;
        }
    }
    return bestPick;
}

// Searches only if the navigation mode has the given bit. The direction is turned by the control's
// own rotation, so left means the control's left and not the screen's.
Ref<Selectable> Selectable::FindSelectableIn(Vector3 localDirection, int32_t modeBit)
{
    if ((static_cast<int32_t>(m_Navigation.get_mode()) & modeBit) != 0)
        return FindSelectable(get_transform()->get_rotation() * localDirection);
    return nullptr;
}

// Explicit mode returns the assigned neighbour as it is, even when none is set, and never falls
// back to a search. The three methods below follow the same pattern.
Ref<Selectable> Selectable::FindSelectableOnLeft()
{
    if (m_Navigation.get_mode() == Navigation::Mode::Explicit)
        return m_Navigation.get_selectOnLeft();
    return FindSelectableIn(Vector3(-1.0f, 0.0f, 0.0f), kHorizontalBit);
}

Ref<Selectable> Selectable::FindSelectableOnRight()
{
    if (m_Navigation.get_mode() == Navigation::Mode::Explicit)
        return m_Navigation.get_selectOnRight();
    return FindSelectableIn(Vector3(1.0f, 0.0f, 0.0f), kHorizontalBit);
}

// Up and down test the vertical bit, so a mode with only the horizontal one finds nothing here.
Ref<Selectable> Selectable::FindSelectableOnUp()
{
    if (m_Navigation.get_mode() == Navigation::Mode::Explicit)
        return m_Navigation.get_selectOnUp();
    return FindSelectableIn(Vector3(0.0f, 1.0f, 0.0f), kVerticalBit);
}

Ref<Selectable> Selectable::FindSelectableOnDown()
{
    if (m_Navigation.get_mode() == Navigation::Mode::Explicit)
        return m_Navigation.get_selectOnDown();
    return FindSelectableIn(Vector3(0.0f, -1.0f, 0.0f), kVerticalBit);
}

// A missing or inactive neighbour leaves the selection where it is, so moving past the last
// control does not lose it.
void Selectable::Navigate(Ref<AxisEventData> eventData, Ref<Selectable> sel)
{
    if (!IsNone(sel) && sel->IsActive())
        eventData->set_selectedObject(sel->get_gameObject());
}

// The neighbour methods are virtual, so a subclass can close a direction by returning null, as
// Scrollbar does. Directions outside the four cases do nothing.
void Selectable::OnMove(Ref<AxisEventData> eventData)
{
    switch (eventData->get_moveDir())
    {
    case MoveDirection::Left:
        Navigate(eventData, FindSelectableOnLeft());
        break;
    case MoveDirection::Up:
        Navigate(eventData, FindSelectableOnUp());
        break;
    case MoveDirection::Right:
        Navigate(eventData, FindSelectableOnRight());
        break;
    case MoveDirection::Down:
        Navigate(eventData, FindSelectableOnDown());
        break;
    default:
        break;
    }
}

void Selectable::OnPointerDown(Ref<PointerEventData> eventData)
{
    if (eventData->get_button() != PointerEventData::InputButton::Left)
        return;
    // Without a current event system there is nothing to select in; the press still counts.
    Ref<EventSystem> system = EventSystem::get_current();
    // Selecting comes before the down flag is set; a control with navigation mode None can be
    // pressed but is not selected by it.
    if (IsInteractable() && m_Navigation.get_mode() != Navigation::Mode::None && !IsNone(system))
        system->SetSelectedGameObject(get_gameObject(), eventData);
    // Recorded for non-interactable controls too; they still look disabled because the state is
    // replaced when shown.
    isPointerDown = true;
    EvaluateAndTransitionToSelectionState(eventData);
}

// Only the left button ends a press, matching OnPointerDown, so releasing another button leaves
// the pressed look in place.
void Selectable::OnPointerUp(Ref<PointerEventData> eventData)
{
    if (eventData->get_button() != PointerEventData::InputButton::Left)
        return;
    isPointerDown = false;
    EvaluateAndTransitionToSelectionState(eventData);
}

// Hovering is tracked apart from pressing; entering with the button still held from a press here
// brings the pressed look back.
void Selectable::OnPointerEnter(Ref<PointerEventData> eventData)
{
    isPointerInside = true;
    EvaluateAndTransitionToSelectionState(eventData);
}

void Selectable::OnPointerExit(Ref<PointerEventData> eventData)
{
    isPointerInside = false;
    EvaluateAndTransitionToSelectionState(eventData);
}

// Highlights the control even when the pointer is elsewhere, which is how keyboard or gamepad
// focus becomes visible.
void Selectable::OnSelect(Ref<BaseEventData> eventData)
{
    hasSelection = true;
    EvaluateAndTransitionToSelectionState(eventData);
}

// The highlight may stay after this, since a pointer that is still inside is enough for it.
void Selectable::OnDeselect(Ref<BaseEventData> eventData)
{
    hasSelection = false;
    EvaluateAndTransitionToSelectionState(eventData);
}

// Selects the control from code. It does nothing while the event system is already changing its
// selection, so a call made from within a select or deselect handler has no effect.
void Selectable::Select()
{
    Ref<EventSystem> system = EventSystem::get_current();
    if (IsNone(system) || system->get_alreadySelecting())
        return;
    system->SetSelectedGameObject(get_gameObject());
}

OXBIND_DEFINE_ENUM(QuarnEngine::UI::Selectable, Transition)
{
    c.Value("None", Selectable::Transition::None);
    c.Value("ColorTint", Selectable::Transition::ColorTint);
    c.Value("SpriteSwap", Selectable::Transition::SpriteSwap);
    c.Value("Animation", Selectable::Transition::Animation);
}

OXBIND_DEFINE_ENUM(QuarnEngine::UI::Selectable, SelectionState)
{
    c.Value("Normal", Selectable::SelectionState::Normal);
    c.Value("Highlighted", Selectable::SelectionState::Highlighted);
    c.Value("Pressed", Selectable::SelectionState::Pressed);
    c.Value("Disabled", Selectable::SelectionState::Disabled);
}

OXBIND_DEFINE_CLASS(QuarnEngine::UI, Selectable)

void Selectable::Bind(ClassBuilder<Selectable>& c)
{
    using namespace QuarnEngine::EventSystems;
    c.Implements<IPointerEnterHandler>().Implements<IPointerExitHandler>().Implements<IPointerDownHandler>();
    c.Implements<IPointerUpHandler>().Implements<ISelectHandler>().Implements<IDeselectHandler>().Implements<IMoveHandler>();
    c.Attribute<AddComponentMenu>(System::String::New("UI/Selectable"), 70);
    // Lifecycle methods such as OnEnable also run in the editor outside play mode, so states show
    // there and the shared list is filled as well.
    c.Attribute<ExecuteInEditMode>();
    c.Attribute<SelectionBaseAttribute>();
    // Subclasses count too, so one object cannot carry two controls that compete for the same
    // events and graphic.
    c.Attribute<DisallowMultipleComponent>();
    c.StaticField("s_List", &Selectable::s_List, Access::Private);
    // The older name lets data saved under it still load into this field; the fields below do the
    // same with their own former names.
    c.Field("m_Navigation", &Selectable::m_Navigation, Access::Private)
        .Attribute<FormerlySerializedAsAttribute>("navigation")
        .Attribute<SerializeField>();
    c.Field("m_Transition", &Selectable::m_Transition, Access::Private)
        .Attribute<FormerlySerializedAsAttribute>("transition")
        .Attribute<SerializeField>();
    c.Field("m_Colors", &Selectable::m_Colors, Access::Private).Attribute<FormerlySerializedAsAttribute>("colors").Attribute<SerializeField>();
    c.Field("m_SpriteState", &Selectable::m_SpriteState, Access::Private)
        .Attribute<FormerlySerializedAsAttribute>("spriteState")
        .Attribute<SerializeField>();
    c.Field("m_AnimationTriggers", &Selectable::m_AnimationTriggers, Access::Private)
        .Attribute<FormerlySerializedAsAttribute>("animationTriggers")
        .Attribute<SerializeField>();
    c.Field("m_Interactable", &Selectable::m_Interactable, Access::Private)
        .Attribute<TooltipAttribute>(System::String::New("Can the Selectable be interacted with?"))
        .Attribute<SerializeField>();
    // Accepts two former names, so data saved under either one still finds its way here.
    c.Field("m_TargetGraphic", &Selectable::m_TargetGraphic, Access::Private)
        .Attribute<FormerlySerializedAsAttribute>("highlightGraphic")
        .Attribute<FormerlySerializedAsAttribute>("m_HighlightGraphic")
        .Attribute<SerializeField>();
    // Not serialized: canvas group changes set it again at run time, as the event handlers do with
    // the state fields below.
    c.Field("m_GroupsAllowInteraction", &Selectable::m_GroupsAllowInteraction, Access::Private);
    c.Field("m_CurrentSelectionState", &Selectable::m_CurrentSelectionState, Access::Private);
    // Read-only refers to the reference; the list's contents are replaced on every object the
    // group walk visits.
    c.Field("m_CanvasGroupCache", &Selectable::m_CanvasGroupCache, Access::Private).ReadOnly();
    c.Field("<isPointerInside>k__BackingField", &Selectable::isPointerInside, Access::Private);
    c.Field("<isPointerDown>k__BackingField", &Selectable::isPointerDown, Access::Private);
    c.Field("<hasSelection>k__BackingField", &Selectable::hasSelection, Access::Private);

    c.Property("allSelectables", &Selectable::get_allSelectables);
    c.Property("navigation", &Selectable::get_navigation, &Selectable::set_navigation);
    c.Property("transition", &Selectable::get_transition, &Selectable::set_transition);
    c.Property("colors", &Selectable::get_colors, &Selectable::set_colors);
    c.Property("spriteState", &Selectable::get_spriteState, &Selectable::set_spriteState);
    c.Property("animationTriggers", &Selectable::get_animationTriggers, &Selectable::set_animationTriggers);
    c.Property("targetGraphic", &Selectable::get_targetGraphic, &Selectable::set_targetGraphic);
    c.Property("interactable", &Selectable::get_interactable, &Selectable::set_interactable);
    c.Property("image", &Selectable::get_image, &Selectable::set_image);
    c.Property("animator", &Selectable::get_animator);
    c.Property("currentSelectionState", &Selectable::get_currentSelectionState, Access::Protected);

    c.Override("Awake", &Selectable::Awake, Access::Protected);
    c.Override("OnEnable", &Selectable::OnEnable, Access::Protected);
    c.Override("OnDisable", &Selectable::OnDisable, Access::Protected);
    c.Override("OnDidApplyAnimationProperties", &Selectable::OnDidApplyAnimationProperties, Access::Protected);
    c.Override("OnCanvasGroupChanged", &Selectable::OnCanvasGroupChanged, Access::Protected);
    // Methods registered as Virtual are the points where subclasses step in; Scrollbar replaces
    // the neighbour searches, OnMove and the press handlers.
    c.Virtual("IsInteractable", &Selectable::IsInteractable);
    c.Virtual("InstantClearState", &Selectable::InstantClearState, Access::Protected);
    c.Virtual("DoStateTransition", &Selectable::DoStateTransition, Access::Protected);
    c.Virtual("FindSelectableOnLeft", &Selectable::FindSelectableOnLeft);
    c.Virtual("FindSelectableOnRight", &Selectable::FindSelectableOnRight);
    c.Virtual("FindSelectableOnUp", &Selectable::FindSelectableOnUp);
    c.Virtual("FindSelectableOnDown", &Selectable::FindSelectableOnDown);
    c.Virtual("OnMove", &Selectable::OnMove);
    c.Virtual("OnPointerDown", &Selectable::OnPointerDown);
    c.Virtual("OnPointerUp", &Selectable::OnPointerUp);
    c.Virtual("OnPointerEnter", &Selectable::OnPointerEnter);
    c.Virtual("OnPointerExit", &Selectable::OnPointerExit);
    c.Virtual("OnSelect", &Selectable::OnSelect);
    c.Virtual("OnDeselect", &Selectable::OnDeselect);
    c.Virtual("Select", &Selectable::Select);
    c.Method("FindSelectable", &Selectable::FindSelectable);
    // The overloads share a name, so each registration states its signature to say which one it
    // means.
    c.Method("IsPressed", Oxbind::Overload<bool()>(&Selectable::IsPressed), Access::Protected);
    c.Method("IsPressed", Oxbind::Overload<bool(Ref<BaseEventData>)>(&Selectable::IsPressed), Access::Protected)
        .Attribute<System::ObsoleteAttribute>("Is Pressed no longer requires eventData");
    c.Method("IsHighlighted", &Selectable::IsHighlighted, Access::Protected);
    c.Method("UpdateSelectionState", &Selectable::UpdateSelectionState, Access::Protected);
    c.Method("OnSetProperty", &Selectable::OnSetProperty, Access::Private);
    c.Method("InternalEvaluateAndTransitionToSelectionState", &Selectable::InternalEvaluateAndTransitionToSelectionState, Access::Private);
    c.Method("EvaluateAndTransitionToSelectionState", &Selectable::EvaluateAndTransitionToSelectionState, Access::Private);
    c.Method("StartColorTween", &Selectable::StartColorTween, Access::Private);
    c.Method("DoSpriteSwap", &Selectable::DoSpriteSwap, Access::Private);
    c.Method("TriggerAnimation", &Selectable::TriggerAnimation, Access::Private);
    c.Method("Navigate", &Selectable::Navigate, Access::Private);
    c.Method("GetPointOnRectEdge", &Selectable::GetPointOnRectEdge, Access::Private);
}
