// QuarnEngine.Physics2D: the 2D ray queries and their hit record RaycastHit2D. The record resolves
// its collider's body and transform script-side.
#pragma once

#include "Platform/Oxbind/Array.h"
#include "Scripts/QuarnEngine/Ray.h"
#include "Scripts/QuarnEngine/Vector2.h"

namespace QuarnEngine
{
using Oxbind::Ref;
class Collider2D;
class Rigidbody2D;
class Transform;

// The bindings write this record in place: field order as the engine's, the collider a reference.
struct RaycastHit2D
{
    Vector2 m_Centroid;
    Vector2 m_Point;
    Vector2 m_Normal;
    float m_Distance = 0.0f;
    float m_Fraction = 0.0f;
    Ref<Collider2D> m_Collider;

    Vector2 get_point() const { return m_Point; }
    Vector2 get_normal() const { return m_Normal; }
    float get_fraction() const { return m_Fraction; }
    Ref<Collider2D> get_collider() const { return m_Collider; }
    // Null without a live collider; then the body's transform, else the collider's.
    Ref<Rigidbody2D> get_rigidbody() const;
    Ref<Transform> get_transform() const;

    OXBIND_STRUCT(RaycastHit2D)
};

class Physics2D : public System::Object
{
    OXBIND_CLASS(Physics2D, System::Object)
public:
    static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask);
    static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask, float minDepth,
                                float maxDepth);
    static Ref<Oxbind::Array<RaycastHit2D>> RaycastAll(Vector2 origin, Vector2 direction, float distance, int32_t layerMask);
    // Writes at most results.Length hits from index 0 and answers how many; a null array raises
    // NullReferenceException.
    static int32_t GetRayIntersectionNonAlloc(Ray ray, Ref<Oxbind::Array<RaycastHit2D>> results, float distance,
                                              int32_t layerMask);

private:
    static void Internal_Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask, float minDepth,
                                 float maxDepth, RaycastHit2D& raycastHit);
    // The internal calls, vectors and the ray by reference.
    static void INTERNAL_CALL_Internal_Raycast(Vector2& origin, Vector2& direction, float distance, int32_t layerMask, float minDepth,
                                               float maxDepth, RaycastHit2D& raycastHit);
    static Ref<Oxbind::Array<RaycastHit2D>> INTERNAL_CALL_RaycastAll(Vector2& origin, Vector2& direction, float distance, int32_t layerMask,
                                                                     float minDepth, float maxDepth);
    static int32_t INTERNAL_CALL_GetRayIntersectionNonAlloc(Ray& ray, Ref<Oxbind::Array<RaycastHit2D>> results, float distance,
                                                            int32_t layerMask);
};
} // namespace QuarnEngine
