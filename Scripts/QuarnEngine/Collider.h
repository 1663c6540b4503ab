// QuarnEngine.Rigidbody, Collider, BoxCollider and TerrainCollider: proxies of the 3D physics
// components. Forces, kinematic moves and the box's settings live in the engine.
#pragma once

#include "Scripts/QuarnEngine/Component.h"
#include "Scripts/QuarnEngine/Physics.h"
#include "Scripts/QuarnEngine/Quaternion.h"
#include "Scripts/QuarnEngine/Vector3.h"

namespace QuarnEngine
{
class Rigidbody : public Component
{
    OXBIND_CLASS(Rigidbody, Component)
public:
    bool get_useGravity();
    void set_useGravity(bool value);
    bool get_isKinematic();
    void set_isKinematic(bool value);
    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(Vector3 force, Vector3 position);
    void AddForceAtPosition(Vector3 force, Vector3 position, ForceMode mode);
    Vector3 get_position();
    void MovePosition(Vector3 position);
    void MoveRotation(Quaternion rot);

private:
    // The internal calls behind the value-type property and methods.
    static void INTERNAL_CALL_AddForce(Ref<Rigidbody> self, Vector3& force, ForceMode mode);
    static void INTERNAL_CALL_AddForceAtPosition(Ref<Rigidbody> self, Vector3& force, Vector3& position, ForceMode mode);
    void INTERNAL_get_position(Vector3& value);
    static void INTERNAL_CALL_MovePosition(Ref<Rigidbody> self, Vector3& position);
    static void INTERNAL_CALL_MoveRotation(Ref<Rigidbody> self, Quaternion& rot);
};

class Collider : public Component
{
    OXBIND_CLASS(Collider, Component)
public:
    Ref<Rigidbody> get_attachedRigidbody();
};

class BoxCollider : public Collider
{
    OXBIND_CLASS(BoxCollider, Collider)
public:
    // Local space: the centre relative to the game object, the full size.
    Vector3 get_center();
    Vector3 get_size();

private:
    void INTERNAL_get_center(Vector3& value);
    void INTERNAL_get_size(Vector3& value);
};

class TerrainData;

class TerrainCollider : public Collider
{
    OXBIND_CLASS(TerrainCollider, Collider)
public:
    // Null clears the collider's terrain data.
    void set_terrainData(Ref<TerrainData> value);
};
} // namespace QuarnEngine
