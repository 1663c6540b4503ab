// QuarnEngine.Collision2D and ContactPoint2D: what a 2D collision handler receives. The 2D physics
// fills them field by field in declaration order, its own side first.
#pragma once

#include "Platform/Oxbind/Array.h"
#include "Scripts/QuarnEngine/Vector2.h"

namespace QuarnEngine
{
using Oxbind::Ref;
class Collider2D;
class Rigidbody2D;

struct ContactPoint2D
{
    Vector2 m_Point;
    Vector2 m_Normal;
    Ref<Collider2D> m_Collider;
    Ref<Collider2D> m_OtherCollider;

    Vector2 get_point() const { return m_Point; }
    // From the other collider towards the receiver's own.
    Vector2 get_normal() const { return m_Normal; }
    Ref<Collider2D> get_collider() const { return m_Collider; }
    Ref<Collider2D> get_otherCollider() const { return m_OtherCollider; }

    OXBIND_STRUCT(ContactPoint2D)
};

class Collision2D : public System::Object
{
    OXBIND_CLASS(Collision2D, System::Object)
public:
    // The other side's body (null without one) and collider.
    Ref<Rigidbody2D> get_rigidbody() const { return m_Rigidbody; }
    Ref<Collider2D> get_collider() const { return m_Collider; }
    Ref<Oxbind::Array<ContactPoint2D>> get_contacts() const { return m_Contacts; }
    Vector2 get_relativeVelocity() const { return m_RelativeVelocity; }

    Ref<Rigidbody2D> m_Rigidbody;
    Ref<Collider2D> m_Collider;
    Ref<Oxbind::Array<ContactPoint2D>> m_Contacts;
    Vector2 m_RelativeVelocity;
};
} // namespace QuarnEngine
