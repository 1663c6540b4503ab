/*
 * Implements the box tests, text, hashing and equality of Bounds, and registers Bounds and Ray for
 * scripts. Intersects is worked out here from the corners; containment, distance and the ray test
 * go to the engine in steps: the public const method, an Internal_ helper, then an INTERNAL_CALL_
 * function that turns references into pointers for ICalls. The engine is handed copies, so the
 * caller's box is not exposed to it. Centre and extents are the whole state; size, min and max are
 * derived from them.
 */
#include "Scripts/QuarnEngine/Bounds.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/ICall.h"
#include "Scripts/QuarnEngine/Internal/ValueTypeSupport.h"
#include "Scripts/QuarnEngine/InternalCalls.h"
#include "Scripts/QuarnEngine/Markers.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Overload;
using Oxbind::Ref;
using QuarnEngine::Bounds;
using QuarnEngine::Ray;
using QuarnEngine::Vector3;
namespace Support = QuarnEngine::Internal;
namespace ICalls = QuarnEngine::ICalls;

bool Bounds::Intersects(Bounds bounds) const
{
    // Two boxes overlap when their intervals overlap on x, y and z alike. On x, a box spanning -1
    // to 1 meets one spanning 1 to 3, since -1 <= 3 and 1 >= 1. The test presumes non-negative
    // extents: an extent of -1 around 0 gives min 1 and max -1, which fails even against a box
    // spanning -0.5 to 0.5.
    const Vector3 min = get_min(), max = get_max(), otherMin = bounds.get_min(), otherMax = bounds.get_max();
    return min.x <= otherMax.x && max.x >= otherMin.x && min.y <= otherMax.y && max.y >= otherMin.y && min.z <= otherMax.z &&
           max.z >= otherMin.z;
}

bool Bounds::Contains(Vector3 point) const
{
    return Internal_Contains(*this, point);
}

// Both parameters are taken by value on purpose: the next step wants non-const references, which a
// const method's own object could not supply.
bool Bounds::Internal_Contains(Bounds m, Vector3 point)
{
    return INTERNAL_CALL_Internal_Contains(m, point);
}

bool Bounds::INTERNAL_CALL_Internal_Contains(Bounds& m, Vector3& point)
{
    // The pointers refer to the helper's parameter copies and are valid only for the duration of
    // this call.
    return ICalls::Bounds_INTERNAL_CALL_Internal_Contains(&m, &point);
}

float Bounds::SqrDistance(Vector3 point) const
{
    return Internal_SqrDistance(*this, point);
}

float Bounds::Internal_SqrDistance(Bounds m, Vector3 point)
{
    return INTERNAL_CALL_Internal_SqrDistance(m, point);
}

float Bounds::INTERNAL_CALL_Internal_SqrDistance(Bounds& m, Vector3& point)
{
    return ICalls::Bounds_INTERNAL_CALL_Internal_SqrDistance(&m, &point);
}

bool Bounds::IntersectRay(Ray ray) const
{
    // Needed as the output argument of the fuller overload; its value is dropped.
    float distance;
    return IntersectRay(ray, distance);
}

bool Bounds::IntersectRay(Ray ray, float& distance) const
{
    // The method is const but the helper takes a Bounds reference, hence the local copy. The ray
    // is already a copy, and it comes before the box in the argument list.
    Bounds self = *this;
    return Internal_IntersectRay(ray, self, distance);
}

bool Bounds::Internal_IntersectRay(Ray& ray, Bounds& bounds, float& distance)
{
    return INTERNAL_CALL_Internal_IntersectRay(ray, bounds, distance);
}

bool Bounds::INTERNAL_CALL_Internal_IntersectRay(Ray& ray, Bounds& bounds, float& distance)
{
    return ICalls::Bounds_INTERNAL_CALL_Internal_IntersectRay(&ray, &bounds, &distance);
}

Ref<System::String> Bounds::ToString() const
{
    // Prints the stored half-size, not the size: a box of size 4 shows extents of 2.
    return System::String::Format("Center: {0}, Extents: {1}", m_Center, m_Extents);
}

Ref<System::String> Bounds::ToString(Ref<System::String> format) const
{
    // The format is applied to each vector first, so the outer Format inserts finished text.
    return System::String::Format("Center: {0}, Extents: {1}", m_Center.ToString(format), m_Extents.ToString(format));
}

int32_t Bounds::GetHashCode() const
{
    // Hashes the same two fields that Equals compares; a field added to one must be added to the
    // other.
    return Support::Combine(m_Center.GetHashCode(), m_Extents.GetHashCode());
}

bool Bounds::Equals(Ref<System::Object> other) const
{
    return Support::EqualsBoxed(*this, other);
}

bool Bounds::Equals(const Bounds& other) const
{
    // Compares through Vector3::Equals, while operator== in the header uses the == of Vector3, so
    // a change to one comparison does not carry over to the other.
    return m_Center.Equals(other.m_Center) && m_Extents.Equals(other.m_Extents);
}

OXBIND_DEFINE_STRUCT(QuarnEngine, Bounds)
void Bounds::Bind(ClassBuilder<Bounds>& c)
{
    using QuarnEngine::WrapperlessIcall;
    c.Field("m_Center", &Bounds::m_Center, Access::Private);
    c.Field("m_Extents", &Bounds::m_Extents, Access::Private);
    c.Property("center", &Bounds::get_center, &Bounds::set_center);
    c.Property("extents", &Bounds::get_extents, &Bounds::set_extents);
    c.Property("size", &Bounds::get_size, &Bounds::set_size);
    // Setting min holds max still and moves the centre: with a span of 0 to 4, a min of 2 gives
    // extents 1 and centre 3. A min of 6 gives extents -1 and centre 5.
    c.Property("min", &Bounds::get_min, &Bounds::set_min);
    c.Property("max", &Bounds::get_max, &Bounds::set_max);
    c.Method("SetMinMax", &Bounds::SetMinMax);
    c.Method("Encapsulate", Overload<void(Vector3), Bounds>(&Bounds::Encapsulate));
    c.Method("Encapsulate", Overload<void(Bounds), Bounds>(&Bounds::Encapsulate));
    // The amount is the total growth per axis: expanding size 4 by 2 takes the extents from 2 to
    // 3, so the size becomes 6.
    c.Method("Expand", Overload<void(float), Bounds>(&Bounds::Expand));
    c.Method("Expand", Overload<void(Vector3), Bounds>(&Bounds::Expand));
    c.Method("Intersects", &Bounds::Intersects);
    c.Method("Contains", &Bounds::Contains);
    c.Method("SqrDistance", &Bounds::SqrDistance);
    c.Method("IntersectRay", Overload<bool(Ray) const, Bounds>(&Bounds::IntersectRay));
    c.Method("IntersectRay", Overload<bool(Ray, float&) const, Bounds>(&Bounds::IntersectRay));
    c.Method("Internal_Contains", &Bounds::Internal_Contains, Access::Private);
    // The marker sits on the INTERNAL_CALL_ functions, which call the engine directly, and not on
    // the helpers above them.
    c.Method("INTERNAL_CALL_Internal_Contains", &Bounds::INTERNAL_CALL_Internal_Contains, Access::Private)
        .Attribute<WrapperlessIcall>();
    c.Method("Internal_SqrDistance", &Bounds::Internal_SqrDistance, Access::Private);
    c.Method("INTERNAL_CALL_Internal_SqrDistance", &Bounds::INTERNAL_CALL_Internal_SqrDistance, Access::Private)
        .Attribute<WrapperlessIcall>();
    c.Method("Internal_IntersectRay", &Bounds::Internal_IntersectRay, Access::Private);
    c.Method("INTERNAL_CALL_Internal_IntersectRay", &Bounds::INTERNAL_CALL_Internal_IntersectRay, Access::Private)
        .Attribute<WrapperlessIcall>();
    // Free functions, so Overload gets no class argument; op_Equality and op_Inequality are the
    // .NET metadata names of the operators.
    c.Method("op_Equality", Overload<bool(const Bounds&, const Bounds&)>(&QuarnEngine::operator==));
    c.Method("op_Inequality", Overload<bool(const Bounds&, const Bounds&)>(&QuarnEngine::operator!=));
    c.Method("ToString", Overload<Ref<System::String>() const, Bounds>(&Bounds::ToString));
    c.Method("ToString", Overload<Ref<System::String>(Ref<System::String>) const, Bounds>(&Bounds::ToString));
    c.Method("GetHashCode", &Bounds::GetHashCode);
    // Only the boxed overload is registered here; the typed one serves C++ callers.
    c.Method("Equals", Overload<bool(Ref<System::Object>) const, Bounds>(&Bounds::Equals));
}

Ref<System::String> Ray::ToString() const
{
    return System::String::Format("Origin: {0}, Dir: {1}", m_Origin, m_Direction);
}

OXBIND_DEFINE_STRUCT(QuarnEngine, Ray)
void Ray::Bind(ClassBuilder<Ray>& c)
{
    c.Field("m_Origin", &Ray::m_Origin, Access::Private);
    c.Field("m_Direction", &Ray::m_Direction, Access::Private);
    // Bound with getters alone, so scripts see origin and direction as read-only.
    c.Property("origin", &Ray::get_origin);
    c.Property("direction", &Ray::get_direction);
    c.Method("GetPoint", &Ray::GetPoint);
    c.Method("ToString", &Ray::ToString);
}
