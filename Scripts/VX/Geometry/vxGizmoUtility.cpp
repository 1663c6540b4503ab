/*
 * Draws editor outlines for a box collider, a camera's view volume and a screen rectangle. The two
 * components work in the local space of the object they show, by handing its matrix to Gizmos; the
 * static helper computes world positions itself and leaves the matrix alone.
 */
#include "Scripts/VX/Geometry/vxGizmoUtility.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/Gizmos.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using QuarnEngine::Camera;
using QuarnEngine::Gizmos;
using QuarnEngine::Object;
using QuarnEngine::Vector3;

void BoxCollider2DGizmo::OnDrawGizmos()
{
    // An assigned collider wins over one on the same object. The result is not stored, so a
    // collider added or swapped later is picked up at the next draw.
    Ref<QuarnEngine::BoxCollider> collider = Object::op_Implicit(boxColliderComponent) ? boxColliderComponent : GetComponent<QuarnEngine::BoxCollider>();
    if (!Object::op_Implicit(collider))
        return;
    Gizmos::set_color(gizmoColor);
    // The collider's centre and size are local values; this matrix adds the object's position,
    // rotation and scale.
    Gizmos::set_matrix(collider->get_transform()->get_localToWorldMatrix());
    Gizmos::DrawWireCube(collider->get_center(), collider->get_size());
}

void CameraGizmo::OnDrawGizmos()
{
    Ref<Camera> camera = Object::op_Implicit(cameraComponent) ? cameraComponent : GetComponent<Camera>();
    if (!Object::op_Implicit(camera))
        return;
    Gizmos::set_color(gizmoColor);
    Gizmos::set_matrix(camera->get_transform()->get_localToWorldMatrix());
    const float nearPlane = camera->get_nearClipPlane();
    const float farPlane = camera->get_farClipPlane();
    if (alwaysDrawOrthographic || camera->get_orthographic())
    {
        const float size = camera->get_orthographicSize();
        // The orthographic size is half the height. With near 1, far 101, size 5 and aspect 2 the
        // box is centred at z = 1 + 100 / 2 = 51 and measures 20 x 10 x 100.
        Gizmos::DrawWireCube(Vector3(0.0F, 0.0F, nearPlane + (farPlane - nearPlane) / 2.0F),
                             Vector3(camera->get_aspect() * size * 2.0F, size * 2.0F, farPlane - nearPlane));
        return;
    }
    // The tip is at the local origin because the matrix already places it at the camera.
    Gizmos::DrawFrustum(Vector3::get_zero(), camera->get_fieldOfView(), farPlane, nearPlane, camera->get_aspect());
}

void vx::vxGizmoUtility::DrawScreenRectangleGizmo(QuarnEngine::Rect a_oScreenRectangle, QuarnEngine::Color a_oColor, Ref<Camera> a_rCamera)
{
    if (!QuarnEngine::Object::op_Implicit(a_rCamera))
        return;
    const float nearPlane = a_rCamera->get_nearClipPlane();
    // A thousandth of the view depth past the near plane, so that the lines are not clipped by it:
    // near 0.3 and far 1000.3 give 0.3 + 1 = 1.3.
    const float depth = nearPlane + (a_rCamera->get_farClipPlane() - nearPlane) * 0.001F;
    const QuarnEngine::Rect& r = a_oScreenRectangle;
    // Screen points are in pixels, and their z is the distance from the camera.
    const Vector3 bottomLeft = a_rCamera->ScreenToWorldPoint(Vector3(r.get_xMin(), r.get_yMin(), depth));
    const Vector3 bottomRight = a_rCamera->ScreenToWorldPoint(Vector3(r.get_xMax(), r.get_yMin(), depth));
    const Vector3 topRight = a_rCamera->ScreenToWorldPoint(Vector3(r.get_xMax(), r.get_yMax(), depth));
    const Vector3 topLeft = a_rCamera->ScreenToWorldPoint(Vector3(r.get_xMin(), r.get_yMax(), depth));
    // The corners are world positions, so the lines land on the rectangle only while the gizmo
    // matrix is the identity.
    Gizmos::set_color(a_oColor);
    Gizmos::DrawLine(topLeft, topRight);
    Gizmos::DrawLine(topRight, bottomRight);
    Gizmos::DrawLine(bottomRight, bottomLeft);
    Gizmos::DrawLine(bottomLeft, topLeft);
}

OXBIND_DEFINE_CLASS(, BoxCollider2DGizmo)
void BoxCollider2DGizmo::Bind(ClassBuilder<BoxCollider2DGizmo>& c)
{
    c.Field("boxColliderComponent", &BoxCollider2DGizmo::boxColliderComponent);
    c.Field("gizmoColor", &BoxCollider2DGizmo::gizmoColor);
    c.Method("OnDrawGizmos", &BoxCollider2DGizmo::OnDrawGizmos, Access::Private);
}

OXBIND_DEFINE_CLASS(, CameraGizmo)
void CameraGizmo::Bind(ClassBuilder<CameraGizmo>& c)
{
    c.Field("cameraComponent", &CameraGizmo::cameraComponent);
    c.Field("alwaysDrawOrthographic", &CameraGizmo::alwaysDrawOrthographic);
    c.Field("gizmoColor", &CameraGizmo::gizmoColor);
    c.Method("OnDrawGizmos", &CameraGizmo::OnDrawGizmos, Access::Private);
}

OXBIND_DEFINE_CLASS(vx, vxGizmoUtility)
void vx::vxGizmoUtility::Bind(ClassBuilder<vxGizmoUtility>& c)
{
    c.Method("DrawScreenRectangleGizmo", &vxGizmoUtility::DrawScreenRectangleGizmo);
}
