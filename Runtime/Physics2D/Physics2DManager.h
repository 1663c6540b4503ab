#pragma once

// The one 2D world of the process: the Box2D world, the static ground body that carries colliders
// without a body, the contact filter, and the manager that steps the world in the fixed step,
// writes body poses back into transforms parent first and smooths them between steps. The world
// lives from the settings class's initialisation to its clean-up.

#include <cstdint>
#include <utility>
#include <vector>

#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/dynamic_array.h"

class b2World;
class b2Body;
class Collider2D;
class Rigidbody2D;
struct RigidbodyMovementState2D;

// Box2D 2.4.1 fixes its tuning values at compile time: the settings write all thirteen here. Only
// the velocity threshold (every fixture's and contact's restitution threshold, also of those that
// exist when it changes) and the polygon radius (every polygon and chain shape made from then on,
// as Box2D's shapes take it) reach the world; the other eleven are kept for reading only.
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

// One hit of a 2D ray or line cast.
struct RaycastHit2D
{
    Vector2f m_Centroid;
    Vector2f m_Point;
    Vector2f m_Normal;
    float m_Distance;
    float m_Fraction;
    Collider2D* m_Collider;
};

class CollisionListener2D;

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
    void SetColliderCollisions(Collider2D* collider, int mode);
    void DestroyColliderCollisions(Collider2D* collider);
    void DestroyRigidbodyCollisions(Rigidbody2D* body);
    OxbindObject* ConvertCollision2DToScripting(Collision2D* collision) override;

    // Queries. Depth ranges may come either way round; results arrive nearest first.
    int LinecastAll(const Vector2f& start, const Vector2f& end, int layerMask, float minDepth, float maxDepth,
                    dynamic_array<RaycastHit2D>& results);
    int RaycastAll(const Vector2f& origin, const Vector2f& direction, float distance, int layerMask, float minDepth,
                   float maxDepth, dynamic_array<RaycastHit2D>& results);
    int Raycast(const Vector2f& origin, const Vector2f& direction, float distance, int layerMask, float minDepth,
                float maxDepth, RaycastHit2D* results, int capacity);
    int GetRayIntersectionAll(const Vector3f& origin, const Vector3f& direction, float distance, int layerMask,
                              dynamic_array<RaycastHit2D>& results);
    int GetRayIntersection(const Vector3f& origin, const Vector3f& direction, float distance, int layerMask,
                           RaycastHit2D* results, int capacity);
    int OverlapPointAll(const Vector2f& point, int layerMask, float minDepth, float maxDepth,
                        dynamic_array<Collider2D*>& results);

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
CollisionListener2D* GetCollisionListener2D();
