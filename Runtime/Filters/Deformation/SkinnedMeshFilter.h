#pragma once

// The skinned mesh renderer: deforms its mesh every frame by bones (its own transforms or an
// animator's skeleton) and blend shapes into a vertex buffer of its own, on the CPU through the
// device's skinning jobs or on the GPU, and draws that buffer the way the mesh renderer draws.

#include <cstdint>

#include "Runtime/Filters/Renderer.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/dynamic_array.h"

class GPUSkinningInfo;
class Matrix4x4f;
class Mesh;
class Transform;
class VBO;
struct CalculateSkinMatricesTask;
struct SkinMeshInfo;

class SkinnedMeshRenderer : public Renderer
{
    REGISTER_DERIVED_CLASS(SkinnedMeshRenderer, Renderer)

    SkinnedMeshRenderer(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(Quarn::DeactivateOperation operation) override;
    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    void UpdateLocalAABB() override;
    void Render(int subsetIndex, const ChannelAssigns& channels) override;

    // Preparation flags.
    enum
    {
        kSkinLeaveVBO = 1,         // no buffer creation, no upload
        kSkinToCPUBuffer = 2,      // results into the CPU result buffer
        kSkinRootTranslationOnly = 4,
        kSkinAllowGPU = 8,
    };

    // Update type 1: the player loop's pass; 0: the cloth pass. The renderers skinned are appended
    // to `skinned` when given.
    static void UpdateAllSkinnedMeshes(int updateType, dynamic_array<SkinnedMeshRenderer*>* skinned);
    static void UploadSkinnedClothes(const dynamic_array<SkinnedMeshRenderer*>& renderers);

    bool PrepareSkinCommon(uint32_t channelMask, int flags, SkinMeshInfo& info, CalculateSkinMatricesTask* task);
    bool PrepareSkinGPU(uint32_t channelMask, int flags, SkinMeshInfo& info, CalculateSkinMatricesTask* task);
    bool PrepareVBO(bool skinned, bool blendShapes, bool useGPU, int flags);
    void SkinMesh(SkinMeshInfo& info, bool lastGPURecord, uint32_t cpuFence, int flags);
    bool CalculateSkinningMatrices(const Matrix4x4f& root, Matrix4x4f* out, int count);
    bool CalculateAnimatedPoses(Matrix4x4f* out, int count);
    void CreateCachedAnimatorBinding();
    void ClearCachedAnimatorBinding();
    static void AnimatorModifiedCallback(void* userData, void* sender, int eventType);
    void ReadSkinningDataForCloth(const SkinMeshInfo& info);

    // ---- State
    void SetMesh(PPtr<Mesh> mesh);
    Mesh* GetMesh();
    void SetBones(const dynamic_array<PPtr<Transform> >& bones) { m_Bones = bones; }
    const dynamic_array<PPtr<Transform> >& GetBones() const { return m_Bones; }
    void SetRootBone(PPtr<Transform> root) { m_RootBone = root; }
    // The root bone, or the renderer's own transform.
    Transform& GetActualRootBone();
    // 1, 2 or 4 bones per vertex; 0 takes the quality level's "blendWeights".
    void SetQuality(int quality) { m_Quality = quality; }
    int GetBonesPerVertex() const;
    void SetBlendShapeWeight(int index, float weight);
    float GetBlendShapeWeight(int index) const;
    const dynamic_array<float>& GetBlendShapeWeights() const { return m_BlendShapeWeights; }
    // The skinned mesh's cloth (null without); its pass is the cloth pass.
    void SetCloth(Quarn::Component* cloth) { m_Cloth = cloth; }
    VBO* GetVBO() const { return m_VBO; }
    GPUSkinningInfo* GetGPUSkinningInfo() const { return m_GPUSkinning; }
    const dynamic_array<uint8_t>& GetSkinnedVertices() const { return m_SkinnedVertices; }
    Quarn::Component* GetCachedAnimator() const { return m_CachedAnimator; }

    // Message handlers.
    void OnDidModifyMesh();
    void OnDidDeleteMesh();

protected:
    ~SkinnedMeshRenderer() override;

private:
    void UpdateCachedMesh();
    void DeleteVBO();
    bool HasCachedAnimatorBinding() const { return m_CachedAnimator != nullptr && !m_CachedBoneIndices.empty(); }

    static List<SkinnedMeshRenderer>& Renderers();

    ListNode<SkinnedMeshRenderer> m_SkinNode;
    ListNode<Object> m_MeshNode;
    PPtr<Mesh> m_Mesh;
    Mesh* m_CachedMesh = nullptr;
    dynamic_array<PPtr<Transform> > m_Bones;
    PPtr<Transform> m_RootBone;
    int32_t m_Quality = 0;
    dynamic_array<float> m_BlendShapeWeights;
    Quarn::Component* m_CachedAnimator = nullptr;
    dynamic_array<uint16_t> m_CachedBoneIndices;
    VBO* m_VBO = nullptr;
    uint32_t m_ChannelsInVBO = 0;
    bool m_MeshChanged = true;
    dynamic_array<uint8_t> m_SkinnedVertices;
    Quarn::Component* m_Cloth = nullptr;
    GPUSkinningInfo* m_GPUSkinning = nullptr;
    bool m_GPUSkinningAsked = false;
};

void RegisterClass_SkinnedMeshRenderer();
