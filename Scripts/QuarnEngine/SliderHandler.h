// QuarnEngine.SliderHandler: one immediate-mode slider for one GUI event (thumb drags, trough page
// repeats, drawing), built afresh by every GUI.Slider call; SliderState the per-control drag state
// that outlives it.
#pragma once

#include "Scripts/QuarnEngine/GUIStyle.h"
#include "Scripts/QuarnEngine/Rect.h"

namespace QuarnEngine
{
using Oxbind::Ref;

class SliderState : public System::Object
{
    OXBIND_CLASS(SliderState, System::Object)
public:
    SliderState() = default;
    float dragStartPos = 0;
    float dragStartValue = 0;
    bool isDragging = false;
};

// A value built on the stack of GUI.Slider; its style references live there, where the collector looks.
struct SliderHandler
{
    SliderHandler(Rect position, float currentValue, float size, float start, float end, Ref<GUIStyle> slider,
                  Ref<GUIStyle> thumb, bool horiz, int32_t id);
    float Handle();

    Rect position;
    float currentValue;
    float size;
    float start;
    float end;
    Ref<GUIStyle> slider;
    Ref<GUIStyle> thumb;
    bool horiz;
    int32_t id;

private:
    float OnMouseDown();
    float OnMouseDrag();
    float OnMouseUp();
    float OnRepaint();
    bool IsEmptySlider() const { return start == end; }
    float MinValue() const;
    float MaxValue() const;
    float Clamp(float value) const;
    float ClampedCurrentValue() const { return Clamp(currentValue); }
    float ThumbSize();
    float ValuesPerPixel();
    float MousePosition();
    Rect ThumbRect();
    Rect ThumbSelectionRect();
    float ValueForCurrentMousePosition();
    int32_t CurrentScrollTroughSide();
    float PageUpMovementBound();
    float PageMovementValue();
    bool SupportsPageMovements();
    Ref<SliderState> State();
    void StartDraggingWithValue(float dragStartValue);
};
} // namespace QuarnEngine
