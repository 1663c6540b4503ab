/*
 * Deforms meshes by bones and blend shapes and draws the result. Active renderers sit in one
 * shared list that UpdateAllSkinnedMeshes walks: each fills a SkinMeshInfo with its vertices,
 * buffer and matrices, jobs finish the matrices that come from an animator, and the deformation
 * runs on the CPU or the GPU. Render later draws the renderer's own buffer, or the plain mesh when
 * there is none. The cached mesh, its changed flag and the animator binding link these steps: a
 * new mesh drops the binding and has the buffer filled again.
 */
#include "Runtime/Filters/Deformation/SkinnedMeshFilter.h"

#include <cstring>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshSkinning.h"
#include "Runtime/GfxDevice/GPUSkinningInfo.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/SkinMeshInfo.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Interfaces/IAnimation.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Shaders/VBO.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

using Quarn::GameObject;

IMPLEMENT_CLASS_HAS_INIT(SkinnedMeshRenderer)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(SkinnedMeshRenderer)

namespace
{
// Trailing weights at or below this are treated as zero and cut off before skinning.
const float kMinimumBlendShapeWeight = 0.0001f;
// The channels that skinning rewrites; the first vertex stream is expected to hold nothing else.
const uint32_t kSkinnableChannels =
    (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelTangent);

void OnDidModifyMesh(Object* receiver, int, MessageData&) { static_cast<SkinnedMeshRenderer*>(receiver)->OnDidModifyMesh(); }
void OnDidDeleteMesh(Object* receiver, int, MessageData&) { static_cast<SkinnedMeshRenderer*>(receiver)->OnDidDeleteMesh(); }

bool GPUSkinningAllowedBySettings()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->gpuSkinning;
}
} // namespace

// Holds the renderers that take part in skinning, linked through m_SkinNode. Being a function
// static, it is built on first use, whatever the order of start-up.
List<SkinnedMeshRenderer>& SkinnedMeshRenderer::Renderers()
{
    static List<SkinnedMeshRenderer> renderers;
    return renderers;
}

SkinnedMeshRenderer::SkinnedMeshRenderer(MemLabelId label, ObjectCreationMode mode)
    : Super(kRendererSkinnedMesh, label, mode)
    , m_SkinNode(this)
    , m_MeshNode(this)
    , m_Bones(label)
    , m_BlendShapeWeights(label)
    , m_CachedBoneIndices(label)
    , m_SkinnedVertices(kMemSkinning)
{
}

SkinnedMeshRenderer::~SkinnedMeshRenderer()
{
    m_SkinNode.RemoveFromList();
    m_MeshNode.RemoveFromList();
    // The animator holds this object's address in its event list, so the binding has to go before
    // the object does.
    ClearCachedAnimatorBinding();
    // Comes before the skinning object is deleted, because DeleteVBO still detaches the buffer
    // from it.
    DeleteVBO();
    if (m_GPUSkinning != nullptr)
        GetGfxDevice().DeleteGPUSkinningInfo(m_GPUSkinning);
}

void SkinnedMeshRenderer::InitializeClass()
{
    GameObject::RegisterMessageHandler(ClassID_SkinnedMeshRenderer, kDidModifyMesh, &::OnDidModifyMesh, 0);
    GameObject::RegisterMessageHandler(ClassID_SkinnedMeshRenderer, kDidDeleteMesh, &::OnDidDeleteMesh, 0);
    SetSkinMeshJob(&DeformSkinnedMeshJob);
}

void SkinnedMeshRenderer::CleanupClass()
{
    SetSkinMeshJob(nullptr);
    Renderers().clear();
}

template<class TransferFunction>
void SkinnedMeshRenderer::Transfer(TransferFunction& transfer)
{
    // The order of these calls is the order of the stored data, so moving one changes the binary
    // layout.
    Super::Transfer(transfer);
    transfer.Transfer(m_Quality, "m_Quality");
    transfer.Transfer(m_Mesh, "m_Mesh");
    transfer.Transfer(m_Bones, "m_Bones");
    transfer.Align();
    transfer.Transfer(m_BlendShapeWeights, "m_BlendShapeWeights");
    transfer.Transfer(m_RootBone, "m_RootBone");
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(SkinnedMeshRenderer)

void SkinnedMeshRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    UpdateCachedMesh();
    // Loading can happen more than once for an active renderer; the list check keeps it from being
    // linked twice. Deactivate takes it out again.
    if (IsActive() && !m_SkinNode.IsInList())
        Renderers().push_back(m_SkinNode);
}

void SkinnedMeshRenderer::Deactivate(Quarn::DeactivateOperation operation)
{
    Super::Deactivate(operation);
    m_SkinNode.RemoveFromList();
}

// ---- Mesh ----------------------------------------------------------------------------------------

void SkinnedMeshRenderer::SetMesh(PPtr<Mesh> mesh)
{
    m_Mesh = mesh;
    UpdateCachedMesh();
}

Mesh* SkinnedMeshRenderer::GetMesh()
{
    // Resolves the reference on each call, so a replaced mesh is noticed here. The call can
    // therefore drop the animator binding and report changed bounds.
    UpdateCachedMesh();
    return m_CachedMesh;
}

// Does nothing while the mesh is the same object. For another one it moves the user node from the
// old mesh to the new and clears the bone indices, which belonged to the old mesh's bone names.
void SkinnedMeshRenderer::UpdateCachedMesh()
{
    Mesh* mesh = m_Mesh;
    if (mesh == m_CachedMesh)
        return;
    m_CachedMesh = mesh;
    m_MeshChanged = true;
    ClearCachedAnimatorBinding();
    m_MeshNode.RemoveFromList();
    if (mesh != nullptr)
        mesh->AddObjectUser(m_MeshNode);
    BoundsChanged();
}

// The mesh was edited in place: its address is the same, so UpdateCachedMesh would not see the
// change and the flag has to be set here.
void SkinnedMeshRenderer::OnDidModifyMesh()
{
    m_MeshChanged = true;
    BoundsChanged();
}

// Forgets the address before it goes stale; the next GetMesh resolves the reference afresh.
void SkinnedMeshRenderer::OnDidDeleteMesh()
{
    m_CachedMesh = nullptr;
    ClearCachedAnimatorBinding();
}

void SkinnedMeshRenderer::DeleteVBO()
{
    if (m_VBO == nullptr)
        return;
    // The skinning object must not keep the address of a deleted buffer. The null target also
    // tells PrepareSkinGPU to set everything up again for the next buffer.
    if (m_GPUSkinning != nullptr && m_GPUSkinning->GetDestVBO() == m_VBO)
        m_GPUSkinning->SetDestVBO(nullptr);
    GetGfxDevice().DeleteVBO(m_VBO);
    m_VBO = nullptr;
}

Transform& SkinnedMeshRenderer::GetActualRootBone()
{
    // Without a root bone the renderer's own Transform serves as the root.
    Transform* root = m_RootBone;
    return root != nullptr ? *root : Quarn::Component::GetTransform();
}

int SkinnedMeshRenderer::GetBonesPerVertex() const
{
    // A quality of 0 defers to the quality settings, or to 4 bones without them. The result is
    // always 1, 2 or 4: a value of 3 goes down to 2, and anything above that gives 4.
    int quality = m_Quality;
    if (quality == 0)
    {
        const QualitySettings* settings = GetQualitySettingsPtr();
        quality = settings != nullptr ? settings->GetCurrent().blendWeights : 4;
    }
    return quality <= 1 ? 1 : quality == 2 || quality == 3 ? 2 : 4;
}

// ---- Blend-shape weights ---------------------------------------------------------------------------

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight)
{
    // The mesh's channel count sets the valid range, not the size of the weight array, which may
    // still be empty.
    Mesh* mesh = GetMesh();
    const int channels = mesh != nullptr ? int(mesh->GetBlendShapeData().channels.size()) : 0;
    if (index < 0 || index >= channels)
    {
        ErrorStringObject(Format("Array index (%d) is out of bounds (size=%d)", index, int(m_BlendShapeWeights.size())),
                          GetInstanceID());
        return;
    }
    // Grows on the first write, with new weights at 0, and never shrinks; PrepareSkinCommon
    // ignores weights beyond the channels of a smaller mesh.
    if (m_BlendShapeWeights.size() < size_t(channels))
        m_BlendShapeWeights.resize_initialized(size_t(channels), 0.0f);
    m_BlendShapeWeights[size_t(index)] = weight;
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const
{
    // A weight that was never set reads as 0, as does an index out of range.
    return index >= 0 && size_t(index) < m_BlendShapeWeights.size() ? m_BlendShapeWeights[size_t(index)] : 0.0f;
}

// ---- Matrices ------------------------------------------------------------------------------------

void SkinnedMeshRenderer::ClearCachedAnimatorBinding()
{
    // The event must be removed together with the pointer, or the animator would go on calling a
    // renderer that no longer follows it.
    if (m_CachedAnimator != nullptr)
        m_CachedAnimator->RemoveEvent(&SkinnedMeshRenderer::AnimatorModifiedCallback, this);
    m_CachedAnimator = nullptr;
    m_CachedBoneIndices.clear();
}

// Links the mesh's bones to the nearest animator, for renderers without bone Transforms of their
// own. The bones are found by the hashes of their names, and the resulting indices stay cached
// until the mesh or the animator changes.
void SkinnedMeshRenderer::CreateCachedAnimatorBinding()
{
    ClearCachedAnimatorBinding();
    Mesh* mesh = GetMesh();
    if (mesh == nullptr)
        return;
    // Entry i of the hashes and entry i of the bind poses must describe the same bone, so unequal
    // counts cannot be used.
    if (mesh->GetBindPose().size() != mesh->GetBoneNameHashes().size())
    {
        ErrorStringObject("Bones do not match bindpose.", mesh->GetInstanceID());
        return;
    }
    Quarn::Component* animator = nullptr;
    // Starts at the renderer's own game object and climbs, so the closest animator wins.
    for (Transform* t = &Quarn::Component::GetTransform(); t != nullptr && animator == nullptr; t = t->GetParent())
        animator = t->GetGameObject().QueryComponentImplementation(ClassID_Animator);
    if (animator == nullptr)
        return;
    const dynamic_array<uint32_t>& hashes = mesh->GetBoneNameHashes();
    m_CachedBoneIndices.resize_initialized(hashes.size(), 0);
    IAnimation* animation = GetAnimationInterface();
    // A failed lookup leaves no indices, and CalculateAnimatedPoses then refuses any positive
    // count.
    if (animation == nullptr ||
        !animation->PathHashesToIndices(*animator, hashes.data(), int(hashes.size()), m_CachedBoneIndices.data()))
        m_CachedBoneIndices.clear();
    m_CachedAnimator = animator;
    animator->AddEvent(&SkinnedMeshRenderer::AnimatorModifiedCallback, this);
}

void SkinnedMeshRenderer::AnimatorModifiedCallback(void* userData, void*, int eventType)
{
    // A destroyed animator is forgotten too: the renderer must not keep its address.
    if (eventType == kObjectEventAnimatorCleared || eventType == kObjectEventWillDestroy)
        static_cast<SkinnedMeshRenderer*>(userData)->ClearCachedAnimatorBinding();
}

// Fills one world matrix per bone, from the animator when m_Bones is empty and the mesh has bind
// poses, otherwise from the bone Transforms. False means that there is no usable pose.
bool SkinnedMeshRenderer::CalculateAnimatedPoses(Matrix4x4f* out, int count)
{
    Mesh* mesh = GetMesh();
    if (m_Bones.empty() && mesh != nullptr && !mesh->GetBindPose().empty())
    {
        if (!HasCachedAnimatorBinding())
            CreateCachedAnimatorBinding();
        IAnimation* animation = GetAnimationInterface();
        if (!HasCachedAnimatorBinding() || animation == nullptr || size_t(count) > m_CachedBoneIndices.size())
            return false;
        return animation->CalculateWorldSpaceMatricesMainThread(*m_CachedAnimator, m_CachedBoneIndices.data(), count, out);
    }
    if (count <= 0 || size_t(count) > m_Bones.size())
        return false;
    // A missing bone gets the identity and does not stop the others: with 1 of 3 bones present the
    // call succeeds, and it fails only when all are missing.
    bool found = false;
    for (int i = 0; i < count; ++i)
    {
        Transform* bone = m_Bones[size_t(i)];
        if (bone != nullptr)
        {
            out[i] = bone->GetLocalToWorldMatrix();
            found = true;
        }
        else
            out[i].SetIdentity();
    }
    return found;
}

// Combines three steps per bone: the bind pose takes a vertex from mesh to bone space, the
// animated pose takes it to world space, and root takes it to the space of the root bone. The
// output must have room for count matrices.
bool SkinnedMeshRenderer::CalculateSkinningMatrices(const Matrix4x4f& root, Matrix4x4f* out, int count)
{
    Mesh* mesh = GetMesh();
    if (mesh == nullptr || count <= 0 || size_t(count) > mesh->GetBindPose().size())
        return false;
    dynamic_array<Matrix4x4f> poses(size_t(count), kMemTempAlloc);
    if (!CalculateAnimatedPoses(poses.data(), count))
        return false;
    MultiplyMatrixArrayWithBase4x4_NEON(&root, poses.data(), mesh->GetBindPose().data(), out, count);
    return true;
}

// ---- Preparation ---------------------------------------------------------------------------------

bool SkinnedMeshRenderer::PrepareVBO(bool skinned, bool blendShapes, bool useGPU, int flags)
{
    // Nothing to deform: false makes the caller leave this renderer out of the pass.
    if (!skinned && !blendShapes)
        return false;
    GfxDevice& device = GetGfxDevice();
    const bool leave = (flags & kSkinLeaveVBO) != 0;
    // Blend shapes are applied on the CPU: a buffer skinned on the GPU does not fit.
    const StreamMode wanted = useGPU && !blendShapes ? kStreamNoCpuAccess : kStreamDynamic;
    // The two modes cannot share a buffer, so a switch between GPU and CPU skinning discards the
    // old one.
    if (m_VBO != nullptr && m_VBO->GetVertexStreamMode(0) != wanted)
        DeleteVBO();
    bool created = false;
    if (!leave && m_VBO == nullptr)
    {
        m_VBO = device.CreateVBO();
        created = true;
        if (wanted == kStreamNoCpuAccess)
        {
            m_VBO->UseAsStreamOutput();
            m_VBO->SetVertexStreamMode(0, kStreamNoCpuAccess);
            // Filled at once, with m_MeshChanged left as it is: PrepareSkinGPU still needs the
            // flag to send the source vertices to the skinning object.
            m_CachedMesh->CopyToVBO(m_ChannelsInVBO, *m_VBO);
            return true;
        }
        m_VBO->SetVertexStreamMode(0, kStreamDynamic);
        m_VBO->SetIndicesDynamic(false);
    }
    if (leave || m_VBO == nullptr)
        return true;
    const bool cpu = wanted == kStreamDynamic;
    // A CPU-written buffer can also be lost by the device, and then it needs its contents again
    // even though the mesh has not changed.
    if (created || m_MeshChanged || (cpu && m_VBO->IsVertexBufferLost()))
    {
        m_CachedMesh->CopyToVBO(m_ChannelsInVBO, *m_VBO);
        if (cpu)
        {
            // With cloth the buffer is not mapped from the render thread, as UploadSkinnedClothes
            // maps and fills it itself.
            m_VBO->SetMappedFromRenderThread(m_Cloth == nullptr);
            m_MeshChanged = false;
        }
    }
    return true;
}

// Fills info with all that one deformation needs, or returns false when there is nothing to deform
// or the data does not fit together. Matrices are either computed here or described in task for a
// job; in the second case info.boneMatrices is not valid until that job has run.
bool SkinnedMeshRenderer::PrepareSkinCommon(uint32_t, int flags, SkinMeshInfo& info, CalculateSkinMatricesTask* task)
{
    Mesh* mesh = GetMesh();
    if (mesh == nullptr || mesh->GetSubMeshCount() == 0 || mesh->GetVertexCount() == 0)
        return false;
    const BlendShapeData& shapes = mesh->GetBlendShapeData();
    const size_t channelCount = shapes.channels.size();
    int shapeCount = int(m_BlendShapeWeights.size() < channelCount ? m_BlendShapeWeights.size() : channelCount);
    // Only the tail is cut: weights 50, 0, 20, 0 leave a count of 3, and the zero in the middle
    // stays so that the indices still match the channels.
    while (shapeCount > 0 && m_BlendShapeWeights[size_t(shapeCount - 1)] <= kMinimumBlendShapeWeight)
        --shapeCount;

    const int boneCount = int(mesh->GetBindPose().size());
    bool skinned = false;
    // Without skin weights, having shape channels is enough to count as deformed, even with all
    // weights at 0. With skin weights, shapes count only when a weight remains.
    bool blendShapes = channelCount > 0;
    if (boneCount >= 1)
    {
        // Any index outside the bind poses would read past the matrices.
        if (mesh->GetMaxBoneIndex() >= boneCount || mesh->GetMinBoneIndex() < 0)
        {
            ErrorStringObject("Bone influences do not match bones.", GetInstanceID());
            return false;
        }
        if (!mesh->GetSkin().empty())
        {
            skinned = true;
            blendShapes = shapeCount > 0;
        }
    }
    // Cloth rules out the GPU because the physics side reads the skinned vertices from CPU memory.
    const bool useGPU = m_Cloth == nullptr && m_GPUSkinning != nullptr && GPUSkinningAllowedBySettings() &&
                        (flags & kSkinAllowGPU) != 0 && skinned && !blendShapes;

    // Set before PrepareVBO, which copies exactly these channels into the buffer.
    m_ChannelsInVBO = mesh->GetAvailableChannels();
    if (!PrepareVBO(skinned, blendShapes, useGPU, flags))
        return false;

    info.boneCount = boneCount;
    info.blendShapeCount = blendShapes ? shapeCount : 0;
    info.vertexCount = mesh->GetVertexCount();
    info.useGPU = useGPU;
    // The counts above come first, as the matrices and weights written below go into this
    // allocation. From here on each failing exit has to release it.
    info.Allocate();

    if (skinned)
    {
        info.bonesPerVertex = GetBonesPerVertex();
        info.influences = mesh->GetSkinInfluence(info.bonesPerVertex);
        Transform& rootBone = GetActualRootBone();
        Matrix4x4f root;
        // Translation only moves the root bone to the origin and keeps world rotation: with the
        // root at (5, 0, 0), a point at (6, 0, 0) becomes (1, 0, 0). The other case removes the
        // root's rotation as well, but not its scale.
        if ((flags & kSkinRootTranslationOnly) != 0)
            root.SetTranslate(-rootBone.GetPosition());
        else
            root = rootBone.GetWorldToLocalMatrixNoScale();
        bool computed = false;
        // With an animator pose at hand, the matrices are left to a job. The task only points at
        // the bone indices, the bind poses and the output, so none of these may change or be freed
        // before the job ends.
        if (task != nullptr && m_Bones.empty() && boneCount > 0)
        {
            if (!HasCachedAnimatorBinding())
                CreateCachedAnimatorBinding();
            if (!HasCachedAnimatorBinding())
            {
                info.Release();
                return false;
            }
            IAnimation* animation = GetAnimationInterface();
            const void* pose = animation != nullptr ? animation->GetGlobalSpaceSkeletonPose(*m_CachedAnimator) : nullptr;
            if (pose != nullptr)
            {
                task->skeletonPose = pose;
                task->bonesIndex = m_CachedBoneIndices.data();
                task->rootPose = root;
                task->boneCount = boneCount;
                task->bindPose = mesh->GetBindPose().data();
                task->outPose = info.boneMatrices;
                computed = true;
            }
        }
        // Also the way out when the animator offers no pose: the matrices are then computed right
        // here.
        if (!computed && !CalculateSkinningMatrices(root, info.boneMatrices, boneCount))
        {
            info.Release();
            return false;
        }
    }
    else
    {
        info.boneMatrices = nullptr;
        info.influences = nullptr;
    }

    if (info.blendShapeCount > 0)
    {
        // The weights are copied, while the shapes themselves are only pointed to and must stay in
        // place until skinning is over.
        std::memcpy(info.blendShapeWeights, m_BlendShapeWeights.data(), size_t(info.blendShapeCount) * sizeof(float));
        info.blendShapes = &shapes;
    }

    const VertexData& vertexData = mesh->GetVertexData();
    const StreamInfo& stream = vertexData.GetStream(0);
    info.sourceVertices = vertexData.GetDataPtr() + stream.offset;
    // The output keeps the source layout, so the normal and tangent offsets hold for both.
    info.sourceStride = info.destinationStride = stream.stride;
    if ((stream.channelMask & ~kSkinnableChannels) != 0)
        ErrorString(Format("Skinned mesh stream should contain only positions, normals and tangents. channelMask was %x",
                           stream.channelMask));
    // The offsets below serve the CPU path; the GPU path takes its layout from the channel map set
    // in PrepareSkinGPU.
    if (useGPU)
        return true;
    const ChannelInfo& normal = vertexData.GetChannel(kShaderChannelNormal);
    const ChannelInfo& tangent = vertexData.GetChannel(kShaderChannelTangent);
    // A normal stored in another stream is out of reach of this pass and is left undeformed; the
    // same goes for tangents.
    info.skinNormals = normal.dimension != 0 && normal.stream == 0;
    info.normalOffset = normal.offset;
    info.skinTangents = tangent.dimension != 0 && tangent.stream == 0;
    info.tangentOffset = tangent.offset;
    if ((flags & kSkinToCPUBuffer) != 0)
    {
        // Sized in bytes: a stride of 40 and 1000 vertices take 40000. The pointer is taken after
        // the resize, which may move the memory.
        m_SkinnedVertices.resize_uninitialized(size_t(info.sourceStride) * size_t(info.vertexCount));
        info.destinationVertices = m_SkinnedVertices.data();
    }
    return true;
}

bool SkinnedMeshRenderer::PrepareSkinGPU(uint32_t channelMask, int flags, SkinMeshInfo& info, CalculateSkinMatricesTask* task)
{
    // The device's GPU skinning object, asked for once GPU skinning is allowed (null on devices without).
    if (!m_GPUSkinningAsked && (flags & kSkinAllowGPU) != 0 && GPUSkinningAllowedBySettings())
    {
        m_GPUSkinning = GetGfxDevice().CreateGPUSkinningInfo();
        // Set even when the device returns null, so it is asked only once.
        m_GPUSkinningAsked = true;
    }
    if (!PrepareSkinCommon(channelMask, flags, info, task))
        return false;
    if (info.useGPU)
    {
        // Set up only for a new target buffer or a changed mesh; in other frames just the bone
        // matrices need sending.
        if (m_GPUSkinning->GetDestVBO() == nullptr || m_MeshChanged)
        {
            const VertexData& vertexData = m_CachedMesh->GetVertexData();
            m_GPUSkinning->SetVertexCount(uint32_t(info.vertexCount));
            m_GPUSkinning->SetChannelMap(vertexData.GetStream(0).channelMask & kSkinnableChannels);
            m_GPUSkinning->SetStride(info.sourceStride);
            m_GPUSkinning->SetDestVBO(m_VBO);
            m_GPUSkinning->SetBonesPerVertex(uint32_t(info.bonesPerVertex));
            GetGfxDevice().UpdateSkinSourceData(m_GPUSkinning, info.sourceVertices,
                                                static_cast<const BoneInfluence*>(info.influences), m_MeshChanged);
        }
        info.gpuSkinningInfo = m_GPUSkinning;
        // Cleared only now, after both the buffer and the skinning source have used it.
        m_MeshChanged = false;
    }
    return true;
}

// ---- Skinning ------------------------------------------------------------------------------------

void SkinnedMeshRenderer::SkinMesh(SkinMeshInfo& info, bool lastGPURecord, uint32_t cpuFence, int flags)
{
    GfxDevice& device = GetGfxDevice();
    if (info.useGPU)
    {
        // The matrices go to the device first, because Release frees the memory they are in.
        device.UpdateSkinBonePoses(info.gpuSkinningInfo, info.boneCount, info.boneMatrices);
        info.Release();
        device.SkinOnGPU(info.gpuSkinningInfo, lastGPURecord);
        device.GetFrameStats().AddSkinnedMesh(info.vertexCount);
        return;
    }
    // Ties the mesh to the fence that is inserted at the end of the pass, since the device may
    // still be reading its vertices after this call.
    m_CachedMesh->SetCurrentCPUFence(cpuFence);
    device.SkinMesh(info, (flags & kSkinToCPUBuffer) != 0 ? nullptr : m_VBO);
}

// Runs one pass over the active renderers: prepare all, finish the matrices, then deform all. Type
// 0 takes the renderers with cloth while the world is playing, and other types take the rest. The
// renderers that were skinned are appended to the optional list.
void SkinnedMeshRenderer::UpdateAllSkinnedMeshes(int updateType, dynamic_array<SkinnedMeshRenderer*>* skinned)
{
    const bool playing = IsWorldPlaying();
    // Only type 1 may use the GPU; the others write to CPU memory.
    const int flags = updateType == 1 ? kSkinAllowGPU : (playing ? kSkinToCPUBuffer | kSkinRootTranslationOnly : kSkinToCPUBuffer);
    dynamic_array<SkinnedMeshRenderer*> renderers(kMemTempAlloc);
    dynamic_array<SkinMeshInfo> infos(kMemTempAlloc);
    dynamic_array<CalculateSkinMatricesTask> tasks(kMemTempAlloc);
    for (ListNode<SkinnedMeshRenderer>* node = Renderers().begin(); node != Renderers().end(); node = node->GetNext())
    {
        SkinnedMeshRenderer* renderer = node->GetData();
        const bool clothPass = renderer->m_Cloth != nullptr && playing;
        // Outside play mode no renderer counts as cloth, so type 0 then finds nothing and cloth
        // renderers are skinned like the others.
        if (clothPass != (updateType == 0) || !renderer->GetEnabled())
            continue;
        SkinMeshInfo info;
        CalculateSkinMatricesTask task;
        if (!renderer->PrepareSkinGPU(renderer->m_ChannelsInVBO, flags, info, &task))
            continue;
        renderers.push_back(renderer);
        infos.push_back(info);
        tasks.push_back(task);
    }
    // The records moved into the array: the tasks write into their own allocations, which did not.
    IAnimation* animation = GetAnimationInterface();
    IAnimation::CalculateSkinMatricesFunc* job = animation != nullptr ? animation->GetCalculateAnimatorSkinMatricesFunc() : nullptr;
    int posed = 0;
    // Counts only the tasks that were filled in; the other renderers already got their matrices
    // during preparation. The job group is opened for exactly this number.
    for (const CalculateSkinMatricesTask& task : tasks)
        posed += task.skeletonPose != nullptr ? 1 : 0;
    if (posed > 0 && job != nullptr)
    {
        JobScheduler* scheduler = GetJobScheduler();
        const int group = scheduler != nullptr ? scheduler->BeginGroup(posed) : -1;
        for (CalculateSkinMatricesTask& task : tasks)
            if (task.skeletonPose != nullptr)
            {
                // The job receives the address of an array element, so tasks must not grow from
                // here until the wait is over.
                if (scheduler != nullptr)
                    scheduler->SubmitJob(group, job, &task, nullptr);
                else
                    job(&task);
            }
        if (scheduler != nullptr)
            scheduler->WaitForGroup(group);
    }
    if (renderers.empty())
        return;
    GfxDevice& device = GetGfxDevice();
    // Taken before skinning so that each mesh can be marked with it, and inserted only after the
    // last one.
    const uint32_t fence = device.GetNextCPUFence();
    // Starts as an index no record has, so without GPU records nothing is flagged as last.
    size_t lastGPU = infos.size();
    for (size_t i = 0; i < infos.size(); ++i)
        if (infos[i].useGPU)
            lastGPU = i;
    device.BeginSkinning(int(renderers.size()));
    for (size_t i = 0; i < renderers.size(); ++i)
        renderers[i]->SkinMesh(infos[i], i == lastGPU, fence, flags);
    device.EndSkinning();
    device.InsertCPUFence();
    // Cloth gets its vertices only after EndSkinning, when the whole pass has been issued.
    if (updateType == 0)
        for (size_t i = 0; i < renderers.size(); ++i)
            renderers[i]->ReadSkinningDataForCloth(infos[i]);
    if (skinned != nullptr)
        for (SkinnedMeshRenderer* renderer : renderers)
            skinned->push_back(renderer);
}

// ---- Cloth ---------------------------------------------------------------------------------------

void SkinnedMeshRenderer::ReadSkinningDataForCloth(const SkinMeshInfo& info)
{
    // Does nothing without physics, cloth or a CPU result. The cloth receives pointers into
    // m_SkinnedVertices, with null for normals or tangents that were not skinned.
    IPhysics* physics = GetIPhysics();
    if (physics == nullptr || m_Cloth == nullptr || info.destinationVertices == nullptr)
        return;
    uint8_t* vertices = static_cast<uint8_t*>(info.destinationVertices);
    physics->SetUpSkinnedBuffersOnSkinnedCloth(*m_Cloth, vertices, info.skinNormals ? vertices + info.normalOffset : nullptr,
                                               info.skinTangents ? vertices + info.tangentOffset : nullptr,
                                               info.destinationStride);
}

// Copies the CPU vertices into each renderer's buffer, whose first stream must have the same
// stride and vertex count. A renderer without vertices or a buffer, or whose buffer cannot be
// mapped, is passed over and keeps its earlier contents.
void SkinnedMeshRenderer::UploadSkinnedClothes(const dynamic_array<SkinnedMeshRenderer*>& renderers)
{
    for (SkinnedMeshRenderer* renderer : renderers)
    {
        if (renderer->m_SkinnedVertices.empty() || renderer->m_VBO == nullptr)
            continue;
        VertexStreamData mapped;
        if (!renderer->m_VBO->MapVertexStream(mapped, 0))
            continue;
        std::memcpy(mapped.buffer, renderer->m_SkinnedVertices.data(), renderer->m_SkinnedVertices.size());
        renderer->m_VBO->UnmapVertexStream(0);
    }
}

// ---- Drawing -------------------------------------------------------------------------------------

void SkinnedMeshRenderer::UpdateLocalAABB()
{
    Mesh* mesh = GetMesh();
    // Uses the bounds of the undeformed mesh; bones and blend shapes do not enlarge them.
    m_TransformInfo.localAABB = mesh != nullptr ? mesh->GetBounds() : AABB(Vector3f::zero, Vector3f::zero);
}

void SkinnedMeshRenderer::Render(int subsetIndex, const ChannelAssigns& channels)
{
    Mesh* mesh = GetMesh();
    if (mesh == nullptr || mesh->GetSubMeshCount() == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    // Has to precede the draw call, which uses the properties set on the device.
    if (GetCustomProperties() != nullptr)
        device.SetMaterialProperties(*GetCustomProperties());
    // Nothing deformed (no buffer of its own): the mesh is drawn as it is.
    if (m_VBO == nullptr)
    {
        DrawUtil::DrawMeshRaw(channels, *mesh, subsetIndex);
        return;
    }
    // The vertices come from the deformed buffer, while the mesh still supplies the description of
    // the subset to draw.
    DrawUtil::DrawVBOMeshRaw(*m_VBO, *mesh, channels, subsetIndex, 0);
}
