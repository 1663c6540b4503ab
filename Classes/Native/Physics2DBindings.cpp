// QuarnEngine.Physics2D and Collider2D: the 2D ray queries with their hit records, a collider's body
// and its point test. The engine's hit records carry native collider pointers; the script's records
// get the collider's proxy, never the pointer.
#include <cstddef>

#include "Classes/Native/ValueTypeLayouts.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Scripts/QuarnEngine/Collider2D.h"
#include "Scripts/QuarnEngine/Physics2D.h"

// The script's record is the engine's up to the collider, which is a reference of the same width.
static_assert(sizeof(QuarnEngine::RaycastHit2D) == sizeof(::RaycastHit2D));
static_assert(offsetof(QuarnEngine::RaycastHit2D, m_Point) == offsetof(::RaycastHit2D, m_Point));
static_assert(offsetof(QuarnEngine::RaycastHit2D, m_Normal) == offsetof(::RaycastHit2D, m_Normal));
static_assert(offsetof(QuarnEngine::RaycastHit2D, m_Distance) == offsetof(::RaycastHit2D, m_Distance));
static_assert(offsetof(QuarnEngine::RaycastHit2D, m_Fraction) == offsetof(::RaycastHit2D, m_Fraction));
static_assert(offsetof(QuarnEngine::RaycastHit2D, m_Collider) == offsetof(::RaycastHit2D, m_Collider));

namespace
{
using ScriptHit = QuarnEngine::RaycastHit2D;
using ScriptHits = Oxbind::Array<ScriptHit>;

// Field by field: the script's collider reference is written only with a proxy.
void ToScript(const ::RaycastHit2D& hit, ScriptHit& out)
{
    out.m_Centroid = {hit.m_Centroid.x, hit.m_Centroid.y};
    out.m_Point = {hit.m_Point.x, hit.m_Point.y};
    out.m_Normal = {hit.m_Normal.x, hit.m_Normal.y};
    out.m_Distance = hit.m_Distance;
    out.m_Fraction = hit.m_Fraction;
    out.m_Collider = Oxbind::Ref<QuarnEngine::Collider2D>::FromObject(Scripting::ScriptingWrapperFor(hit.m_Collider));
}

void Physics2D_CUSTOM_INTERNAL_CALL_Internal_Raycast(const Vector2f& origin, const Vector2f& direction, float distance,
                                                     int layerMask, float minDepth, float maxDepth, ScriptHit* hit)
{
    Physics2DManager* manager = GetPhysics2DManager();
    if (manager == nullptr)
        return;
    ::RaycastHit2D found{};
    if (manager->Raycast(origin, direction, distance, layerMask, minDepth, maxDepth, &found, 1) == 1)
        ToScript(found, *hit);
}

System::Array* Physics2D_CUSTOM_INTERNAL_CALL_RaycastAll(const Vector2f& origin, const Vector2f& direction, float distance,
                                                         int layerMask, float minDepth, float maxDepth)
{
    dynamic_array<::RaycastHit2D> hits(kMemTempAlloc);
    Physics2DManager* manager = GetPhysics2DManager();
    const int count = manager != nullptr ? manager->RaycastAll(origin, direction, distance, layerMask, minDepth, maxDepth, hits) : 0;
    Oxbind::Ref<ScriptHits> result = ScriptHits::New(count);
    ScriptHit* out = result->Data();
    for (int i = 0; i < count; ++i)
        ToScript(hits[i], out[i]);
    return static_cast<System::Array*>(result.GetObject());
}

// The engine writes into a native buffer of the array's length (none for a null array); only
// proxies reach the array.
int Physics2D_CUSTOM_INTERNAL_CALL_GetRayIntersectionNonAlloc(const Ray& ray, ScriptingObject* results, float distance, int layerMask)
{
    if (results == nullptr)
        return 0;
    Oxbind::Ref<ScriptHits> array = Oxbind::Ref<ScriptHits>::FromObject(results);
    const int capacity = array->get_Length();
    Physics2DManager* manager = GetPhysics2DManager();
    if (capacity == 0 || manager == nullptr)
        return 0;
    dynamic_array<::RaycastHit2D> hits(kMemTempAlloc);
    hits.resize_uninitialized(static_cast<size_t>(capacity));
    const int count = manager->GetRayIntersection(ray.origin, ray.direction, distance, layerMask, hits.data(), capacity);
    ScriptHit* out = array->Data();
    for (int i = 0; i < count; ++i)
        ToScript(hits[i], out[i]);
    return count;
}

ScriptingObject* Collider2D_Get_Custom_PropAttachedRigidbody(ScriptingObjectOfType<Collider2D> self)
{
    return Scripting::ScriptingWrapperFor(self.GetReference().GetRigidbody());
}

bool Collider2D_CUSTOM_INTERNAL_CALL_OverlapPoint(ScriptingObjectOfType<Collider2D> self, const Vector2f& point)
{
    return self.GetReference().OverlapPoint(point);
}
} // namespace

QUARN_ICALLS_PHYSICS2D(QUARN_DEFINE_ICALL_REGISTRAR)
