// QuarnEngine.UI.Slider: a value between a minimum and a maximum, optionally whole, shown by a fill
// (its anchors, or a filled image's amount) and a handle placed by its anchors. A press jumps the
// value to the pointer, or keeps the grab point when it lands on the handle; drags follow it.
#pragma once

#include "Scripts/QuarnEngine.UI/UI/CanvasUpdateRegistry.h"
#include "Scripts/QuarnEngine.UI/UI/Selectable.h"
#include "Scripts/QuarnEngine/Events/QuarnEvent.h"
#include "Scripts/QuarnEngine/RectTransform.h"

namespace QuarnEngine
{
// The forward declaration is enough because Camera appears here only inside Ref<Camera>, as a
// parameter of UpdateDrag.
class Camera;
}

namespace QuarnEngine::UI
{
// Selectable supplies the shared control behaviour. The two event interfaces bring in drags, and
// ICanvasElement lets the canvas registry call Rebuild.
class Slider : public Selectable, public EventSystems::IInitializePotentialDragHandler, public EventSystems::IDragHandler, public ICanvasElement
{
    OXBIND_CLASS(Slider, Selectable)
public:
    // The numbers are written out, so reordering the names would not change the value behind any
    // of them.
    enum class Direction : int32_t
    {
        LeftToRight = 0,
        RightToLeft = 1,
        BottomToTop = 2,
        TopToBottom = 3
    };
    // There is no field for the axis or for reversal. Both getters have to work from m_Direction:
    // LeftToRight and RightToLeft share Horizontal and differ only in which end the minimum sits
    // at.
    enum class Axis : int32_t
    {
        Horizontal = 0,
        Vertical = 1
    };

    class SliderEvent : public Events::QuarnEvent<float>
    {
        OXBIND_CLASS(SliderEvent, Events::QuarnEvent<float>)
    public:
        SliderEvent() = default;
    };

    Slider();

    Ref<RectTransform> get_fillRect() { return m_FillRect; }
    void set_fillRect(Ref<RectTransform> value);
    Ref<RectTransform> get_handleRect() { return m_HandleRect; }
    void set_handleRect(Ref<RectTransform> value);
    Direction get_direction() { return m_Direction; }
    void set_direction(Direction value);
    float get_minValue() { return m_MinValue; }
    void set_minValue(float value);
    float get_maxValue() { return m_MaxValue; }
    void set_maxValue(float value);
    bool get_wholeNumbers() { return m_WholeNumbers; }
    void set_wholeNumbers(bool value);
    float get_value();
    // Goes through Set rather than writing m_Value, so assigning the property and calling
    // Set(input) take the same path.
    void set_value(float value) { Set(value); }
    float get_normalizedValue();
    void set_normalizedValue(float value);
    Ref<SliderEvent> get_onValueChanged() { return m_OnValueChanged; }
    // Swaps the whole event object without a null check. Listeners added to the earlier object
    // stay with that object and do not move to the new one.
    void set_onValueChanged(Ref<SliderEvent> value) { m_OnValueChanged = value; }

    void Set(float input);
    // The flag lets a caller choose whether a change is reported to listeners.
    void Set(float input, bool sendCallback);
    void SetDirection(Direction direction, bool includeRectLayouts);

    virtual void Rebuild(CanvasUpdate executing) override;
    virtual void OnDrag(Ref<PointerEventData> eventData) override;
    virtual void OnInitializePotentialDrag(Ref<PointerEventData> eventData) override;
    // Selectable's side and ICanvasElement both declare this function, so one override serves
    // both. The UIBehaviour qualifier makes the call non-virtual; without it the function would
    // call itself without end.
    bool IsDestroyed() override { return UIBehaviour::IsDestroyed(); }
    // Forwards for the same reason as IsDestroyed, and needs the Component qualifier just as much.
    Ref<Transform> get_transform() override { return Component::get_transform(); }

    void OnPointerDown(Ref<PointerEventData> eventData) override;
    void OnMove(Ref<AxisEventData> eventData) override;
    Ref<Selectable> FindSelectableOnLeft() override;
    Ref<Selectable> FindSelectableOnRight() override;
    Ref<Selectable> FindSelectableOnUp() override;
    Ref<Selectable> FindSelectableOnDown() override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override;

private:
    float get_stepSize();
    Axis get_axis();
    bool get_reverseValue();
    void UpdateCachedReferences();
    void UpdateVisuals();
    void UpdateDrag(Ref<PointerEventData> eventData, Ref<Camera> cam);
    bool MayDrag(Ref<PointerEventData> eventData);

    Ref<RectTransform> m_FillRect;
    Ref<RectTransform> m_HandleRect;
    Direction m_Direction = Direction::LeftToRight;
    // The defaults give a range of 0 to 1 with m_Value at 1, so a new slider starts at its
    // maximum.
    float m_MinValue = 0.0f;
    float m_MaxValue = 1.0f;
    bool m_WholeNumbers = false;
    float m_Value = 1.0f;
    Ref<SliderEvent> m_OnValueChanged;
    // From here to m_HandleContainerRect the fields have no accessors, unlike m_FillRect and
    // m_HandleRect. They hold objects related to those two, so they must be kept in step when
    // either rect is replaced.
    Ref<Image> m_FillImage;
    Ref<Transform> m_FillTransform;
    Ref<RectTransform> m_FillContainerRect;
    Ref<Transform> m_HandleTransform;
    Ref<RectTransform> m_HandleContainerRect;
    Vector2 m_Offset = Vector2(0.0f, 0.0f);
    DrivenRectTransformTracker m_Tracker;
};
} // namespace QuarnEngine::UI
// Nested enums can be named only once Slider is complete, so both registrations follow the class
// and use full names outside the namespace.
OXBIND_ENUM(QuarnEngine::UI::Slider::Direction)
OXBIND_ENUM(QuarnEngine::UI::Slider::Axis)
