#pragma once
// Particles bouncing off surfaces: up to six planes given by scene objects, or the colliders of the
// physics scene found by ray casts (world collision, with a plane cache between frames at medium
// and low quality). A detection pass gives each particle at most one plane per step; the response
// moves it to the contact, reflects its velocity, takes lifetime, fires the collision sub-emitters,
// records an event for scripts and kills particles that became too slow or too old.

#include <cstdint>
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/PlaneColliderCache.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ParticleSystemModule.h"

class Transform;
class IRaycast;
struct ParticleSystemReadOnlyState;
struct ParticleSystemState;

enum ParticleSystemCollisionType
{
    kCollisionTypePlanes = 0,
    kCollisionTypeWorld = 1,
};

inline constexpr int kMaxNumCollisionPlanes = 6;

class CollisionModule : public ParticleSystemModule
{
public:
    // Entries beyond this many empty the cache before the next one is stored.
    static constexpr size_t kMaxPlaneCacheEntries = 65536;

    // Main thread, before the job: the plane list in simulation space; also empties the plane cache
    // when the world-collision settings changed since it was filled.
    void AllocateAndCache(const ParticleSystemReadOnlyState& roState, ParticleSystemState& state);
    static void FreeCache(ParticleSystemState& state);
    // One collision step over the particles [fromIndex, count), inside the system's job.
    void Update(const ParticleSystemReadOnlyState& roState, ParticleSystemState& state, ParticleSystemParticles& ps,
                size_t fromIndex, float dt);
    // On restart: the cache is emptied by the next preparation, outside the job that reads it.
    void InvalidatePlaneCache() { m_CacheSettings.type = -1; }
    const PlaneColliderCache_dense_hashmap& GetPlaneCache() const { return m_PlaneCache; }

    PlaneColliderCache_dense_hashmap m_PlaneCache;
    int m_Type = kCollisionTypePlanes;
    float m_Dampen = 0.0f;
    float m_Bounce = 1.0f;
    float m_LifetimeLoss = 0.0f;
    float m_MinKillSpeed = 0.0f;
    float m_ParticleRadius = 0.01f;
    uint32_t m_LayerMask = 0xFFFFFFFFu;
    // 0: a ray per particle every frame; 1 and 2 share the quality level's budget, 2 every fifth frame.
    int m_Quality = 0;
    float m_VoxelSize = 0.5f;
    bool m_SendCollisionMessages = false;
    PPtr<Transform> m_Planes[kMaxNumCollisionPlanes];

private:
    struct CacheSettings
    {
        int type = -1;
        int quality = -1;
        float voxelSize = 0.0f;
        uint32_t layerMask = 0;
        bool useLocalSpace = false;
    };
    CacheSettings m_CacheSettings;
};
