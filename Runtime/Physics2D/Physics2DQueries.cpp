// Ray casts, line casts, point tests and 3D-ray intersections against the 2D colliders, filtered by
// layer mask and by depth (the z of a collider's world position). Results arrive nearest first; the
// order of hits at equal fractions is unspecified.

#include <algorithm>
#include <cmath>
#include <limits>

#include <box2d/box2d.h>

#include "Runtime/Graphics/Transform.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Internal/ColliderShapes.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"

namespace
{
const float kMaxRayLength = 100000.0F;
const float kMinSegmentLengthSquared = 1.4210855e-14F;

float ColliderDepth(const Collider2D& collider)
{
    return collider.GetGameObject().GetComponentTransform().GetPosition().z;
}

void NormalizeDepthRange(float& minDepth, float& maxDepth)
{
    if (minDepth == -std::numeric_limits<float>::infinity())
        minDepth = -std::numeric_limits<float>::max();
    if (maxDepth == std::numeric_limits<float>::infinity())
        maxDepth = std::numeric_limits<float>::max();
    if (!(minDepth < maxDepth))
        std::swap(minDepth, maxDepth);
}

// The filters every query applies, cheapest first: trigger and layer from the fixture itself (a
// fixture exists only while its collider is on an active game object), then the depth, which reads
// the transform. The depth is tested even for the full range: a collider at z = NaN or +-infinity is
// inside no range.
struct ColliderFilter
{
    ColliderFilter(int mask, float minimum, float maximum, const Physics2DSettings* settings)
        : layerMask(mask), minDepth(minimum), maxDepth(maximum), hitTriggers(settings == nullptr || settings->GetRaycastsHitTriggers())
    {
    }

    Collider2D* Accept(b2Fixture* fixture) const
    {
        if ((fixture->IsSensor() && !hitTriggers) || (layerMask & (1 << FixtureLayer(*fixture))) == 0)
            return nullptr;
        Collider2D* collider = reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer);
        if (collider == nullptr)
            return nullptr;
        const float depth = ColliderDepth(*collider);
        if (!(minDepth <= depth && depth <= maxDepth))
            return nullptr;
        return collider;
    }

    int layerMask;
    float minDepth;
    float maxDepth;
    bool hitTriggers;
};

Vector2f Normalized(const Vector2f& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    return length > 0.0F ? Vector2f(v.x / length, v.y / length) : Vector2f(0.0F, 0.0F);
}

class OverlapPointQuery2D : public b2QueryCallback
{
public:
    OverlapPointQuery2D(const Vector2f& point, int layerMask, float minDepth, float maxDepth,
                        dynamic_array<Collider2D*>& results)
        : m_Point(point), m_Filter(layerMask, minDepth, maxDepth, GetPhysics2DSettings()), m_Results(&results)
    {
    }

    int RunQuery(b2World& world)
    {
        m_Results->clear();
        b2AABB box;
        box.lowerBound = box.upperBound = b2Vec2(m_Point.x, m_Point.y);
        world.QueryAABB(this, box);
        std::sort(m_Results->begin(), m_Results->end(),
                  [](const Collider2D* a, const Collider2D* b) { return ColliderDepth(*a) < ColliderDepth(*b); });
        return int(m_Results->size());
    }

    bool ReportFixture(b2Fixture* fixture) override
    {
        Collider2D* collider = m_Filter.Accept(fixture);
        if (collider == nullptr || std::find(m_Results->begin(), m_Results->end(), collider) != m_Results->end())
            return true;
        if (fixture->TestPoint(b2Vec2(m_Point.x, m_Point.y)))
            m_Results->push_back(collider);
        return true;
    }

private:
    Vector2f m_Point;
    ColliderFilter m_Filter;
    dynamic_array<Collider2D*>* m_Results;
};

// A ray meets a few colliders: sort those in place, in the order std::sort gives a range this short
// (its final insertion pass, stable), and leave longer lists to std::sort.
void SortByFraction(dynamic_array<RaycastHit2D>& hits)
{
    const size_t count = hits.size();
    if (count > 16)
    {
        std::sort(hits.begin(), hits.end(), [](const RaycastHit2D& a, const RaycastHit2D& b) { return a.m_Fraction < b.m_Fraction; });
        return;
    }
    for (size_t i = 1; i < count; ++i)
    {
        const RaycastHit2D hit = hits[i];
        size_t j = i;
        for (; j > 0 && hit.m_Fraction < hits[j - 1].m_Fraction; --j)
            hits[j] = hits[j - 1];
        hits[j] = hit;
    }
}

// Box2D's ray cast over the broad phase, with the colliders that contain the start found on the
// same walk: one traversal of the tree instead of a point query and a ray cast.
class Raycast2DQuery
{
public:
    Raycast2DQuery(const Vector2f& start, const Vector2f& end, int layerMask, float minDepth, float maxDepth,
                   const Physics2DSettings* settings, dynamic_array<RaycastHit2D>& results)
        : m_Filter(layerMask, minDepth, maxDepth, settings), m_Start(start), m_End(end),
          m_StartInside(settings != nullptr && settings->GetRaycastsStartInColliders()), m_Results(&results)
    {
    }

    int RunQuery(b2World& world, Physics2DManager& manager)
    {
        const Vector2f delta(m_End.x - m_Start.x, m_End.y - m_Start.y);
        const float lengthSquared = delta.x * delta.x + delta.y * delta.y;
        if (lengthSquared > kMinSegmentLengthSquared)
        {
            m_Back = Normalized(Vector2f(-delta.x, -delta.y));
            m_BroadPhase = &world.GetContactManager().m_broadPhase;
            b2RayCastInput input;
            input.p1.Set(m_Start.x, m_Start.y);
            input.p2.Set(m_End.x, m_End.y);
            input.maxFraction = 1.0F;
            m_BroadPhase->RayCast(this, input);
        }
        else if (m_StartInside)
        {
            dynamic_array<Collider2D*> inside(kMemTempAlloc);
            manager.OverlapPointAll(m_Start, m_Filter.layerMask, m_Filter.minDepth, m_Filter.maxDepth, inside);
            for (Collider2D* collider : inside)
                m_Results->push_back(RaycastHit2D{m_Start, m_Start, Vector2f(0.0F, 0.0F), 0.0F, 0.0F, collider});
        }
        SortByFraction(*m_Results);
        return int(m_Results->size());
    }

    // Called by the broad phase for each fixture child whose box the segment crosses. A negative
    // answer ignores the fixture; 1 keeps the whole segment, so every fixture along it is seen.
    float RayCastCallback(const b2RayCastInput& input, int32 proxyId)
    {
        const b2FixtureProxy* proxy = static_cast<const b2FixtureProxy*>(m_BroadPhase->GetUserData(proxyId));
        b2Fixture* fixture = proxy->fixture;
        Collider2D* collider = m_Filter.Accept(fixture);
        if (collider == nullptr)
            return -1.0F;
        const b2Vec2 start(m_Start.x, m_Start.y);
        if (m_StartInside && proxy->aabb.lowerBound.x <= start.x && start.x <= proxy->aabb.upperBound.x &&
            proxy->aabb.lowerBound.y <= start.y && start.y <= proxy->aabb.upperBound.y && fixture->TestPoint(start))
        {
            Keep(RaycastHit2D{m_Start, m_Start, m_Back, 0.0F, 0.0F, collider});
            return 1.0F;
        }
        b2RayCastOutput output;
        if (!fixture->RayCast(&output, input, proxy->childIndex))
            return -1.0F;
        const float fraction = output.fraction;
        const b2Vec2 point = (1.0F - fraction) * input.p1 + fraction * input.p2;
        const float dx = point.x - m_Start.x;
        const float dy = point.y - m_Start.y;
        const float distance = fraction > 0.0F ? std::sqrt(dx * dx + dy * dy) : 0.0F;
        Keep(RaycastHit2D{Vector2f(point.x, point.y), Vector2f(point.x, point.y), Vector2f(output.normal.x, output.normal.y),
                          distance, fraction, collider});
        return 1.0F;
    }

private:
    // One hit per collider: the nearest of its fixtures.
    void Keep(const RaycastHit2D& hit)
    {
        for (RaycastHit2D& existing : *m_Results)
        {
            if (existing.m_Collider != hit.m_Collider)
                continue;
            if (hit.m_Fraction < existing.m_Fraction)
                existing = hit;
            return;
        }
        m_Results->push_back(hit);
    }

    ColliderFilter m_Filter;
    Vector2f m_Start;
    Vector2f m_End;
    Vector2f m_Back{0.0F, 0.0F};
    bool m_StartInside;
    const b2BroadPhase* m_BroadPhase = nullptr;
    dynamic_array<RaycastHit2D>* m_Results;
};

// Callers cast many rays into one array: keep its storage (clear() frees it), and start a fresh
// one with room for a few hits instead of growing from one.
template<class T>
void ReuseStorage(dynamic_array<T>& results)
{
    results.resize_uninitialized(0);
    results.reserve(8);
}

int CopyHits(const dynamic_array<RaycastHit2D>& hits, RaycastHit2D* results, int capacity)
{
    const int count = std::min(int(hits.size()), capacity);
    std::copy(hits.begin(), hits.begin() + count, results);
    return count;
}
} // namespace

int Physics2DManager::LinecastAll(const Vector2f& start, const Vector2f& end, int layerMask, float minDepth, float maxDepth,
                                  dynamic_array<RaycastHit2D>& results)
{
    ReuseStorage(results);
    b2World* world = GetPhysics2DWorld();
    if (world == nullptr)
        return 0;
    NormalizeDepthRange(minDepth, maxDepth);
    Raycast2DQuery query(start, end, layerMask, minDepth, maxDepth, GetPhysics2DSettings(), results);
    return query.RunQuery(*world, *this);
}

int Physics2DManager::RaycastAll(const Vector2f& origin, const Vector2f& direction, float distance, int layerMask,
                                 float minDepth, float maxDepth, dynamic_array<RaycastHit2D>& results)
{
    const Vector2f unit = Normalized(direction);
    const bool infinite = distance == std::numeric_limits<float>::infinity();
    const float length = infinite ? kMaxRayLength : distance;
    Vector2f end(origin.x + unit.x * length, origin.y + unit.y * length);
    const float dx = end.x - origin.x;
    const float dy = end.y - origin.y;
    if (!std::isfinite(std::sqrt(dx * dx + dy * dy)))
        end = Vector2f(origin.x + unit.x * kMaxRayLength, origin.y + unit.y * kMaxRayLength);
    const int count = LinecastAll(origin, end, layerMask, minDepth, maxDepth, results);
    if (infinite)
        for (RaycastHit2D& hit : results)
            hit.m_Fraction *= kMaxRayLength;
    return count;
}

int Physics2DManager::Raycast(const Vector2f& origin, const Vector2f& direction, float distance, int layerMask,
                              float minDepth, float maxDepth, RaycastHit2D* results, int capacity)
{
    if (capacity <= 0)
        return 0;
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    RaycastAll(origin, direction, distance, layerMask, minDepth, maxDepth, hits);
    // RaycastAll already scaled the fractions of an infinite ray.
    return CopyHits(hits, results, capacity);
}

int Physics2DManager::GetRayIntersectionAll(const Vector3f& origin, const Vector3f& direction, float distance,
                                            int layerMask, dynamic_array<RaycastHit2D>& results)
{
    ReuseStorage(results);
    const float directionLength =
        std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    const Vector3f unit = directionLength > 0.0F ? Vector3f(direction.x / directionLength, direction.y / directionLength,
                                                            direction.z / directionLength)
                                                 : Vector3f(0.0F, 0.0F, 0.0F);
    const bool infinite = distance == std::numeric_limits<float>::infinity();
    const float length = infinite ? kMaxRayLength : distance;
    const float endDepth = origin.z + unit.z * length;
    if (std::fabs(origin.z - endDepth) < 0.000001F)
        return 0;

    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    LinecastAll(Vector2f(origin.x, origin.y), Vector2f(origin.x + unit.x * length, origin.y + unit.y * length),
                layerMask, origin.z, endDepth, hits);
    // Nearest first along the ray: a ray heading to +z meets the lower depths first.
    if (unit.z > 0.0F)
        std::sort(hits.begin(), hits.end(), [](const RaycastHit2D& a, const RaycastHit2D& b) {
            return ColliderDepth(*a.m_Collider) < ColliderDepth(*b.m_Collider);
        });
    else
        std::sort(hits.begin(), hits.end(), [](const RaycastHit2D& a, const RaycastHit2D& b) {
            return ColliderDepth(*a.m_Collider) > ColliderDepth(*b.m_Collider);
        });

    for (const RaycastHit2D& hit : hits)
    {
        // The ray meets the plane z = depth ahead of the origin; a ray this close to parallel to
        // the plane meets it nowhere.
        if (std::fabs(unit.z) < 0.000001F)
            continue;
        const float e = (ColliderDepth(*hit.m_Collider) - origin.z) / unit.z;
        if (!(e > 0.0F))
            continue;
        const Vector2f point(origin.x + unit.x * e, origin.y + unit.y * e);
        if (!hit.m_Collider->OverlapPoint(point))
            continue;
        RaycastHit2D found = hit;
        found.m_Point = point;
        found.m_Distance = found.m_Fraction = infinite ? e : e / distance;
        results.push_back(found);
    }
    return int(results.size());
}

int Physics2DManager::GetRayIntersection(const Vector3f& origin, const Vector3f& direction, float distance,
                                         int layerMask, RaycastHit2D* results, int capacity)
{
    if (capacity <= 0)
        return 0;
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    GetRayIntersectionAll(origin, direction, distance, layerMask, hits);
    return CopyHits(hits, results, capacity);
}

int Physics2DManager::OverlapPointAll(const Vector2f& point, int layerMask, float minDepth, float maxDepth,
                                      dynamic_array<Collider2D*>& results)
{
    ReuseStorage(results);
    b2World* world = GetPhysics2DWorld();
    if (world == nullptr)
        return 0;
    NormalizeDepthRange(minDepth, maxDepth);
    OverlapPointQuery2D query(point, layerMask, minDepth, maxDepth, results);
    return query.RunQuery(*world);
}
