// QuarnEngine.RectTransform and RectTransformUtility: the stored anchoring read and set through the
// native rect transform, and the utilities, which take missing objects as their answers allow.
#include "Classes/Native/ValueTypeLayouts.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/RectTransform.h"
#include "Runtime/UI/RectTransformUtility.h"
#include "Scripts/QuarnEngine/Canvas.h"
#include "Scripts/QuarnEngine/RectTransform.h"

namespace
{
using RectSelf = ReadOnlyScriptingObjectOfType<UI::RectTransform>;

// The rectangle has only this getter in the file; scripts change it through the anchors, offsets
// and pivot bound below.
void RectTransform_CUSTOM_INTERNAL_get_rect(RectSelf self, Rectf& rect)
{
    rect = self.GetReference().GetRect();
}

// Each use produces a getter and setter pair. Name is pasted into the function names, so pivot
// gives RectTransform_CUSTOM_INTERNAL_get_pivot and RectTransform_CUSTOM_INTERNAL_set_pivot,
// calling GetPivot and SetPivot. These names must match the rows of the registration table.
#define QUARN_RECT_BINDINGS(Name, Getter, Setter)                                                   \
    void RectTransform_CUSTOM_INTERNAL_get_##Name(RectSelf self, Vector2f& value)                   \
    {                                                                                               \
        value = self.GetReference().Getter();                                                       \
    }                                                                                               \
    void RectTransform_CUSTOM_INTERNAL_set_##Name(RectSelf self, const Vector2f& value)             \
    {                                                                                               \
        self.GetReference().Setter(value);                                                          \
    }
// All five properties are Vector2f values, so a getter or setter paired with the wrong name would
// still compile.
QUARN_RECT_BINDINGS(anchorMin, GetAnchorMin, SetAnchorMin)
QUARN_RECT_BINDINGS(anchorMax, GetAnchorMax, SetAnchorMax)
QUARN_RECT_BINDINGS(anchoredPosition, GetAnchoredPosition, SetAnchoredPosition)
QUARN_RECT_BINDINGS(sizeDelta, GetSizeDelta, SetSizeDelta)
QUARN_RECT_BINDINGS(pivot, GetPivot, SetPivot)
#undef QUARN_RECT_BINDINGS

bool RectTransformUtility_CUSTOM_INTERNAL_CALL_RectangleContainsScreenPoint(ReadOnlyScriptingObjectOfType<UI::RectTransform> rect,
                                                                           const Vector2f& screenPoint,
                                                                           ReadOnlyScriptingObjectOfType<Camera> camera)
{
    // GetPtr lets a missing rectangle or camera through as null, and the utility decides the
    // answer. GetReference, used for the properties above, is meant for an object that must exist.
    return UI::PointInRectangle(screenPoint, rect.GetPtr(), camera.GetPtr());
}

// The element is taken as a plain Transform, so the caller need not have a rect transform. The
// result is written to output, while the point passed in stays unchanged.
void RectTransformUtility_CUSTOM_INTERNAL_CALL_PixelAdjustPoint(const Vector2f& point, ReadOnlyScriptingObjectOfType<Transform> element,
                                                                ReadOnlyScriptingObjectOfType<UI::Canvas> canvas, Vector2f& output)
{
    output = UI::PixelAdjustPoint(point, element.GetPtr(), canvas.GetPtr());
}

Rectf RectTransformUtility_CUSTOM_PixelAdjustRect(ReadOnlyScriptingObjectOfType<UI::RectTransform> rect,
                                                  ReadOnlyScriptingObjectOfType<UI::Canvas> canvas)
{
    // Here the rectangle is returned by value and not through a reference as in get_rect, so the
    // declared result and arguments have to agree with that.
    return UI::PixelAdjustRect(rect.GetPtr(), canvas.GetPtr());
}
} // namespace

// The functions made by the macro above are registered here too, although their full names are not
// spelled out in the source.
QUARN_ICALLS_RECTTRANSFORM(QUARN_DEFINE_ICALL_REGISTRAR)
