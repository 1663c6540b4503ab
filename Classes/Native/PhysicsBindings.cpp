// QuarnEngine.Physics, Rigidbody, Collider and BoxCollider: the 3D scene queries with their hit
// records, and the bodies' and colliders' calls. The engine's hit records carry native collider
// pointers; the script's records get the collider's proxy (or null), never the pointer.
#include <cstddef>

#include "Classes/Native/ValueTypeLayouts.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/RaycastHit.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/TerrainCollider.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Scripts/QuarnEngine/Collider.h"
#include "Scripts/QuarnEngine/Physics.h"
#include "Scripts/QuarnEngine/Terrain.h"

// The script's record is the engine's up to the collider, which is a reference of the same width.
static_assert(sizeof(QuarnEngine::RaycastHit) == sizeof(::RaycastHit));
// Together with the size check, these stop the build when a field is moved or resized in only one
// of the two records.
static_assert(offsetof(QuarnEngine::RaycastHit, m_Normal) == offsetof(::RaycastHit, m_Normal));
static_assert(offsetof(QuarnEngine::RaycastHit, m_FaceID) == offsetof(::RaycastHit, m_FaceID));
static_assert(offsetof(QuarnEngine::RaycastHit, m_Distance) == offsetof(::RaycastHit, m_Distance));
static_assert(offsetof(QuarnEngine::RaycastHit, m_UV) == offsetof(::RaycastHit, m_UV));
static_assert(offsetof(QuarnEngine::RaycastHit, m_Collider) == offsetof(::RaycastHit, m_Collider));

namespace
{
using RigidbodySelf = ReadOnlyScriptingObjectOfType<Rigidbody>;
using ScriptHit = QuarnEngine::RaycastHit;
template<class T>
using ScriptArray = Oxbind::Array<T>;

// The one place where a native collider becomes a script reference, shared by the hit conversion
// and OverlapSphere.
Oxbind::Ref<QuarnEngine::Collider> ProxyOf(Collider* collider)
{
    return Oxbind::Ref<QuarnEngine::Collider>::FromObject(Scripting::ScriptingWrapperFor(collider));
}

// Field by field: the script's collider reference is written only with a proxy.
void ToScript(const ::RaycastHit& hit, ScriptHit& out)
{
    out.m_Point = {hit.m_Point.x, hit.m_Point.y, hit.m_Point.z};
    out.m_Normal = {hit.m_Normal.x, hit.m_Normal.y, hit.m_Normal.z};
    // The script's field is signed, so an id above 2147483647 turns negative: 4294967295 reads as
    // -1.
    out.m_FaceID = static_cast<int32_t>(hit.m_FaceID);
    out.m_Distance = hit.m_Distance;
    out.m_UV = {hit.m_UV.x, hit.m_UV.y};
    out.m_Collider = ProxyOf(hit.m_Collider);
}

// The unit ray, or false for a direction too short to have one.
bool UnitRay(const Vector3f& origin, const Vector3f& direction, Ray& ray)
{
    // Dividing by the length makes the query distance independent of how long the direction was:
    // (0, 0, 5) has length 5 and becomes (0, 0, 1).
    const float length = Magnitude(direction);
    // Written as a negated comparison so that a NaN length is refused too; "length <= epsilon"
    // would let it through. On refusal the caller's ray is left as it was.
    if (!(length > Vector3f::epsilon))
        return false;
    ray = Ray(origin, direction / length);
    return true;
}

// Gives an array of length zero, not null, so that a script can loop over the result without a
// check.
System::Array* EmptyHits()
{
    return static_cast<System::Array*>(ScriptArray<ScriptHit>::New(0).GetObject());
}

bool Physics_CUSTOM_INTERNAL_CALL_Internal_Raycast(const Vector3f& origin, const Vector3f& direction, ScriptHit* hit,
                                                   float distance, int layerMask)
{
    // Cleared before anything can fail, so each false return leaves a null collider. The other
    // fields are not reset and keep whatever the caller had in them.
    hit->m_Collider = nullptr;
    Ray ray;
    PhysicsManager* manager = GetPhysicsManagerPtr();
    // The manager is tested first, so without one the ray is never built. A zero direction ends as
    // a plain miss, not an error.
    if (manager == nullptr || !UnitRay(origin, direction, ray))
        return false;
    ::RaycastHit found{};
    if (!manager->Raycast(ray, distance, found, layerMask))
        return false;
    // The engine fills a native record first, and the script's record is written only after a hit,
    // so no native pointer passes through it.
    ToScript(found, *hit);
    return true;
}

System::Array* Physics_CUSTOM_INTERNAL_CALL_RaycastAll(const Vector3f& origin, const Vector3f& direction, float distance,
                                                       int layerMask)
{
    Ray ray;
    PhysicsManager* manager = GetPhysicsManagerPtr();
    // No manager and a direction too short to normalise both give the empty array, the same answer
    // as a ray that hits nothing.
    if (manager == nullptr || !UnitRay(origin, direction, ray))
        return EmptyHits();
    // The manager reuses this list on its next query; nothing below queries.
    const std::vector<::RaycastHit>& hits = manager->RaycastAll(ray, distance, layerMask);
    // The array is created at exactly the number of hits, so the loop below fills each element and
    // none stays at its default.
    Oxbind::Ref<ScriptArray<ScriptHit>> result = ScriptArray<ScriptHit>::New(static_cast<int32_t>(hits.size()));
    ScriptHit* out = result->Data();
    for (size_t i = 0; i < hits.size(); ++i)
        ToScript(hits[i], out[i]);
    return static_cast<System::Array*>(result.GetObject());
}

System::Array* Physics_CUSTOM_INTERNAL_CALL_OverlapSphere(const Vector3f& center, float radius, int layerMask)
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    // EmptyHits cannot be used here, since its elements are hit records and this call returns an
    // array of collider references.
    if (manager == nullptr)
        return static_cast<System::Array*>(ScriptArray<QuarnEngine::Collider>::New(0).GetObject());
    // The list is held by reference, not copied, so no other query should be slipped in before the
    // loop has finished reading it.
    const std::vector<Collider*>& colliders = manager->OverlapSphere(center, radius, layerMask);
    Oxbind::Ref<ScriptArray<QuarnEngine::Collider>> result =
        ScriptArray<QuarnEngine::Collider>::New(static_cast<int32_t>(colliders.size()));
    // Results keep the order in which the manager lists them; no sorting by distance takes place
    // here.
    for (size_t i = 0; i < colliders.size(); ++i)
        (*result)[static_cast<int32_t>(i)] = ProxyOf(colliders[i]);
    return static_cast<System::Array*>(result.GetObject());
}

bool Rigidbody_Get_Custom_PropUseGravity(RigidbodySelf self)
{
    return self.GetReference().GetUseGravity();
}

void Rigidbody_Set_Custom_PropUseGravity(RigidbodySelf self, unsigned char value)
{
    // The script's bool comes in as a byte, and comparing with zero turns any nonzero value into
    // true.
    self.GetReference().SetUseGravity(value != 0);
}

bool Rigidbody_Get_Custom_PropIsKinematic(RigidbodySelf self)
{
    return self.GetReference().GetIsKinematic();
}

void Rigidbody_Set_Custom_PropIsKinematic(RigidbodySelf self, unsigned char value)
{
    self.GetReference().SetIsKinematic(value != 0);
}

// The script's ForceMode values are the engine's modes.
void Rigidbody_CUSTOM_INTERNAL_CALL_AddForce(RigidbodySelf self, const Vector3f& force, int mode)
{
    self.GetReference().AddForce(force, mode);
}

void Rigidbody_CUSTOM_INTERNAL_CALL_AddForceAtPosition(RigidbodySelf self, const Vector3f& force, const Vector3f& position, int mode)
{
    // Force and position have the same type, so swapping them would still compile; the force goes
    // first here as in the script's call.
    self.GetReference().AddForceAtPosition(force, position, mode);
}

void Rigidbody_CUSTOM_INTERNAL_get_position(RigidbodySelf self, Vector3f& value)
{
    // The vector is returned by writing through the reference parameter, the form the other
    // INTERNAL_get functions use as well.
    value = self.GetReference().GetPosition();
}

void Rigidbody_CUSTOM_INTERNAL_CALL_MovePosition(RigidbodySelf self, const Vector3f& position)
{
    self.GetReference().MovePosition(position);
}

void Rigidbody_CUSTOM_INTERNAL_CALL_MoveRotation(RigidbodySelf self, const Quaternionf& rotation)
{
    self.GetReference().MoveRotation(rotation);
}

ScriptingObject* Collider_Get_Custom_PropAttachedRigidbody(ScriptingObjectOfType<Collider> self)
{
    // The wrapper is requested for whatever GetRigidbody returns, with no null test here for a
    // collider that has no body.
    return Scripting::ScriptingWrapperFor(self.GetReference().GetRigidbody());
}

void BoxCollider_CUSTOM_INTERNAL_get_center(ReadOnlyScriptingObjectOfType<BoxCollider> self, Vector3f& value)
{
    // Center and size are handed over just as the collider stores or computes them; no transform
    // is applied in this binding.
    value = self.GetReference().GetCenter();
}

void BoxCollider_CUSTOM_INTERNAL_get_size(ReadOnlyScriptingObjectOfType<BoxCollider> self, Vector3f& value)
{
    value = self.GetReference().GetSize();
}

// The data is taken by id, not resolved here.
void TerrainCollider_Set_Custom_PropTerrainData(ReadOnlyScriptingObjectOfType<TerrainCollider> self,
                                                ReadOnlyScriptingObjectOfType<TerrainData> data)
{
    self.GetReference().SetTerrainData(data);
}
} // namespace

// Must stay in this file, below the namespace: the registrars refer to functions visible only
// here. A new binding needs its row in this table as well.
QUARN_ICALLS_PHYSICS(QUARN_DEFINE_ICALL_REGISTRAR)
