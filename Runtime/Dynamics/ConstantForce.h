/*
 * Keeps the four vectors as plain settings: a setter only stores its value and the next
 * FixedUpdate reads it, so no setter needs a Rigidbody to be present. The node member carries the
 * component into the fixed-update list when AddToManager runs and out of it in RemoveFromManager.
 */
#pragma once

// Pushes the Rigidbody of its game object with the same world and local forces and torques in every
// fixed step, before the physics step.

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/TransferFunctions/TransferDeclarations.h"

class ConstantForce : public Behaviour
{
    REGISTER_DERIVED_CLASS(ConstantForce, Behaviour)

    ConstantForce(MemLabelId label, ObjectCreationMode mode);

    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    void Reset() override;
    void FixedUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    void SetForce(const Vector3f& force) { m_Force = force; }
    void SetRelativeForce(const Vector3f& force) { m_RelativeForce = force; }
    void SetTorque(const Vector3f& torque) { m_Torque = torque; }
    void SetRelativeTorque(const Vector3f& torque) { m_RelativeTorque = torque; }
    const Vector3f& GetForce() const { return m_Force; }
    const Vector3f& GetRelativeForce() const { return m_RelativeForce; }
    const Vector3f& GetTorque() const { return m_Torque; }
    const Vector3f& GetRelativeTorque() const { return m_RelativeTorque; }

protected:
    ~ConstantForce() override {}

private:
    // m_Force and m_Torque act in world space; the relative pair acts in the body's own space and
    // so turns with it.
    Vector3f m_Force;
    Vector3f m_RelativeForce;
    Vector3f m_Torque;
    Vector3f m_RelativeTorque;
    BehaviourManagerNode m_FixedUpdateNode;
};

void RegisterClass_ConstantForce();
