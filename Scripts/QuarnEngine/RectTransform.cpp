/*
 * Implements the layout side of a rectangle attached to a transform, and the helper class that
 * relates such rectangles to screen points and mirrors them. Anchors, pivot, anchored position and
 * size live in the engine: each getter has the engine fill a local value, and each setter sends a
 * whole vector back. Code that changes one axis therefore reads the vector, replaces one component
 * and writes it again. The screen helpers build on one another, from point to ray, to a hit on the
 * rect's plane, to a local point. The last part registers the enums, the delegate and the classes
 * with the binding.
 */
#include "Scripts/QuarnEngine/RectTransform.h"

#include "Platform/Oxbind/Attribute.h"
#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/ICall.h"
#include "Platform/Oxbind/String.h"
#include "Scripts/QuarnEngine/Camera.h"
#include "Scripts/QuarnEngine/Canvas.h"
#include "Scripts/QuarnEngine/Debug.h"
#include "Scripts/QuarnEngine/InternalCalls.h"
#include "Scripts/QuarnEngine/Markers.h"
#include "Scripts/QuarnEngine/Plane.h"
#include "Scripts/QuarnEngine/Quaternion.h"

using namespace Oxbind::Literals;
using Oxbind::Access;
using Oxbind::Array;
using Oxbind::ClassBuilder;
using Oxbind::Overload;
using Oxbind::Ref;
using QuarnEngine::Camera;
using QuarnEngine::Canvas;
using QuarnEngine::DrivenRectTransformTracker;
using QuarnEngine::DrivenTransformProperties;
using QuarnEngine::Plane;
using QuarnEngine::Ray;
using QuarnEngine::Rect;
using QuarnEngine::RectTransform;
using QuarnEngine::RectTransformUtility;
using QuarnEngine::Transform;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
namespace ICalls = QuarnEngine::ICalls;

namespace
{
// Turns a reference into the plain pointer the engine calls take, stepping down through
// QuarnEngine::Object to T. A null pointer stays null through the casts. There is no type check,
// so T must match the object.
template<class T>
T* Raw(const Ref<T>& object)
{
    return static_cast<T*>(static_cast<QuarnEngine::Object*>(object.GetObject()));
}

// Asks the object's own conversion to bool instead of comparing the reference with null, so the
// engine object type decides what counts as existing.
bool Exists(const Ref<QuarnEngine::Object>& object)
{
    return QuarnEngine::Object::op_Implicit(object);
}

// The null test comes first so that the length is not read from a null array. Longer arrays pass,
// and the corner methods then write only their first four slots.
bool ShortCornerArray(const Ref<Array<Vector3>>& corners)
{
    return corners == nullptr || corners->get_Length() < 4;
}
} // namespace

// ---- RectTransform -------------------------------------------------------------------------------
Ref<RectTransform::ReapplyDrivenProperties> RectTransform::reapplyDrivenProperties;

void RectTransform::add_reapplyDrivenProperties(Ref<ReapplyDrivenProperties> value)
{
    // Combine returns the new handler list and does not alter the old one, so the result has to be
    // stored. It also accepts the null field that stands before the first handler is added.
    reapplyDrivenProperties = System::Delegate::Combine(reapplyDrivenProperties, value);
}

void RectTransform::remove_reapplyDrivenProperties(Ref<ReapplyDrivenProperties> value)
{
    // Removing the last handler leaves the field null, which is why SendReapplyDrivenProperties
    // tests it before invoking.
    reapplyDrivenProperties = System::Delegate::Remove(reapplyDrivenProperties, value);
}

void RectTransform::SendReapplyDrivenProperties(Ref<RectTransform> driven)
{
    // The local copy makes the tested list the one invoked, even if a handler adds or removes
    // handlers during the call.
    Ref<ReapplyDrivenProperties> handlers = reapplyDrivenProperties;
    if (handlers != nullptr)
        handlers->Invoke(driven);
}

Rect RectTransform::get_rect()
{
    // Starts as the zero rect and is filled by the engine through its address. The result is a
    // snapshot; changing it does not touch the transform.
    Rect value;
    INTERNAL_get_rect(value);
    return value;
}

void RectTransform::INTERNAL_get_rect(Rect& value)
{
    ICalls::RectTransform_INTERNAL_get_rect(this, &value);
}

// Writes four members for one Vector2 property. With pivot as the name it defines get_pivot,
// set_pivot and their INTERNAL_ forms, which call the engine entries ending in the same name. The
// setter takes its vector by value, so the engine gets the address of a copy. A further property
// also needs its declarations, its engine entries and its lines in Bind.
#define QUARN_RECT_PROPERTY(Name)                                                                                          \
    Vector2 RectTransform::get_##Name()                                                                                    \
    {                                                                                                                      \
        Vector2 value;                                                                                                     \
        INTERNAL_get_##Name(value);                                                                                        \
        return value;                                                                                                      \
    }                                                                                                                      \
    void RectTransform::set_##Name(Vector2 value) { INTERNAL_set_##Name(value); }                                          \
    void RectTransform::INTERNAL_get_##Name(Vector2& value) { ICalls::RectTransform_INTERNAL_get_##Name(this, &value); }   \
    void RectTransform::INTERNAL_set_##Name(Vector2& value) { ICalls::RectTransform_INTERNAL_set_##Name(this, &value); }
QUARN_RECT_PROPERTY(anchorMin)
QUARN_RECT_PROPERTY(anchorMax)
QUARN_RECT_PROPERTY(anchoredPosition)
QUARN_RECT_PROPERTY(sizeDelta)
QUARN_RECT_PROPERTY(pivot)
#undef QUARN_RECT_PROPERTY

void RectTransform::GetLocalCorners(Ref<Array<Vector3>> fourCornersArray)
{
    if (ShortCornerArray(fourCornersArray))
    {
        QuarnEngine::Debug::LogError("Calling GetLocalCorners with an array that is null or has less than 4 elements."_s);
        return;
    }
    // Read once, so all four corners come from the same rect and the engine is asked a single
    // time.
    const Rect r = get_rect();
    const float x = r.get_x();
    const float y = r.get_y();
    const float xMax = r.get_xMax();
    const float yMax = r.get_yMax();
    Array<Vector3>& corners = *fourCornersArray;
    // The corners run around the outline, starting at the low x and low y, then up to the high y.
    // A rect at (-50, -20) of size 100 by 40 gives (-50, -20), (-50, 20), (50, 20), (50, -20).
    // Callers may rely on this order.
    corners[0] = Vector3(x, y, 0.0f);
    corners[1] = Vector3(x, yMax, 0.0f);
    corners[2] = Vector3(xMax, yMax, 0.0f);
    corners[3] = Vector3(xMax, y, 0.0f);
}

void RectTransform::GetWorldCorners(Ref<Array<Vector3>> fourCornersArray)
{
    // Checked here although GetLocalCorners checks as well: that method would only log and return,
    // and the loop below would still index the array.
    if (ShortCornerArray(fourCornersArray))
    {
        QuarnEngine::Debug::LogError("Calling GetWorldCorners with an array that is null or has less than 4 elements."_s);
        return;
    }
    GetLocalCorners(fourCornersArray);
    Ref<Transform> transform = get_transform();
    // The caller's array serves as working space: each slot holds a local corner until it is
    // overwritten with its world position. The corner order stays the same.
    for (int32_t i = 0; i < 4; ++i)
        (*fourCornersArray)[i] = transform->TransformPoint((*fourCornersArray)[i]);
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size)
{
    // Top and Bottom act on component 1, the other edges on component 0. The other axis keeps its
    // anchors, size and position throughout.
    const int32_t axis = edge == Edge::Top || edge == Edge::Bottom ? 1 : 0;
    const bool end = edge == Edge::Top || edge == Edge::Right;
    // Both anchors are put on the same parent edge, 1 for Top and Right and 0 for Left and Bottom.
    // With no span between them the parent's size drops out, so size can be stored directly as the
    // size delta.
    const float anchor = end ? 1.0f : 0.0f;
    Vector2 value = get_anchorMin();
    value.set_Item(axis, anchor);
    set_anchorMin(value);
    value = get_anchorMax();
    value.set_Item(axis, anchor);
    set_anchorMax(value);
    Vector2 sizeDelta = get_sizeDelta();
    sizeDelta.set_Item(axis, size);
    set_sizeDelta(sizeDelta);
    Vector2 position = get_anchoredPosition();
    // The anchored position places the pivot, so the part of the size between pivot and edge is
    // added to the inset. With inset 10, size 100 and pivot 0.25, the left edge gives 10 + 25 =
    // 35. The right edge gives -10 - 75 = -85, which puts the rect's right side at -10, inside the
    // parent.
    position.set_Item(axis, end ? -inset - size * (1.0f - get_pivot().get_Item(axis)) : inset + size * get_pivot().get_Item(axis));
    set_anchoredPosition(position);
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size)
{
    // The enum value is used as the component index, so Horizontal has to stay 0 and Vertical 1.
    const int32_t index = static_cast<int32_t>(axis);
    Vector2 sizeDelta = get_sizeDelta();
    const Vector2 parentSize = GetParentSize();
    // The size delta is what the rect has beyond the span of its anchors. With a parent 400 wide,
    // anchors at 0.25 and 0.75 and a wanted size of 300, it is 300 - 400 * 0.5 = 100. When the
    // anchors coincide or there is no parent rect, it is the size itself.
    sizeDelta.set_Item(index, size - parentSize.get_Item(index) * (get_anchorMax().get_Item(index) - get_anchorMin().get_Item(index)));
    set_sizeDelta(sizeDelta);
}

Vector2 RectTransform::GetParentSize()
{
    // A parent that is a plain Transform turns into null here and is treated like no parent, with
    // size zero.
    Ref<RectTransform> parent = Oxbind::As<RectTransform>(get_parent());
    if (!Exists(parent))
        return Vector2::get_zero();
    return parent->get_rect().get_size();
}

// ---- RectTransformUtility ------------------------------------------------------------------------
Ref<Array<Vector3>> RectTransformUtility::s_Corners = nullptr;

void RectTransformUtility::StaticConstructor()
{
    // Four slots, the least that the corner methods accept.
    s_Corners = Array<Vector3>::New(4);
}

bool RectTransformUtility::RectangleContainsScreenPoint(Ref<RectTransform> rect, Vector2 screenPoint, Ref<Camera> cam)
{
    // The screen point is a by-value copy, so the reference and address used further on do not
    // lead back to the caller's vector.
    return INTERNAL_CALL_RectangleContainsScreenPoint(rect, screenPoint, cam);
}

bool RectTransformUtility::INTERNAL_CALL_RectangleContainsScreenPoint(Ref<RectTransform> rect, Vector2& screenPoint, Ref<Camera> cam)
{
    return ICalls::RectTransformUtility_INTERNAL_CALL_RectangleContainsScreenPoint(Raw(rect), &screenPoint, Raw(cam));
}

Vector2 RectTransformUtility::PixelAdjustPoint(Vector2 point, Ref<Transform> elementTransform, Ref<Canvas> canvas)
{
    // Serves as the target the engine writes to; the overload with the output parameter does the
    // work and this one returns the result.
    Vector2 output;
    PixelAdjustPoint(point, elementTransform, canvas, output);
    return output;
}

void RectTransformUtility::PixelAdjustPoint(Vector2 point, Ref<Transform> elementTransform, Ref<Canvas> canvas, Vector2& output)
{
    INTERNAL_CALL_PixelAdjustPoint(point, elementTransform, canvas, output);
}

void RectTransformUtility::INTERNAL_CALL_PixelAdjustPoint(Vector2& point, Ref<Transform> elementTransform, Ref<Canvas> canvas,
                                                          Vector2& output)
{
    ICalls::RectTransformUtility_INTERNAL_CALL_PixelAdjustPoint(&point, Raw(elementTransform), Raw(canvas), &output);
}

Rect RectTransformUtility::PixelAdjustRect(Ref<RectTransform> rectTransform, Ref<Canvas> canvas)
{
    // The engine returns this rect by value and takes no vector by address, so there is no
    // INTERNAL_CALL_ step.
    return ICalls::RectTransformUtility_PixelAdjustRect(Raw(rectTransform), Raw(canvas));
}

Ray RectTransformUtility::ScreenPointToRay(Ref<Camera> cam, Vector2 screenPos)
{
    if (QuarnEngine::Object::op_Inequality(cam, nullptr))
        return cam->ScreenPointToRay(Vector3(screenPos.x, screenPos.y, 0.0f));
    // Without a camera the screen coordinates are taken as world x and y, unscaled, and the ray
    // starts at z = -100 along the forward direction.
    return Ray(Vector3(screenPos.x, screenPos.y, -100.0f), Vector3::get_forward());
}

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(Ref<RectTransform> rect, Vector2 screenPoint, Ref<Camera> cam,
                                                             Vector3& worldPoint)
{
    // Set before anything can fail, so a false result leaves a zero point and not an old value.
    // The camera may be null, but rect is dereferenced and must not be.
    worldPoint = Vector3::get_zero();
    const Ray ray = ScreenPointToRay(cam, screenPoint);
    // The plane is built from the rect's rotation and position alone and has no borders. A true
    // result means the ray met that plane, not that the point lies within the rect.
    const Plane plane(rect->get_rotation() * Vector3::get_back(), rect->get_position());
    float distance = 0.0f;
    if (!plane.Raycast(ray, distance))
        return false;
    // The distance runs along the ray's direction: from (2, 3, -100) along (0, 0, 1), a distance
    // of 100 gives (2, 3, 0).
    worldPoint = ray.get_origin() + ray.get_direction() * distance;
    return true;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(Ref<RectTransform> rect, Vector2 screenPoint, Ref<Camera> cam,
                                                             Vector2& localPoint)
{
    localPoint = Vector2::get_zero();
    Vector3 worldPoint;
    if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, cam, worldPoint))
        return false;
    // The hit is brought into the rect's own space and then reduced to two components, dropping
    // the depth. As above, it may lie outside the rect's edges.
    localPoint = Vector2::op_Implicit(rect->InverseTransformPoint(worldPoint));
    return true;
}

// Mirrors a rect along one axis, 0 for x and 1 for y, by changing its pivot and, unless
// keepPositioning is set, its position and anchors. The size is not touched. Running it twice with
// the same arguments restores the values, apart from rounding.
void RectTransformUtility::FlipLayoutOnAxis(Ref<RectTransform> rect, int32_t axis, bool keepPositioning, bool recursive)
{
    if (QuarnEngine::Object::op_Equality(rect, nullptr))
        return;
    if (recursive)
        for (int32_t i = 0; i < rect->get_childCount(); ++i)
        {
            // A child that is not a RectTransform is skipped together with everything below it.
            // Children are flipped with keepPositioning false, so they change sides within the
            // parent even when the parent itself stays in place.
            Ref<RectTransform> child = Oxbind::As<RectTransform>(rect->GetChild(i));
            if (QuarnEngine::Object::op_Inequality(child, nullptr))
                FlipLayoutOnAxis(child, axis, false, true);
        }
    Vector2 pivot = rect->get_pivot();
    // A pivot of 0.2 becomes 0.8; 0.5 stays.
    pivot.set_Item(axis, 1.0f - pivot.get_Item(axis));
    rect->set_pivot(pivot);
    if (keepPositioning)
        return;
    Vector2 position = rect->get_anchoredPosition();
    position.set_Item(axis, -position.get_Item(axis));
    rect->set_anchoredPosition(position);
    Vector2 anchorMin = rect->get_anchorMin();
    Vector2 anchorMax = rect->get_anchorMax();
    // Saved because anchorMin is overwritten before anchorMax needs its old value. The two also
    // trade roles, which keeps the minimum below the maximum: 0.1 and 0.4 become 0.6 and 0.9.
    const float oldMin = anchorMin.get_Item(axis);
    anchorMin.set_Item(axis, 1.0f - anchorMax.get_Item(axis));
    anchorMax.set_Item(axis, 1.0f - oldMin);
    rect->set_anchorMin(anchorMin);
    rect->set_anchorMax(anchorMax);
}

// Works like FlipLayoutOnAxis, with the same null test and the same walk over the children, but
// passes whole vectors through GetTransposed instead of mirroring one component.
void RectTransformUtility::FlipLayoutAxes(Ref<RectTransform> rect, bool keepPositioning, bool recursive)
{
    if (QuarnEngine::Object::op_Equality(rect, nullptr))
        return;
    if (recursive)
        for (int32_t i = 0; i < rect->get_childCount(); ++i)
        {
            Ref<RectTransform> child = Oxbind::As<RectTransform>(rect->GetChild(i));
            if (QuarnEngine::Object::op_Inequality(child, nullptr))
                FlipLayoutAxes(child, false, true);
        }
    rect->set_pivot(GetTransposed(rect->get_pivot()));
    // Pivot and size delta change even when keepPositioning is set; that flag only spares the
    // position and the anchors.
    rect->set_sizeDelta(GetTransposed(rect->get_sizeDelta()));
    if (keepPositioning)
        return;
    rect->set_anchoredPosition(GetTransposed(rect->get_anchoredPosition()));
    rect->set_anchorMin(GetTransposed(rect->get_anchorMin()));
    rect->set_anchorMax(GetTransposed(rect->get_anchorMax()));
}

// ---- Records -------------------------------------------------------------------------------------
OXBIND_DEFINE_ENUM(QuarnEngine::RectTransform, Edge)
{
    c.Value("Left", RectTransform::Edge::Left);
    c.Value("Right", RectTransform::Edge::Right);
    c.Value("Top", RectTransform::Edge::Top);
    c.Value("Bottom", RectTransform::Edge::Bottom);
}

OXBIND_DEFINE_ENUM(QuarnEngine::RectTransform, Axis)
{
    c.Value("Horizontal", RectTransform::Axis::Horizontal);
    c.Value("Vertical", RectTransform::Axis::Vertical);
}

OXBIND_DEFINE_ENUM(QuarnEngine, DrivenTransformProperties)
{
    using P = DrivenTransformProperties;
    // Marks the values as bits that may be combined, which is why group names such as Anchors or
    // Scale can stand beside the single ones.
    c.Attribute<System::FlagsAttribute>();
    c.Value("None", P::None);
    c.Value("All", P::All);
    c.Value("AnchoredPositionX", P::AnchoredPositionX);
    c.Value("AnchoredPositionY", P::AnchoredPositionY);
    c.Value("AnchoredPositionZ", P::AnchoredPositionZ);
    c.Value("Rotation", P::Rotation);
    c.Value("ScaleX", P::ScaleX);
    c.Value("ScaleY", P::ScaleY);
    c.Value("ScaleZ", P::ScaleZ);
    c.Value("AnchorMinX", P::AnchorMinX);
    c.Value("AnchorMinY", P::AnchorMinY);
    c.Value("AnchorMaxX", P::AnchorMaxX);
    c.Value("AnchorMaxY", P::AnchorMaxY);
    c.Value("SizeDeltaX", P::SizeDeltaX);
    c.Value("SizeDeltaY", P::SizeDeltaY);
    c.Value("PivotX", P::PivotX);
    c.Value("PivotY", P::PivotY);
    c.Value("AnchoredPosition", P::AnchoredPosition);
    c.Value("AnchoredPosition3D", P::AnchoredPosition3D);
    c.Value("Scale", P::Scale);
    c.Value("AnchorMin", P::AnchorMin);
    c.Value("AnchorMax", P::AnchorMax);
    c.Value("Anchors", P::Anchors);
    c.Value("SizeDelta", P::SizeDelta);
    c.Value("Pivot", P::Pivot);
}

OXBIND_DEFINE_CLASS(QuarnEngine::RectTransform, ReapplyDrivenProperties)
void RectTransform::ReapplyDrivenProperties::Bind(ClassBuilder<ReapplyDrivenProperties>& c)
{
    c.Sealed();
    // The signature has to match the call in SendReapplyDrivenProperties, which passes one
    // RectTransform and expects no result.
    c.DelegateInvoke<void, Ref<RectTransform>>();
    c.Method("BeginInvoke", &ReapplyDrivenProperties::BeginInvoke);
    c.Method("EndInvoke", &ReapplyDrivenProperties::EndInvoke);
}

OXBIND_DEFINE_CLASS(QuarnEngine, RectTransform)
void RectTransform::Bind(ClassBuilder<RectTransform>& c)
{
    c.StaticField("reapplyDrivenProperties", &RectTransform::reapplyDrivenProperties, Access::Private);
    c.Method("add_reapplyDrivenProperties", &RectTransform::add_reapplyDrivenProperties);
    c.Method("remove_reapplyDrivenProperties", &RectTransform::remove_reapplyDrivenProperties);
    // Registered without a setter: scripts change the rect through anchors, size delta and pivot.
    c.Property("rect", &RectTransform::get_rect);
    c.Property("anchorMin", &RectTransform::get_anchorMin, &RectTransform::set_anchorMin);
    c.Property("anchorMax", &RectTransform::get_anchorMax, &RectTransform::set_anchorMax);
    c.Property("anchoredPosition", &RectTransform::get_anchoredPosition, &RectTransform::set_anchoredPosition);
    c.Property("sizeDelta", &RectTransform::get_sizeDelta, &RectTransform::set_sizeDelta);
    c.Property("pivot", &RectTransform::get_pivot, &RectTransform::set_pivot);
    c.Method("SendReapplyDrivenProperties", &RectTransform::SendReapplyDrivenProperties, Access::Private);
    c.Method("GetLocalCorners", &RectTransform::GetLocalCorners);
    c.Method("GetWorldCorners", &RectTransform::GetWorldCorners);
    c.Method("SetInsetAndSizeFromParentEdge", &RectTransform::SetInsetAndSizeFromParentEdge);
    c.Method("SetSizeWithCurrentAnchors", &RectTransform::SetSizeWithCurrentAnchors);
    c.Method("GetParentSize", &RectTransform::GetParentSize, Access::Private);
    // The members that call the engine directly carry the WrapperlessIcall attribute and are
    // private; the public properties above go through them.
    c.Method("INTERNAL_get_rect", &RectTransform::INTERNAL_get_rect, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("INTERNAL_get_anchorMin", &RectTransform::INTERNAL_get_anchorMin, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("INTERNAL_set_anchorMin", &RectTransform::INTERNAL_set_anchorMin, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("INTERNAL_get_anchorMax", &RectTransform::INTERNAL_get_anchorMax, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("INTERNAL_set_anchorMax", &RectTransform::INTERNAL_set_anchorMax, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("INTERNAL_get_anchoredPosition", &RectTransform::INTERNAL_get_anchoredPosition, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("INTERNAL_set_anchoredPosition", &RectTransform::INTERNAL_set_anchoredPosition, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("INTERNAL_get_sizeDelta", &RectTransform::INTERNAL_get_sizeDelta, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("INTERNAL_set_sizeDelta", &RectTransform::INTERNAL_set_sizeDelta, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("INTERNAL_get_pivot", &RectTransform::INTERNAL_get_pivot, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("INTERNAL_set_pivot", &RectTransform::INTERNAL_set_pivot, Access::Private).Attribute<WrapperlessIcall>();
}

OXBIND_DEFINE_CLASS(QuarnEngine, RectTransformUtility)
void RectTransformUtility::Bind(ClassBuilder<RectTransformUtility>& c)
{
    // Abstract and sealed together are how .NET metadata describes a static class, which can be
    // neither created nor derived from.
    c.Abstract().Sealed();
    c.StaticField("s_Corners", &RectTransformUtility::s_Corners, Access::Private);
    c.Method("RectangleContainsScreenPoint", &RectTransformUtility::RectangleContainsScreenPoint);
    c.Method("INTERNAL_CALL_RectangleContainsScreenPoint", &RectTransformUtility::INTERNAL_CALL_RectangleContainsScreenPoint,
             Access::Private)
        .Attribute<WrapperlessIcall>();
    c.Method("PixelAdjustPoint", Overload<Vector2(Vector2, Ref<Transform>, Ref<Canvas>)>(&RectTransformUtility::PixelAdjustPoint));
    // Shares its script name with the overload above, so the full signature is needed to select
    // it, and only this one is private.
    c.Method("PixelAdjustPoint", Overload<void(Vector2, Ref<Transform>, Ref<Canvas>, Vector2&)>(&RectTransformUtility::PixelAdjustPoint),
             Access::Private);
    c.Method("INTERNAL_CALL_PixelAdjustPoint", &RectTransformUtility::INTERNAL_CALL_PixelAdjustPoint, Access::Private)
        .Attribute<WrapperlessIcall>();
    // Public and yet marked as an engine call, because PixelAdjustRect calls the engine itself.
    c.Method("PixelAdjustRect", &RectTransformUtility::PixelAdjustRect).Attribute<WrapperlessIcall>();
    c.Method("ScreenPointToWorldPointInRectangle", &RectTransformUtility::ScreenPointToWorldPointInRectangle);
    c.Method("ScreenPointToRay", &RectTransformUtility::ScreenPointToRay);
    c.Method("ScreenPointToLocalPointInRectangle", &RectTransformUtility::ScreenPointToLocalPointInRectangle);
    c.Method("FlipLayoutOnAxis", &RectTransformUtility::FlipLayoutOnAxis);
    c.Method("FlipLayoutAxes", &RectTransformUtility::FlipLayoutAxes);
    c.Method("GetTransposed", &RectTransformUtility::GetTransposed, Access::Private);
    // The static constructor: C# runs it before the class is first reached, and nothing reaches
    // the field before its record is made.
    StaticConstructor();
}

OXBIND_DEFINE_STRUCT(QuarnEngine, DrivenRectTransformTracker)
void DrivenRectTransformTracker::Bind(ClassBuilder<DrivenRectTransformTracker>& c)
{
    // Scripts get only these two methods; no field of the struct is registered.
    c.Method("Add", &DrivenRectTransformTracker::Add);
    c.Method("Clear", &DrivenRectTransformTracker::Clear);
}
