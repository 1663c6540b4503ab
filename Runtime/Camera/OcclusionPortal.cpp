/*
 * Turns a portal's open flag and its game object's active state into the state of one gate in the
 * scene's occlusion data.
 */
#include "Runtime/Camera/OcclusionPortal.h"

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

IMPLEMENT_CLASS(OcclusionPortal)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(OcclusionPortal)

OcclusionPortal::OcclusionPortal(MemLabelId label, ObjectCreationMode mode) : Super(label, mode), m_PortalIndex(-1), m_Open(true) {}

OcclusionPortal::~OcclusionPortal() {}

template<class TransferFunction>
void OcclusionPortal::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Open, "m_Open");
    // The flag takes less than a full word, so the stream is padded before whatever follows.
    transfer.Align();
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(OcclusionPortal)

bool OcclusionPortal::CalculatePortalEnabled() const
{
    const Quarn::GameObject* gameObject = GetGameObjectPtr();
    return gameObject == nullptr || !gameObject->IsActive() || m_Open;
}

void OcclusionPortal::SetOpen(bool open)
{
    m_Open = open;
    UpdateGateState();
}

void OcclusionPortal::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Loading writes m_Open directly, without going through SetOpen, so the gate is brought up to
    // date here.
    UpdateGateState();
}

void OcclusionPortal::Deactivate(Quarn::DeactivateOperation operation)
{
    Super::Deactivate(operation);
    UpdateGateState();
}

void OcclusionPortal::UpdateGateState()
{
    // Index 0 is a valid gate. With -1 the new state just stays in m_Open until a later update.
    if (m_PortalIndex >= 0)
        Quarn::GetScene().SetGateState(m_PortalIndex, CalculatePortalEnabled());
}
