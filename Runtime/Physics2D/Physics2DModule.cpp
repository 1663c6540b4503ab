/*
 * Registers the 2D physics classes by calling one registration function per class in a fixed
 * sequence, keeping no state of its own.
 */
#include "Runtime/Physics2D/Physics2DModule.h"

#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/EdgeCollider2D.h"
#include "Runtime/Physics2D/Joints2D.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

// The parameter stays unnamed because nothing here reads it, but the signature must keep it: the
// module table stores this function's address.
void RegisterPhysics2DClasses(ClassRegistrationContext&)
{
    RegisterClass_Physics2DSettings();
    RegisterClass_Rigidbody2D();
    RegisterClass_Collider2D();
    RegisterClass_CircleCollider2D();
    RegisterClass_BoxCollider2D();
    RegisterClass_EdgeCollider2D();
    RegisterClass_PolygonColliderBase2D();
    RegisterClass_PolygonCollider2D();
    RegisterClass_PhysicsMaterial2D();
    // Joint2D and AnchoredJoint2D go ahead of the specific joints, as Collider2D goes ahead of the
    // specific colliders.
    RegisterClass_Joint2D();
    RegisterClass_AnchoredJoint2D();
    RegisterClass_DistanceJoint2D();
    RegisterClass_HingeJoint2D();
    RegisterClass_SliderJoint2D();
    RegisterClass_SpringJoint2D();
    RegisterClass_WheelJoint2D();
}
