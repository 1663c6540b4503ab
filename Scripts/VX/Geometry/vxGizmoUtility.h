// Scene-view gizmos: a box collider's box, a camera's view volume (a box when orthographic or asked
// to), and a screen rectangle just beyond a camera's near plane. Colour and matrix stay set.
#pragma once

#include "Scripts/QuarnEngine/Camera.h"
#include "Scripts/QuarnEngine/Collider.h"
#include "Scripts/QuarnEngine/Color.h"
#include "Scripts/QuarnEngine/MonoBehaviour.h"
#include "Scripts/QuarnEngine/Rect.h"

using Oxbind::Ref;

class BoxCollider2DGizmo : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(BoxCollider2DGizmo, QuarnEngine::MonoBehaviour)
public:
    Ref<QuarnEngine::BoxCollider> boxColliderComponent;
    QuarnEngine::Color gizmoColor = QuarnEngine::Color(0.0F, 1.0F, 0.0F, 1.0F);

private:
    void OnDrawGizmos();
};

class CameraGizmo : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(CameraGizmo, QuarnEngine::MonoBehaviour)
public:
    Ref<QuarnEngine::Camera> cameraComponent;
    bool alwaysDrawOrthographic = false;
    QuarnEngine::Color gizmoColor = QuarnEngine::Color(1.0F, 1.0F, 1.0F, 1.0F);

private:
    void OnDrawGizmos();
};

namespace vx
{
class vxGizmoUtility : public System::Object
{
    OXBIND_CLASS(vxGizmoUtility, System::Object)
public:
    // Nothing without a live camera.
    static void DrawScreenRectangleGizmo(QuarnEngine::Rect a_oScreenRectangle, QuarnEngine::Color a_oColor, Ref<QuarnEngine::Camera> a_rCamera);
};
} // namespace vx
