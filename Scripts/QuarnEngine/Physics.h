// QuarnEngine.Physics: the 3D scene queries, their hit record RaycastHit and ForceMode. The native
// manager answers; the record carries the hit collider as its proxy.
#pragma once

#include "Platform/Oxbind/Array.h"
#include "Scripts/QuarnEngine/Ray.h"
#include "Scripts/QuarnEngine/Vector2.h"
#include "Scripts/QuarnEngine/Vector3.h"

namespace QuarnEngine
{
using Oxbind::Ref;
class Collider;
class Rigidbody;

enum class ForceMode : int32_t
{
    Force = 0,
    Acceleration = 5,
    Impulse = 1,
    VelocityChange = 2
};

// The bindings write this record in place: field order as the engine's, the collider a reference.
struct RaycastHit
{
    Vector3 m_Point;
    Vector3 m_Normal;
    int32_t m_FaceID = 0;
    float m_Distance = 0.0f;
    Vector2 m_UV;
    Ref<Collider> m_Collider;

    Vector3 get_point() const { return m_Point; }
    Vector3 get_normal() const { return m_Normal; }
    float get_distance() const { return m_Distance; }
    Ref<Collider> get_collider() const { return m_Collider; }
    // A destroyed collider counts as none.
    Ref<Rigidbody> get_rigidbody() const;

    OXBIND_STRUCT(RaycastHit)
};

class Physics : public System::Object
{
    OXBIND_CLASS(Physics, System::Object)
public:
    // Every caller passes its mask; distance Mathf.Infinity and DefaultRaycastLayers are documentation.
    static bool Raycast(Ray ray, RaycastHit& hitInfo, float distance, int32_t layerMask);
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float distance, int32_t layerMask);
    static Ref<Oxbind::Array<RaycastHit>> RaycastAll(Ray ray, float distance, int32_t layerMask);
    static Ref<Oxbind::Array<RaycastHit>> RaycastAll(Vector3 origin, Vector3 direction, float distance, int32_t layermask);
    static Ref<Oxbind::Array<Collider>> OverlapSphere(Vector3 position, float radius, int32_t layerMask);

private:
    static bool Internal_Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float distance, int32_t layermask);
    // The internal calls, vectors by reference.
    static bool INTERNAL_CALL_Internal_Raycast(Vector3& origin, Vector3& direction, RaycastHit& hitInfo, float distance, int32_t layermask);
    static Ref<Oxbind::Array<RaycastHit>> INTERNAL_CALL_RaycastAll(Vector3& origin, Vector3& direction, float distance, int32_t layermask);
    static Ref<Oxbind::Array<Collider>> INTERNAL_CALL_OverlapSphere(Vector3& position, float radius, int32_t layerMask);
};
} // namespace QuarnEngine

OXBIND_ENUM(QuarnEngine::ForceMode)
