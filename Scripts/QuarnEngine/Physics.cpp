/*
 * Runs the 3D ray and sphere queries by handing them down to the engine's internal calls, and
 * binds the query class, its hit record and the force enum to the script run time. A single
 * raycast passes from the public overload through Internal_Raycast to the by-reference internal
 * call, which fills the caller's record; the array queries skip the middle step and wrap the
 * object that comes back. No state is kept here between queries. A hit's body is looked up from
 * its collider when asked for, not stored in the record.
 */
#include "Scripts/QuarnEngine/Physics.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/ICall.h"
#include "Scripts/QuarnEngine/Collider.h"
#include "Scripts/QuarnEngine/InternalCalls.h"
#include "Scripts/QuarnEngine/Markers.h"

using Oxbind::Access;
using Oxbind::Array;
using Oxbind::ClassBuilder;
using Oxbind::Ref;
using Oxbind::Overload;
using QuarnEngine::Collider;
using QuarnEngine::ForceMode;
using QuarnEngine::Physics;
using QuarnEngine::RaycastHit;
using QuarnEngine::Ray;
using QuarnEngine::Rigidbody;
using QuarnEngine::Vector3;
namespace ICalls = QuarnEngine::ICalls;

Ref<Rigidbody> RaycastHit::get_rigidbody() const
{
    // The engine's own conversion to bool is used rather than a plain null test, because a
    // reference can outlive the destroyed collider it names. Such a collider must give null here
    // and not reach get_attachedRigidbody.
    if (QuarnEngine::Object::op_Implicit(m_Collider))
        return m_Collider->get_attachedRigidbody();
    return nullptr;
}

bool Physics::Raycast(Ray ray, RaycastHit& hitInfo, float distance, int32_t layerMask)
{
    // The ray is split into origin and direction, so both overloads share one path and give the
    // same answer for the same ray.
    return Internal_Raycast(ray.get_origin(), ray.get_direction(), hitInfo, distance, layerMask);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float distance, int32_t layerMask)
{
    return Internal_Raycast(origin, direction, hitInfo, distance, layerMask);
}

bool Physics::Internal_Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float distance, int32_t layermask)
{
    // origin and direction are by-value copies with names, so they can bind to the non-const
    // references of the next call, and the caller's vectors stay untouched.
    return INTERNAL_CALL_Internal_Raycast(origin, direction, hitInfo, distance, layermask);
}

bool Physics::INTERNAL_CALL_Internal_Raycast(Vector3& origin, Vector3& direction, RaycastHit& hitInfo, float distance, int32_t layermask)
{
    // The pointers refer to the caller's frames and are good only until this call returns. hitInfo
    // goes through as the caller's own record, so no copy back is needed.
    return ICalls::Physics_INTERNAL_CALL_Internal_Raycast(&origin, &direction, &hitInfo, distance, layermask);
}

Ref<Array<RaycastHit>> Physics::RaycastAll(Ray ray, float distance, int32_t layerMask)
{
    return RaycastAll(ray.get_origin(), ray.get_direction(), distance, layerMask);
}

Ref<Array<RaycastHit>> Physics::RaycastAll(Vector3 origin, Vector3 direction, float distance, int32_t layermask)
{
    return INTERNAL_CALL_RaycastAll(origin, direction, distance, layermask);
}

Ref<Array<RaycastHit>> Physics::INTERNAL_CALL_RaycastAll(Vector3& origin, Vector3& direction, float distance, int32_t layermask)
{
    // The internal call answers with an untyped object; FromObject turns it into the typed array
    // reference that scripts expect.
    return Ref<Array<RaycastHit>>::FromObject(ICalls::Physics_INTERNAL_CALL_RaycastAll(&origin, &direction, distance, layermask));
}

Ref<Array<Collider>> Physics::OverlapSphere(Vector3 position, float radius, int32_t layerMask)
{
    return INTERNAL_CALL_OverlapSphere(position, radius, layerMask);
}

Ref<Array<Collider>> Physics::INTERNAL_CALL_OverlapSphere(Vector3& position, float radius, int32_t layerMask)
{
    return Ref<Array<Collider>>::FromObject(ICalls::Physics_INTERNAL_CALL_OverlapSphere(&position, radius, layerMask));
}

OXBIND_DEFINE_ENUM(QuarnEngine, ForceMode)
{
    // Script names are tied to the enumerators, not to their position in this list: Acceleration
    // stands second here but has the value 5, while Impulse is 1.
    c.Value("Force", ForceMode::Force);
    c.Value("Acceleration", ForceMode::Acceleration);
    c.Value("Impulse", ForceMode::Impulse);
    c.Value("VelocityChange", ForceMode::VelocityChange);
}

OXBIND_DEFINE_STRUCT(QuarnEngine, RaycastHit)
void RaycastHit::Bind(ClassBuilder<RaycastHit>& c)
{
    // Fields are bound in the order the struct declares them, which the in-place writes rely on.
    // m_FaceID and m_UV are bound although no property reads them.
    c.Field("m_Point", &RaycastHit::m_Point, Access::Private);
    c.Field("m_Normal", &RaycastHit::m_Normal, Access::Private);
    c.Field("m_FaceID", &RaycastHit::m_FaceID, Access::Private);
    c.Field("m_Distance", &RaycastHit::m_Distance, Access::Private);
    c.Field("m_UV", &RaycastHit::m_UV, Access::Private);
    c.Field("m_Collider", &RaycastHit::m_Collider, Access::Private);
    c.Property("point", &RaycastHit::get_point);
    c.Property("normal", &RaycastHit::get_normal);
    c.Property("distance", &RaycastHit::get_distance);
    c.Property("collider", &RaycastHit::get_collider);
    c.Property("rigidbody", &RaycastHit::get_rigidbody);
}

OXBIND_DEFINE_CLASS(QuarnEngine, Physics)
void Physics::Bind(ClassBuilder<Physics>& c)
{
    // Raycast has two overloads, so its bare address is ambiguous; the signature given to Overload
    // picks one, and must change along with the declaration.
    c.Method("Raycast", Overload<bool(Ray, RaycastHit&, float, int32_t)>(&Physics::Raycast));
    c.Method("Raycast", Overload<bool(Vector3, Vector3, RaycastHit&, float, int32_t)>(&Physics::Raycast));
    c.Method("Internal_Raycast", &Physics::Internal_Raycast, Access::Private);
    c.Method("RaycastAll", Overload<Ref<Array<RaycastHit>>(Ray, float, int32_t)>(&Physics::RaycastAll));
    c.Method("RaycastAll", Overload<Ref<Array<RaycastHit>>(Vector3, Vector3, float, int32_t)>(&Physics::RaycastAll));
    c.Method("OverlapSphere", &Physics::OverlapSphere);
    c.Method("INTERNAL_CALL_Internal_Raycast", &Physics::INTERNAL_CALL_Internal_Raycast, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("INTERNAL_CALL_RaycastAll", &Physics::INTERNAL_CALL_RaycastAll, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("INTERNAL_CALL_OverlapSphere", &Physics::INTERNAL_CALL_OverlapSphere, Access::Private).Attribute<WrapperlessIcall>();
}
