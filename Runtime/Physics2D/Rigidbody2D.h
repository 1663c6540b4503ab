#pragma once

// The component that gives a game object a simulated Box2D body. It mirrors its settings into the
// body, follows changes of its transform, moves the colliders of its hierarchy onto its body when
// made and off it when destroyed, and keeps the poses the manager interpolates between steps.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/TransferFunctions/TransferDeclarations.h"
#include "Runtime/Utilities/LinkedList.h"

class b2Body;
class Rigidbody2D;
struct RootMotionData;

// Poses a body keeps for the manager's write-back and smoothing; the node of the interpolation list.
struct RigidbodyMovementState2D
{
    explicit RigidbodyMovementState2D(Rigidbody2D* owner) : node(this), body(owner) {}

    void SetInterpolationState();
    void SetAngularMoveState(float targetAngle);
    void ResetAngularMoveState();

    ListNode<RigidbodyMovementState2D> node;
    Rigidbody2D* body;
    Vector3f previousPosition{0.0F, 0.0F, 0.0F};
    Quaternionf previousRotation;
    Vector3f lastPosition{0.0F, 0.0F, 0.0F};
    Quaternionf lastRotation;
    Vector3f currentPosition{0.0F, 0.0F, 0.0F};
    Quaternionf currentRotation;
    float savedAngularVelocity = 0.0F;
    uint8_t writing = 0;
    uint8_t interpolationValid = 0;
    uint8_t angularMove = 0;
};

class Rigidbody2D : public Quarn::Component
{
    REGISTER_DERIVED_CLASS(Rigidbody2D, Component)

    enum Interpolation { kNone = 0, kInterpolate = 1, kExtrapolate = 2 };

    Rigidbody2D(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass() {}

    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Deactivate(Quarn::DeactivateOperation operation) override;

    void Create();
    void Cleanup(int operation);
    void TransformChanged(int mask);
    void ApplyRootMotionBuiltin(RootMotionData* data);
    void CorrectBodyState();
    // Rebuilds the joints on this body; searchAll also finds the joints elsewhere that name it
    // (a new body carries none yet).
    void RecreateJoints(bool searchAll = false);
    void InformCollidersOfNewBody();
    // Box2D computes mass from the fixtures; this sets the mass data the component's rule gives.
    void UpdateMassData();
    static Rigidbody2D* FindRigidbody(const Quarn::GameObject* gameObject, const Rigidbody2D* ignored);

    void SetMass(float mass);
    float GetMass() const { return m_Mass; }
    void SetGravityScale(float scale);
    float GetGravityScale() const { return m_GravityScale; }
    void SetIsKinematic(bool kinematic);
    bool GetIsKinematic() const { return m_IsKinematic; }
    void SetFixedAngle(bool fixedAngle);
    bool GetFixedAngle() const { return m_FixedAngle; }
    void SetSleepMode(int mode);
    int GetSleepMode() const { return m_SleepingMode; }
    void SetInterpolation(int mode) { m_Interpolate = uint8_t(mode); }
    int GetInterpolation() const { return m_Interpolate; }
    float GetAngularDrag() const { return m_AngularDrag; }

    bool IsSleeping() const;
    bool GetSimulated() const;
    Vector2f GetVelocity() const;
    void SetVelocity(const Vector2f& velocity);
    // Degrees per second.
    float GetAngularVelocity() const;
    void AddForce(const Vector2f& force, int mode);

    b2Body* GetBody() const { return m_Body; }
    RigidbodyMovementState2D& GetMovementState() { return m_MovementState; }
    ListNode<Rigidbody2D>& GetDepthNode() { return m_DepthNode; }

protected:
    ~Rigidbody2D() override;

private:
    float m_Mass;
    float m_LinearDrag;
    float m_AngularDrag;
    float m_GravityScale;
    bool m_FixedAngle;
    bool m_IsKinematic;
    uint8_t m_Interpolate;
    uint8_t m_SleepingMode;
    uint8_t m_CollisionDetection;

    b2Body* m_Body;
    ListNode<Rigidbody2D> m_DepthNode;
    RigidbodyMovementState2D m_MovementState;
};

void RegisterClass_Rigidbody2D();
