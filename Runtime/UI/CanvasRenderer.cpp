/*
 * Stores one UI element's vertices, colour, material IDs and mask state, and copies the changed
 * parts into records held in its canvas's data. Setters raise bits through MarkDirty, which queues
 * the renderer at the canvas manager under its current canvas; SyncDirtyElements later spends the
 * bits and clears them. A renderer can have a main and a clearing record, each found by the index
 * in its handle, so the record array is free to grow. Changes of parent, order or masking set
 * orderDirty instead of patching records, and AttachToCanvas appends a fresh record with all steps
 * marked.
 */
#include "Runtime/UI/CanvasRenderer.h"

#include <cstdint>
#include <cstring>

#include "External/lumaform/Library/ShaderProps.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/MathUtils.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/UIVertex.h"

using Quarn::GameObject;
using Quarn::Material;
using UI::CanvasRenderer;

IMPLEMENT_CLASS_HAS_INIT(CanvasRenderer)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(CanvasRenderer)

namespace UI
{
namespace
{
struct StencilNames
{
    Lumaform::FastPropertyName stencil, op, readMask, writeMask, colorMask;
    StencilNames()
    {
        stencil.Init("_Stencil");
        op.Init("_StencilOp");
        readMask.Init("_StencilReadMask");
        writeMask.Init("_StencilWriteMask");
        colorMask.Init("_ColorMask");
    }
};

const StencilNames& Names()
{
    // Built on the first call, not at program start, and then shared by all renderers, so each
    // name is initialised once.
    static const StencilNames names;
    return names;
}

Material* ResolveMaterial(int instanceID)
{
    return PPtr<Material>(instanceID);
}

void SetFloatWhen(Material& material, bool condition, const Lumaform::FastPropertyName& name, float value)
{
    if (condition)
        material.SetFloat(name, value);
}

void DestroyMaterial(int32_t& instanceID)
{
    // The ID is resolved again here, so a material that was already destroyed elsewhere is
    // skipped. Zeroing the ID afterwards makes a second call harmless.
    if (Material* material = ResolveMaterial(instanceID))
        DestroyObjectHighLevel(material);
    instanceID = 0;
}

void OnTransformChangedMessage(Object* receiver, int, MessageData& data)
{
    static_cast<CanvasRenderer*>(receiver)->OnTransformChanged(data.GetInt());
}

void OnCanvasGroupChangedMessage(Object* receiver, int, MessageData&)
{
    CanvasRenderer& renderer = *static_cast<CanvasRenderer*>(receiver);
    renderer.OnCanvasGroupChanged();
}
} // namespace

// ---- Records -------------------------------------------------------------------------------------

void AddCanvasRendererToCanvas(CanvasHandle& handle, CanvasData& data)
{
    // Both indices are taken before the push_backs, so they name the slots about to be filled:
    // with 3 instructions and 4 handles present, the handle gets 3 and 4. The list keeps the
    // handle's address, so the handle must not move while it is attached.
    handle.canvasData = &data;
    handle.instructionIndex = int32_t(data.instructions.size());
    handle.handleIndex = int32_t(data.handles.size());
    data.instructions.push_back(UIInstruction());
    data.handles.push_back(&handle);
    data.batchDirty = true;
    data.orderDirty = true;
}

void RemoveCanvasRendererFromCanvas(CanvasHandle& handle, CanvasData& data)
{
    if (handle.canvasData != nullptr)
    {
        // The slot is emptied, not erased: erasing would shift the later entries and make their
        // stored handleIndex wrong. Readers of the handle list therefore have to expect null
        // entries. The instruction itself stays where it is until the list is rebuilt.
        if (handle.handleIndex >= 0 && size_t(handle.handleIndex) < handle.canvasData->handles.size())
            handle.canvasData->handles[handle.handleIndex] = nullptr;
        handle = CanvasHandle();
    }
    // `data` refers to the canvas data itself, so it is still usable after the handle that led to
    // it was reset above.
    data.batchDirty = true;
    data.orderDirty = true;
}

// ---- The component -------------------------------------------------------------------------------

CanvasRenderer::CanvasRenderer(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Color(1, 1, 1, 1), m_Vertices(nullptr), m_VertexCount(0), m_Material(0), m_MaskMaterial(0),
      m_UnmaskMaterial(0), m_Texture(0), m_DirtyFlags(0), m_IsMask(false), m_Canvas(nullptr), m_CanvasID(0)
{
}

CanvasRenderer::~CanvasRenderer()
{
    // The handles are members of this object and the canvas lists hold their addresses, so both
    // are detached before anything else is torn down.
    if (m_Handle.canvasData != nullptr)
        RemoveCanvasRendererFromCanvas(m_Handle, *m_Handle.canvasData);
    if (m_UnmaskHandle.canvasData != nullptr)
        RemoveCanvasRendererFromCanvas(m_UnmaskHandle, *m_UnmaskHandle.canvasData);
    Clear();
    // Clear drops the stencil copies only when a material was set, so they are released here in
    // any case.
    CleanupMaskMaterials();
    SetCanvas(nullptr);
}

void CanvasRenderer::InitializeClass()
{
    // The last argument is the type of the message's payload and has to match what the handler
    // reads: an int of change flags here, nothing for the canvas group message.
    GameObject::RegisterMessageHandler(ClassID_CanvasRenderer, kTransformChanged, &OnTransformChangedMessage, ClassID_int);
    GameObject::RegisterMessageHandler(ClassID_CanvasRenderer, kCanvasGroupChanged, &OnCanvasGroupChangedMessage, 0);
}

template<class TransferFunction>
void CanvasRenderer::Transfer(TransferFunction& transfer)
{
    // Nothing of its own is stored: the element's graphic rebuilds everything at run time.
    Super::Transfer(transfer);
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(CanvasRenderer)

void CanvasRenderer::MarkDirty(uint16_t flags)
{
    // Bits add up until SyncDirtyElements clears them. They are set before LiveCanvas runs because
    // that may call SetCanvas, which moves a renderer only if it has bits pending. Without a
    // manager the bits are kept but nothing is queued.
    m_DirtyFlags |= flags;
    if (CanvasManager* manager = GetCanvasManagerPtr())
        manager->AddDirtyRenderer(LiveCanvas(), this);
}

Canvas* CanvasRenderer::LiveCanvas()
{
    // The canvas component may be destroyed while the renderer below it lives on.
    if (m_Canvas != nullptr && static_cast<Canvas*>(PPtr<Canvas>(m_CanvasID)) != m_Canvas)
        SetCanvas(nullptr);
    return m_Canvas;
}

void CanvasRenderer::SetCanvas(Canvas* canvas)
{
    if (canvas == m_Canvas)
        return;
    // The old pointer is only a key here; it is not followed.
    CanvasManager* manager = GetCanvasManagerPtr();
    // Worked out while m_Canvas still names the old canvas, since the manager's pending sets are
    // keyed by canvas. With no old canvas nothing is moved; the MarkDirty in AttachToCanvas queues
    // the renderer under the new one.
    const bool pending = manager != nullptr && m_Canvas != nullptr;
    if (pending)
        manager->RemoveDirtyRenderer(m_Canvas, this);
    m_Canvas = canvas;
    m_CanvasID = canvas != nullptr ? canvas->GetInstanceID() : 0;
    if (pending && m_DirtyFlags != 0)
        manager->AddDirtyRenderer(m_Canvas, this);
}

Canvas* CanvasRenderer::FindNearestCanvas() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<Canvas*>(FindAncestorComponentExactTypeImpl(*gameObject, ClassID_Canvas)) : nullptr;
}

void CanvasRenderer::SetOrderDirtyUpwards(Canvas& canvas)
{
    canvas.SetOrderDirty();
    // A parent is flagged before its list is tested, so the first non-empty one is included. For C
    // inside an empty B inside an A with 3 records, C, B and A are flagged and the canvases above
    // A are left alone.
    for (Canvas* parent = canvas.GetParentCanvas(); parent != nullptr; parent = parent->GetParentCanvas())
    {
        parent->SetOrderDirty();
        if (!parent->GetCanvasData().instructions.empty())
            break;
    }
}

void CanvasRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    GameObject* gameObject = GetGameObjectPtr();
    // An attached renderer already has its record, and one loaded from disk gets its canvas when
    // AttachToCanvas looks it up. Otherwise this only asks for a rebuild; the record is appended
    // later.
    if (gameObject == nullptr || !gameObject->IsActive() || m_Handle.canvasData != nullptr || (mode & kDidLoadFromDisk) != 0)
        return;
    SetCanvas(FindNearestCanvas());
    if (m_Canvas != nullptr)
        SetOrderDirtyUpwards(*m_Canvas);
}

void CanvasRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_Handle.canvasData != nullptr)
        m_Handle.canvasData->orderDirty = true;
}

// ---- Setters -------------------------------------------------------------------------------------

void CanvasRenderer::FreeVertices()
{
    // Records hold this raw pointer, not a copy of the vertices. Whoever calls this must raise
    // kDirtyVertexPtr afterwards, as SetVertices and Clear do, so that the next sync replaces the
    // pointer.
    if (m_Vertices != nullptr)
        QUARN_FREE(GetMemoryLabel(), m_Vertices);
    m_Vertices = nullptr;
    m_VertexCount = 0;
}

void CanvasRenderer::SetVertices(const UIVertex* vertices, int count)
{
    // A negative count (reachable from scripts) is nothing to copy.
    if (count < 0 || vertices == nullptr)
        count = 0;
    // The buffer is kept while the count stays the same: 4 vertices after 4 overwrite it in place,
    // 6 after 4 reallocate, and a count of 0 frees it and leaves a null pointer.
    if (count != m_VertexCount)
    {
        FreeVertices();
        if (count > 0)
            m_Vertices = static_cast<UIVertex*>(QUARN_MALLOC_ALIGNED(GetMemoryLabel(), size_t(count) * sizeof(UIVertex), 16));
        m_VertexCount = count;
    }
    if (count > 0)
        std::memcpy(m_Vertices, vertices, size_t(count) * sizeof(UIVertex));
    // Bounds and canvas rectangle are derived from the vertices, so they are raised together with
    // the pointer.
    MarkDirty(kDirtyVertexPtr | kDirtyBounds | kDirtyWorldRect);
}

void CanvasRenderer::SetColor(const ColorRGBAf& color)
{
    if (color.r != m_Color.r || color.g != m_Color.g || color.b != m_Color.b || color.a != m_Color.a)
        m_Color = color;
    MarkDirty(kDirtyColor);
}

void CanvasRenderer::SetMaterial(Material* material, Texture* texture)
{
    const int32_t materialID = material != nullptr ? material->GetInstanceID() : 0;
    const int32_t textureID = texture != nullptr ? texture->GetInstanceID() : 0;
    bool changed = false;
    if (materialID != m_Material)
    {
        m_Material = materialID;
        // The stencil materials are copies of the previous source and have to be made again. The
        // old ones go first, because CreateMaskMaterials overwrites both IDs and the old copies
        // could then no longer be found and destroyed.
        CleanupMaskMaterials();
        if (m_IsMask)
            CreateMaskMaterials();
        changed = true;
    }
    if (textureID != m_Texture)
    {
        m_Texture = textureID;
        changed = true;
    }
    if (changed)
        MarkDirty(kDirtyMaterial);
}

void CanvasRenderer::SetIsMask(bool isMask)
{
    if (isMask == m_IsMask)
        return;
    m_IsMask = isMask;
    if (isMask)
        CreateMaskMaterials();
    else
        CleanupMaskMaterials();
    // Masks add clearing records: the list is rebuilt.
    OnTransformChanged(kTransformChangeSiblingOrder);
    // For an attached renderer the call above returns once the order is dirty, without marking
    // anything, so the material step is raised separately.
    MarkDirty(kDirtyMaterial);
}

void CanvasRenderer::Clear()
{
    FreeVertices();
    m_Color = ColorRGBAf(1, 1, 1, 1);
    // m_IsMask survives a clear; only the material and its stencil copies go.
    if (m_Material != 0)
    {
        m_Material = 0;
        CleanupMaskMaterials();
        if (m_IsMask)
            CreateMaskMaterials();
    }
    m_Texture = 0;
    // kDirtySyncWhenInactive lets the emptied state reach the records even if the object is
    // inactive. Without it SyncDirtyElements would return early and the records would keep the
    // pointer to the vertices freed above.
    MarkDirty(kDirtyWorldRect | kDirtyBounds | kDirtyMaterial | kDirtyVertexPtr | kDirtyColor | kDirtySyncWhenInactive);
}

void CanvasRenderer::OnCanvasGroupChanged()
{
    MarkDirty(kDirtyInheritedAlpha);
}

// ---- Stencil materials ---------------------------------------------------------------------------

void CanvasRenderer::CreateMaskMaterials()
{
    // With no material set, or one that no longer exists, both stencil IDs stay 0.
    Material* source = ResolveMaterial(m_Material);
    if (source == nullptr)
        return;
    const StencilNames& names = Names();
    const bool hasStencil = source->HasProperty(names.stencil);
    const bool hasOp = source->HasProperty(names.op);
    // The read and write masks are derived from the stencil value, so they are touched only if the
    // shader has that property too.
    const bool hasRead = source->HasProperty(names.readMask) && hasStencil;
    const bool hasWrite = source->HasProperty(names.writeMask) && hasStencil;
    const float stencilValue = hasStencil ? source->GetFloat(names.stencil) : 0.0F;
    const int stencil = TruncateToIntSaturated(stencilValue);
    // Stencil values are 8-bit; a shift past the word would be undefined.
    const int bit = stencil >= 0 && stencil < 31 ? 1 << stencil : 0;

    // A stencil value of 3 gives bit 8. The mask copy then gets read mask 3, write mask 8 and
    // stencil 11; the unmask copy gets read mask 11, write mask 8 and stencil 11. At value 0 the
    // bit is 1, so the mask copy reads with 0 and writes with 1.
    Material* mask = Material::CreateMaterial(*source, 13);
    SetFloatWhen(*mask, hasOp, names.op, 2.0F);
    SetFloatWhen(*mask, hasRead, names.readMask, stencilValue);
    SetFloatWhen(*mask, hasWrite, names.writeMask, float(bit));
    SetFloatWhen(*mask, hasStencil, names.stencil, float(stencil | bit));
    // Only the ID is kept, but the copy belongs to this renderer and lives until
    // CleanupMaskMaterials destroys it.
    m_MaskMaterial = mask->GetInstanceID();

    Material* unmask = Material::CreateMaterial(*source, 13);
    unmask->SetFloat(names.op, 1.0F);
    unmask->SetFloat(names.colorMask, 0.0F);
    SetFloatWhen(*unmask, hasRead, names.readMask, float(stencil | bit));
    SetFloatWhen(*unmask, hasWrite, names.writeMask, float(bit));
    SetFloatWhen(*unmask, hasStencil, names.stencil, float(stencil | bit));
    m_UnmaskMaterial = unmask->GetInstanceID();
}

void CanvasRenderer::CleanupMaskMaterials()
{
    DestroyMaterial(m_MaskMaterial);
    DestroyMaterial(m_UnmaskMaterial);
}

// ---- Canvas side ---------------------------------------------------------------------------------

Canvas* CanvasRenderer::AttachToCanvas(Canvas* canvas, MaskMode mode)
{
    SetCanvas(FindNearestCanvas());
    if (m_Canvas == canvas && canvas != nullptr)
    {
        AddCanvasRendererToCanvas((mode & kMaskClear) != 0 ? m_UnmaskHandle : m_Handle, canvas->GetCanvasData());
        // The appended record holds only defaults, so every step has to run once to fill it. If
        // the nearest canvas is another one, no record is added and the caller learns which canvas
        // it is.
        MarkDirty(kDirtyAllSteps);
    }
    return m_Canvas;
}

void CanvasRenderer::SyncDirtyElements()
{
    const int selection = (m_Handle.canvasData != nullptr ? kSyncMain : 0) | (m_UnmaskHandle.canvasData != nullptr ? kSyncUnmask : 0);
    if (m_DirtyFlags == 0 || selection == 0)
        return;
    GameObject* gameObject = GetGameObjectPtr();
    // This return and the one above leave m_DirtyFlags untouched, so the pending steps are still
    // there for a later sync.
    if ((gameObject == nullptr || !gameObject->IsActive()) && (m_DirtyFlags & kDirtySyncWhenInactive) == 0)
        return;

    // Looked up from the indices on each sync, because the array may have moved its records when
    // it grew.
    UIInstruction* records[2] = {nullptr, nullptr};
    if ((selection & kSyncMain) != 0)
        records[0] = &m_Handle.canvasData->instructions[m_Handle.instructionIndex];
    if ((selection & kSyncUnmask) != 0)
        records[1] = &m_UnmaskHandle.canvasData->instructions[m_UnmaskHandle.instructionIndex];
    const CanvasHandle* handles[2] = {&m_Handle, &m_UnmaskHandle};
    const uint16_t flags = m_DirtyFlags;

    Transform* transform = QueryComponentTransform();
    float inheritedAlpha = 1.0F;
    // Computed once for both records. When the bit is not set the 1.0 is a mere placeholder, since
    // the same bit guards the write below.
    if ((flags & kDirtyInheritedAlpha) != 0)
    {
        Canvas* canvas = LiveCanvas();
        inheritedAlpha = CalculateNestedAlpha(transform, canvas != nullptr ? canvas->QueryComponentTransform() : nullptr, 1.0F);
    }

    for (int which = 0; which < 2; ++which)
    {
        UIInstruction* record = records[which];
        if (record == nullptr)
            continue;
        CanvasData& data = *handles[which]->canvasData;
        // The steps in their fixed order: bounds read the vertex pointer, the rectangle reads the
        // bounds and the transform, the material reads the mask mode.
        if ((flags & kDirtyDepth) != 0)
            record->depth = which == 0 ? m_Handle.instructionIndex : (m_Handle.canvasData != nullptr ? m_Handle.instructionIndex : -1);
        // World-to-root times local-to-world takes the element's points straight into the root's
        // space. Without a transform the record keeps its previous matrix.
        if ((flags & kDirtyTransform) != 0 && transform != nullptr)
            MultiplyMatrices3x4(data.rootWorldToLocal, transform->GetLocalToWorldMatrix(), record->transform);
        if ((flags & kDirtyVertexPtr) != 0)
        {
            record->vertices = m_Vertices;
            record->vertexCount = m_VertexCount;
        }
        if ((flags & kDirtyBounds) != 0)
        {
            MinMaxAABB box;
            // Reads the record's own pointer and count, which is why the vertex step must come
            // first. With no vertices the box stays as constructed.
            for (int i = 0; i < record->vertexCount; ++i)
                box.Encapsulate(record->vertices[i].position);
            record->localBounds = box;
        }
        if ((flags & kDirtyWorldRect) != 0)
            record->canvasRect = CanvasRectOf(record->localBounds, record->transform);
        if ((flags & kDirtyMaskMode) != 0)
            record->maskMode = which == 1 ? kMaskClear : (m_IsMask ? kMaskWrite : kMaskNone);
        if ((flags & kDirtyColor) != 0)
        {
            record->color[0] = m_Color.r;
            record->color[1] = m_Color.g;
            record->color[2] = m_Color.b;
            record->color[3] = m_Color.a;
        }
        if ((flags & kDirtyInheritedAlpha) != 0)
            record->inheritedAlpha = inheritedAlpha;
        if ((flags & kDirtyMaterial) != 0)
        {
            // Chosen by the mode stored in the record, not by m_IsMask, so the main and clearing
            // records of one mask get different materials from the same pass.
            record->material = record->maskMode == kMaskClear ? m_UnmaskMaterial : record->maskMode == kMaskWrite ? m_MaskMaterial : m_Material;
            record->texture = m_Texture;
        }
        // kDirtySyncWhenInactive (0x200) lies outside kDirtyAllSteps (0x1ff): it permits a sync
        // but does not by itself call for new batches.
        if ((flags & kDirtyAllSteps) != 0)
            data.batchDirty = true;
    }
    // Cleared only after the loop, so both records have received the same steps.
    m_DirtyFlags = 0;
}

void CanvasRenderer::OnTransformChanged(int flags)
{
    if ((flags & kTransformChangeParent) != 0)
    {
        SetCanvas(FindNearestCanvas());
        if (m_Canvas != nullptr)
        {
            m_Canvas->SetOrderDirty();
            // After a move to another canvas the record still sits in the old canvas's list, so
            // that list has to be rebuilt as well as the new one.
            if (m_Handle.canvasData != nullptr && m_Handle.canvasData != &m_Canvas->GetCanvasData())
                m_Handle.canvasData->orderDirty = true;
            SetOrderDirtyUpwards(*m_Canvas);
        }
        else if (m_Handle.canvasData != nullptr)
            m_Handle.canvasData->orderDirty = true;
    }
    if ((flags & kTransformChangeSiblingOrder) != 0 && m_Handle.canvasData != nullptr)
        m_Handle.canvasData->orderDirty = true;
    Canvas* canvas = LiveCanvas();
    if ((flags & kTransformChangePositionRotationScale) != 0 && canvas != nullptr && canvas->GetRenderMode() != kWorldSpace &&
        canvas->GetPixelPerfect())
    {
        // The element snaps itself to pixels again.
        if (GameObject* gameObject = GetGameObjectPtr())
        {
            MessageData data;
            gameObject->SendMessageAny(kOnRectTransformDimensionsChange, data);
        }
    }
    // A rebuild attaches the renderer again with every step marked, so single steps are queued
    // only while the present order still holds.
    if (m_Handle.canvasData != nullptr && m_Handle.canvasData->orderDirty)
        return;
    MarkDirty(kDirtyDepth | kDirtyInheritedAlpha | kDirtyMaskMode | kDirtyTransform | kDirtyWorldRect);
}
} // namespace UI
