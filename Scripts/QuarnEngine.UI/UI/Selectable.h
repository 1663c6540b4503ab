// QuarnEngine.UI.Selectable: the base of the controls. It tracks whether a pointer is over the
// control, held down on it and whether it is selected, shows the resulting state by a colour tint,
// a sprite swap or animator triggers, and finds the neighbour that directional navigation moves to.
#pragma once

#include "Platform/Oxbind/List.h"
#include "Scripts/QuarnEngine.UI/EventSystems/EventInterfaces.h"
#include "Scripts/QuarnEngine.UI/EventSystems/UIBehaviour.h"
#include "Scripts/QuarnEngine.UI/UI/AnimationTriggers.h"
#include "Scripts/QuarnEngine.UI/UI/ColorBlock.h"
#include "Scripts/QuarnEngine.UI/UI/Navigation.h"
#include "Scripts/QuarnEngine.UI/UI/SpriteState.h"
#include "Scripts/QuarnEngine/Vector3.h"

namespace QuarnEngine
{
class Animator;
class CanvasGroup;
class RectTransform;
} // namespace QuarnEngine

namespace QuarnEngine::EventSystems
{
class BaseEventData;
}

namespace QuarnEngine::UI
{
class Graphic;
class Image;

class Selectable : public EventSystems::UIBehaviour,
                   public EventSystems::IPointerEnterHandler,
                   public EventSystems::IPointerExitHandler,
                   public EventSystems::IPointerDownHandler,
                   public EventSystems::IPointerUpHandler,
                   public EventSystems::ISelectHandler,
                   public EventSystems::IDeselectHandler,
                   public EventSystems::IMoveHandler
{
    OXBIND_CLASS(Selectable, EventSystems::UIBehaviour)
public:
    using SelectableList = System::Collections::Generic::List<Selectable>;
    using BaseEventData = EventSystems::BaseEventData;
    using PointerEventData = EventSystems::PointerEventData;
    using AxisEventData = EventSystems::AxisEventData;

    enum class Transition : int32_t
    {
        None = 0,
        ColorTint = 1,
        SpriteSwap = 2,
        Animation = 3
    };

    enum class SelectionState : int32_t
    {
        Normal = 0,
        Highlighted = 1,
        Pressed = 2,
        Disabled = 3
    };

    // Every enabled selectable in the order it was enabled: the live list, not a copy.
    static Ref<SelectableList> get_allSelectables();

    Navigation get_navigation() { return m_Navigation; }
    void set_navigation(Navigation value);
    Transition get_transition() { return m_Transition; }
    void set_transition(Transition value);
    ColorBlock get_colors() { return m_Colors; }
    void set_colors(ColorBlock value);
    SpriteState get_spriteState() { return m_SpriteState; }
    void set_spriteState(SpriteState value);
    Ref<AnimationTriggers> get_animationTriggers() { return m_AnimationTriggers; }
    void set_animationTriggers(Ref<AnimationTriggers> value);
    Ref<Graphic> get_targetGraphic() { return m_TargetGraphic; }
    void set_targetGraphic(Ref<Graphic> value);
    bool get_interactable() { return m_Interactable; }
    void set_interactable(bool value);
    // The target graphic when it is an image; writing stores it without re-evaluating.
    Ref<Image> get_image();
    void set_image(Ref<Image> value);
    // Looked up on every read.
    Ref<Animator> get_animator();

    virtual bool IsInteractable();
    // The best-scored interactable, navigable selectable in that world direction, or null.
    Ref<Selectable> FindSelectable(Vector3 dir);
    virtual Ref<Selectable> FindSelectableOnLeft();
    virtual Ref<Selectable> FindSelectableOnRight();
    virtual Ref<Selectable> FindSelectableOnUp();
    virtual Ref<Selectable> FindSelectableOnDown();

    void OnMove(Ref<AxisEventData> eventData) override;
    void OnPointerDown(Ref<PointerEventData> eventData) override;
    void OnPointerUp(Ref<PointerEventData> eventData) override;
    void OnPointerEnter(Ref<PointerEventData> eventData) override;
    void OnPointerExit(Ref<PointerEventData> eventData) override;
    void OnSelect(Ref<BaseEventData> eventData) override;
    void OnDeselect(Ref<BaseEventData> eventData) override;
    virtual void Select();

    // Where a direction from the rect's centre leaves it, in the rect's local space; the origin for null.
    static Vector3 GetPointOnRectEdge(Ref<RectTransform> rect, Vector2 dir);

    // Public: the run time constructs a scene's components through it.
    Selectable();

protected:
    SelectionState get_currentSelectionState() { return m_CurrentSelectionState; }
    virtual void InstantClearState();
    virtual void DoStateTransition(SelectionState state, bool instant);
    bool IsPressed();
    bool IsPressed(Ref<BaseEventData> eventData);
    bool IsHighlighted(Ref<BaseEventData> eventData);
    void UpdateSelectionState(Ref<BaseEventData> eventData);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnCanvasGroupChanged() override;
    void OnDidApplyAnimationProperties() override;

private:
    void OnSetProperty();
    void InternalEvaluateAndTransitionToSelectionState(bool instant);
    void EvaluateAndTransitionToSelectionState(Ref<BaseEventData> eventData);
    void StartColorTween(Color targetColor, bool instant);
    void DoSpriteSwap(Ref<Sprite> newSprite);
    void TriggerAnimation(Ref<System::String> triggername);
    void Navigate(Ref<AxisEventData> eventData, Ref<Selectable> sel);
    Ref<Selectable> FindSelectableIn(Vector3 localDirection, int32_t modeBit);

    Navigation m_Navigation;
    Transition m_Transition = Transition::ColorTint;
    ColorBlock m_Colors;
    SpriteState m_SpriteState;
    Ref<AnimationTriggers> m_AnimationTriggers;
    bool m_Interactable = true;
    Ref<Graphic> m_TargetGraphic;
    bool m_GroupsAllowInteraction = true;
    SelectionState m_CurrentSelectionState = SelectionState::Normal;
    Ref<System::Collections::Generic::List<CanvasGroup>> m_CanvasGroupCache;
    // The private properties' backing fields.
    bool isPointerInside = false;
    bool isPointerDown = false;
    bool hasSelection = false;

    static Ref<SelectableList> s_List;
};
} // namespace QuarnEngine::UI
OXBIND_ENUM(QuarnEngine::UI::Selectable::Transition)
OXBIND_ENUM(QuarnEngine::UI::Selectable::SelectionState)
