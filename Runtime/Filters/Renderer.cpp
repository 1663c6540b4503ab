/*
 * Keeps a renderer's entry in the scene in step with its own state. Loading or showing a renderer
 * queues it on a shared update list; UpdateAllRenderersInternal later drains that list, and
 * UpdateRenderer adds, refreshes or removes the entry. Hiding and deactivation remove the entry at
 * once instead. Transform and bounds changes set dirty flags, from which the placement code
 * decides what to recompute. Material slots, subset indices and the packed sorting key are also
 * kept consistent with each other here.
 */
#include "Runtime/Filters/Renderer.h"

#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Camera/LODGroup.h"
#include "Runtime/Filters/RendererAnimationBinding.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Serialize/SerializeMathTypes.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Utilities/LogAssert.h"

using Quarn::GameObject;

IMPLEMENT_CLASS_HAS_POSTINIT(Renderer)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(Renderer)

List<Renderer>* Renderer::s_UpdateList = nullptr;
// The placement of renderers that have subset indices but no batch root; null until
// PostInitializeClass has run.
Transform* Renderer::s_IdentityTransform = nullptr;

namespace
{
void OnTransformChanged(Object* receiver, int, MessageData& data)
{
    static_cast<Renderer*>(receiver)->TransformChanged(data.GetInt());
}

void OnLayersChanged(Object* receiver, int, MessageData&)
{
    static_cast<Renderer*>(receiver)->LayerMaskChanged();
}

template<class T>
T* ProduceFromCode(int classID)
{
    // Null is passed on, so the caller has to check the result before using it.
    Object* object = Object::Produce(classID, 0, kMemBaseObject, kObjectCreateLocked);
    if (object != nullptr)
        object->Reset();
    return static_cast<T*>(object);
}
}

Renderer::Renderer(RendererType type, MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , BaseRenderer(type)
    , m_SceneHandle(kInvalidSceneHandle)
    , m_UpdateListNode(this)
    , m_Materials(label)
    , m_SubsetIndices(label)
    , m_LODGroup(nullptr)
    , m_OwnedPropertyBlock(nullptr)
    , m_Enabled(true)
    , m_Visible(true)
    , m_UseLightProbes(false)
    , m_LightProbeTetrahedronHint(-1)
    , m_SortingLayerID(0)
    , m_SortingOrder(0)
    , m_SortingLayer(0)
{
}

Renderer::~Renderer()
{
    // Deactivation removes a renderer from the scene before it is destroyed; one deleted without
    // it (engine clean-up) must not stay behind as a dangling entry.
    if (IsInScene())
    {
        Quarn::GetScene().RemoveRenderer(m_SceneHandle);
        m_SceneHandle = kInvalidSceneHandle;
    }
    if (m_OwnedPropertyBlock != nullptr)
        QUARN_DELETE(m_OwnedPropertyBlock, kMemRenderer);
    // This may point at the block just deleted, so it must not survive it.
    m_CustomProperties = nullptr;
    // The group keeps a cached reference to this renderer, which has to go before the memory does.
    if (m_LODGroup != nullptr)
        m_LODGroup->RemoveFromCachedRenderers(this);
    m_UpdateListNode.RemoveFromList();
}

// ---- Class life --------------------------------------------------------------------------------

void Renderer::InitializeClass()
{
    // QueueUpdate uses the list without a null check, so it has to exist before the first renderer
    // is queued.
    s_UpdateList = QUARN_NEW(List<Renderer>, kMemRenderer);
    GameObject::RegisterMessageHandler(ClassID_Renderer, kTransformChanged, &OnTransformChanged, ClassID_int);
    GameObject::RegisterMessageHandler(ClassID_Renderer, kLayerChanged, &OnLayersChanged, 0);
    InitializeRendererAnimationBindingInterface();
}

void Renderer::PostInitializeClass()
{
    // Builds one hidden, unsaved game object whose transform keeps its defaults and so serves as
    // the identity. If either object cannot be produced, s_IdentityTransform stays null.
    GameObject* gameObject = ProduceFromCode<GameObject>(ClassID_GameObject);
    Transform* transform = ProduceFromCode<Transform>(ClassID_Transform);
    if (gameObject == nullptr || transform == nullptr)
        return;
    gameObject->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    GameObject::AddComponentInternal(*gameObject, *transform);
    transform->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    gameObject->SetHideFlags(kHideAndDontSave);
    s_IdentityTransform = transform;
}

void Renderer::CleanupClass()
{
    // Drops only the pointer; the object itself is not destroyed by this function.
    s_IdentityTransform = nullptr;
    CleanupRendererAnimationBindingInterface();
    if (s_UpdateList != nullptr)
        QUARN_DELETE(s_UpdateList, kMemRenderer);
}

// ---- Serialization -----------------------------------------------------------------------------

template<class TransferFunction>
void Renderer::Transfer(TransferFunction& transfer)
{
    // One body serves reading and writing, which keeps both sides matched. The order of the calls
    // and the Align calls decide where each value lies in a binary stream.
    Super::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled", kHideInEditorMask);
    transfer.Transfer(m_CastShadows, "m_CastShadows");
    transfer.Transfer(m_ReceiveShadows, "m_ReceiveShadows");
    transfer.Transfer(m_LightmapIndex, "m_LightmapIndex", kHideInEditorMask | kLightmapFieldMask);
    transfer.Transfer(m_LightmapTilingOffset, "m_LightmapTilingOffset", TransferMetaFlags(kHideInEditorMask | kLightmapFieldMask));
    transfer.Transfer(m_Materials, "m_Materials");
    transfer.Transfer(m_SubsetIndices, "m_SubsetIndices", kHideInEditorMask);
    transfer.Transfer(m_StaticBatchRoot, "m_StaticBatchRoot", kHideInEditorMask);
    transfer.Transfer(m_UseLightProbes, "m_UseLightProbes");
    transfer.Align();
    transfer.Transfer(m_LightProbeAnchor, "m_LightProbeAnchor");
    transfer.Align();
    transfer.Transfer(m_SortingLayerID, "m_SortingLayerID", kHideInEditorMask);
    transfer.Transfer(m_SortingOrder, "m_SortingOrder", kHideInEditorMask);
    transfer.Align();
    // The layer value is derived from the stored unique id and is not stored itself, so each read
    // has to look it up again.
    if constexpr (TransferFunction::kIsReading)
        m_SortingLayer = int16_t(GetSortingLayerValueFromUniqueID(int(m_SortingLayerID)));
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(Renderer)

// ---- Component overrides -----------------------------------------------------------------------

void Renderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Outside a disk load the renderer may already be in the scene, so its visibility is applied
    // at once; after a disk load the update pass decides.
    if ((mode & kDidLoadFromDisk) == 0)
        SetVisible(m_Visible);
    // Queues every active renderer, even a disabled one; UpdateRenderer checks ShouldBeInScene and
    // keeps that one out.
    UpdateManagerState(IsActive());
    // Transfer fills the order and the layer but not the key packed from them.
    ApplySortingKey();
}

void Renderer::CheckConsistency()
{
    Super::CheckConsistency();
    // Loaded data may hold a different number of subset indices than materials.
    HealSubsetIndices();
}

void Renderer::SmartReset()
{
    Super::SmartReset();
    SetMaterialCount(1);
}

void Renderer::SupportedMessagesDidChange(int)
{
    // The flag below is a copy held in the scene node. Without a node there is nothing to refresh,
    // and UpdateSceneHandle sets the flag once the renderer enters the scene.
    if (!IsInScene())
        return;
    GameObject* gameObject = GetGameObjectPtr();
    const bool wantsCallback = gameObject != nullptr && (gameObject->GetSupportedMessages() & Quarn::kSupportsWillRenderObject) != 0;
    Quarn::GetScene().GetRendererNode(m_SceneHandle).wantsWillRenderObject = wantsCallback;
}

void Renderer::Deactivate(Quarn::DeactivateOperation)
{
    RemoveFromScene();
    // Comes last because leaving the scene can send messages, and a handler might queue this
    // renderer again.
    m_UpdateListNode.RemoveFromList();
}

// ---- Scene membership --------------------------------------------------------------------------

bool Renderer::ShouldBeInScene() const
{
    return m_Enabled && m_Visible && IsActive();
}

void Renderer::QueueUpdate()
{
    // Queuing twice before a pass has no further effect. New entries go to the front, so the
    // renderer queued last is updated first.
    if (!m_UpdateListNode.IsInList())
        s_UpdateList->push_front(m_UpdateListNode);
}

void Renderer::SetVisible(bool visible)
{
    // Stored even if the scene entry stays as it is, since ShouldBeInScene combines it with
    // m_Enabled and the active state.
    m_Visible = visible;
    const bool shouldBeInScene = ShouldBeInScene();
    if (shouldBeInScene == IsInScene())
        return;
    if (shouldBeInScene)
    {
        // Registration waits for the next update pass.
        QueueUpdate();
        return;
    }
    RemoveFromScene();
    m_UpdateListNode.RemoveFromList();
    InvokeEvent(kObjectEventBecameInvisible);
}

void Renderer::SetEnabled(bool enabled)
{
    m_Enabled = enabled;
    // Passing the current value in again re-evaluates scene membership under the new m_Enabled.
    SetVisible(m_Visible);
}

void Renderer::RemoveFromScene()
{
    if (!IsInScene())
        return;
    // Read before the removal, to know whether anyone must be told. The handle is cleared before
    // the messages go out, so a handler that leads back here finds the renderer already out and
    // does not remove it twice.
    const bool wasVisible = m_IsVisibleInScene;
    Quarn::GetScene().RemoveRenderer(m_SceneHandle);
    m_SceneHandle = kInvalidSceneHandle;
    if (wasVisible)
        RendererBecameInvisible();
}

void Renderer::UpdateManagerState(bool active)
{
    if (active)
        QueueUpdate();
    else
        m_UpdateListNode.RemoveFromList();
}

void Renderer::UpdateAllRenderersInternal()
{
    while (!s_UpdateList->empty())
    {
        ListNode<Renderer>* node = s_UpdateList->begin();
        // Unlinked before its update, so a renderer queued again meanwhile gets a new place and is
        // handled in this same pass.
        node->RemoveFromList();
        node->GetData()->UpdateRenderer();
    }
}

void Renderer::UpdateRenderer()
{
    if (!ShouldBeInScene())
    {
        RemoveFromScene();
        return;
    }
    // The scene may refuse additions for now; the renderer then stays out until queued again.
    if (!IsInScene())
        m_SceneHandle = Quarn::GetScene().AddRenderer(this);
    UpdateSceneHandle();
}

void Renderer::UpdateSceneHandle()
{
    if (!IsInScene())
        return;
    Quarn::Scene& scene = Quarn::GetScene();
    // Writes straight into the scene's own bounds entry, which is why the node's dirty mark can be
    // cleared right after.
    GetWorldAABB(scene.GetRendererAABB(m_SceneHandle));
    SceneNode& node = scene.GetRendererNode(m_SceneHandle);
    node.boundsDirty = false;
    GameObject* gameObject = GetGameObjectPtr();
    node.wantsWillRenderObject = gameObject != nullptr && (gameObject->GetSupportedMessages() & Quarn::kSupportsWillRenderObject) != 0;
    node.layer = GetLayer();
    UpdateLODGroup();
}

void Renderer::UpdateLODGroup()
{
    if (!IsInScene())
        return;
    SceneNode& node = Quarn::GetScene().GetRendererNode(m_SceneHandle);
    // Zeroed first, so that a renderer taken out of its group does not keep the old index and
    // mask.
    node.lodGroupIndex = 0;
    node.lodMask = 0;
    if (m_LODGroup != nullptr)
        m_LODGroup->GetLODGroupIndexAndMask(this, &node.lodGroupIndex, &node.lodMask);
}

void Renderer::BoundsChanged()
{
    // Separate from the node's flag: this one makes the placement code rebuild the local bounds,
    // the other records that the scene has been told. It is set outside the scene too, for a later
    // entry.
    m_BoundsDirty = true;
    if (!IsInScene())
        return;
    // Queued once however often the bounds change before the scene refreshes them.
    Quarn::Scene& scene = Quarn::GetScene();
    SceneNode& node = scene.GetRendererNode(m_SceneHandle);
    if (node.boundsDirty)
        return;
    scene.SetDirtyAABB(m_SceneHandle);
    node.boundsDirty = true;
}

void Renderer::TransformChanged(int)
{
    // The kind of change is ignored. The world bounds depend on the matrix, so a new matrix always
    // means new bounds.
    m_TransformDirty = true;
    BoundsChanged();
}

void Renderer::LayerMaskChanged()
{
    if (IsInScene())
        Quarn::GetScene().GetRendererNode(m_SceneHandle).layer = GetLayer();
}

int Renderer::GetLayer() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetLayer() : 0;
}

// ---- Visibility --------------------------------------------------------------------------------

void Renderer::RendererBecameVisible()
{
    BaseRenderer::RendererBecameVisible();
    InvokeEvent(kObjectEventBecameVisible);
    MessageData data;
    SendMessageAny(kBecameVisible, data);
}

void Renderer::RendererBecameInvisible()
{
    BaseRenderer::RendererBecameInvisible();
    // The message goes out before the event here, the reverse of the order in
    // RendererBecameVisible.
    MessageData data;
    SendMessageAny(kBecameInvisible, data);
    InvokeEvent(kObjectEventBecameInvisible);
}

// ---- Placement ---------------------------------------------------------------------------------

Transform& Renderer::GetTransform() const
{
    // Subset indices mark a renderer placed by its static batch: the batch root decides where it
    // stands, or the identity transform when there is no root. The renderer's own transform is
    // then not consulted.
    if (!m_SubsetIndices.empty())
    {
        Transform* root = m_StaticBatchRoot;
        return root != nullptr ? *root : *s_IdentityTransform;
    }
    return Super::GetTransform();
}

void Renderer::UpdateTransformInfo()
{
    Transform& transform = GetTransform();
    if (m_TransformDirty)
    {
        m_TransformInfo.invScale = 1.0F;
        // The full matrix is needed first, for the world bounds; the matrix for drawing replaces
        // it only further down.
        m_TransformInfo.transformType = transform.CalculateTransformMatrix(m_TransformInfo.worldMatrix);
    }
    if (m_BoundsDirty)
        UpdateLocalAABB();

    TransformAABB(m_TransformInfo.localAABB, m_TransformInfo.worldMatrix, m_TransformInfo.worldAABB);

    if (m_TransformInfo.transformType != kNoScaleTransform)
    {
        // Drawing takes a matrix without non-uniform scale; such a scale is baked into the local bounds.
        Matrix4x4f scaleOnly;
        float scale;
        const TransformType type = transform.CalculateTransformMatrixDisableNonUniformScale(m_TransformInfo.worldMatrix, scaleOnly, scale);
        // Lets users of the matrix undo its uniform scale: a scale of 4 gives 0.25.
        m_TransformInfo.invScale = 1.0F / scale;
        if ((type & kNonUniformScaleTransform) != 0)
        {
            // The bounds may already carry the scale from an earlier pass, so they are rebuilt
            // before baking. Otherwise a factor of 2 would become 4 the second time.
            UpdateLocalAABB();
            TransformAABB(m_TransformInfo.localAABB, scaleOnly, m_TransformInfo.localAABB);
        }
    }
}

void Renderer::UpdateTransformInfoWithFullMatrix()
{
    if (m_TransformDirty)
    {
        const TransformType type = GetTransform().CalculateTransformMatrix(m_TransformInfo.worldMatrix);
        m_TransformInfo.invScale = 1.0F;
        // Clears the two lowest bits and sets the non-uniform flag whatever the real scale is,
        // because the matrix keeps its scale and nothing is baked into the local bounds.
        m_TransformInfo.transformType = TransformType((type & ~3) | kNonUniformScaleTransform);
    }
    if (m_BoundsDirty)
        UpdateLocalAABB();
    TransformAABBSlow(m_TransformInfo.localAABB, m_TransformInfo.worldMatrix, m_TransformInfo.worldAABB);
}

// ---- Materials and sub-meshes ------------------------------------------------------------------

int Renderer::GetSubsetIndex(int index) const
{
    // An empty array means no remapping: material i draws sub-mesh i.
    if (m_SubsetIndices.empty())
        return index;
    AssertMsg(index >= 0 && size_t(index) < m_SubsetIndices.size(), "Subset index %d out of range (%d)", index, int(m_SubsetIndices.size()));
    return index >= 0 && size_t(index) < m_SubsetIndices.size() ? int(m_SubsetIndices[size_t(index)]) : index;
}

void Renderer::SetSubsetIndex(int materialIndex, int subsetIndex)
{
    // The first call starts from the identity mapping: with three materials, setting entry 1 to 5
    // gives 0, 5, 2. A filled array also makes GetTransform switch to the batch root or the
    // identity transform.
    if (m_SubsetIndices.empty())
    {
        m_SubsetIndices.resize_uninitialized(m_Materials.size());
        for (size_t i = 0; i < m_SubsetIndices.size(); ++i)
            m_SubsetIndices[i] = uint32_t(i);
    }
    if (materialIndex >= 0 && size_t(materialIndex) < m_SubsetIndices.size())
        m_SubsetIndices[size_t(materialIndex)] = uint32_t(subsetIndex);
    BoundsChanged();
}

void Renderer::SetMaterialCount(int count)
{
    // A negative count is ignored, and an unchanged one leaves the bounds clean.
    if (count < 0 || size_t(count) == m_Materials.size())
        return;
    m_Materials.resize_initialized(size_t(count));
    HealSubsetIndices();
    BoundsChanged();
}

void Renderer::SetMaterial(PPtr<Quarn::Material> material, int index)
{
    AssertMsg(index >= 0 && size_t(index) < m_Materials.size(), "Material index %d out of range (%d)", index, int(m_Materials.size()));
    // The index must already lie below the material count; GetAndAssignInstantiatedMaterial grows
    // the array before it calls this.
    m_Materials[size_t(index)] = material;
}

Quarn::Material* Renderer::GetAndAssignInstantiatedMaterial(int index, bool flag)
{
    PPtr<Quarn::Material> current;
    if (index >= 0 && index < GetMaterialCount())
        current = m_Materials[size_t(index)];
    Quarn::Material* instance = Quarn::Material::GetInstantiatedMaterial(current, *this, flag);
    // Stores only a real change. With one material and index 3 the array first grows to four
    // slots; for a negative index the instance is returned but assigned nowhere.
    if (PPtr<Quarn::Material>(instance) != current && index >= 0)
    {
        if (GetMaterialCount() < index + 1)
            SetMaterialCount(index + 1);
        SetMaterial(instance, index);
    }
    return instance;
}

MaterialPropertyBlock& Renderer::GetPropertyBlockRememberToUpdateHash()
{
    // Created on first use and owned by this renderer until its destructor; m_CustomProperties
    // merely points at the same block.
    if (m_OwnedPropertyBlock == nullptr)
    {
        m_OwnedPropertyBlock = QUARN_NEW(MaterialPropertyBlock, kMemRenderer)(kMemDynamicArray);
        m_CustomProperties = m_OwnedPropertyBlock;
    }
    return *m_OwnedPropertyBlock;
}

void Renderer::HealSubsetIndices()
{
    const size_t count = m_Materials.size();
    // An empty array stays empty, since it means no remapping. Otherwise kept entries are
    // preserved and new ones map to themselves: 4, 7 becomes 4, 7, 2 for three materials, or just
    // 4 for one.
    if (m_SubsetIndices.empty() || m_SubsetIndices.size() == count)
        return;
    const size_t oldSize = m_SubsetIndices.size();
    m_SubsetIndices.resize_uninitialized(count);
    for (size_t i = oldSize; i < count; ++i)
        m_SubsetIndices[i] = uint32_t(i);
    BoundsChanged();
}

void Renderer::ClearSubsetIndices()
{
    // Emptying the array also returns GetTransform to the renderer's own transform.
    m_SubsetIndices.clear();
    BoundsChanged();
}

// ---- Lighting ----------------------------------------------------------------------------------

Vector3f Renderer::GetLightProbeInterpolationPosition(const AABB& worldBounds)
{
    // An assigned anchor overrides the bounds, so several renderers sharing one anchor sample the
    // probes at the same point.
    if (Transform* anchor = m_LightProbeAnchor)
        return anchor->GetPosition();
    return worldBounds.GetCenter();
}

// ---- Sorting -----------------------------------------------------------------------------------

void Renderer::ApplySortingKey()
{
    // The order takes the upper 16 bits and the layer the lower 16. The casts through uint16_t
    // stop a negative layer from spilling over: order 1 with layer -1 gives 0x0001FFFF, not
    // 0xFFFFFFFF.
    m_SortingKey = int((uint32_t(uint16_t(m_SortingOrder)) << 16) | uint32_t(uint16_t(m_SortingLayer)));
}

void Renderer::SetSortingLayerUniqueID(int uniqueID)
{
    if (uint32_t(uniqueID) == m_SortingLayerID)
        return;
    m_SortingLayerID = uint32_t(uniqueID);
    // The id and the value derived from it must change together, and the key after both.
    m_SortingLayer = int16_t(GetSortingLayerValueFromUniqueID(uniqueID));
    ApplySortingKey();
}

void Renderer::SetSortingLayerName(const std::string& name)
{
    const int value = GetSortingLayerValueFromName(QuarnStr(name.c_str(), name.size()));
    // Goes from name to value to user id to unique id, so that the stored field and the key are
    // updated in one place.
    SetSortingLayerUniqueID(GetSortingLayerUniqueIDFromUserID(GetSortingLayerUserIDFromValue(value)));
}

int Renderer::GetSortingLayerUserID() const
{
    // Value 0 answers with user id 0 directly, without a lookup.
    return m_SortingLayer == 0 ? 0 : GetSortingLayerUserIDFromValue(m_SortingLayer);
}

void Renderer::SetSortingOrder(int16_t order)
{
    if (order == m_SortingOrder)
        return;
    m_SortingOrder = order;
    // The key holds a copy of the order, so it has to be packed again after the change.
    ApplySortingKey();
}
