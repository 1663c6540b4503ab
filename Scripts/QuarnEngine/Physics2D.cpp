/*
 * Casts 2D rays through the engine's internal calls and binds the query class and its hit record
 * to scripts. Raycast returns one record by value, RaycastAll returns an array made by the call,
 * and GetRayIntersectionNonAlloc fills an array the caller owns and returns a count. The shorter
 * Raycast and RaycastAll leave depth unbounded by passing an infinite range. From a returned hit,
 * the body and transform are worked out on demand from the stored collider.
 */
#include "Scripts/QuarnEngine/Physics2D.h"

#include <limits>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/ICall.h"
#include "Scripts/QuarnEngine/Collider2D.h"
#include "Scripts/QuarnEngine/InternalCalls.h"
#include "Scripts/QuarnEngine/Markers.h"

using Oxbind::Access;
using Oxbind::Array;
using Oxbind::ClassBuilder;
using Oxbind::Ref;
using Oxbind::Overload;
using QuarnEngine::Physics2D;
using QuarnEngine::RaycastHit2D;
using QuarnEngine::Ray;
using QuarnEngine::Rigidbody2D;
using QuarnEngine::Transform;
using QuarnEngine::Vector2;
namespace ICalls = QuarnEngine::ICalls;

namespace
{
// Used with both signs as the depth limits, so a query without explicit limits admits every finite
// depth.
constexpr float kInfinity = std::numeric_limits<float>::infinity();
}

Ref<Rigidbody2D> RaycastHit2D::get_rigidbody() const
{
    // A collider destroyed after the query still leaves a reference in the record; this test
    // treats it as absent, so the member call is made only on a live one.
    if (QuarnEngine::Object::op_Implicit(m_Collider))
        return m_Collider->get_attachedRigidbody();
    return nullptr;
}

Ref<Transform> RaycastHit2D::get_transform() const
{
    // The body is asked for first because a collider may sit on a different object from the body
    // it is attached to. With a live body its transform wins; a collider without one falls through
    // to its own transform.
    Ref<Rigidbody2D> body = get_rigidbody();
    if (QuarnEngine::Object::op_Implicit(body))
        return body->get_transform();
    // The collider is tested again since a null body has two causes: no live collider at all, or a
    // live collider with no body. Only the second has a transform to give.
    if (QuarnEngine::Object::op_Implicit(m_Collider))
        return m_Collider->get_transform();
    return nullptr;
}

RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask)
{
    // Forwards to the six-argument overload, so a call with distance 10 becomes the same cast with
    // depth from minus infinity to plus infinity.
    return Raycast(origin, direction, distance, layerMask, -kInfinity, kInfinity);
}

RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask, float minDepth,
                                float maxDepth)
{
    // The record starts with a null collider and zero distance and fraction, and the cast below
    // returns nothing. There is thus no separate hit flag: callers have to judge the outcome from
    // the returned record.
    RaycastHit2D hit;
    Internal_Raycast(origin, direction, distance, layerMask, minDepth, maxDepth, hit);
    return hit;
}

void Physics2D::Internal_Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask, float minDepth,
                                 float maxDepth, RaycastHit2D& raycastHit)
{
    // The by-value vectors become references here, while raycastHit stays a reference to the
    // record in Raycast all the way down, so the engine writes straight into the value that is
    // returned.
    INTERNAL_CALL_Internal_Raycast(origin, direction, distance, layerMask, minDepth, maxDepth, raycastHit);
}

void Physics2D::INTERNAL_CALL_Internal_Raycast(Vector2& origin, Vector2& direction, float distance, int32_t layerMask, float minDepth,
                                               float maxDepth, RaycastHit2D& raycastHit)
{
    ICalls::Physics2D_INTERNAL_CALL_Internal_Raycast(&origin, &direction, distance, layerMask, minDepth, maxDepth, &raycastHit);
}

Ref<Array<RaycastHit2D>> Physics2D::RaycastAll(Vector2 origin, Vector2 direction, float distance, int32_t layerMask)
{
    // Only the unbounded depth range is offered publicly for this query; the limits are parameters
    // of the private call beneath it.
    return INTERNAL_CALL_RaycastAll(origin, direction, distance, layerMask, -kInfinity, kInfinity);
}

Ref<Array<RaycastHit2D>> Physics2D::INTERNAL_CALL_RaycastAll(Vector2& origin, Vector2& direction, float distance, int32_t layerMask,
                                                             float minDepth, float maxDepth)
{
    return Ref<Array<RaycastHit2D>>::FromObject(
        ICalls::Physics2D_INTERNAL_CALL_RaycastAll(&origin, &direction, distance, layerMask, minDepth, maxDepth));
}

int32_t Physics2D::GetRayIntersectionNonAlloc(Ray ray, Ref<Array<RaycastHit2D>> results, float distance, int32_t layerMask)
{
    return INTERNAL_CALL_GetRayIntersectionNonAlloc(ray, results, distance, layerMask);
}

int32_t Physics2D::INTERNAL_CALL_GetRayIntersectionNonAlloc(Ray& ray, Ref<Array<RaycastHit2D>> results, float distance, int32_t layerMask)
{
    // The array object itself is passed, unwrapped to the base array type, so hits land in the
    // caller's storage. Entries at or past the returned count are not results of this query.
    return ICalls::Physics2D_INTERNAL_CALL_GetRayIntersectionNonAlloc(&ray, static_cast<System::Array*>(results.GetObject()),
                                                                      distance, layerMask);
}

OXBIND_DEFINE_STRUCT(QuarnEngine, RaycastHit2D)
void RaycastHit2D::Bind(ClassBuilder<RaycastHit2D>& c)
{
    // Bound in declaration order, to match the engine's layout of the record. m_Centroid and
    // m_Distance are visible as private fields only, since no property is bound for them.
    c.Field("m_Centroid", &RaycastHit2D::m_Centroid, Access::Private);
    c.Field("m_Point", &RaycastHit2D::m_Point, Access::Private);
    c.Field("m_Normal", &RaycastHit2D::m_Normal, Access::Private);
    c.Field("m_Distance", &RaycastHit2D::m_Distance, Access::Private);
    c.Field("m_Fraction", &RaycastHit2D::m_Fraction, Access::Private);
    c.Field("m_Collider", &RaycastHit2D::m_Collider, Access::Private);
    c.Property("point", &RaycastHit2D::get_point);
    c.Property("normal", &RaycastHit2D::get_normal);
    c.Property("fraction", &RaycastHit2D::get_fraction);
    c.Property("collider", &RaycastHit2D::get_collider);
    c.Property("rigidbody", &RaycastHit2D::get_rigidbody);
    c.Property("transform", &RaycastHit2D::get_transform);
}

OXBIND_DEFINE_CLASS(QuarnEngine, Physics2D)
void Physics2D::Bind(ClassBuilder<Physics2D>& c)
{
    // The two signatures differ only in the trailing depth limits, so each has to be spelled out
    // in full to select its overload.
    c.Method("Raycast", Overload<RaycastHit2D(Vector2, Vector2, float, int32_t)>(&Physics2D::Raycast));
    c.Method("Raycast", Overload<RaycastHit2D(Vector2, Vector2, float, int32_t, float, float)>(&Physics2D::Raycast));
    c.Method("Internal_Raycast", &Physics2D::Internal_Raycast, Access::Private);
    c.Method("RaycastAll", &Physics2D::RaycastAll);
    c.Method("GetRayIntersectionNonAlloc", &Physics2D::GetRayIntersectionNonAlloc);
    c.Method("INTERNAL_CALL_Internal_Raycast", &Physics2D::INTERNAL_CALL_Internal_Raycast, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("INTERNAL_CALL_RaycastAll", &Physics2D::INTERNAL_CALL_RaycastAll, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("INTERNAL_CALL_GetRayIntersectionNonAlloc", &Physics2D::INTERNAL_CALL_GetRayIntersectionNonAlloc, Access::Private)
        .Attribute<WrapperlessIcall>();
}
