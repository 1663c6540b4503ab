#pragma once

// The records the kit's reports leave for delivery after the step: trigger overlaps, contact pairs
// (the argument of the collision messages) and broken joints.

#include <vector>

#include "Runtime/Math/Vector3.h"

class Collider;
class Rigidbody;

struct ContactPoint
{
    // Null when the kit reports the shape as deleted.
    Collider* collider0 = nullptr;
    Collider* collider1 = nullptr;
    Vector3f point;
    Vector3f normal;
};

// One reported pair of kit actors.
struct Collision
{
    // The kit's contact-pair events: 0x2 start of touch, 0x4 end of touch, 0x8 touching.
    int events = 0;
    // True while the record is delivered to side 1.
    bool flipped = false;
    Rigidbody* rigidbody0 = nullptr;
    Rigidbody* rigidbody1 = nullptr;
    Collider* collider0 = nullptr;
    Collider* collider1 = nullptr;
    Vector3f sumNormalForce;
    Vector3f sumFrictionForce;
    // Actor 0's velocity minus actor 1's; a body that is not dynamic counts as still.
    Vector3f relativeVelocity;
    std::vector<ContactPoint> contacts;
};

struct RecordedTrigger
{
    // 1 entered, 2 left, 4 stays.
    int status;
    Collider* triggerCollider;
    Collider* otherCollider;
};

struct RecordedJointBreak
{
    float impulse;
    // The joint component's instance id, 0 without one.
    int joint;
};

// What a script sees of a collision record from one side (its flipped flag): the other body and
// collider, the relative velocity and each contact with its own collider first and the normal
// pointing at it.
struct CollisionView
{
    Rigidbody* rigidbody = nullptr;
    Collider* collider = nullptr;
    Vector3f relativeVelocity;
    std::vector<ContactPoint> contacts;
};
CollisionView ViewCollision(const Collision& collision);
