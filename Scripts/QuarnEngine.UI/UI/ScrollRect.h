// QuarnEngine.UI.ScrollRect: the scroll view. It moves a child rect (the content) inside its own rect
// (the view) by drags and the scroll wheel, pulls it back elastically, stops it at the edges or leaves
// it free past them, lets it glide after a drag, and keeps bound scrollbars in step both ways.
#pragma once

#include "Platform/Oxbind/Array.h"
#include "Scripts/QuarnEngine.UI/EventSystems/EventInterfaces.h"
#include "Scripts/QuarnEngine.UI/EventSystems/UIBehaviour.h"
#include "Scripts/QuarnEngine.UI/UI/CanvasUpdateRegistry.h"
#include "Scripts/QuarnEngine/Bounds.h"
#include "Scripts/QuarnEngine/Events/QuarnEvent.h"
#include "Scripts/QuarnEngine/Vector2.h"

namespace QuarnEngine
{
class RectTransform;
}

namespace QuarnEngine::UI
{
class Scrollbar;

// Content positions and speeds are in anchored units, the two bounds in the view's local space,
// and normalized positions run from 0 at the left or bottom to 1 at the right or top.
class ScrollRect : public EventSystems::UIBehaviour,
                   public EventSystems::IBeginDragHandler,
                   public EventSystems::IInitializePotentialDragHandler,
                   public EventSystems::IDragHandler,
                   public EventSystems::IEndDragHandler,
                   public EventSystems::IScrollHandler,
                   public ICanvasElement
{
    OXBIND_CLASS(ScrollRect, EventSystems::UIBehaviour)
public:
    using PointerEventData = EventSystems::PointerEventData;

    // The setting is serialized, so the numbers are part of saved data and must keep their
    // meaning.
    enum class MovementType : int32_t
    {
        // CalculateOffset reports no gap, so the content may be moved anywhere.
        Unrestricted = 0,
        // Overshoot is allowed but damped during a drag, and LateUpdate springs it back.
        Elastic = 1,
        // Wheel, drag and glide moves are cut off at the edge.
        Clamped = 2
    };

    // A concrete type for the generic event, with the normalized position as its argument.
    class ScrollRectEvent : public Events::QuarnEvent<Vector2>
    {
        OXBIND_CLASS(ScrollRectEvent, Events::QuarnEvent<Vector2>)
    public:
        ScrollRectEvent() = default;
    };

    ScrollRect();

    Ref<RectTransform> get_content() { return m_Content; }
    // Only stores the reference; the bounds and scrollbars follow at the next update.
    void set_content(Ref<RectTransform> value) { m_Content = value; }
    bool get_horizontal() { return m_Horizontal; }
    void set_horizontal(bool value) { m_Horizontal = value; }
    bool get_vertical() { return m_Vertical; }
    void set_vertical(bool value) { m_Vertical = value; }
    MovementType get_movementType() { return m_MovementType; }
    void set_movementType(MovementType value) { m_MovementType = value; }
    float get_elasticity() { return m_Elasticity; }
    void set_elasticity(float value) { m_Elasticity = value; }
    bool get_inertia() { return m_Inertia; }
    void set_inertia(bool value) { m_Inertia = value; }
    float get_decelerationRate() { return m_DecelerationRate; }
    void set_decelerationRate(float value) { m_DecelerationRate = value; }
    float get_scrollSensitivity() { return m_ScrollSensitivity; }
    void set_scrollSensitivity(float value) { m_ScrollSensitivity = value; }
    Ref<Scrollbar> get_horizontalScrollbar() { return m_HorizontalScrollbar; }
    void set_horizontalScrollbar(Ref<Scrollbar> value);
    Ref<Scrollbar> get_verticalScrollbar() { return m_VerticalScrollbar; }
    void set_verticalScrollbar(Ref<Scrollbar> value);
    Ref<ScrollRectEvent> get_onValueChanged() { return m_OnValueChanged; }
    void set_onValueChanged(Ref<ScrollRectEvent> value) { m_OnValueChanged = value; }
    Ref<RectTransform> get_viewRect();
    Vector2 get_velocity() { return m_Velocity; }
    // In units per second. A value set here lasts as a glide only with inertia on, or while an
    // elastic axis is springing back.
    void set_velocity(Vector2 value) { m_Velocity = value; }
    Vector2 get_normalizedPosition();
    void set_normalizedPosition(Vector2 value);
    float get_horizontalNormalizedPosition();
    void set_horizontalNormalizedPosition(float value) { SetNormalizedPosition(value, 0); }
    float get_verticalNormalizedPosition();
    void set_verticalNormalizedPosition(float value) { SetNormalizedPosition(value, 1); }

    // Does the same as the property setter, and serves as the method that the horizontal
    // scrollbar's listener is bound to.
    void SetHorizontalNormalizedPosition(float value) { SetNormalizedPosition(value, 0); }
    void SetVerticalNormalizedPosition(float value) { SetNormalizedPosition(value, 1); }

    virtual void Rebuild(CanvasUpdate executing) override;
    bool IsActive() override;
    virtual void StopMovement();
    virtual void OnScroll(Ref<PointerEventData> data) override;
    virtual void OnInitializePotentialDrag(Ref<PointerEventData> eventData) override;
    virtual void OnBeginDrag(Ref<PointerEventData> eventData) override;
    virtual void OnEndDrag(Ref<PointerEventData> eventData) override;
    virtual void OnDrag(Ref<PointerEventData> eventData) override;
    bool IsDestroyed() override { return UIBehaviour::IsDestroyed(); }
    Ref<Transform> get_transform() override { return Component::get_transform(); }

    static float RubberDelta(float overStretching, float viewSize);

protected:
    void OnEnable() override;
    void OnDisable() override;
    // Overriding this changes how wheel, drag and glide moves are applied, but not
    // SetNormalizedPosition, which writes the local position itself.
    virtual void SetContentAnchoredPosition(Vector2 position);
    virtual void LateUpdate();

private:
    void EnsureLayoutHasRebuilt();
    void UpdateScrollbars(Vector2 offset);
    void SetNormalizedPosition(float value, int32_t axis);
    void UpdatePrevData();
    void UpdateBounds();
    Bounds GetBounds();
    Vector2 CalculateOffset(Vector2 delta);
    void AddScrollbarListener(Ref<Scrollbar> scrollbar, int32_t axis);
    void RemoveScrollbarListener(Ref<Scrollbar> scrollbar, int32_t axis);

    Ref<RectTransform> m_Content;
    bool m_Horizontal = true;
    bool m_Vertical = true;
    MovementType m_MovementType = MovementType::Elastic;
    // Smoothing time of the spring, roughly in seconds; larger values return the content more
    // slowly.
    float m_Elasticity = 0.1f;
    bool m_Inertia = true;
    // The share of speed left after one second of gliding: 0 stops it at once and 1 never slows
    // it.
    float m_DecelerationRate = 0.135f;
    float m_ScrollSensitivity = 1.0f;
    Ref<Scrollbar> m_HorizontalScrollbar;
    Ref<Scrollbar> m_VerticalScrollbar;
    Ref<ScrollRectEvent> m_OnValueChanged;
    // The cursor at the start of the drag, in the view's local space; together with the content's
    // start position it is the fixed reference for OnDrag.
    Vector2 m_PointerStartLocalCursor = Vector2(0.0f, 0.0f);
    Vector2 m_ContentStartPosition = Vector2(0.0f, 0.0f);
    Ref<RectTransform> m_ViewRect;
    // Not the raw rect: after UpdateBounds, content smaller than the view is recorded as filling
    // it.
    Bounds m_ContentBounds;
    Bounds m_ViewBounds;
    Vector2 m_Velocity = Vector2(0.0f, 0.0f);
    // While true, LateUpdate neither springs nor glides, and samples the velocity instead if
    // inertia is on.
    bool m_Dragging = false;
    // This and the two bounds below form the snapshot that LateUpdate compares against to decide
    // whether to notify; UpdatePrevData sets them together.
    Vector2 m_PrevPosition = Vector2(0.0f, 0.0f);
    Bounds m_PrevContentBounds;
    Bounds m_PrevViewBounds;
    // Set by Rebuild and cleared on disable; until it is true, EnsureLayoutHasRebuilt forces a
    // canvas update.
    bool m_HasRebuiltLayout = false;
    // Scratch space for GetBounds, overwritten on each measurement, so its contents mean nothing
    // between calls.
    Ref<Oxbind::Array<Vector3>> m_Corners;
};
} // namespace QuarnEngine::UI
OXBIND_ENUM(QuarnEngine::UI::ScrollRect::MovementType)
