#pragma once

// The component that makes a game object a simulated rigid body: one kit actor with a body and no
// shapes of its own (colliders add theirs). It mirrors its settings into the actor, moves the actor
// to the inactive scene while its game object is inactive, follows transform changes, applies
// forces, and registers with the physics manager for parent-first write-back and interpolation.
// Every operation does nothing while the kit has refused (or never made) the actor.

#include "Runtime/Animation/RootMotionData.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/TransferFunctions/TransferDeclarations.h"
#include "Runtime/Utilities/LinkedList.h"

namespace PhysicsKit
{
class Actor;
}
struct RigidbodyInterpolationInfo;

class Rigidbody : public Quarn::Component
{
    REGISTER_DERIVED_CLASS(Rigidbody, Component)

    enum Interpolation
    {
        kNoInterpolation = 0,
        kInterpolate = 1,
        kExtrapolate = 2
    };

    Rigidbody(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass() {}

    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void SupportedMessagesDidChange(int mask) override;
    void Deactivate(Quarn::DeactivateOperation operation) override;

    void Create(bool active);
    void CleanupInternal(bool recreateColliders);
    void FetchPoseFromTransform();
    void UpdateMassDistribution();
    void UpdateSortedBody();
    void UpdateInterpolationNode();
    void TransformChanged(int changeMask);
    void ApplyRootMotionBuiltin(RootMotionData* data);

    bool IsSleeping() const;
    void WakeUp();
    void Sleep();
    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;

    void SetMass(float mass);
    float GetMass() const;
    void SetDrag(float drag);
    float GetDrag() const { return m_Drag; }
    void SetAngularDrag(float drag);
    float GetAngularDrag() const { return m_AngularDrag; }
    void SetIsKinematic(bool kinematic);
    bool GetIsKinematic() const;
    void SetUseGravity(bool useGravity);
    bool GetUseGravity() const;
    void SetConstraints(int constraints);
    int GetConstraints() const { return m_Constraints; }
    void SetCollisionDetectionMode(int mode);
    int GetCollisionDetectionMode() const { return m_CollisionDetection; }
    void SetInterpolation(int interpolation);
    int GetInterpolation() const { return m_Interpolate; }

    Vector3f GetVelocity() const;
    void SetVelocity(const Vector3f& velocity);
    Vector3f GetAngularVelocity() const;
    void SetAngularVelocity(const Vector3f& velocity);
    void AddForce(const Vector3f& force, int mode);
    void AddRelativeForce(const Vector3f& force, int mode);
    void AddTorque(const Vector3f& torque, int mode);
    void AddRelativeTorque(const Vector3f& torque, int mode);
    void AddForceAtPosition(const Vector3f& force, const Vector3f& position, int mode);
    void SetPosition(const Vector3f& position);
    void SetRotation(const Quaternionf& rotation);
    void MovePosition(const Vector3f& position);
    void MoveRotation(const Quaternionf& rotation);

    // For the manager, colliders and joints.
    PhysicsKit::Actor* GetActor() const { return m_Actor; }
    bool IsActorInActiveScene() const { return m_ActorInActiveScene; }
    bool IsPoseFromTransform() const { return m_PoseFromTransform != 0; }
    RigidbodyInterpolationInfo* GetInterpolationInfo() const { return m_InterpolationInfo; }

protected:
    ~Rigidbody() override;

private:
    void DisableInterpolationUntilNextStep();
    // The actor forces act on: none for a kinematic body or a refused actor.
    PhysicsKit::Actor* PushableActor() const;

    float m_Mass;
    float m_Drag;
    float m_AngularDrag;
    bool m_UseGravity;
    bool m_IsKinematic;
    uint8_t m_Interpolate;
    int m_Constraints;
    int m_CollisionDetection;

    ListNode<Rigidbody> m_SortedNode;
    PhysicsKit::Actor* m_Actor;
    bool m_ActorInActiveScene;
    int m_AppliedCollisionDetection;
    int m_PoseFromTransform;
    RigidbodyInterpolationInfo* m_InterpolationInfo;
};

void RegisterClass_Rigidbody();
