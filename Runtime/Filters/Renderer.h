#pragma once

// The abstract component every drawable component derives from (mesh, skinned mesh, sprite,
// particle, trail and line renderers). As a component it lives on a game object, is serialized and
// receives messages; as a BaseRenderer it is something the scene can cull and the render loops can
// draw. Scene registration is deferred: enabling, activation and awakening only put the renderer on
// the process-wide update list, and the render manager's once-per-frame update registers it.

#include <cstdint>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Serialize/TransferFunctions/TransferDeclarations.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/dynamic_array.h"

class LODGroup;
class MaterialPropertyBlock;
class Transform;

class Renderer : public Quarn::Component, public BaseRenderer
{
    REGISTER_DERIVED_ABSTRACT_CLASS(Renderer, Component)

    typedef dynamic_array<PPtr<Quarn::Material> > MaterialArray;
    typedef dynamic_array<uint32_t> IndexArray;

    Renderer(RendererType type, MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void PostInitializeClass();
    static void CleanupClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    // A reset renderer has one (empty) material slot.
    void SmartReset() override;
    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    void SupportedMessagesDidChange(int mask) override;
    void Deactivate(Quarn::DeactivateOperation operation) override;

    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    // ---- Operations added by renderers, in slot order --------------------------------------------

    void RendererBecameVisible() override;
    void RendererBecameInvisible() override;
    int GetLayer() const override;
    void UpdateTransformInfo() override;
    // Subclasses compute their local bounds into the transform information.
    virtual void UpdateLocalAABB() {}
    // For renderers that draw with the whole matrix, non-uniform scale included (sprites,
    // particles): no scale is baked into the local bounds.
    void UpdateTransformInfoWithFullMatrix();
    int GetMaterialCount() const override { return int(m_Materials.size()); }
    PPtr<Quarn::Material> GetMaterial(int index) const override { return m_Materials[size_t(index)]; }
    int GetSubsetIndex(int index) const override;
    virtual void SetSubsetIndex(int materialIndex, int subsetIndex);
    virtual void UpdateRenderer();

    // ---- Scene membership ------------------------------------------------------------------------

    void SetEnabled(bool enabled);
    bool GetEnabled() const { return m_Enabled; }
    void SetVisible(bool visible);
    bool GetVisible() const { return m_Visible; }
    // Enabled, visible, and on a game object that is active in the hierarchy.
    bool ShouldBeInScene() const;
    bool IsInScene() const { return m_SceneHandle != kInvalidSceneHandle; }
    SceneHandle GetSceneHandle() const { return m_SceneHandle; }
    void RemoveFromScene();
    void UpdateManagerState(bool active);
    bool IsInUpdateList() const { return m_UpdateListNode.IsInList(); }
    void UpdateSceneHandle();
    // The scene moved this renderer's entry.
    void NotifySceneHandleChange(SceneHandle handle) { m_SceneHandle = handle; }
    void UpdateLODGroup();
    void SetLODGroup(LODGroup* group) { m_LODGroup = group; }
    LODGroup* GetLODGroup() const { return m_LODGroup; }

    void BoundsChanged();
    void TransformChanged(int changeMask);
    void LayerMaskChanged();

    // Where the renderer is placed: the static batch root (or the identity transform when that
    // does not resolve) for a renderer drawing sub-meshes of a combined mesh, else its own Transform.
    Transform& GetTransform() const;

    // ---- Materials and sub-meshes ----------------------------------------------------------------

    const MaterialArray& GetMaterialArray() const { return m_Materials; }
    void SetMaterialCount(int count);
    void SetMaterial(PPtr<Quarn::Material> material, int index);
    Quarn::Material* GetAndAssignInstantiatedMaterial(int index, bool flag);
    // The renderer's own property block, made on demand; the caller recomputes the block hash.
    MaterialPropertyBlock& GetPropertyBlockRememberToUpdateHash();
    const IndexArray& GetSubsetIndices() const { return m_SubsetIndices; }
    void HealSubsetIndices();
    void ClearSubsetIndices();
    void SetStaticBatchRoot(PPtr<Transform> root) { m_StaticBatchRoot = root; }

    // ---- Lighting --------------------------------------------------------------------------------

    void SetLightmapIndexInt(int index) { SetLightmapIndexIntNoDirty(index); }
    bool GetUseLightProbes() const { return m_UseLightProbes; }
    void SetUseLightProbes(bool value) { m_UseLightProbes = value; }
    void SetLightProbeAnchor(PPtr<Transform> anchor) { m_LightProbeAnchor = anchor; }
    PPtr<Transform> GetLightProbeAnchor() const { return m_LightProbeAnchor; }
    int& GetLightProbeTetrahedronHint() { return m_LightProbeTetrahedronHint; }
    Vector3f GetLightProbeInterpolationPosition(const AABB& worldBounds);

    // ---- Sorting ---------------------------------------------------------------------------------

    void SetSortingLayerUniqueID(int uniqueID);
    int GetSortingLayerUniqueID() const { return int(m_SortingLayerID); }
    void SetSortingLayerName(const std::string& name);
    int GetSortingLayerUserID() const;
    int GetSortingLayer() const { return m_SortingLayer; }
    void SetSortingOrder(int16_t order);
    int16_t GetSortingOrder() const { return m_SortingOrder; }

    // ---- Class statics ---------------------------------------------------------------------------

    // Registers or removes every renderer on the update list; called once per frame before culling.
    static void UpdateAllRenderersInternal();
    static Transform* GetIdentityTransform() { return s_IdentityTransform; }

protected:
    ~Renderer() override;

private:
    void ApplySortingKey();
    void QueueUpdate();

    static List<Renderer>* s_UpdateList;
    static Transform* s_IdentityTransform;

    SceneHandle m_SceneHandle;
    ListNode<Renderer> m_UpdateListNode;
    MaterialArray m_Materials;
    IndexArray m_SubsetIndices;
    PPtr<Transform> m_StaticBatchRoot;
    LODGroup* m_LODGroup;
    MaterialPropertyBlock* m_OwnedPropertyBlock;
    bool m_Enabled;
    bool m_Visible;
    bool m_UseLightProbes;
    PPtr<Transform> m_LightProbeAnchor;
    int m_LightProbeTetrahedronHint;
    uint32_t m_SortingLayerID;
    int16_t m_SortingOrder;
    int16_t m_SortingLayer;
};

void RegisterClass_Renderer();
