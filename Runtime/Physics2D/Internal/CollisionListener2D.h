#pragma once

// Box2D's contact listener for the 2D world. While the world steps it keeps one record per pair of
// colliders (a pair may have several Box2D contacts); after the step ReportCollisions turns the
// records into enter, stay and exit messages for both sides.

#include <cstddef>
#include <vector>

#include <box2d/b2_world_callbacks.h>

#include "Runtime/Physics2D/Collision2D.h"

class b2Fixture;

class CollisionListener2D : public b2ContactListener
{
public:
    CollisionListener2D();
    ~CollisionListener2D() override;

    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;
    // The same for pairs Box2D never pairs itself (see the manager's kinematic sensor pass).
    void BeginPair(b2Fixture* fixtureA, b2Fixture* fixtureB);
    void EndPair(b2Fixture* fixtureA, b2Fixture* fixtureB);

    void ReportCollisions();

    void SetColliderCollisions(const Collider2D* collider, int mode);
    void DestroyColliderCollisions(const Collider2D* collider);
    void DestroyRigidbodyCollisions(const Rigidbody2D* body);

    // Null when the pair has no record.
    const Collision2D* FindRecord(const Collider2D* a, const Collider2D* b) const;
    size_t GetRecordCount() const;

private:
    struct Records;
    Records* m_Records;
    std::vector<Collision2D> m_Reports;
};
