/*
 * Puts the component on the fixed-update list between AddToManager and RemoveFromManager and, in
 * each fixed step, hands its four stored vectors to the Rigidbody on the same game object. The
 * vectors are transferred with the component and go back to zero together on Reset.
 */
#include "Runtime/Dynamics/ConstantForce.h"

#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Serialize/SerializeMathTypes.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

IMPLEMENT_CLASS(ConstantForce)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(ConstantForce)

ConstantForce::ConstantForce(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_Force(0.0F, 0.0F, 0.0F)
    , m_RelativeForce(0.0F, 0.0F, 0.0F)
    , m_Torque(0.0F, 0.0F, 0.0F)
    , m_RelativeTorque(0.0F, 0.0F, 0.0F)
    , m_FixedUpdateNode(this)
{
}

template<class TransferFunction>
void ConstantForce::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The remap transfer deals only with object references, and these vectors hold none.
    if constexpr (!TransferFunction::kIsRemapPPtrTransfer)
    {
        transfer.Transfer(m_Force, "m_Force");
        transfer.Transfer(m_RelativeForce, "m_RelativeForce");
        transfer.Transfer(m_Torque, "m_Torque");
        transfer.Transfer(m_RelativeTorque, "m_RelativeTorque");
    }
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(ConstantForce)

void ConstantForce::Reset()
{
    Super::Reset();
    m_Force = m_RelativeForce = m_Torque = m_RelativeTorque = Vector3f(0.0F, 0.0F, 0.0F);
}

void ConstantForce::AddToManager()
{
    GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, -1);
}

void ConstantForce::RemoveFromManager()
{
    m_FixedUpdateNode.RemoveFromList();
}

void ConstantForce::FixedUpdate()
{
    // Looked up in each step instead of being kept, so a body added or removed later is noticed.
    // Without one the error is logged again every step.
    Rigidbody* body = GetGameObject().QueryComponent<Rigidbody>();
    if (body == nullptr)
    {
        ErrorStringObject("ConstantForce requires a Rigidbody component, but non is present.", GetInstanceID());
        return;
    }
    body->AddForce(m_Force, 0);
    body->AddRelativeForce(m_RelativeForce, 0);
    body->AddTorque(m_Torque, 0);
    body->AddRelativeTorque(m_RelativeTorque, 0);
}
