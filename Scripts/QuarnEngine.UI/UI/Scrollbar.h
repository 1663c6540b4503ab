// QuarnEngine.UI.Scrollbar: a handle that slides inside its parent rect. It holds a value and a handle
// size in 0..1, optionally stepped; drags move the handle, a press on the track pages towards the
// pointer once per rendered frame while held, and moves along its axis step the value.
#pragma once

#include "Platform/Oxbind/Coroutine.h"
#include "Scripts/QuarnEngine.UI/UI/CanvasUpdateRegistry.h"
#include "Scripts/QuarnEngine.UI/UI/Selectable.h"
#include "Scripts/QuarnEngine/Events/QuarnEvent.h"
#include "Scripts/QuarnEngine/RectTransform.h"

namespace QuarnEngine
{
// A declaration is enough here because the header only holds a Ref to it.
class Coroutine;
}

namespace QuarnEngine::UI
{
class Scrollbar : public Selectable,
                  public EventSystems::IBeginDragHandler,
                  public EventSystems::IInitializePotentialDragHandler,
                  public EventSystems::IDragHandler,
                  public ICanvasElement
{
    OXBIND_CLASS(Scrollbar, Selectable)
public:
    // The numbers are what the serialized direction field holds, so renumbering them would turn
    // bars in saved scenes.
    enum class Direction : int32_t
    {
        LeftToRight = 0,
        RightToLeft = 1,
        BottomToTop = 2,
        TopToBottom = 3
    };
    // The numbers double as vector component indices in UpdateVisuals, 0 for x and 1 for y, and
    // must stay that way.
    enum class Axis : int32_t
    {
        Horizontal = 0,
        Vertical = 1
    };

    class ScrollEvent : public Events::QuarnEvent<float>
    {
        OXBIND_CLASS(ScrollEvent, Events::QuarnEvent<float>)
    public:
        ScrollEvent() = default;
    };

    Scrollbar();

    Ref<RectTransform> get_handleRect() { return m_HandleRect; }
    void set_handleRect(Ref<RectTransform> value);
    Direction get_direction() { return m_Direction; }
    void set_direction(Direction value);
    // The stepped value.
    float get_value();
    // Raises the change event; code that must stay silent calls Set with sendCallback false.
    void set_value(float value) { Set(value); }
    float get_size() { return m_Size; }
    void set_size(float value);
    int32_t get_numberOfSteps() { return m_NumberOfSteps; }
    void set_numberOfSteps(int32_t value);
    Ref<ScrollEvent> get_onValueChanged() { return m_OnValueChanged; }
    // Swaps the whole event object, listeners included. Set invokes it unchecked, so it must not
    // be null.
    void set_onValueChanged(Ref<ScrollEvent> value) { m_OnValueChanged = value; }

    void Set(float input);
    // Without sendCallback the value is still clamped, stored and drawn, but no listener hears of
    // it.
    void Set(float input, bool sendCallback);
    // With includeRectLayouts the bar's own rect is flipped as well; without it only the handle's
    // anchors follow.
    void SetDirection(Direction direction, bool includeRectLayouts);

    virtual void Rebuild(CanvasUpdate executing) override;
    virtual void OnBeginDrag(Ref<PointerEventData> eventData) override;
    virtual void OnDrag(Ref<PointerEventData> eventData) override;
    virtual void OnInitializePotentialDrag(Ref<PointerEventData> eventData) override;
    // Answers the ICanvasElement call with the component's own state; get_transform below does the
    // same.
    bool IsDestroyed() override { return UIBehaviour::IsDestroyed(); }
    Ref<Transform> get_transform() override { return Component::get_transform(); }

    void OnPointerDown(Ref<PointerEventData> eventData) override;
    void OnPointerUp(Ref<PointerEventData> eventData) override;
    void OnMove(Ref<AxisEventData> eventData) override;
    Ref<Selectable> FindSelectableOnLeft() override;
    Ref<Selectable> FindSelectableOnRight() override;
    Ref<Selectable> FindSelectableOnUp() override;
    Ref<Selectable> FindSelectableOnDown() override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override;
    Ref<System::Collections::IEnumerator> ClickRepeat(Ref<PointerEventData> eventData);

private:
    float get_stepSize();
    Axis get_axis();
    bool get_reverseValue();
    void UpdateCachedReferences();
    void UpdateVisuals();
    void UpdateDrag(Ref<PointerEventData> eventData);
    bool MayDrag(Ref<PointerEventData> eventData);

    Ref<RectTransform> m_HandleRect;
    Direction m_Direction = Direction::LeftToRight;
    // The raw value in 0..1, not yet stepped. Read it through get_value unless the unstepped
    // number is wanted, as in Set.
    float m_Value = 1.0f;
    // Share of the track the handle covers, and also the distance of one page.
    float m_Size = 0.2f;
    // 0 or 1 means continuous; from 2 upwards the value snaps to that many positions, both ends
    // included.
    int32_t m_NumberOfSteps = 0;
    Ref<ScrollEvent> m_OnValueChanged;
    // The handle's parent, cached by UpdateCachedReferences; null means there is nothing to draw
    // or drag in.
    Ref<RectTransform> m_ContainerRect;
    // From the handle's centre to the point where it was grabbed, set anew by each accepted drag.
    Vector2 m_Offset = Vector2(0.0f, 0.0f);
    // Marks the handle's anchors as driven by this bar.
    DrivenRectTransformTracker m_Tracker;
    Ref<Coroutine> m_PointerDownRepeat;
    // Keeps ClickRepeat going: raised by a press, cleared by drag start, release and disable.
    bool isPointerDownAndNotDragging = false;
};
} // namespace QuarnEngine::UI
OXBIND_ENUM(QuarnEngine::UI::Scrollbar::Direction)
OXBIND_ENUM(QuarnEngine::UI::Scrollbar::Axis)
