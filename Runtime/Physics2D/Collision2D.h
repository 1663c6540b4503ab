#pragma once

// The record of one touching pair of 2D colliders, kept by the collision listener while Box2D steps
// and carried by the 2D collision messages.

#include <box2d/b2_collision.h>

#include "Runtime/Math/Vector2.h"

class Collider2D;
class Rigidbody2D;

class Collision2D
{
public:
    enum ContactMode
    {
        kContactNone = 0,
        kContactEnter = 1,
        kContactExit = 2,
        kContactStay = 3,
        kContactRecreate = 4
    };

    Rigidbody2D* m_Rigidbody;
    Rigidbody2D* m_OtherRigidbody;
    Collider2D* m_Collider;
    Collider2D* m_OtherCollider;
    int m_ContactCount;
    int m_TouchingCount;
    b2WorldManifold m_Manifold;
    Vector2f m_RelativeVelocity;
    int m_State;
    bool m_Flipped;
    bool m_Trigger;
    bool m_EnterReported;
};

// What a script's handler sees of a record: its own side, the other collider, the contact points
// with the normal pointing from the other collider towards its own.
struct ContactPoint2DView
{
    Vector2f point;
    Vector2f normal;
    Collider2D* collider;
    Collider2D* otherCollider;
};
struct Collision2DView
{
    Rigidbody2D* rigidbody;
    Collider2D* collider;
    int contactCount;
    ContactPoint2DView contacts[2];
    Vector2f relativeVelocity;
};
Collision2DView ViewCollision2D(const Collision2D& record);
