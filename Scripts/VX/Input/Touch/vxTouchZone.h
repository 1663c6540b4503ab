// The touch zones: script components that tell a touch button controller whether a screen point (in
// pixels from the bottom left) lies in them, through their own camera or the main camera. Without any
// camera, or without the shape they test, every kind reports outside, inverted or not.
#pragma once

#include "Scripts/QuarnEngine/Camera.h"
#include "Scripts/QuarnEngine/Collider2D.h"
#include "Scripts/QuarnEngine/Color.h"
#include "Scripts/QuarnEngine/MonoBehaviour.h"
#include "Scripts/QuarnEngine/Rect.h"
#include "Scripts/QuarnEngine/Vector2.h"
#include "Scripts/VX/Geometry/vxPolygon2DWithTransform.h"
#include "Scripts/VX/Geometry/vxRectangle.h"
#include "Scripts/VX/Geometry/vxScreenValues.h"

namespace vx
{
using Oxbind::Ref;

class vxTouchZoneBase : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(vxTouchZoneBase, QuarnEngine::MonoBehaviour)
public:
    using Camera = QuarnEngine::Camera;
    using Vector2 = QuarnEngine::Vector2;

    Ref<Camera> cameraComponent;

    // The zone's camera, else the main camera; either may be absent.
    Ref<Camera> GetCamera();
    bool ContainsScreenPoint(Vector2 a_f2ScreenPoint);

    virtual bool _ContainsScreenPoint(Vector2 a_f2ScreenPoint, Ref<Camera> a_rCamera) = 0;
    virtual void DisplayGizmos(Ref<Camera> a_rCamera);

private:
    void OnDrawGizmos();
};

class vxTouchZone_Collider2D : public vxTouchZoneBase
{
    OXBIND_CLASS(vxTouchZone_Collider2D, vxTouchZoneBase)
public:
    Ref<QuarnEngine::Collider2D> collider2DComponent;
    bool invertZone = false;

    // A point whose projection onto the collider's plane fails is outside, inverted or not.
    bool _ContainsScreenPoint(Vector2 a_f2ScreenPoint, Ref<Camera> a_rCamera) override;
};

class vxTouchZone_RectangleShape : public vxTouchZoneBase
{
    OXBIND_CLASS(vxTouchZone_RectangleShape, vxTouchZoneBase)
public:
    Ref<vxRectangleShape> rectangleShape;
    bool invertZone = false;

    bool _ContainsScreenPoint(Vector2 a_f2ScreenPoint, Ref<Camera> a_rCamera) override;
};

class vxTouchZone_ScreenRectangle : public vxTouchZoneBase
{
    OXBIND_CLASS(vxTouchZone_ScreenRectangle, vxTouchZoneBase)
public:
    Ref<vxScreenRectangle> screenRectangle;
    QuarnEngine::Color gizmoColor = QuarnEngine::Color(1.0F, 0.0F, 0.0F, 1.0F);

    // In pixels; the empty rectangle at (0, 0) without a screen rectangle.
    QuarnEngine::Rect GetScreenRectangle(Ref<Camera> a_rCamera);
    // Minimum edges inside, maximum edges outside.
    bool _ContainsScreenPoint(Vector2 a_f2ScreenPoint, Ref<Camera> a_rCamera) override;
    void DisplayGizmos(Ref<Camera> a_rCamera) override;
};

class vxTouchZone_TransformedPolygon : public vxTouchZoneBase
{
    OXBIND_CLASS(vxTouchZone_TransformedPolygon, vxTouchZoneBase)
public:
    Ref<vxPolygon2DWithTransform> polygon = Oxbind::New<vxPolygon2DWithTransform>(EPolygonPrimitive::Square);
    QuarnEngine::Color gizmoColor = QuarnEngine::Color(1.0F, 0.0F, 0.0F, 1.0F);

    // Tested as a convex polygon.
    bool _ContainsScreenPoint(Vector2 a_f2ScreenPoint, Ref<Camera> a_rCamera) override;
    void DisplayGizmos(Ref<Camera> a_rCamera) override;
};

class vxTouchZone_TransformedRectangle : public vxTouchZoneBase
{
    OXBIND_CLASS(vxTouchZone_TransformedRectangle, vxTouchZoneBase)
public:
    Ref<vxRectangle> rectangle;
    QuarnEngine::Color gizmoColor = QuarnEngine::Color(1.0F, 0.0F, 0.0F, 1.0F);

    // The rectangle lies in the local plane of the zone's own object.
    bool _ContainsScreenPoint(Vector2 a_f2ScreenPoint, Ref<Camera> a_rCamera) override;
    void DisplayGizmos(Ref<Camera> a_rCamera) override;
};
} // namespace vx
