#pragma once

// A portal of the baked occlusion data: the component that opens or closes one gate of the tome.
// The render scene gives it its gate index when it maps the scene settings' portal list.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Serialize/TransferFunctions/TransferDeclarations.h"

class OcclusionPortal : public Quarn::Component
{
    REGISTER_DERIVED_CLASS(OcclusionPortal, Component)

    OcclusionPortal(MemLabelId label, ObjectCreationMode mode);

    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(Quarn::DeactivateOperation operation) override;

    // Open unless an active game object holds it closed: a portal without one, or on an inactive
    // one, never hides anything.
    bool CalculatePortalEnabled() const;

    bool GetOpen() const { return m_Open; }
    void SetOpen(bool open);
    // The tome gate this portal drives, -1 while the scene has not mapped it.
    int GetPortalIndex() const { return m_PortalIndex; }
    void SetPortalIndex(int gate) { m_PortalIndex = gate; }

protected:
    ~OcclusionPortal() override;

private:
    // Hands the gate its state when the scene's set-up gave this portal one.
    void UpdateGateState();

    int m_PortalIndex;
    bool m_Open;
};

void RegisterClass_OcclusionPortal();
