/*
 * Registers the 3D contact and collision types with the binding layer. Their m_ fields are bound
 * with internal access and are the storage the physics module fills; the properties beside them
 * hand those same fields to a handler. The field lines follow the header's declaration order, so a
 * field moved in one place has to move in the other.
 */
#include "Scripts/QuarnEngine/Collision.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/Collider.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using QuarnEngine::Collision;
using QuarnEngine::ContactPoint;

OXBIND_DEFINE_STRUCT(QuarnEngine, ContactPoint)
void ContactPoint::Bind(ClassBuilder<ContactPoint>& c)
{
    c.Field("m_Point", &ContactPoint::m_Point, Access::Internal);
    c.Field("m_Normal", &ContactPoint::m_Normal, Access::Internal);
    c.Field("m_ThisCollider", &ContactPoint::m_ThisCollider, Access::Internal);
    c.Field("m_OtherCollider", &ContactPoint::m_OtherCollider, Access::Internal);
    // Properties get a getter and no setter, so a script can read a contact but not write to it
    // through them.
    c.Property("point", &ContactPoint::get_point);
    c.Property("normal", &ContactPoint::get_normal);
    c.Property("thisCollider", &ContactPoint::get_thisCollider);
    c.Property("otherCollider", &ContactPoint::get_otherCollider);
}

OXBIND_DEFINE_CLASS(QuarnEngine, Collision)
void Collision::Bind(ClassBuilder<Collision>& c)
{
    c.Field("m_RelativeVelocity", &Collision::m_RelativeVelocity, Access::Internal);
    c.Field("m_Rigidbody", &Collision::m_Rigidbody, Access::Internal);
    c.Field("m_Collider", &Collision::m_Collider, Access::Internal);
    c.Field("m_Contacts", &Collision::m_Contacts, Access::Internal);
    c.Property("relativeVelocity", &Collision::get_relativeVelocity);
    c.Property("rigidbody", &Collision::get_rigidbody);
    c.Property("collider", &Collision::get_collider);
    c.Property("contacts", &Collision::get_contacts);
}
