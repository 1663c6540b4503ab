// Scene queries: closest and all-hits ray casts, sphere and box overlaps over the broadphase, and
// the per-shape ray test. Shapes inside compounds are told apart by Bullet's child index.

#include "Platform/PhysicsKit/Internal/KitInternal.h"

#include <algorithm>
#include <cmath>

namespace PhysicsKit
{
namespace
{
// The type mask works on whole actors: every shape of a dynamic actor counts as dynamic.
bool TypeWanted(const ActorImpl& actor, int shapesType)
{
    return (shapesType & (actor.isDynamic() ? kDynamicShapes : kStaticShapes)) != 0;
}

// Bit n of the mask admits group n, so mask 5 lets groups 0 and 2 through. The group must be below
// 32 for the shift to be defined.
bool GroupWanted(const ShapeImpl& shape, uint32_t activeGroups)
{
    return ((activeGroups >> shape.getGroup()) & 1u) != 0;
}

// A ray as long as needed to leave the world's bounds, so a huge maximum keeps its precision.
float ClampedLength(const btBroadphaseInterface& broadphase, const btVector3& origin, float maxDistance)
{
    btVector3 lo, hi;
    broadphase.getBroadphaseAabb(lo, hi);
    const btVector3 centre = (lo + hi) * 0.5F;
    // Distance to the centre plus half the diagonal reaches past every point of the bounds from
    // any origin. For bounds of -10 to 10 on each axis and an origin at the centre, that is about
    // 17.3 + 1 = 18.3.
    const float reach = (origin - centre).length() + (hi - lo).length() * 0.5F + 1.0F;
    // If the bounds are too large for the sum to stay finite, the caller's maximum is used
    // unchanged.
    return std::isfinite(reach) ? std::min(maxDistance, reach) : maxDistance;
}

// Serves both ray casts. In closest mode each accepted hit shortens the ray, so the last one kept
// is the nearest. In all mode the ray keeps its length and each hit goes to the report at once, in
// the order Bullet finds them and not by distance.
class KitRayCallback : public btCollisionWorld::RayResultCallback
{
public:
    KitRayCallback(int shapesType, uint32_t activeGroups, bool all, UserRaycastReport* report, const btVector3& from,
                   const btVector3& to)
        : m_ShapesType(shapesType), m_Groups(activeGroups), m_All(all), m_Report(report), m_From(from), m_To(to)
    {
    }

    // Replaces Bullet's own group and mask filter. Whole objects are dropped here, before their
    // shapes are tested; groups and the raycast flag belong to single shapes and wait for
    // addSingleResult.
    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        const btCollisionObject* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const ActorImpl* actor = static_cast<const ActorImpl*>(object->getUserPointer());
        return actor != nullptr && TypeWanted(*actor, m_ShapesType) && !m_Stopped;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override
    {
        ShapeImpl* shape = ShapeOfHit(result.m_collisionObject, result.m_localShapeInfo);
        // Returning the current fraction unchanged ignores the hit and lets the search go on at
        // the same length. The stop flag is tested again because one object can deliver several
        // hits after the report has declined.
        if (shape == nullptr || m_Stopped || !GroupWanted(*shape, m_Groups) || (shape->getFlags() & kShapeDisableRaycasting) != 0)
            return m_closestHitFraction;
        RaycastHit hit;
        hit.shape = shape;
        // The fraction runs over the clamped ray, so it must be scaled by that same length and not
        // by the caller's maximum.
        hit.distance = result.m_hitFraction * m_Length;
        hit.worldImpact = FromBt(m_From.lerp(m_To, result.m_hitFraction));
        // Bullet says whether the normal is already in world space; if not, the object's rotation
        // brings it there.
        const btVector3 normal = normalInWorldSpace ? result.m_hitNormalLocal
                                                   : result.m_collisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        hit.worldNormal = FromBt(normal.normalized());
        // For a shape inside a compound the same field can hold the child's index, so it is taken
        // as a face only when the shape is a mesh.
        const int face = shape->getType() == kShapeMesh && result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : -1;
        m_collisionObject = result.m_collisionObject;
        ++m_Count;
        if (m_All)
        {
            if (face >= 0)
                shape->FillFaceHit(face, hit);
            // The hit that makes the report return false has already been counted.
            if (m_Report != nullptr && !m_Report->onHit(hit))
                m_Stopped = true;
            return m_closestHitFraction;
        }
        m_Hit = hit;
        // The closest hit's face is filled once the query is done.
        m_Face = face;
        // Lowering the fraction makes Bullet pass over anything farther away.
        m_closestHitFraction = result.m_hitFraction;
        return result.m_hitFraction;
    }

    // Must be set before the ray test; left at zero, every hit would report distance 0.
    float m_Length = 0.0F;
    RaycastHit m_Hit;
    int m_Face = -1;
    uint32_t m_Count = 0;

private:
    int m_ShapesType;
    uint32_t m_Groups;
    bool m_All;
    bool m_Stopped = false;
    UserRaycastReport* m_Report;
    btVector3 m_From, m_To;
};


// Bounds that only share a face count as touching: 0 to 1 meets 1 to 2 on that axis.
bool BoxesTouch(const btVector3& lo0, const btVector3& hi0, const btVector3& lo1, const btVector3& hi1)
{
    return lo0.x() <= hi1.x() && lo1.x() <= hi0.x() && lo0.y() <= hi1.y() && lo1.y() <= hi0.y() && lo0.z() <= hi1.z() &&
           lo1.z() <= hi0.z();
}
} // namespace

// Maps a Bullet hit back to the kit's shape, or gives null when it cannot be told, in which case
// the ray callback skips the hit.
ShapeImpl* ShapeOfHit(const btCollisionObject* object, const btCollisionWorld::LocalShapeInfo* info)
{
    const ActorImpl* actor = static_cast<const ActorImpl*>(object->getUserPointer());
    if (actor == nullptr)
        return nullptr;
    // An actor with a direct shape needs no child lookup, so info may be null in this case.
    if (actor->DirectShape() != nullptr)
        return actor->DirectShape();
    const btCollisionShape* shape = object->getCollisionShape();
    if (!shape->isCompound() || info == nullptr)
        return nullptr;
    const btCompoundShape* compound = static_cast<const btCompoundShape*>(shape);
    if (info->m_shapePart != -1)
    {
        // A triangle of a mesh child: Bullet reports the triangle, not the child.
        for (int i = 0; i < compound->getNumChildShapes(); ++i)
            if (compound->getChildShape(i)->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE)
                return static_cast<ShapeImpl*>(compound->getChildShape(i)->getUserPointer());
        return nullptr;
    }
    // With the shape part at -1, Bullet's compound ray test puts the child's index in the triangle
    // field.
    const int child = info->m_triangleIndex;
    if (child < 0 || child >= compound->getNumChildShapes())
        return nullptr;
    return static_cast<ShapeImpl*>(compound->getChildShape(child)->getUserPointer());
}

template<class Visit>
void SceneImpl::ShapesInBox(const btVector3& minimum, const btVector3& maximum, int shapesType, uint32_t activeGroups, Visit visit) const
{
    // The broadphase gives whole objects, whose boxes can be much larger than any one of their
    // shapes. They are collected first, and then each shape is tested with its own bounds.
    std::vector<const btCollisionObject*> objects;
    ObjectCollector collector(objects);
    m_Broadphase->aabbTest(minimum, maximum, collector);
    for (const btCollisionObject* object : objects)
    {
        const ActorImpl* actor = static_cast<const ActorImpl*>(object->getUserPointer());
        if (actor == nullptr || !TypeWanted(*actor, shapesType))
            continue;
        for (uint32_t i = 0; i < actor->getNbShapes(); ++i)
        {
            ShapeImpl* shape = static_cast<ShapeImpl*>(actor->getShapes()[i]);
            if (!GroupWanted(*shape, activeGroups))
                continue;
            btVector3 lo, hi;
            shape->WorldAabb(lo, hi);
            // A visitor that returns false ends the whole walk, not just this actor's shapes.
            if (BoxesTouch(lo, hi, minimum, maximum) && !visit(shape))
                return;
        }
    }
}

Shape* SceneImpl::raycastClosestShape(const Ray& ray, int shapesType, RaycastHit& hit, uint32_t activeGroups, float maxDistance) const
{
    // Written as a negated comparison so that a NaN distance is refused as well as zero and
    // negative ones.
    if (!IsFinite(ray.orig) || !IsFinite(ray.dir) || !(maxDistance > 0.0F))
        return nullptr;
    const btVector3 from = ToBt(ray.orig);
    const float length = ClampedLength(*m_Broadphase, from, maxDistance);
    // The direction is expected to have unit length, since hit distances are computed as a
    // fraction of length.
    const btVector3 to = from + ToBt(ray.dir) * length;
    KitRayCallback callback(shapesType, activeGroups, false, nullptr, from, to);
    callback.m_Length = length;
    m_World->rayTest(from, to, callback);
    // On a miss the caller's hit is left untouched.
    if (callback.m_Count == 0)
        return nullptr;
    hit = callback.m_Hit;
    // Barycentrics are worked out once, for the winner, and not for each nearer hit found on the
    // way.
    if (callback.m_Face >= 0)
        static_cast<ShapeImpl*>(hit.shape)->FillFaceHit(callback.m_Face, hit);
    return hit.shape;
}

uint32_t SceneImpl::raycastAllShapes(const Ray& ray, UserRaycastReport& report, int shapesType, uint32_t activeGroups, float maxDistance) const
{
    if (!IsFinite(ray.orig) || !IsFinite(ray.dir) || !(maxDistance > 0.0F))
        return 0;
    const btVector3 from = ToBt(ray.orig);
    const float length = ClampedLength(*m_Broadphase, from, maxDistance);
    const btVector3 to = from + ToBt(ray.dir) * length;
    KitRayCallback callback(shapesType, activeGroups, true, &report, from, to);
    callback.m_Length = length;
    m_World->rayTest(from, to, callback);
    // Counts the hits given to the report, so it is 0 when nothing was accepted.
    return callback.m_Count;
}

namespace
{
// An array takes precedence: the report is then not called, and the count is what was copied.
// Otherwise the report gets all shapes in one call, or none if nothing was found. With neither,
// only the count comes back.
uint32_t Deliver(std::vector<Shape*>& found, uint32_t maxShapes, Shape** shapes, UserShapeReport* report)
{
    if (shapes != nullptr)
    {
        const uint32_t count = std::min(maxShapes, uint32_t(found.size()));
        std::copy(found.begin(), found.begin() + count, shapes);
        return count;
    }
    if (report != nullptr && !found.empty())
        report->onEvent(uint32_t(found.size()), found.data());
    return uint32_t(found.size());
}
} // namespace

uint32_t SceneImpl::overlapSphereShapes(const Vec3& center, float radius, int shapesType, uint32_t maxShapes, Shape** shapes,
                                        UserShapeReport* report, uint32_t activeGroups) const
{
    // A radius of zero is allowed and tests a point; negative, NaN and infinite radii find
    // nothing.
    if (!IsFinite(center) || !(radius >= 0.0F) || !std::isfinite(radius))
        return 0;
    const btVector3 c = ToBt(center);
    const btVector3 r(radius, radius, radius);
    std::vector<Shape*> found;
    // Coarse: the shapes' bounds against the sphere's; the caller tests each shape exactly.
    ShapesInBox(c - r, c + r, shapesType, activeGroups, [&](ShapeImpl* shape) {
        found.push_back(shape);
        // Stops as soon as the array would be full: with maxShapes 3, the third shape makes 3 < 3
        // false. Without an array maxShapes has no effect.
        return shapes == nullptr || found.size() < maxShapes;
    });
    return Deliver(found, maxShapes, shapes, report);
}

uint32_t SceneImpl::overlapAABBShapes(const Vec3& minimum, const Vec3& maximum, int shapesType, uint32_t maxShapes, Shape** shapes,
                                      UserShapeReport* report, uint32_t activeGroups) const
{
    // The corners are not sorted, so minimum is expected to be the lower one on each axis.
    if (!IsFinite(minimum) || !IsFinite(maximum))
        return 0;
    std::vector<Shape*> found;
    ShapesInBox(ToBt(minimum), ToBt(maximum), shapesType, activeGroups, [&](ShapeImpl* shape) {
        found.push_back(shape);
        return shapes == nullptr || found.size() < maxShapes;
    });
    return Deliver(found, maxShapes, shapes, report);
}

namespace
{
// Keeps the nearest hit on one shape, with no filtering. m_Basis must be set before the test, as
// it turns local normals into world ones.
class SingleShapeRay : public btCollisionWorld::RayResultCallback
{
public:
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override
    {
        m_closestHitFraction = result.m_hitFraction;
        m_Normal = normalInWorldSpace ? result.m_hitNormalLocal : m_Basis * result.m_hitNormalLocal;
        m_Face = result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : -1;
        // Bullet's hasHit looks at this pointer, so without it every ray would count as a miss.
        m_collisionObject = result.m_collisionObject;
        return result.m_hitFraction;
    }
    btMatrix3x3 m_Basis;
    btVector3 m_Normal;
    int m_Face = -1;
};
} // namespace

// Tests this shape alone, whatever its group, flags or the actor's other shapes. The ray is not
// clamped to the world's bounds here, so the maximum must be finite.
bool ShapeImpl::raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const
{
    if (!IsFinite(ray.orig) || !IsFinite(ray.dir) || !(maxDistance > 0.0F) || !std::isfinite(maxDistance))
        return false;
    const btTransform world = WorldTransform();
    const btVector3 from = ToBt(ray.orig);
    const btVector3 to = from + ToBt(ray.dir) * maxDistance;
    SingleShapeRay callback;
    callback.m_Basis = world.getBasis();
    btTransform fromTransform = btTransform::getIdentity(), toTransform = btTransform::getIdentity();
    fromTransform.setOrigin(from);
    toTransform.setOrigin(to);
    // Bullet's single-object test wants a collision object. This temporary one is never added to a
    // world and only carries the shape and its transform.
    btCollisionObject probe;
    probe.setCollisionShape(m_Shape);
    probe.setWorldTransform(world);
    btCollisionWorld::rayTestSingle(fromTransform, toTransform, &probe, m_Shape, world, callback);
    if (!callback.hasHit())
        return false;
    hit.shape = const_cast<ShapeImpl*>(this);
    hit.distance = callback.m_closestHitFraction * maxDistance;
    hit.worldImpact = FromBt(from.lerp(to, callback.m_closestHitFraction));
    hit.worldNormal = FromBt(callback.m_Normal.normalized());
    // The caller's hit may hold values from an earlier query, and FillFaceHit can return without
    // writing, so the face fields are cleared first.
    hit.faceID = 0;
    hit.u = hit.v = 0.0F;
    // worldImpact has to be set by now, because FillFaceHit derives u and v from it.
    if (m_Type == kShapeMesh)
        FillFaceHit(callback.m_Face, hit);
    return true;
}
} // namespace PhysicsKit
