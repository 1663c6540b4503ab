/*
 * Holds a link's saved settings next to its run-time state in the mesh and the manager. The
 * setters only store values; the mesh sees them when the link is loaded, added to the manager or
 * rebuilt.
 */
#pragma once

// One off-mesh link: opens, closes and prices a static link baked into the mesh, or keeps a
// dynamic link between the current positions of two transforms, rebuilt when an end moves by the
// link's radius and after mesh changes.

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"

class Transform;

class OffMeshLink : public Behaviour
{
    REGISTER_DERIVED_CLASS(OffMeshLink, Behaviour)

    OffMeshLink(MemLabelId label, ObjectCreationMode mode);

    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    void EnableDynamic();
    void DisableDynamic(bool unregister);
    void UpdatePositions();
    bool ShouldUpdateDynamic() const;
    void UpdateMovedPositions();
    void OnNavMeshChanged();
    void OnNavMeshCleanup();

    void SetManagerHandle(int handle) { m_ManagerHandle = handle; }
    int GetManagerHandle() const { return m_ManagerHandle; }
    uint32_t GetDynamicLinkRef() const { return m_DynamicLinkRef; }
    bool GetNeedsUpdate() const { return m_NeedsUpdate; }

    void SetStart(Transform* start);
    void SetEnd(Transform* end);
    PPtr<Transform> GetStart() const { return m_Start; }
    PPtr<Transform> GetEnd() const { return m_End; }
    uint32_t GetNavMeshLayer() const { return m_NavMeshLayer; }
    void SetNavMeshLayer(uint32_t layer) { m_NavMeshLayer = layer; }
    bool GetAutoUpdatePositions() const { return m_AutoUpdatePositions; }
    void SetAutoUpdatePositions(bool on) { m_AutoUpdatePositions = on; }
    uint32_t GetDtPolyRef() const { return m_DtPolyRef; }
    void SetDtPolyRef(uint32_t ref) { m_DtPolyRef = ref; }
    float GetCostOverride() const { return m_CostOverride; }
    void SetCostOverride(float cost) { m_CostOverride = cost; }
    bool GetBiDirectional() const { return m_BiDirectional; }
    void SetBiDirectional(bool on) { m_BiDirectional = on; }
    bool GetActivated() const { return m_Activated; }
    void SetActivated(bool on) { m_Activated = on; }

protected:
    ~OffMeshLink() override;

private:
    PPtr<Transform> m_Start;
    PPtr<Transform> m_End;
    // Narrowed to unsigned char when the dynamic link is added, so it must stay within 0 to 255.
    uint32_t m_NavMeshLayer;
    bool m_AutoUpdatePositions;
    // Set on load and after mesh changes, cleared by UpdatePositions.
    bool m_NeedsUpdate;
    // Baked polygon; zero means there is none and the link has to be dynamic.
    uint32_t m_DtPolyRef;
    // Reference the mesh returned for the dynamic link, zero while none exists; not serialized.
    uint32_t m_DynamicLinkRef;
    // -1 while unregistered, which is the test that prevents a second registration.
    int32_t m_ManagerHandle;
    float m_CostOverride;
    // Read when the dynamic link is added, so a change shows at the next rebuild.
    bool m_BiDirectional;
    bool m_Activated;
};

void RegisterClass_OffMeshLink();
