/*
 * Registers the hit object a character controller hands to a script. Its fields are bound as
 * internal storage in the order the controller fills them, and the properties give scripts a
 * read-only view of them. A new member has to keep its place the same in the header and here.
 */
#include "Scripts/QuarnEngine/ControllerColliderHit.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/Collider.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using QuarnEngine::ControllerColliderHit;

OXBIND_DEFINE_CLASS(QuarnEngine, ControllerColliderHit)
void ControllerColliderHit::Bind(ClassBuilder<ControllerColliderHit>& c)
{
    c.Field("m_Controller", &ControllerColliderHit::m_Controller, Access::Internal);
    c.Field("m_Collider", &ControllerColliderHit::m_Collider, Access::Internal);
    c.Field("m_Point", &ControllerColliderHit::m_Point, Access::Internal);
    c.Field("m_Normal", &ControllerColliderHit::m_Normal, Access::Internal);
    c.Field("m_MoveDirection", &ControllerColliderHit::m_MoveDirection, Access::Internal);
    c.Field("m_MoveLength", &ControllerColliderHit::m_MoveLength, Access::Internal);
    // Bound as a field so the controller can fill it, but given no property, so scripts have no
    // public way to read it.
    c.Field("m_Push", &ControllerColliderHit::m_Push, Access::Internal);
    c.Property("controller", &ControllerColliderHit::get_controller);
    c.Property("collider", &ControllerColliderHit::get_collider);
    c.Property("point", &ControllerColliderHit::get_point);
    c.Property("normal", &ControllerColliderHit::get_normal);
    c.Property("moveDirection", &ControllerColliderHit::get_moveDirection);
    c.Property("moveLength", &ControllerColliderHit::get_moveLength);
}
