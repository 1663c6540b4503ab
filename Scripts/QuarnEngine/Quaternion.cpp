/*
 * Implements the quaternion operations that need the engine, plus text, hash and equality, and
 * registers the struct for scripts. Each engine operation takes two steps: a method with value
 * parameters passes its own copy to an INTERNAL_CALL_ method by reference, and that one gives the
 * engine the address. The Euler methods convert between degrees outside and radians inside. Dot,
 * the products and `!=` are inline in the header and are only registered here.
 */
#include "Scripts/QuarnEngine/Quaternion.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/ICall.h"
#include "Scripts/QuarnEngine/Internal/ValueTypeSupport.h"
#include "Scripts/QuarnEngine/InternalCalls.h"
#include "Scripts/QuarnEngine/Markers.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Overload;
using Oxbind::Ref;
using QuarnEngine::Quaternion;
using QuarnEngine::Vector3;
namespace Support = QuarnEngine::Internal;
namespace ICalls = QuarnEngine::ICalls;

Quaternion Quaternion::Inverse(Quaternion rotation)
{
    // The by-value parameter is a local copy, so the non-const reference the next step wants never
    // reaches the caller's quaternion.
    return INTERNAL_CALL_Inverse(rotation);
}

Quaternion Quaternion::INTERNAL_CALL_Inverse(Quaternion& rotation)
{
    return ICalls::Quaternion_INTERNAL_CALL_Inverse(&rotation);
}

Vector3 Quaternion::get_eulerAngles() const
{
    // The engine answers in radians, and the factor is 180 / pi: 1.5708 becomes about 90.
    return Internal_ToEulerRad(*this) * 57.29578f;
}

Quaternion Quaternion::Euler(float x, float y, float z)
{
    // The factor is pi / 180, since the engine takes radians: an x of 90 goes in as about 1.5708.
    return Internal_FromEulerRad(Vector3(x, y, z) * 0.0174532924f);
}

Quaternion Quaternion::Euler(Vector3 euler)
{
    return Internal_FromEulerRad(euler * 0.0174532924f);
}

Vector3 Quaternion::Internal_ToEulerRad(Quaternion rotation)
{
    return INTERNAL_CALL_Internal_ToEulerRad(rotation);
}

Vector3 Quaternion::INTERNAL_CALL_Internal_ToEulerRad(Quaternion& rotation)
{
    return ICalls::Quaternion_INTERNAL_CALL_Internal_ToEulerRad(&rotation);
}

Quaternion Quaternion::Internal_FromEulerRad(Vector3 euler)
{
    return INTERNAL_CALL_Internal_FromEulerRad(euler);
}

Quaternion Quaternion::INTERNAL_CALL_Internal_FromEulerRad(Vector3& euler)
{
    return ICalls::Quaternion_INTERNAL_CALL_Internal_FromEulerRad(&euler);
}

Ref<System::String> Quaternion::ToString() const
{
    // One decimal each, so the identity prints as (0.0, 0.0, 0.0, 1.0) and a component of 0.04
    // shows as 0.0.
    return System::String::Format("({0:F1}, {1:F1}, {2:F1}, {3:F1})", x, y, z, w);
}

int32_t Quaternion::GetHashCode() const
{
    // Hashes the same four components that Equals compares; a change to one needs the same change
    // in the other.
    return Support::Combine(Support::Hash(x), Support::Hash(y), Support::Hash(z), Support::Hash(w));
}

bool Quaternion::Equals(Ref<System::Object> other) const
{
    return Support::EqualsBoxed(*this, other);
}

bool Quaternion::Equals(const Quaternion& other) const
{
    // Compares component by component, unlike `!=`, whose dot-product test lets two slightly
    // different rotations count as not unequal.
    return Support::Same(x, other.x) && Support::Same(y, other.y) && Support::Same(z, other.z) && Support::Same(w, other.w);
}

OXBIND_DEFINE_STRUCT(QuarnEngine, Quaternion)
void Quaternion::Bind(ClassBuilder<Quaternion>& c)
{
    using QuarnEngine::WrapperlessIcall;
    c.Field("x", &Quaternion::x);
    c.Field("y", &Quaternion::y);
    c.Field("z", &Quaternion::z);
    c.Field("w", &Quaternion::w);
    c.Property("identity", &Quaternion::get_identity);
    c.Property("eulerAngles", &Quaternion::get_eulerAngles);
    c.Method("Dot", &Quaternion::Dot);
    c.Method("Inverse", &Quaternion::Inverse);
    c.Method("INTERNAL_CALL_Inverse", &Quaternion::INTERNAL_CALL_Inverse, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("Euler", Overload<Quaternion(float, float, float)>(&Quaternion::Euler));
    c.Method("Euler", Overload<Quaternion(Vector3)>(&Quaternion::Euler));
    c.Method("Internal_ToEulerRad", &Quaternion::Internal_ToEulerRad, Access::Private);
    c.Method("INTERNAL_CALL_Internal_ToEulerRad", &Quaternion::INTERNAL_CALL_Internal_ToEulerRad, Access::Private)
        .Attribute<WrapperlessIcall>();
    c.Method("Internal_FromEulerRad", &Quaternion::Internal_FromEulerRad, Access::Private);
    c.Method("INTERNAL_CALL_Internal_FromEulerRad", &Quaternion::INTERNAL_CALL_Internal_FromEulerRad, Access::Private)
        .Attribute<WrapperlessIcall>();
    // The products are free functions of the namespace, so Overload names the signature to tell
    // the two apart under their shared script name.
    c.Method("op_Multiply", Overload<Quaternion(Quaternion, Quaternion)>(&QuarnEngine::operator*));
    c.Method("op_Multiply", Overload<Vector3(Quaternion, Vector3)>(&QuarnEngine::operator*));
    c.Method("op_Inequality", Overload<bool(Quaternion, Quaternion)>(&QuarnEngine::operator!=));
    c.Method("ToString", &Quaternion::ToString);
    c.Method("GetHashCode", &Quaternion::GetHashCode);
    // Only the boxed Equals is registered; the typed overload stays for native callers.
    c.Method("Equals", Overload<bool(Ref<System::Object>) const, Quaternion>(&Quaternion::Equals));
}
