#pragma once

// The one 2D world of the process: the Box2D world, the static ground body that carries colliders
// without a body, the contact filter, and the manager that steps the world in the fixed step,
// writes body poses back into transforms parent first and smooths them between steps. The world
// lives from the settings class's initialisation to its clean-up.

#include <cstdint>
#include <utility>
#include <vector>

#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Utilities/LinkedList.h"

class b2World;
class b2Body;
class Collider2D;
class Rigidbody2D;
struct RigidbodyMovementState2D;

// Box2D 2.4.1 fixes its tuning values at compile time: the settings write all thirteen here. Only
// the velocity threshold (each fixture's restitution threshold) and the polygon radius (every
// polygon and chain shape) reach the world; the other eleven are kept for reading only.
struct Box2DTuning
{
    float velocityThreshold = 1.0F;
    float maxLinearCorrection = 0.2F;
    float maxAngularCorrection = 8.0F * 0.017453292F;
    float maxTranslation = 100.0F;
    float maxTranslationSquared = 10000.0F;
    float maxRotation = 360.0F * 0.017453292F;
    float maxRotationSquared = (360.0F * 0.017453292F) * (360.0F * 0.017453292F);
    float polygonRadius = 0.01F;
    float baumgarte = 0.2F;
    float toiBaugarte = 0.75F;
    float timeToSleep = 0.5F;
    float linearSleepTolerance = 0.01F;
    float angularSleepTolerance = 2.0F * 0.017453292F;
};
Box2DTuning& GetBox2DTuning();

class Physics2DManager : public IPhysics2D
{
public:
    enum { kDepthListCount = 64 };

    Physics2DManager();
    ~Physics2DManager() override;

    virtual void FixedUpdate();
    virtual void DynamicUpdate();

    bool GetIgnoreCollision(const Collider2D* a, const Collider2D* b) const;
    void IgnoreCollision(const Collider2D* a, const Collider2D* b, bool ignore);
    void DestroyColliderIgnoreCollisions(const Collider2D* collider);
    // The collision listener's records come with the collision messages' issue: nothing to change
    // until then.
    void SetColliderCollisions(Collider2D*, int) {}
    void DestroyColliderCollisions(Collider2D*) {}
    void DestroyRigidbodyCollisions(Rigidbody2D*) {}

    bool AddRigidbodyUpdates(Rigidbody2D& body);
    void RemoveRigidbodyUpdates(Rigidbody2D& body);
    void SetTransformMessageEnabled(bool enabled);
    bool IsTransformMessageEnabled() const { return m_TransformMessageEnabled != 0; }
    bool IsInterpolationListEmpty() const { return m_InterpolationList.empty(); }

private:
    typedef std::pair<const Collider2D*, const Collider2D*> ColliderPair;
    static ColliderPair OrderedPair(const Collider2D* a, const Collider2D* b);
    struct PairHash
    {
        size_t operator()(const ColliderPair& pair) const;
    };
    struct IgnoredPairs;

    IgnoredPairs* m_IgnoredPairs;
    List<Rigidbody2D> m_DepthLists[kDepthListCount];
    List<RigidbodyMovementState2D> m_InterpolationList;
    std::vector<int> m_ColliderClassIDs;
    uint8_t m_TransformMessageEnabled;
    uint8_t m_InterpolationListDirty;
};

void InitializePhysics2DManager();
void CleanupPhysics2DManager();
Physics2DManager* GetPhysics2DManager();
b2World* GetPhysics2DWorld();
b2Body* GetPhysicsGroundBody2D();
