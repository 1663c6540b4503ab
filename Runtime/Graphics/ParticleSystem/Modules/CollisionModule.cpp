/*
 * Finds a plane for each particle that may have hit something during the step, then bounces, ages
 * or kills the particle against it. The planes come either from a few transforms, prepared by
 * AllocateAndCache, or from raycasts into the world. With a quality above 0 the raycasts are
 * rationed by a budget, and the remaining particles read planes that earlier rays left in a voxel
 * cache. Both sources fill CollisionInfo::colliders, one entry per particle slot, which
 * PerformPlaneCollisions then consumes. Planes are held there in the space the particles are
 * simulated in, while raycasts, cache entries and collision events use world space.
 */
#include "Runtime/Graphics/ParticleSystem/Modules/CollisionModule.h"

#include <algorithm>
#include <cfloat>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/ParticleSystem/Modules/SubModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Math/Quaternion.h"

namespace
{
// Stored in plane.distance to mark a slot without a collider and compared exactly, so it must be
// assigned and never computed.
constexpr float kNoPlane = FLT_MAX;
// Lifts a world contact slightly off the surface, along the normal.
constexpr float kContactOffset = 0.00001f;

// The module's settings in the form the inner loops need, plus this update's share of the ray
// budget.
struct ParticleSystemCollisionParameters
{
    // The part of the reflected normal component that is removed: 0 gives a full bounce, 1 leaves
    // only sliding.
    float oneMinusBounce;
    float lifetimeLoss;
    float minKillSpeedSqr;
    float particleRadius;
    float oneMinusDampen;
    // Null when the quality is 0; each particle then gets its own exact ray and the budget doesn't
    // limit them.
    PlaneColliderCache_dense_hashmap* planeCache;
    IRaycast* raycaster;
    int rayBudget;
    // Slot of the first particle to get a ray; Update keeps it between fromIndex and the particle
    // count.
    uint32_t rayStart;
    float voxelSize;
};

struct ColliderInfo
{
    Plane plane;
    // Set when the ray covered just this step's movement, so a hit needs no further test that it
    // lies within the step.
    bool exactRay;
    // 0 for the transform planes, which suppresses collision events; -1 until a world hit or cache
    // entry fills it.
    int colliderInstanceID;
    int rigidBodyOrColliderInstanceID;
};

// The three counters tell Update whether there is anything to respond to; numRays is also charged
// to the budget.
struct CollisionInfo
{
    int numRays = 0;
    int numCacheReads = 0;
    int numPlaneHits = 0;
    // Indexed by particle slot. Entries below fromIndex stay uninitialised and must not be read.
    dynamic_array<ColliderInfo> colliders{kMemTempAlloc};
};

struct CollisionHit
{
    Vector3f intersection;
    Vector3f normal;
    int colliderInstanceID;
    int rigidBodyOrColliderInstanceID;
};

// A plane through matrix: the normal by its rotation part, a point on the plane with translation.
Plane TransformPlane(const Matrix4x4f& matrix, const Plane& plane)
{
    const Vector3f normal = matrix.MultiplyVector3(plane.normal);
    // A plane satisfies Dot(normal, p) + distance = 0, so normal * -distance is a point on it for
    // a unit normal.
    const Vector3f point = matrix.MultiplyPoint3(plane.normal * -plane.distance);
    return Plane(normal, -Dot(normal, point));
}

void ClearCollider(ColliderInfo& c, int id)
{
    c.plane.distance = kNoPlane;
    c.exactRay = false;
    c.colliderInstanceID = id;
    c.rigidBodyOrColliderInstanceID = id;
}

Vector3f StepStart(const ParticleSystemParticles& ps, size_t i, float dt)
{
    // Positions have already been advanced when collisions run, so the start of the step is
    // recovered by going back along the total velocity.
    return ps.position[i] - (ps.velocity[i] + ps.animatedVelocity[i]) * dt;
}

void PlaneCollision(CollisionInfo& info, const ParticleSystemState& state, const ParticleSystemParticles& ps,
                    const ParticleSystemCollisionParameters& params, size_t fromIndex)
{
    const size_t count = ps.array_size();
    info.colliders.resize_uninitialized(count);
    const Plane* planes = static_cast<const Plane*>(state.cachedPlanes);
    for (size_t i = fromIndex; i < count; ++i)
    {
        ColliderInfo& c = info.colliders[i];
        ClearCollider(c, 0);
        for (int k = 0; k < state.numCachedPlanes; ++k)
        {
            // Particles behind the plane have a negative distance and count as touching too, so
            // one that passed through in a single step is still caught.
            if (Dot(planes[k].normal, ps.position[i]) + planes[k].distance <= params.particleRadius)
            {
                c.plane = planes[k];
                ++info.numPlaneHits;
                // The first touching plane in list order wins, even if a later one is nearer; a
                // particle gets at most one collision per step.
                break;
            }
        }
    }
}

// Cached planes are world-space; a local-space system reads them in its own space of this frame.
void ReadCache(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state,
               const ParticleSystemParticles& ps, const ParticleSystemCollisionParameters& params, CollisionInfo& info,
               size_t fromIndex, size_t endIndex, float dt)
{
    for (size_t i = fromIndex; i < endIndex; ++i)
    {
        ColliderInfo& c = info.colliders[i];
        ClearCollider(c, -1);
        Vector3f p0 = StepStart(ps, i, dt);
        Vector3f p1 = ps.position[i];
        if (roState.useLocalSpace)
        {
            // The lookup needs world coordinates because WorldCollision stores entries under
            // world-space rays.
            p0 = state.localToWorld.MultiplyPoint3(p0);
            p1 = state.localToWorld.MultiplyPoint3(p1);
        }
        Plane plane;
        int colliderID = -1, bodyID = -1;
        // A miss leaves the slot marked with kNoPlane, so the particle flies on without a
        // collision this step.
        if (!params.planeCache->Find(p0, p1 - p0, plane, colliderID, bodyID, params.voxelSize))
            continue;
        c.plane = roState.useLocalSpace ? TransformPlane(state.worldToLocal, plane) : plane;
        c.colliderInstanceID = colliderID;
        c.rigidBodyOrColliderInstanceID = bodyID;
    }
}

void WorldCollision(CollisionInfo& info, const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state,
                    const ParticleSystemParticles& ps, const ParticleSystemCollisionParameters& params, size_t fromIndex,
                    uint32_t layerMask, float dt)
{
    const size_t count = ps.array_size();
    // The contents are undefined after this. The ray loop and the two ReadCache calls together
    // cover each slot from fromIndex up, and each clears a slot before filling it.
    info.colliders.resize_uninitialized(count);
    PlaneColliderCache_dense_hashmap* cache = params.planeCache;
    size_t first = fromIndex, end = count;
    if (cache != nullptr)
    {
        first = params.rayStart;
        // The window ends at the last particle and doesn't wrap. With 100 particles, rayStart 80
        // and a budget of 50, slots 80 to 99 get rays and, for fromIndex 0, slots 0 to 79 read the
        // cache.
        end = std::min(count, size_t(params.rayStart) + size_t(std::max(params.rayBudget, 0)));
    }
    info.numRays = int(end - first);
    info.numCacheReads = int(count - fromIndex) - info.numRays;

    if (info.numRays > 0)
    {
        dynamic_array<BatchedRaycast> rays(kMemTempAlloc);
        dynamic_array<BatchedRaycastResult> results(kMemTempAlloc);
        rays.resize_uninitialized(size_t(info.numRays));
        results.resize_uninitialized(size_t(info.numRays));
        // Cached rays have a fixed length rather than the step's, so that they find surfaces ahead
        // of the particle for later lookups. A voxel size of 0.5 gives rays 2 units long.
        const float length = std::max(params.voxelSize, 4.0f * params.voxelSize);
        for (size_t i = first; i < end; ++i)
        {
            BatchedRaycast& ray = rays[i - first];
            const Vector3f p0 = StepStart(ps, i, dt);
            // Remembers the particle slot, since the ray's own index starts at 0 and not at first.
            ray.userData = int(i);
            ray.from = p0;
            ColliderInfo& c = info.colliders[i];
            ClearCollider(c, -1);
            if (cache == nullptr)
            {
                ray.to = ps.position[i];
                c.exactRay = true;
            }
            else
            {
                const Vector3f move = ps.position[i] - p0;
                const float moved = Magnitude(move);
                // A particle that didn't move has no direction; the zero vector avoids a division
                // by zero and leaves a ray of no length.
                const Vector3f dir = moved > 0.0f ? move / moved : Vector3f::zero;
                ray.to = p0 + dir * length;
            }
        }
        // Done after the rays are built, because the step's start and end are computed in
        // simulation space while the raycaster works in world space.
        if (roState.useLocalSpace)
        {
            for (BatchedRaycast& ray : rays)
            {
                ray.from = state.localToWorld.MultiplyPoint3(ray.from);
                ray.to = state.localToWorld.MultiplyPoint3(ray.to);
            }
        }
        const size_t hits = params.raycaster->BatchIntersect(rays, results, layerMask, cache != nullptr);
        // Room for every result the cache takes this step, emptied when it would pass its size.
        if (cache != nullptr && cache->size() + hits > CollisionModule::kMaxPlaneCacheEntries)
            cache->Clear();
        // Only rays that hit something are listed; the slots of the others keep the kNoPlane set
        // above.
        for (size_t h = 0; h < std::min(hits, rays.size()); ++h)
        {
            const BatchedRaycastResult& result = results[h];
            if (result.index >= rays.size())
                continue;
            const BatchedRaycast& ray = rays[result.index];
            const Plane world(result.hitInfo.normal, -Dot(result.hitInfo.normal, result.hitInfo.intersection));
            ColliderInfo& c = info.colliders[size_t(ray.userData)];
            // The particle's copy goes into simulation space, while the cache below receives the
            // world plane, which stays valid when the system moves.
            c.plane = roState.useLocalSpace ? TransformPlane(state.worldToLocal, world) : world;
            c.colliderInstanceID = result.hitInfo.colliderInstanceID;
            c.rigidBodyOrColliderInstanceID = result.hitInfo.rigidBodyOrColliderInstanceID;
            if (cache != nullptr)
                cache->Replace(ray.from, ray.to - ray.from, world, c.colliderInstanceID, c.rigidBodyOrColliderInstanceID,
                               params.voxelSize);
        }
    }
    if (cache != nullptr)
    {
        // Slots on either side of the ray window are served from the cache. This follows the ray
        // pass, so they can already use planes found in this step.
        if (first != fromIndex)
            ReadCache(roState, state, ps, params, info, fromIndex, first, dt);
        if (end != count)
            ReadCache(roState, state, ps, params, info, end, count, dt);
    }
}

void CalculateCollisionResponse(const ParticleSystemReadOnlyState& roState, ParticleSystemState& state,
                                ParticleSystemParticles& ps, size_t i, const ParticleSystemCollisionParameters& params,
                                const Vector3f& p, const Vector3f& v, const CollisionHit& hit)
{
    const Vector3f& c = hit.intersection;
    const Vector3f& n = hit.normal;
    const float kd = params.oneMinusDampen;
    const float kb = params.oneMinusBounce;

    // The part of the movement that went past the contact is mirrored at the plane, then scaled
    // like the velocity below.
    const Vector3f beyond = p - c;
    const Vector3f r = beyond - n * (2.0f * Dot(beyond, n));
    ps.position[i] = c + (r - n * (kb * Dot(n, r))) * kd;
    const Vector3f rv = v - n * (2.0f * Dot(v, n));
    // With normal (0, 1, 0), bounce 0.5 and dampen 0.2, an incoming (3, -4, 0) is mirrored to (3,
    // 4, 0), loses half its normal part to give (3, 2, 0) and ends as (2.4, 1.6, 0).
    const Vector3f w = (rv - n * (kb * Dot(n, rv))) * kd;
    ps.velocity[i] = w - ps.animatedVelocity[i];

    // Before the lifetime loss: a particle that dies of this collision still spawns them.
    RecordSingleEmits(roState, state, ps, kParticleSystemSubTypeCollision, i);

    // The loss is a fraction of the starting lifetime, not of what remains: 0.25 of a start value
    // of 8 takes off 2 each time.
    ps.lifetime[i] -= params.lifetimeLoss * ps.startLifetime[i];

    if (ps.GetUsesCollisionEvents() && hit.colliderInstanceID != 0)
    {
        // The event reports the velocity from before the bounce, so it has to come from v and not
        // from ps.velocity, which is already overwritten.
        Vector3f intersection = c, normal = n, velocity = v;
        if (roState.useLocalSpace)
        {
            intersection = state.localToWorld.MultiplyPoint3(intersection);
            normal = state.localToWorld.MultiplyVector3(normal);
            velocity = state.localToWorld.MultiplyVector3(velocity);
        }
        ps.collisionEvents.AddEvent(ParticleCollisionEvent(intersection, normal, velocity, hit.colliderInstanceID,
                                                           hit.rigidBodyOrColliderInstanceID));
    }
}

void PerformPlaneCollisions(bool isWorld, const ParticleSystemReadOnlyState& roState, ParticleSystemState& state,
                            ParticleSystemParticles& ps, const ParticleSystemCollisionParameters& params,
                            CollisionInfo& info, size_t fromIndex, float dt)
{
    size_t count = ps.array_size();
    // The index advances only in the body, because a kill puts another particle into the same
    // slot.
    for (size_t i = fromIndex; i < count;)
    {
        const ColliderInfo& c = info.colliders[i];
        if (c.plane.distance == kNoPlane)
        {
            ++i;
            continue;
        }
        const Vector3f v = ps.velocity[i] + ps.animatedVelocity[i];
        const Vector3f d = v * dt;
        const Vector3f& n = c.plane.normal;
        Vector3f contact;
        if (isWorld)
        {
            const float dn = Dot(n, d);
            // A cached plane may belong to another particle's ray, so it is ignored when this
            // particle moves along it or away from it.
            if (dn >= 0.0f && !c.exactRay)
            {
                ++i;
                continue;
            }
            const Vector3f p0 = ps.position[i] - d;
            // The fraction of the step at which the path meets the plane. Starting 1 above the
            // plane with a movement of -4 along the normal gives s = 0.25. An exact hit with no
            // movement along the normal uses the start point.
            const float s = dn != 0.0f ? -(Dot(n, p0) + c.plane.distance) / dn : 0.0f;
            // A fixed-length ray can report a surface the particle hasn't reached yet; outside 0
            // to 1 the crossing isn't part of this step.
            if (!c.exactRay && (s < 0.0f || s > 1.0f))
            {
                ++i;
                continue;
            }
            contact = p0 + d * s + n * kContactOffset;
        }
        else
        {
            const float dist = Dot(n, ps.position[i]) + c.plane.distance;
            if (dist > params.particleRadius)
            {
                ++i;
                continue;
            }
            const float vn = Dot(n, v);
            // A velocity parallel to the plane never changes the distance, and vn is the divisor
            // below.
            if (vn == 0.0f)
            {
                ++i;
                continue;
            }
            // Slides along the velocity to where the distance equals the radius. With radius 0.5,
            // distance 0.1 and vn -2 the factor is -0.2, a move 0.2 time units back.
            contact = ps.position[i] + v * ((params.particleRadius - dist) / vn);
        }
        const CollisionHit hit = {contact, n, c.colliderInstanceID, c.rigidBodyOrColliderInstanceID};
        CalculateCollisionResponse(roState, state, ps, i, params, ps.position[i], v, hit);

        // Tested after the response, so the lifetime loss and the slower speed of this bounce
        // already count. A minimum kill speed of 0 kills nothing by speed, since a square is never
        // below 0.
        if (ps.lifetime[i] < 0.0f || SqrMagnitude(ps.velocity[i] + ps.animatedVelocity[i]) < params.minKillSpeedSqr)
        {
            // The collider follows the particle moved into slot i.
            info.colliders[i] = info.colliders[count - 1];
            KillParticle(roState, state, ps, i, count);
            // The slot is visited again without advancing, so the particle moved into it gets its
            // own collision.
            continue;
        }
        ++i;
    }
    // Drops the slots freed by kills; until here the array keeps its old size and only count
    // shrinks.
    ps.array_resize(count);
}
} // namespace

void CollisionModule::AllocateAndCache(const ParticleSystemReadOnlyState& roState, ParticleSystemState& state)
{
    // Releases planes of an earlier call first, so repeated calls don't leak, and leaves a null
    // pointer and a zero count for the early return below.
    FreeCache(state);
    const CacheSettings settings = {m_Type, m_Quality, m_VoxelSize, m_LayerMask, roState.useLocalSpace};
    // Cached planes depend on these settings: another layer mask could hit other colliders, and
    // another voxel size changes the lookup. A change in one of them therefore empties the cache.
    if (settings.type != m_CacheSettings.type || settings.quality != m_CacheSettings.quality ||
        settings.voxelSize != m_CacheSettings.voxelSize || settings.layerMask != m_CacheSettings.layerMask ||
        settings.useLocalSpace != m_CacheSettings.useLocalSpace)
    {
        m_PlaneCache.Clear();
        m_CacheSettings = settings;
    }

    Transform* transforms[kMaxNumCollisionPlanes];
    int count = 0;
    for (const PPtr<Transform>& ref : m_Planes)
    {
        // Unset references are skipped, so the planes end up packed without gaps.
        if (Transform* transform = ref)
            transforms[count++] = transform;
    }
    if (count == 0)
        return;
    Matrix4x4f m;
    // Taking the planes into local space once lets PlaneCollision test particle positions as they
    // stand.
    if (roState.useLocalSpace)
        m = state.worldToLocal;
    auto* planes = static_cast<Plane*>(QUARN_MALLOC_ALIGNED(kMemTempAlloc, sizeof(Plane) * size_t(count), 16));
    for (int k = 0; k < count; ++k)
    {
        Transform* transform = transforms[k];
        if (Transform* own = transform->GetGameObjectPtr() != nullptr ? transform->GetGameObject().QueryComponentTransform() : nullptr)
            transform = own;
        // The plane faces along the transform's rotated y axis and passes through its position.
        const Vector3f n = m.MultiplyVector3(RotateVectorByQuat(transform->GetRotation(), Vector3f(0.0f, 1.0f, 0.0f)));
        const Vector3f p = m.MultiplyPoint3(transform->GetPosition());
        float invLength = 0.0f;
        const Vector3f normal = NormalizeRobust(n, invLength);
        // The matrix may scale the normal, so the distance is scaled to match. A normal of (0, 2,
        // 0) through (0, 3, 0) has inverse length 0.5 and gives the distance -6 * 0.5 = -3.
        planes[k] = Plane(normal, -Dot(n, p) * invLength);
    }
    state.cachedPlanes = planes;
    state.numCachedPlanes = count;
}

void CollisionModule::FreeCache(ParticleSystemState& state)
{
    if (state.cachedPlanes != nullptr)
        QUARN_FREE(kMemTempAlloc, state.cachedPlanes);
    // Cleared so that a second call frees nothing and PlaneCollision finds no planes.
    state.cachedPlanes = nullptr;
    state.numCachedPlanes = 0;
}

void CollisionModule::Update(const ParticleSystemReadOnlyState& roState, ParticleSystemState& state,
                             ParticleSystemParticles& ps, size_t fromIndex, float dt)
{
    const size_t count = ps.array_size();
    if (count == fromIndex)
        return;
    ps.SetUsesCollisionEvents(m_SendCollisionMessages);

    ParticleSystemCollisionParameters params;
    params.oneMinusBounce = 1.0f - m_Bounce;
    params.lifetimeLoss = m_LifetimeLoss;
    params.minKillSpeedSqr = m_MinKillSpeed * m_MinKillSpeed;
    params.particleRadius = m_ParticleRadius;
    params.oneMinusDampen = 1.0f - m_Dampen;
    params.planeCache = m_Quality > 0 ? &m_PlaneCache : nullptr;
    params.raycaster = GetRaycastInterface();
    params.rayBudget = state.rayBudget;
    const size_t next = size_t(std::max(state.nextRayStart, 0));
    // Continues where the last update's rays stopped, and starts over at fromIndex once that point
    // lies outside the current range, for instance after particles have died.
    params.rayStart = uint32_t(fromIndex <= next && next < count ? next : fromIndex);
    params.voxelSize = m_VoxelSize;

    CollisionInfo info;
    const bool isWorld = m_Type != kCollisionTypePlanes;
    // Without a raycast interface a world collision does nothing: colliders stays empty and the
    // counters stay 0, which keeps the response below from reading it.
    if (!isWorld)
        PlaneCollision(info, state, ps, params, fromIndex);
    else if (params.raycaster != nullptr)
        WorldCollision(info, roState, state, ps, params, fromIndex, m_LayerMask, dt);

    // Uses the budget as it was before this update's rays are charged. The sum may pass the
    // particle count; the range test on the next update then restarts the round.
    state.nextRayStart = int(params.rayBudget + int(params.rayStart));
    // Exact rays ignore the budget and may exceed it, so the remainder stops at 0.
    state.rayBudget = state.rayBudget > info.numRays ? state.rayBudget - info.numRays : 0;

    if (info.numRays + info.numCacheReads + info.numPlaneHits != 0)
    {
        PerformPlaneCollisions(isWorld, roState, state, ps, params, info, fromIndex, dt);
        if (ps.GetUsesCollisionEvents())
            ps.collisionEvents.SortCollisionEventThreadArray();
    }
}
