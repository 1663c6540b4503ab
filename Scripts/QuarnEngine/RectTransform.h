// QuarnEngine.RectTransform, RectTransformUtility, DrivenRectTransformTracker and
// DrivenTransformProperties: the canvas's transform placed by anchors, pivot and size. The anchoring
// lives in the engine; corners, edge insets, sizes along an axis, screen rays and the layout flips
// are script-side over the five properties.
#pragma once

#include "Platform/Oxbind/Array.h"
#include "Platform/Oxbind/AsyncResult.h"
#include "Platform/Oxbind/Delegate.h"
#include "Scripts/QuarnEngine/Component.h"
#include "Scripts/QuarnEngine/Ray.h"
#include "Scripts/QuarnEngine/Rect.h"
#include "Scripts/QuarnEngine/Vector2.h"
#include "Scripts/QuarnEngine/Vector3.h"

namespace QuarnEngine
{
// Camera and Canvas appear below only inside Ref parameters, so forward declarations are enough
// and the header need not include theirs.
class Camera;
class Canvas;

class RectTransform : public Transform
{
    OXBIND_CLASS(RectTransform, Transform)
public:
    // Left and Right (0 and 1) are the horizontal edges, Top and Bottom (2 and 3) the vertical
    // ones. Top comes before Bottom, so a larger value does not mean a higher edge.
    enum class Edge : int32_t
    {
        Left = 0,
        Right = 1,
        Top = 2,
        Bottom = 3
    };
    enum class Axis : int32_t
    {
        Horizontal = 0,
        Vertical = 1
    };

    // delegate void ReapplyDrivenProperties(RectTransform driven);
    class ReapplyDrivenProperties final : public System::MulticastDelegate
    {
        OXBIND_CLASS(ReapplyDrivenProperties, System::MulticastDelegate)
    public:
        void Invoke(Ref<RectTransform> driven) { InvokeTyped<void>(driven); }
        // The parameter order changes on the way in: the delegate's own argument comes first in
        // this signature but last in the Oxbind call, after the callback and the state object.
        Ref<System::IAsyncResult> BeginInvoke(Ref<RectTransform> driven, Ref<System::AsyncCallback> callback, Ref<System::Object> object)
        {
            return Oxbind::BeginInvoke(this, callback, object, driven);
        }
        void EndInvoke(Ref<System::IAsyncResult> result) { Oxbind::EndInvoke<void>(this, result); }
    };

    // Subscription is static: a handler is added once for the whole class and learns which
    // transform is meant from the argument it is invoked with.
    static void add_reapplyDrivenProperties(Ref<ReapplyDrivenProperties> value);
    static void remove_reapplyDrivenProperties(Ref<ReapplyDrivenProperties> value);

    Rect get_rect();
    Vector2 get_anchorMin();
    void set_anchorMin(Vector2 value);
    Vector2 get_anchorMax();
    void set_anchorMax(Vector2 value);
    Vector2 get_anchoredPosition();
    void set_anchoredPosition(Vector2 value);
    Vector2 get_sizeDelta();
    void set_sizeDelta(Vector2 value);
    Vector2 get_pivot();
    void set_pivot(Vector2 value);

    // Bottom-left, top-left, top-right, bottom-right; a null or short array logs and changes nothing.
    void GetLocalCorners(Ref<Oxbind::Array<Vector3>> fourCornersArray);
    void GetWorldCorners(Ref<Oxbind::Array<Vector3>> fourCornersArray);
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);
    void SetSizeWithCurrentAnchors(Axis axis, float size);

private:
    static void SendReapplyDrivenProperties(Ref<RectTransform> driven);
    // Takes no argument and returns a size by value, so the parent is found from this transform on
    // each call.
    Vector2 GetParentSize();

    // The internal calls behind the value-type properties.
    void INTERNAL_get_rect(Rect& value);
    // Getters and setters alike pass the vector by non-const reference. A setter therefore needs a
    // named variable, such as its own by-value parameter, because a temporary does not bind to
    // Vector2&.
    void INTERNAL_get_anchorMin(Vector2& value);
    void INTERNAL_set_anchorMin(Vector2& value);
    void INTERNAL_get_anchorMax(Vector2& value);
    void INTERNAL_set_anchorMax(Vector2& value);
    void INTERNAL_get_anchoredPosition(Vector2& value);
    void INTERNAL_set_anchoredPosition(Vector2& value);
    void INTERNAL_get_sizeDelta(Vector2& value);
    void INTERNAL_set_sizeDelta(Vector2& value);
    void INTERNAL_get_pivot(Vector2& value);
    void INTERNAL_set_pivot(Vector2& value);

    // One delegate shared by all RectTransforms, private so that outside code reaches it through
    // the static add and remove pair.
    static Ref<ReapplyDrivenProperties> reapplyDrivenProperties;
};

// A static class.
class RectTransformUtility final : public System::Object
{
    OXBIND_CLASS(RectTransformUtility, System::Object)
public:
    // A null rect contains every point.
    static bool RectangleContainsScreenPoint(Ref<RectTransform> rect, Vector2 screenPoint, Ref<Camera> cam);
    static Vector2 PixelAdjustPoint(Vector2 point, Ref<Transform> elementTransform, Ref<Canvas> canvas);
    static Rect PixelAdjustRect(Ref<RectTransform> rectTransform, Ref<Canvas> canvas);
    static bool ScreenPointToWorldPointInRectangle(Ref<RectTransform> rect, Vector2 screenPoint, Ref<Camera> cam, Vector3& worldPoint);
    // Without a camera: from (x, y, -100) along +z.
    static Ray ScreenPointToRay(Ref<Camera> cam, Vector2 screenPos);
    static bool ScreenPointToLocalPointInRectangle(Ref<RectTransform> rect, Vector2 screenPoint, Ref<Camera> cam, Vector2& localPoint);
    // Children are always flipped without keeping their positioning.
    static void FlipLayoutOnAxis(Ref<RectTransform> rect, int32_t axis, bool keepPositioning, bool recursive);
    static void FlipLayoutAxes(Ref<RectTransform> rect, bool keepPositioning, bool recursive);

private:
    // Overloads the public function of the same name. The result goes into a fourth parameter
    // because C++ cannot overload on return type alone.
    static void PixelAdjustPoint(Vector2 point, Ref<Transform> elementTransform, Ref<Canvas> canvas, Vector2& output);
    // Swaps the two components: (3, 5) becomes (5, 3), and a second call restores the input.
    static Vector2 GetTransposed(Vector2 input) { return Vector2(input.y, input.x); }
    static bool INTERNAL_CALL_RectangleContainsScreenPoint(Ref<RectTransform> rect, Vector2& screenPoint, Ref<Camera> cam);
    static void INTERNAL_CALL_PixelAdjustPoint(Vector2& point, Ref<Transform> elementTransform, Ref<Canvas> canvas, Vector2& output);
    static void StaticConstructor();

    // Static, so whatever uses this array shares the same elements, and a later use can overwrite
    // corners written by an earlier one.
    static Ref<Oxbind::Array<Vector3>> s_Corners;
};

// A set of bit flags: single bits run from 2 to 32768, and the last entries are sums of them.
// Being an enum class, it has no built-in | operator, so combining values in C++ takes a cast or
// an operator defined for it.
enum class DrivenTransformProperties : int32_t
{
    None = 0,
    // -1 sets all 32 bits, which is more than the named ones: those from 2 to 32768 add up to
    // 65534. An OR of the named flags therefore does not compare equal to All.
    All = -1,
    AnchoredPositionX = 2,
    AnchoredPositionY = 4,
    AnchoredPositionZ = 8,
    Rotation = 16,
    ScaleX = 32,
    ScaleY = 64,
    ScaleZ = 128,
    AnchorMinX = 256,
    AnchorMinY = 512,
    AnchorMaxX = 1024,
    AnchorMaxY = 2048,
    SizeDeltaX = 4096,
    SizeDeltaY = 8192,
    PivotX = 16384,
    PivotY = 32768,
    // 2 + 4, the X and Y bits. AnchoredPosition3D adds the Z bit: 6 + 8 = 14.
    AnchoredPosition = 6,
    AnchoredPosition3D = 14,
    Scale = 224,
    AnchorMin = 768,
    AnchorMax = 3072,
    // AnchorMin and AnchorMax together: 768 + 3072 = 3840. A new single flag must take an unused
    // bit, or these sums would start to include it.
    Anchors = 3840,
    SizeDelta = 12288,
    Pivot = 49152
};

// The UI library declares what its layout drives; nothing is kept.
struct DrivenRectTransformTracker
{
    // The parameters are unnamed because the body ignores them. Callers may pair Add and Clear in
    // any order, since neither changes anything.
    void Add(Ref<QuarnEngine::Object>, Ref<RectTransform>, DrivenTransformProperties) {}
    void Clear() {}
    OXBIND_STRUCT(DrivenRectTransformTracker)
};
} // namespace QuarnEngine

OXBIND_ENUM(QuarnEngine::RectTransform::Edge)
OXBIND_ENUM(QuarnEngine::RectTransform::Axis)
OXBIND_ENUM(QuarnEngine::DrivenTransformProperties)
