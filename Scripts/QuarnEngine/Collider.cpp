/*
 * Forwards the 3D physics components to the engine and records them for the runtime. Flags and
 * object references go directly to ICalls, while vectors and quaternions take one more step: the
 * public method holds the value in a parameter or local, and a private INTERNAL_ method passes its
 * address on. Nothing is cached here, so each read asks the engine again. The Bind functions
 * record both layers, the private one with the WrapperlessIcall mark.
 */
#include "Scripts/QuarnEngine/Collider.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/ICall.h"
#include "Scripts/QuarnEngine/InternalCalls.h"
#include "Scripts/QuarnEngine/Markers.h"
#include "Scripts/QuarnEngine/Terrain.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Ref;
using Oxbind::Overload;
using QuarnEngine::BoxCollider;
using QuarnEngine::Collider;
using QuarnEngine::ForceMode;
using QuarnEngine::Quaternion;
using QuarnEngine::Rigidbody;
using QuarnEngine::TerrainCollider;
using QuarnEngine::Vector3;
namespace ICalls = QuarnEngine::ICalls;

bool Rigidbody::get_useGravity()
{
    return ICalls::Rigidbody_get_useGravity(this);
}

void Rigidbody::set_useGravity(bool value)
{
    ICalls::Rigidbody_set_useGravity(this, value);
}

bool Rigidbody::get_isKinematic()
{
    return ICalls::Rigidbody_get_isKinematic(this);
}

void Rigidbody::set_isKinematic(bool value)
{
    ICalls::Rigidbody_set_isKinematic(this, value);
}

// Passes this as a Ref because the internal call is static and takes its body as an argument. The
// force is a by-value copy, so the caller's vector can't be changed through the reference.
void Rigidbody::AddForce(Vector3 force, ForceMode mode)
{
    INTERNAL_CALL_AddForce(this, force, mode);
}

void Rigidbody::INTERNAL_CALL_AddForce(Ref<Rigidbody> self, Vector3& force, ForceMode mode)
{
    ICalls::Rigidbody_INTERNAL_CALL_AddForce(self.Get(), &force, mode);
}

// Shorthand for the three-argument overload with ForceMode::Force, so both follow one path to the
// engine.
void Rigidbody::AddForceAtPosition(Vector3 force, Vector3 position)
{
    AddForceAtPosition(force, position, ForceMode::Force);
}

void Rigidbody::AddForceAtPosition(Vector3 force, Vector3 position, ForceMode mode)
{
    INTERNAL_CALL_AddForceAtPosition(this, force, position, mode);
}

void Rigidbody::INTERNAL_CALL_AddForceAtPosition(Ref<Rigidbody> self, Vector3& force, Vector3& position, ForceMode mode)
{
    ICalls::Rigidbody_INTERNAL_CALL_AddForceAtPosition(self.Get(), &force, &position, mode);
}

// The engine writes into the local, which is then returned by value. Changing the result doesn't
// move the body; MovePosition is the way to do that from here.
Vector3 Rigidbody::get_position()
{
    Vector3 value;
    INTERNAL_get_position(value);
    return value;
}

void Rigidbody::INTERNAL_get_position(Vector3& value)
{
    ICalls::Rigidbody_INTERNAL_get_position(this, &value);
}

void Rigidbody::MovePosition(Vector3 position)
{
    INTERNAL_CALL_MovePosition(this, position);
}

void Rigidbody::INTERNAL_CALL_MovePosition(Ref<Rigidbody> self, Vector3& position)
{
    ICalls::Rigidbody_INTERNAL_CALL_MovePosition(self.Get(), &position);
}

// Same route as MovePosition, with the quaternion's address in place of the vector's.
void Rigidbody::MoveRotation(Quaternion rot)
{
    INTERNAL_CALL_MoveRotation(this, rot);
}

void Rigidbody::INTERNAL_CALL_MoveRotation(Ref<Rigidbody> self, Quaternion& rot)
{
    ICalls::Rigidbody_INTERNAL_CALL_MoveRotation(self.Get(), &rot);
}

Ref<Rigidbody> Collider::get_attachedRigidbody()
{
    // The engine's raw pointer is raised to System::Object before FromObject makes the typed
    // reference.
    return Ref<Rigidbody>::FromObject(static_cast<System::Object*>(ICalls::Collider_get_attachedRigidbody(this)));
}

// Reads through an out reference, as Rigidbody::get_position does; the caller gets its own copy.
Vector3 BoxCollider::get_center()
{
    Vector3 value;
    INTERNAL_get_center(value);
    return value;
}

void BoxCollider::INTERNAL_get_center(Vector3& value)
{
    ICalls::BoxCollider_INTERNAL_get_center(this, &value);
}

Vector3 BoxCollider::get_size()
{
    Vector3 value;
    INTERNAL_get_size(value);
    return value;
}

void BoxCollider::INTERNAL_get_size(Vector3& value)
{
    ICalls::BoxCollider_INTERNAL_get_size(this, &value);
}

OXBIND_DEFINE_CLASS(QuarnEngine, Rigidbody)
void Rigidbody::Bind(ClassBuilder<Rigidbody>& c)
{
    c.Property("useGravity", &Rigidbody::get_useGravity, &Rigidbody::set_useGravity).AccessorAttribute<WrapperlessIcall>();
    c.Property("isKinematic", &Rigidbody::get_isKinematic, &Rigidbody::set_isKinematic).AccessorAttribute<WrapperlessIcall>();
    // A member pointer carries no default argument, so the record holds the two-parameter form and
    // ForceMode::Force is filled in only for C++ callers.
    c.Method("AddForce", &Rigidbody::AddForce);
    // Here the short form is a real overload, so each signature gets its own record under the
    // shared name.
    c.Method("AddForceAtPosition", Overload<void(Vector3, Vector3, ForceMode), Rigidbody>(&Rigidbody::AddForceAtPosition));
    c.Method("AddForceAtPosition", Overload<void(Vector3, Vector3), Rigidbody>(&Rigidbody::AddForceAtPosition));
    // Recorded with a getter only, as the class has no position setter.
    c.Property("position", &Rigidbody::get_position);
    c.Method("MovePosition", &Rigidbody::MovePosition);
    c.Method("MoveRotation", &Rigidbody::MoveRotation);
    c.Method("INTERNAL_CALL_AddForce", &Rigidbody::INTERNAL_CALL_AddForce, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("INTERNAL_CALL_AddForceAtPosition", &Rigidbody::INTERNAL_CALL_AddForceAtPosition, Access::Private)
        .Attribute<WrapperlessIcall>();
    c.Method("INTERNAL_get_position", &Rigidbody::INTERNAL_get_position, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("INTERNAL_CALL_MovePosition", &Rigidbody::INTERNAL_CALL_MovePosition, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("INTERNAL_CALL_MoveRotation", &Rigidbody::INTERNAL_CALL_MoveRotation, Access::Private).Attribute<WrapperlessIcall>();
}

OXBIND_DEFINE_CLASS(QuarnEngine, Collider)
void Collider::Bind(ClassBuilder<Collider>& c)
{
    c.Property("attachedRigidbody", &Collider::get_attachedRigidbody).AccessorAttribute<WrapperlessIcall>();
}

OXBIND_DEFINE_CLASS(QuarnEngine, BoxCollider)
void BoxCollider::Bind(ClassBuilder<BoxCollider>& c)
{
    // The public properties carry no WrapperlessIcall mark because they work through a local; the
    // INTERNAL_ getters below make the engine call and carry it.
    c.Property("center", &BoxCollider::get_center);
    c.Property("size", &BoxCollider::get_size);
    c.Method("INTERNAL_get_center", &BoxCollider::INTERNAL_get_center, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("INTERNAL_get_size", &BoxCollider::INTERNAL_get_size, Access::Private).Attribute<WrapperlessIcall>();
}

// Needs the complete TerrainData from Terrain.h, as the header only declares it. A null reference
// is a valid argument and clears the data.
void TerrainCollider::set_terrainData(Ref<QuarnEngine::TerrainData> value)
{
    ICalls::TerrainCollider_set_terrainData(this, value.Get());
}

OXBIND_DEFINE_CLASS(QuarnEngine, TerrainCollider)
void TerrainCollider::Bind(ClassBuilder<TerrainCollider>& c)
{
    // A setter without a getter, recorded as a method under its accessor name.
    c.Method("set_terrainData", &TerrainCollider::set_terrainData).Attribute<WrapperlessIcall>();
}
