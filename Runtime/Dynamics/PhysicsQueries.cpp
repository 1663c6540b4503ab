// Ray casts and overlap queries against the active scene, and the engine's raycast interface whose
// batches narrow the shapes once and test each ray against that short list.

#include <cfloat>
#include <cmath>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/Internal/KitConversions.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsQueries.h"
#include "Runtime/Dynamics/RaycastHit.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Threads/SimpleLock.h"

namespace
{
// Sets the size of both stack arrays in BatchIntersect and is also the limit given to the scene
// query, which keeps the kit from writing past them. A batch is tested against at most this many
// shapes.
const int kMaxBatchCandidates = 256;
// Gives flat boxes some thickness. A ray along x has no extent in y or z, and without padding its
// box would depend on exact float equality to touch a shape.
const float kBatchPadding = 1e-5F;

float KitDistance(float maxDistance)
{
    // Infinity becomes the largest finite float; other distances pass through unchanged.
    return std::isinf(maxDistance) ? FLT_MAX : maxDistance;
}

PhysicsKit::Ray KitRay(const Ray& ray)
{
    return PhysicsKit::Ray{ToKit(ray.origin), ToKit(ray.direction)};
}

// Expects a real hit, because the shape is dereferenced. The shape's user data is what leads from
// the kit back to the engine's Collider.
void FillHit(const PhysicsKit::RaycastHit& kitHit, RaycastHit& hit)
{
    hit.m_Point = FromKit(kitHit.worldImpact);
    hit.m_Normal = FromKit(kitHit.worldNormal);
    hit.m_FaceID = kitHit.faceID;
    hit.m_Distance = kitHit.distance;
    hit.m_UV = Vector2f(kitHit.u, kitHit.v);
    hit.m_Collider = static_cast<Collider*>(kitHit.shape->getUserData());
}

class RaycastCollector : public PhysicsKit::UserRaycastReport
{
public:
    explicit RaycastCollector(std::vector<RaycastHit>& hits) : m_Hits(hits) {}
    bool onHit(const PhysicsKit::RaycastHit& kitHit) override
    {
        RaycastHit hit;
        FillHit(kitHit, hit);
        m_Hits.push_back(hit);
        // True for each hit lets the cast go on, so RaycastAll collects them all. They stay in the
        // order the kit reports them and are not sorted by distance.
        return true;
    }

private:
    std::vector<RaycastHit>& m_Hits;
};

class CollideShapesReport : public PhysicsKit::UserShapeReport
{
public:
    CollideShapesReport(std::vector<Collider*>& result, const Vector3f& center, float radius) : m_Result(result), m_Center(center), m_Radius(radius) {}
    bool onEvent(uint32_t count, PhysicsKit::Shape** shapes) override
    {
        // The reserve adds to what is already held, as the kit may report in several calls: with
        // 10 results stored and 5 shapes arriving it asks for room for 15. Each shape is then
        // tested against the sphere itself before it is kept.
        m_Result.reserve(m_Result.size() + count);
        for (uint32_t i = 0; i < count; ++i)
            if (shapes[i]->checkOverlapSphere(ToKit(m_Center), m_Radius))
                m_Result.push_back(static_cast<Collider*>(shapes[i]->getUserData()));
        return true;
    }

private:
    std::vector<Collider*>& m_Result;
    Vector3f m_Center;
    float m_Radius;
};

// The body's ID wins over the collider's, so hits on different colliders of one compound body
// share an ID.
int BodyOrColliderID(Collider& collider)
{
    Rigidbody* body = collider.GetRigidbody();
    return body != nullptr ? body->GetInstanceID() : collider.GetInstanceID();
}

std::vector<RaycastHit>* gRaycastAllHits = nullptr;
} // namespace

// On false the caller's hit is left untouched, so it must not be read then.
bool PhysicsManager::Raycast(const Ray& ray, float maxDistance, RaycastHit& hit, int layerMask)
{
    PhysicsKit::Scene* scene = GetDynamicsScene();
    if (scene == nullptr)
        return false;
    PhysicsKit::RaycastHit kitHit;
    if (scene->raycastClosestShape(KitRay(ray), PhysicsKit::kAllShapes, kitHit, uint32_t(layerMask), KitDistance(maxDistance)) == nullptr)
        return false;
    FillHit(kitHit, hit);
    return true;
}

// The returned list is shared and reused: the next call clears it, so a caller who needs the hits
// for longer has to copy them.
const std::vector<RaycastHit>& PhysicsManager::RaycastAll(const Ray& ray, float maxDistance, int layerMask)
{
    if (gRaycastAllHits == nullptr)
        gRaycastAllHits = new std::vector<RaycastHit>();
    // Clearing comes before the scene test, so a call without a scene returns an empty list and
    // not the previous hits.
    gRaycastAllHits->clear();
    if (PhysicsKit::Scene* scene = GetDynamicsScene())
    {
        RaycastCollector collector(*gRaycastAllHits);
        scene->raycastAllShapes(KitRay(ray), collector, PhysicsKit::kAllShapes, uint32_t(layerMask), KitDistance(maxDistance));
    }
    return *gRaycastAllHits;
}

const std::vector<Collider*>& PhysicsManager::OverlapSphere(const Vector3f& center, float radius, int layerMask)
{
    m_OverlapResults.clear();
    if (PhysicsKit::Scene* scene = GetDynamicsScene())
    {
        CollideShapesReport report(m_OverlapResults, center, radius);
        // No output array is passed (0 and null), so the shapes arrive through the report instead.
        scene->overlapSphereShapes(ToKit(center), radius, PhysicsKit::kAllShapes, 0, nullptr, &report, uint32_t(layerMask));
    }
    return m_OverlapResults;
}

// ---- The raycast interface ---------------------------------------------------------------------

namespace
{
class PhysXRaycast : public IRaycast
{
public:
    size_t BatchIntersect(const dynamic_array<BatchedRaycast>& rays, dynamic_array<BatchedRaycastResult>& results, unsigned int layerMask,
                          bool staticOnly) const override;
    bool Raycast(const Ray& ray, float maxDistance, int layerMask, HitInfo& hit) const override;

private:
    bool Intersect(const Vector3f& origin, const Vector3f& direction, float length, PhysicsKit::Shape* const* shapes, const AABB* boxes,
                   int count, HitInfo& hit) const;

    // Mutable because the const queries take it. It is held just around the kit's per-shape
    // raycast, so batches on several threads share the rest freely.
    mutable SimpleLock m_Lock;
};

bool PhysXRaycast::Raycast(const Ray& ray, float maxDistance, int layerMask, HitInfo& hit) const
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    RaycastHit found;
    if (manager == nullptr || !manager->Raycast(ray, maxDistance, found, layerMask))
        return false;
    hit.intersection = found.m_Point;
    hit.normal = found.m_Normal;
    hit.colliderInstanceID = found.m_Collider->GetInstanceID();
    hit.rigidBodyOrColliderInstanceID = BodyOrColliderID(*found.m_Collider);
    return true;
}

// The caller sizes results beforehand; hits are packed from the front, the count written is
// returned, and hits beyond that size are dropped. If rays 1 and 3 out of four hit,
// results[0].index is 1, results[1].index is 3 and the return value is 2.
size_t PhysXRaycast::BatchIntersect(const dynamic_array<BatchedRaycast>& rays, dynamic_array<BatchedRaycastResult>& results,
                                    unsigned int layerMask, bool staticOnly) const
{
    PhysicsKit::Scene* scene = GetDynamicsScene();
    if (scene == nullptr || rays.empty())
        return 0;
    const MinMaxAABB batch = ComputeBatchAABB(rays);
    const Vector3f pad(kBatchPadding, kBatchPadding, kBatchPadding);
    PhysicsKit::Shape* shapes[kMaxBatchCandidates];
    AABB boxes[kMaxBatchCandidates];
    const int count = int(scene->overlapAABBShapes(ToKit(batch.GetMin() - pad), ToKit(batch.GetMax() + pad),
                                                   staticOnly ? PhysicsKit::kStaticShapes : PhysicsKit::kAllShapes, kMaxBatchCandidates,
                                                   shapes, nullptr, layerMask));
    if (count == 0)
        return 0;
    for (int i = 0; i < count; ++i)
    {
        PhysicsKit::Vec3 lo, hi;
        shapes[i]->getWorldBounds(lo, hi);
        // Turns corners into centre and half size. Corners (0,0,0) and (2,4,0) give centre (1,2,0)
        // and half size (1,2,0), and the padding keeps the flat z side from being zero.
        boxes[i] = AABB((FromKit(lo) + FromKit(hi)) * 0.5F, (FromKit(hi) - FromKit(lo)) * 0.5F + pad);
    }
    size_t found = 0;
    for (size_t j = 0; j < rays.size(); ++j)
    {
        const BatchedRaycast& ray = rays[j];
        if (!IntersectAny(ray, boxes, unsigned(count)))
            continue;
        const Vector3f delta = ray.to - ray.from;
        const float length = Magnitude(delta);
        // A ray this short has no usable direction, and dividing by its length below could divide
        // by zero.
        if (length <= 1e-6F)
            continue;
        HitInfo hit;
        if (Intersect(ray.from, delta / length, length, shapes, boxes, count, hit) && found < results.size())
        {
            results[found].index = unsigned(j);
            results[found].hitInfo = hit;
            ++found;
        }
    }
    return found;
}

// Finds the nearest non-trigger collider along one segment. The hit is written only when something
// qualifies, and the direction must have unit length for the length to be a distance.
bool PhysXRaycast::Intersect(const Vector3f& origin, const Vector3f& direction, float length, PhysicsKit::Shape* const* shapes,
                             const AABB* boxes, int count, HitInfo& hit) const
{
    const Vector3f half = direction * (length * 0.5F);
    // The absolute values keep the half size positive for any direction. From the origin along
    // (0,-1,0) with length 10, half is (0,-5,0), so the box is centred there with half size
    // (0,5,0) plus padding.
    const AABB segment(origin + half, Vector3f(std::fabs(half.x), std::fabs(half.y), std::fabs(half.z)) + Vector3f(kBatchPadding, kBatchPadding, kBatchPadding));
    float best = FLT_MAX;
    bool any = false;
    for (int i = 0; i < count; ++i)
    {
        if (shapes[i] == nullptr || !IntersectAABBAABBInclusive(segment, boxes[i]))
            continue;
        PhysicsKit::RaycastHit kitHit;
        bool touched;
        {
            SimpleLock::AutoLock lock(m_Lock);
            touched = shapes[i]->raycast(PhysicsKit::Ray{ToKit(origin), ToKit(direction)}, length, kitHit);
        }
        if (!touched)
            continue;
        // This is a squared distance, which is enough for comparing and saves a square root; best
        // holds the same measure.
        const float distance = SqrMagnitude(FromKit(kitHit.worldImpact) - origin);
        Collider* collider = static_cast<Collider*>(shapes[i]->getUserData());
        // Triggers are turned down before best changes, so a trigger in front does not hide the
        // solid collider behind it.
        if (distance < best && collider != nullptr && !collider->GetIsTrigger())
        {
            best = distance;
            hit.intersection = FromKit(kitHit.worldImpact);
            hit.normal = FromKit(kitHit.worldNormal);
            hit.colliderInstanceID = collider->GetInstanceID();
            hit.rigidBodyOrColliderInstanceID = BodyOrColliderID(*collider);
            any = true;
        }
    }
    return any;
}
} // namespace

void InitializeRaycastInterface()
{
    SetRaycastInterface(new PhysXRaycast());
}

void CleanupRaycastInterface()
{
    IRaycast* instance = GetRaycastInterface();
    // Withdrawn before deletion, so the getter never returns a deleted object. Deleting null is
    // harmless if none was set.
    SetRaycastInterface(nullptr);
    delete instance;
}
