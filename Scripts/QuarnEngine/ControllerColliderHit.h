// QuarnEngine.ControllerColliderHit: what "OnControllerColliderHit" receives for each shape a
// character controller touched during a move. The controller fills it field by field in
// declaration order.
#pragma once

#include "Scripts/QuarnEngine/Vector3.h"

namespace QuarnEngine
{
using Oxbind::Ref;
class Collider;

class ControllerColliderHit : public System::Object
{
    OXBIND_CLASS(ControllerColliderHit, System::Object)
public:
    // The moving controller (its proxy is a Collider: scripts have no class of its own yet).
    Ref<Collider> get_controller() const { return m_Controller; }
    Ref<Collider> get_collider() const { return m_Collider; }
    Vector3 get_point() const { return m_Point; }
    Vector3 get_normal() const { return m_Normal; }
    Vector3 get_moveDirection() const { return m_MoveDirection; }
    float get_moveLength() const { return m_MoveLength; }

    Ref<Collider> m_Controller;
    Ref<Collider> m_Collider;
    Vector3 m_Point;
    Vector3 m_Normal;
    Vector3 m_MoveDirection;
    float m_MoveLength = 0.0f;
    bool m_Push = false;
};
} // namespace QuarnEngine
