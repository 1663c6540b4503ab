/*
 * Decides whether a screen point lies in a touch zone and draws the zones' gizmos.
 * ContainsScreenPoint picks a live camera, the zone's own or else the main one, and passes it to
 * the _ContainsScreenPoint of the concrete kind. OnDrawGizmos takes the same choice to
 * DisplayGizmos, so both paths stop early when there is no camera. The Bind functions register
 * each class's fields and methods by name.
 */
#include "Scripts/VX/Input/Touch/vxTouchZone.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/VX/Geometry/vxGizmoUtility.h"
#include "Scripts/VX/Utilities/vxGeometryUtilities.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using QuarnEngine::Object;
using namespace Oxbind::Literals;

namespace vx
{
Ref<vxTouchZoneBase::Camera> vxTouchZoneBase::GetCamera()
{
    if (Object::op_Implicit(cameraComponent))
        return cameraComponent;
    return Camera::get_main();
}

bool vxTouchZoneBase::ContainsScreenPoint(Vector2 a_f2ScreenPoint)
{
    // GetCamera's choice, with the zone's own camera tested for life once: controllers ask every
    // zone in every frame.
    if (Object::op_Implicit(cameraComponent))
        return _ContainsScreenPoint(a_f2ScreenPoint, cameraComponent);
    // The zone's own camera has already failed the test here, so only the main camera is left to
    // try.
    Ref<Camera> camera = Camera::get_main();
    // Stopping here means that a kind's own test, when reached through this method, is handed a
    // live camera.
    if (!Object::op_Implicit(camera))
        return false;
    return _ContainsScreenPoint(a_f2ScreenPoint, camera);
}

// Empty default for the kinds that draw nothing of their own, the collider and the rectangle
// shape.
void vxTouchZoneBase::DisplayGizmos(Ref<Camera>)
{
}

void vxTouchZoneBase::OnDrawGizmos()
{
    Ref<Camera> camera = GetCamera();
    if (Object::op_Implicit(camera))
        DisplayGizmos(camera);
}

bool vxTouchZone_Collider2D::_ContainsScreenPoint(Vector2 a_f2ScreenPoint, Ref<Camera> a_rCamera)
{
    // Without its collider the zone has no shape: outside, inverted or not.
    if (!Object::op_Implicit(collider2DComponent))
        return false;
    Vector2 projected;
    // The collider is tested in world space, so the screen point is first projected using the
    // collider's transform. A failed projection returns before the inversion below, which would
    // otherwise turn the miss into a hit.
    if (!vx2DUtility::ProjectScreenPointOn2DObjectInWorldSpace(collider2DComponent->get_transform(), a_rCamera, a_f2ScreenPoint, projected))
        return false;
    // The comparison works as an exclusive or: a hit counts when invertZone is false, a miss when
    // it is true. An overlapping point with invertZone set gives true != true, so it is outside.
    return collider2DComponent->OverlapPoint(projected) != invertZone;
}

bool vxTouchZone_RectangleShape::_ContainsScreenPoint(Vector2 a_f2ScreenPoint, Ref<Camera> a_rCamera)
{
    if (!Object::op_Implicit(rectangleShape))
        return false;
    // Inverts in the same way as the collider zone; the missing shape has been answered above, so
    // it is not inverted.
    return rectangleShape->Contains(a_rCamera, a_f2ScreenPoint) != invertZone;
}

QuarnEngine::Rect vxTouchZone_ScreenRectangle::GetScreenRectangle(Ref<Camera> a_rCamera)
{
    // The empty rectangle spares both callers a null check: no point can be at or above 0 and also
    // below 0, so the hit test answers false.
    if (screenRectangle == nullptr)
        return QuarnEngine::Rect();
    return screenRectangle->GetScreenRectangleInPixel(a_rCamera);
}

bool vxTouchZone_ScreenRectangle::_ContainsScreenPoint(Vector2 a_f2ScreenPoint, Ref<Camera> a_rCamera)
{
    // With a rectangle from x = 100 to x = 200, a point at 100 is inside and one at 200 is
    // outside, so two zones that share an edge do not both claim it.
    return GetScreenRectangle(a_rCamera).Contains(a_f2ScreenPoint);
}

void vxTouchZone_ScreenRectangle::DisplayGizmos(Ref<Camera> a_rCamera)
{
    // Uses the same pixel rectangle as the hit test, so the gizmo follows the area that is really
    // tested.
    vxGizmoUtility::DrawScreenRectangleGizmo(GetScreenRectangle(a_rCamera), gizmoColor, a_rCamera);
}

bool vxTouchZone_TransformedPolygon::_ContainsScreenPoint(Vector2 a_f2ScreenPoint, Ref<Camera> a_rCamera)
{
    // The field starts with a square but can be set to null, so the check has to come before the
    // call.
    return polygon != nullptr && polygon->ContainsAsConvex(a_f2ScreenPoint, a_rCamera);
}

void vxTouchZone_TransformedPolygon::DisplayGizmos(Ref<Camera>)
{
    if (polygon != nullptr)
        polygon->DisplayLinesGizmos(gizmoColor);
}

bool vxTouchZone_TransformedRectangle::_ContainsScreenPoint(Vector2 a_f2ScreenPoint, Ref<Camera> a_rCamera)
{
    // The zone's own transform is passed at every test, so the area follows the object; the
    // polygon call above passes no transform.
    return rectangle != nullptr && rectangle->Contains(get_transform(), a_rCamera, a_f2ScreenPoint);
}

void vxTouchZone_TransformedRectangle::DisplayGizmos(Ref<Camera>)
{
    if (rectangle != nullptr)
        rectangle->DisplayLinesGizmos(get_transform(), gizmoColor);
}
} // namespace vx

OXBIND_DEFINE_CLASS(vx, vxTouchZoneBase)
void vx::vxTouchZoneBase::Bind(ClassBuilder<vxTouchZoneBase>& c)
{
    using Z = vxTouchZoneBase;
    c.Abstract();
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/Input/Touch/TouchZone/vxTouchZoneBase"_s);
    c.Field("cameraComponent", &Z::cameraComponent);
    c.Method("GetCamera", &Z::GetCamera);
    c.Method("ContainsScreenPoint", &Z::ContainsScreenPoint);
    // Registered as abstract under the name that the concrete kinds repeat in their Override
    // calls; keep the spellings the same.
    c.Abstract("_ContainsScreenPoint", &Z::_ContainsScreenPoint);
    c.Virtual("DisplayGizmos", &Z::DisplayGizmos);
    c.Method("OnDrawGizmos", &Z::OnDrawGizmos, Access::Private);
}

OXBIND_DEFINE_CLASS(vx, vxTouchZone_Collider2D)
void vx::vxTouchZone_Collider2D::Bind(ClassBuilder<vxTouchZone_Collider2D>& c)
{
    using Z = vxTouchZone_Collider2D;
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/Input/Touch/TouchZone/vxTouchZone_Collider2D"_s);
    c.Field("collider2DComponent", &Z::collider2DComponent);
    c.Field("invertZone", &Z::invertZone);
    c.Override("_ContainsScreenPoint", &Z::_ContainsScreenPoint);
}

OXBIND_DEFINE_CLASS(vx, vxTouchZone_RectangleShape)
void vx::vxTouchZone_RectangleShape::Bind(ClassBuilder<vxTouchZone_RectangleShape>& c)
{
    using Z = vxTouchZone_RectangleShape;
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/Input/Touch/TouchZone/vxTouchZone_RectangleShape"_s);
    c.Field("rectangleShape", &Z::rectangleShape);
    c.Field("invertZone", &Z::invertZone);
    c.Override("_ContainsScreenPoint", &Z::_ContainsScreenPoint);
}

OXBIND_DEFINE_CLASS(vx, vxTouchZone_ScreenRectangle)
void vx::vxTouchZone_ScreenRectangle::Bind(ClassBuilder<vxTouchZone_ScreenRectangle>& c)
{
    using Z = vxTouchZone_ScreenRectangle;
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/Input/Touch/TouchZone/vxTouchZone_ScreenRectangle"_s);
    c.Field("screenRectangle", &Z::screenRectangle);
    c.Field("gizmoColor", &Z::gizmoColor);
    c.Method("GetScreenRectangle", &Z::GetScreenRectangle);
    c.Override("_ContainsScreenPoint", &Z::_ContainsScreenPoint);
    c.Override("DisplayGizmos", &Z::DisplayGizmos);
}

OXBIND_DEFINE_CLASS(vx, vxTouchZone_TransformedPolygon)
void vx::vxTouchZone_TransformedPolygon::Bind(ClassBuilder<vxTouchZone_TransformedPolygon>& c)
{
    using Z = vxTouchZone_TransformedPolygon;
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/Input/Touch/TouchZone/vxTouchZone_TransformedPolygon"_s);
    c.Field("polygon", &Z::polygon);
    c.Field("gizmoColor", &Z::gizmoColor);
    c.Override("_ContainsScreenPoint", &Z::_ContainsScreenPoint);
    c.Override("DisplayGizmos", &Z::DisplayGizmos);
}

OXBIND_DEFINE_CLASS(vx, vxTouchZone_TransformedRectangle)
void vx::vxTouchZone_TransformedRectangle::Bind(ClassBuilder<vxTouchZone_TransformedRectangle>& c)
{
    using Z = vxTouchZone_TransformedRectangle;
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/Input/Touch/TouchZone/vxTouchZone_TransformedRectangle"_s);
    c.Field("rectangle", &Z::rectangle);
    c.Field("gizmoColor", &Z::gizmoColor);
    c.Override("_ContainsScreenPoint", &Z::_ContainsScreenPoint);
    c.Override("DisplayGizmos", &Z::DisplayGizmos);
}
