/*
 * Registers the 2D contact and collision types: internal m_ fields as storage for the physics
 * side, getter-only properties as the view a handler reads. A handler gets from a Collision2D to
 * its ContactPoint2D values through the contacts array.
 */
#include "Scripts/QuarnEngine/Collision2D.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/Collider2D.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using QuarnEngine::Collision2D;
using QuarnEngine::ContactPoint2D;

OXBIND_DEFINE_STRUCT(QuarnEngine, ContactPoint2D)
void ContactPoint2D::Bind(ClassBuilder<ContactPoint2D>& c)
{
    c.Field("m_Point", &ContactPoint2D::m_Point, Access::Internal);
    c.Field("m_Normal", &ContactPoint2D::m_Normal, Access::Internal);
    // In a contact m_Collider is the receiver's own collider, while in Collision2D below the same
    // name holds the other side's.
    c.Field("m_Collider", &ContactPoint2D::m_Collider, Access::Internal);
    c.Field("m_OtherCollider", &ContactPoint2D::m_OtherCollider, Access::Internal);
    c.Property("point", &ContactPoint2D::get_point);
    c.Property("normal", &ContactPoint2D::get_normal);
    c.Property("collider", &ContactPoint2D::get_collider);
    c.Property("otherCollider", &ContactPoint2D::get_otherCollider);
}

OXBIND_DEFINE_CLASS(QuarnEngine, Collision2D)
void Collision2D::Bind(ClassBuilder<Collision2D>& c)
{
    c.Field("m_Rigidbody", &Collision2D::m_Rigidbody, Access::Internal);
    c.Field("m_Collider", &Collision2D::m_Collider, Access::Internal);
    c.Field("m_Contacts", &Collision2D::m_Contacts, Access::Internal);
    // Last here, although the 3D Collision has its relative velocity first; the order is that of
    // Collision2D's own members.
    c.Field("m_RelativeVelocity", &Collision2D::m_RelativeVelocity, Access::Internal);
    c.Property("rigidbody", &Collision2D::get_rigidbody);
    c.Property("collider", &Collision2D::get_collider);
    c.Property("contacts", &Collision2D::get_contacts);
    c.Property("relativeVelocity", &Collision2D::get_relativeVelocity);
}
