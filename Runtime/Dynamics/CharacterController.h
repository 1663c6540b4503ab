#pragma once

// A capsule collider that rigid-body dynamics does not move: Move sweeps it through the scene with
// the kit's controller (sliding along obstacles, climbing steps, refusing steep slopes), writes the
// new position back to the transform and sends "OnControllerColliderHit" for every shape touched.
// One process-wide controller manager owns the kit's controllers.

#include <cstdint>

#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Math/Vector2.h"

namespace PhysicsKit
{
class Controller;
}
struct RootMotionData;

// One shape a move touched, as the hit message carries it. Native receivers find it behind the
// message's pointer argument.
struct RecordedControllerColliderHit
{
    Collider* collider = nullptr;
    Vector3f point;
    Vector3f normal;
    Vector3f motionDirection;
    float motionLength = 0.0F;
};

class CharacterController : public Collider
{
    REGISTER_DERIVED_CLASS(CharacterController, Collider)

    CharacterController(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass() {}
    // The kit's controller manager for the whole run, made after the kit scene exists.
    static void CreateControllerManager();
    static void CleanupControllerManager();

    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void SmartReset() override;
    void SetIsTrigger(bool trigger) override;
    AABB GetBounds() override;
    void Create(const Rigidbody* ignoreRigidbody) override;
    void ScaleChanged() override;
    void Cleanup() override;
    void TransformChanged(int changeMask) override;

    // A world-space displacement; the kit's collision flags (1 sides, 2 above, 4 below).
    uint32_t Move(const Vector3f& motion);
    bool ApplyRootMotionBuiltin(RootMotionData* data);

    void SetRadius(float radius);
    void SetHeight(float height);
    float GetRadius() const { return m_Radius; }
    float GetHeight() const { return m_Height; }
    void SetSlopeLimit(float degrees) { m_SlopeLimit = degrees; }
    float GetSlopeLimit() const { return m_SlopeLimit; }
    void SetStepOffset(float offset);
    float GetStepOffset() const { return m_StepOffset; }
    void SetSkinWidth(float width) { m_SkinWidth = width; }
    float GetSkinWidth() const { return m_SkinWidth; }
    void SetMinMoveDistance(float distance) { m_MinMoveDistance = distance; }
    float GetMinMoveDistance() const { return m_MinMoveDistance; }
    void SetCenter(const Vector3f& center) { m_Center = center; }
    const Vector3f& GetCenter() const { return m_Center; }
    void SetDetectCollisions(bool detect);
    bool GetDetectCollisions() const { return m_DetectCollisions; }
    float GetVerticalSpeed() const { return m_VerticalSpeed; }
    const Vector3f& GetVelocity() const { return m_Velocity; }
    uint32_t GetCollisionFlags() const { return m_LastCollisionFlags; }
    PhysicsKit::Controller* GetController() const { return m_Controller; }

    // (radius, cylinder height) of the kit capsule.
    Vector2f GetGlobalExtents() const;
    Vector3f GetWorldCenterPosition() const;

protected:
    ~CharacterController() override;

private:
    PhysicsKit::Controller* m_Controller;
    float m_MinMoveDistance;
    float m_SkinWidth;
    float m_SlopeLimit;
    float m_StepOffset;
    float m_Height;
    float m_Radius;
    Vector3f m_Center;
    bool m_DetectCollisions;
    float m_VerticalSpeed;
    Vector3f m_Velocity;
    uint32_t m_LastCollisionFlags;
};

void RegisterClass_CharacterController();
