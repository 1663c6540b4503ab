// QuarnEngine.Collision and ContactPoint: what a 3D collision handler receives. The physics module
// fills them field by field in declaration order, as seen from the receiver's side.
#pragma once

#include "Platform/Oxbind/Array.h"
#include "Scripts/QuarnEngine/Vector3.h"

namespace QuarnEngine
{
using Oxbind::Ref;
class Collider;
class Rigidbody;

struct ContactPoint
{
    Vector3 m_Point;
    Vector3 m_Normal;
    Ref<Collider> m_ThisCollider;
    Ref<Collider> m_OtherCollider;

    Vector3 get_point() const { return m_Point; }
    // From the other collider towards the receiver's own.
    Vector3 get_normal() const { return m_Normal; }
    Ref<Collider> get_thisCollider() const { return m_ThisCollider; }
    Ref<Collider> get_otherCollider() const { return m_OtherCollider; }

    OXBIND_STRUCT(ContactPoint)
};

class Collision : public System::Object
{
    OXBIND_CLASS(Collision, System::Object)
public:
    Vector3 get_relativeVelocity() const { return m_RelativeVelocity; }
    // The other side's body (null without one) and collider.
    Ref<Rigidbody> get_rigidbody() const { return m_Rigidbody; }
    Ref<Collider> get_collider() const { return m_Collider; }
    Ref<Oxbind::Array<ContactPoint>> get_contacts() const { return m_Contacts; }

    Vector3 m_RelativeVelocity;
    Ref<Rigidbody> m_Rigidbody;
    Ref<Collider> m_Collider;
    Ref<Oxbind::Array<ContactPoint>> m_Contacts;
};
} // namespace QuarnEngine
