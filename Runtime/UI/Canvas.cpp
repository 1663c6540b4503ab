/*
 * Ties a canvas to the canvases above it, gathers the records of its renderers and draws the
 * batched result as screen overlay or world geometry. A canvas is either listed with the manager,
 * as a root or an overriding one, or held in its parent's nested list, and SyncTransformParent
 * moves it between the two. Changes only set dirty flags. UpdateBatch later restores the order,
 * lets pending renderers update their records and regenerates the meshes, in that sequence. Where
 * a parent's output holds a placeholder, its drawing loop lets the next nested canvas draw, so the
 * nested list has to follow the placeholders' order.
 */
#include "Runtime/UI/Canvas.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "External/lumaform/Library/IntShader.h"
#include "External/lumaform/Library/Pass.h"
#include "External/lumaform/Library/SubShader.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/UI/Batching.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/Internal/CanvasGroupAlpha.h"
#include "Runtime/UI/RectTransform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

using Quarn::GameObject;
using Quarn::Material;
using UI::Canvas;

IMPLEMENT_CLASS_HAS_INIT(Canvas)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(Canvas)

namespace UI
{
namespace
{
// UpdateCanvasRectTransform divides the screen size by the scale factor, so the values set through
// StoreRootValue have to stay above zero.
const float kMinimumScale = 0.0001F;

// Both are filled on first use by DefaultMaterial and emptied in CleanupClass.
PPtr<Material> gDefaultMaterial;
PPtr<Material> gDefaultTextMaterial;

// Returns the cached material, or creates it from the named shader. A missing mapper or shader
// gives null without storing anything, so a later call tries again once the shader can be found.
Material* DefaultMaterial(PPtr<Material>& made, const char* shaderName, const char* materialName)
{
    if (Material* material = made)
        return material;
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader(shaderName) : nullptr;
    if (shader == nullptr)
        return nullptr;
    Material* material = Material::CreateMaterial(*shader, 13);
    material->SetName(materialName);
    made = material;
    return material;
}

// At least 0.0001; a NaN is refused before the clamp could make it the smallest value, and so is
// +infinity, which would scale the canvas's rectangles to 0 × infinity. False when nothing changed.
bool StoreRootValue(float& stored, float value)
{
    if (std::isnan(value) || value == std::numeric_limits<float>::infinity())
        return false;
    // Zero, negative values and minus infinity all become 0.0001 here.
    value = std::max(kMinimumScale, value);
    // The comparison comes after the clamp, so setting 0 twice reports a change at most the first
    // time and the callers do not broadcast again.
    if (value == stored)
        return false;
    stored = value;
    return true;
}

// A canvas that is not in the list is ignored. The others keep their relative order, which matters
// because drawing walks the nested list in step with the placeholders.
void EraseCanvas(std::vector<Canvas*>& canvases, Canvas* canvas)
{
    std::vector<Canvas*>::iterator found = std::find(canvases.begin(), canvases.end(), canvas);
    if (found != canvases.end())
        canvases.erase(found);
}

// Compares exactly, without tolerance, so even the smallest camera movement is written to the rect
// transform. A NaN component never compares equal and therefore counts as a change.
bool SameVector(const Vector3f& a, const Vector3f& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Compares components, not rotations: a quaternion and its negation turn by the same amount but
// count as different, which costs no more than one extra write and notification.
bool SameQuaternion(const Quaternionf& a, const Quaternionf& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

// Grows the first box in place until it also contains the second.
void Join(MinMaxAABB& box, const MinMaxAABB& other)
{
    box.m_Min = min(box.m_Min, other.m_Min);
    box.m_Max = max(box.m_Max, other.m_Max);
}

// The union of the output meshes' boxes; an output without mesh counts as a zero box at the origin.
MinMaxAABB MeshBounds(const BatchOutputs& outputs)
{
    MinMaxAABB box;
    for (const auto& entry : outputs)
        Join(box, MinMaxAABB(entry.second.GetMeshBounds()));
    return box;
}
} // namespace

// The bounds flag starts set, so the first request for the children's bounds computes them instead
// of returning the unfilled cache.
Canvas::Canvas(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_RenderMode(kWorldSpace), m_PlaneDistance(100.0F), m_PixelPerfect(false), m_ReceivesEvents(true),
      m_OverrideSorting(false), m_OverridePixelPerfect(false), m_SortingLayerID(0), m_SortingOrder(0), m_ParentCanvas(nullptr),
      m_DepthInParent(0.0F), m_ScaleFactor(1.0F), m_ReferencePixelsPerUnit(100.0F), m_SortingLayerValue(0),
      m_ChildrenBoundsDirty(true)
{
}

Canvas::~Canvas() {}

void Canvas::InitializeClass()
{
    // The transform message is registered with an integer payload because its handler reads the
    // change flags with GetInt; the hierarchy message carries none.
    GameObject::RegisterMessageHandler(ClassID_Canvas, kTransformChanged, &Canvas::OnTransformChangedMessage, ClassID_int);
    GameObject::RegisterMessageHandler(ClassID_Canvas, kCanvasHierarchyChanged, &Canvas::OnCanvasHierarchyChangedMessage, 0);
    InitializeCanvasManager();
}

void Canvas::CleanupClass()
{
    CleanupCanvasManager();
    // Made by this engine; a later one makes its own.
    gDefaultMaterial = PPtr<Material>();
    gDefaultTextMaterial = PPtr<Material>();
}

// Names and order make up the stored layout. The scale factor, the reference pixels per unit and
// the resolved sorting layer value are not stored; AwakeFromLoad derives the last of these from
// the layer ID.
template<class TransferFunction>
void Canvas::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_RenderMode, "m_RenderMode");
    transfer.Transfer(m_Camera, "m_Camera", kSettingsFieldMask);
    transfer.Transfer(m_PlaneDistance, "m_PlaneDistance");
    transfer.Transfer(m_PixelPerfect, "m_PixelPerfect");
    transfer.Transfer(m_ReceivesEvents, "m_ReceivesEvents");
    transfer.Transfer(m_OverrideSorting, "m_OverrideSorting");
    transfer.Transfer(m_OverridePixelPerfect, "m_OverridePixelPerfect");
    // Follows the run of bools, so that the integers after them start on an aligned position.
    transfer.Align();
    transfer.Transfer(m_SortingLayerID, "m_SortingLayerID", kHideInEditorMask);
    transfer.Transfer(m_SortingOrder, "m_SortingOrder", kHideInEditorMask);
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(Canvas)

void Canvas::OnTransformChangedMessage(Object* receiver, int, MessageData& data)
{
    static_cast<Canvas*>(receiver)->TransformChanged(data.GetInt());
}

void Canvas::OnCanvasHierarchyChangedMessage(Object* receiver, int, MessageData&)
{
    Canvas& canvas = *static_cast<Canvas*>(receiver);
    // A broadcast also reaches canvases that are not registered at the moment; they must not enter
    // a parent's list or the manager's.
    if (canvas.IsAddedToManager())
        canvas.SyncTransformParent();
}

// Sends the message to this canvas's own object and to everything below it. Without a transform
// nothing is sent.
void Canvas::BroadcastToHierarchy(const MessageIdentifier& message)
{
    if (Transform* transform = QueryComponentTransform())
    {
        MessageData data;
        transform->BroadcastMessageAny(message, data);
    }
}

// An order rebuild sets the batch flag itself, but setting both here keeps the state right for
// code that looks at the batch flag alone.
void Canvas::SetBothDirtyFlags()
{
    m_CanvasData.batchDirty = true;
    m_CanvasData.orderDirty = true;
}

// ---- Settings ------------------------------------------------------------------------------------

const Canvas& Canvas::GetRootCanvas() const
{
    const Canvas* root = this;
    while (root->m_ParentCanvas != nullptr)
        root = root->m_ParentCanvas;
    return *root;
}

// Follows the canvas links rather than the transforms, so the answer is only as current as the
// last SyncTransformParent.
Canvas& Canvas::GetRootCanvas()
{
    Canvas* root = this;
    while (root->m_ParentCanvas != nullptr)
        root = root->m_ParentCanvas;
    return *root;
}

Camera* Canvas::GetCamera() const
{
    return m_Camera;
}

void Canvas::SetCamera(Camera* camera)
{
    m_Camera = camera;
}

Camera* Canvas::GetRootCamera() const
{
    return GetRootCanvas().m_Camera;
}

// The root decides for the whole tree. A root set to screen space camera but without a camera
// reports overlay, so code that sees screen space camera here can rely on a camera being present.
int Canvas::GetRenderMode() const
{
    const Canvas& root = GetRootCanvas();
    if (root.m_RenderMode != kScreenSpaceCamera)
        return root.m_RenderMode;
    return static_cast<Camera*>(root.m_Camera) != nullptr ? kScreenSpaceCamera : kScreenSpaceOverlay;
}

// Climbs until a canvas overrides the setting or no parent is left. If a nested canvas overrides
// with false under a root set to true, it and the canvases inheriting from it get false.
bool Canvas::GetPixelPerfect() const
{
    const Canvas* canvas = this;
    while (canvas->m_ParentCanvas != nullptr && !canvas->m_OverridePixelPerfect)
        canvas = canvas->m_ParentCanvas;
    return canvas->m_PixelPerfect;
}

void Canvas::SetScaleFactor(float value)
{
    // Only the root's counts.
    Canvas& root = GetRootCanvas();
    if (!StoreRootValue(root.m_ScaleFactor, value))
        return;
    // The rect is resized before the broadcast, so receivers that read it see the new dimensions.
    root.UpdateCanvasRectTransform(true);
    root.BroadcastToHierarchy(kOnRectTransformDimensionsChange);
}

void Canvas::SetReferencePixelsPerUnit(float value)
{
    Canvas& root = GetRootCanvas();
    if (StoreRootValue(root.m_ReferencePixelsPerUnit, value))
        root.BroadcastToHierarchy(kOnRectTransformDimensionsChange);
}

// ---- Nesting -------------------------------------------------------------------------------------

void Canvas::SetChildrenBoundsDirtyUpwards()
{
    // Bounds are cached on each level and include those of the nested canvases, so a change must
    // invalidate every ancestor; stopping early would leave the root returning an old box.
    for (Canvas* canvas = this; canvas != nullptr; canvas = canvas->m_ParentCanvas)
        canvas->m_ChildrenBoundsDirty = true;
}

// Finds the nearest canvas above that is registered with the manager and moves this one under it,
// or among the manager's canvases when there is none. With an unregistered canvas B between A and
// this one, the parent becomes A.
void Canvas::SyncTransformParent()
{
    Canvas* newParent = nullptr;
    Transform* transform = QueryComponentTransform();
    for (Transform* from = transform != nullptr ? transform->GetParent() : nullptr; from != nullptr;)
    {
        GameObject* gameObject = from->GetGameObjectPtr();
        Canvas* found = gameObject != nullptr ? static_cast<Canvas*>(FindAncestorComponentExactTypeImpl(*gameObject, ClassID_Canvas)) : nullptr;
        if (found == nullptr)
            break;
        if (found->IsAddedToManager())
        {
            newParent = found;
            break;
        }
        // The search goes on above the unregistered canvas, because starting from the same object
        // would find it again.
        Transform* foundTransform = found->QueryComponentTransform();
        from = foundTransform != nullptr ? foundTransform->GetParent() : nullptr;
    }
    if (newParent == m_ParentCanvas)
        return;

    // Both chains are invalidated: the old one while m_ParentCanvas still leads to it, the new one
    // through newParent. Each loses or gains this canvas's bounds.
    SetChildrenBoundsDirtyUpwards();
    if (newParent != nullptr)
        newParent->SetChildrenBoundsDirtyUpwards();

    // Has to run before m_ParentCanvas is replaced, since it uses the old parent to decide which
    // list holds this canvas.
    LeaveParentOrManager();
    // The new parent first: the manager places the canvas by the render mode of its new root.
    m_ParentCanvas = newParent;
    // An overriding canvas keeps its parent link, which still gives it root, camera and alpha, but
    // is listed with the manager because it is sorted on its own.
    if (newParent == nullptr || m_OverrideSorting)
        GetCanvasManager().AddCanvas(this);
    else
    {
        newParent->m_NestedCanvases.push_back(this);
        newParent->SetOrderDirty();
    }
}

// Takes the canvas out of the one list that holds it. The test mirrors the one in
// SyncTransformParent, so m_ParentCanvas and m_OverrideSorting must still have the values they had
// when the canvas was listed. m_ParentCanvas itself is left for the caller to change.
void Canvas::LeaveParentOrManager()
{
    if (m_ParentCanvas == nullptr || m_OverrideSorting)
    {
        if (CanvasManager* manager = GetCanvasManagerPtr())
            manager->RemoveCanvas(this);
    }
    else
    {
        EraseCanvas(m_ParentCanvas->m_NestedCanvases, this);
        m_ParentCanvas->SetOrderDirty();
        // Only canvases nested without override get placeholders, and only those the rebuild resets.
        m_DepthInParent = -1.0F;
    }
}

void Canvas::TransformChanged(int flags)
{
    if (!IsAddedToManager())
        return;
    // Reparenting is handled first, because the sibling check and the matrix below depend on the
    // new parent and root.
    if ((flags & kTransformChangeParent) != 0)
        SyncTransformParent();
    // The sibling order decides where this canvas's placeholder falls among the parent's records,
    // so the parent has to gather them again.
    if ((flags & kTransformChangeSiblingOrder) != 0 && m_ParentCanvas != nullptr)
        m_ParentCanvas->SetOrderDirty();
    m_CanvasData.rootWorldToLocal = GetRootCanvasWorldToLocalMatrix();
    // The parent's record for this canvas holds its transform and rectangle, which the overlap
    // layering uses, so a plain move also calls for new batches there.
    if (m_ParentCanvas != nullptr)
        m_ParentCanvas->SetBatchDirty();
}

// ---- Life cycle ----------------------------------------------------------------------------------

void Canvas::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // Every mode but the two screen spaces would be taken for one with a camera, which it may lack.
    if ((mode & kDidLoadFromDisk) != 0 && (m_RenderMode < kScreenSpaceOverlay || m_RenderMode > kWorldSpace))
    {
        ErrorStringObject(Format("Canvas (%s) has render mode %d, which is none of screen space overlay (0), screen space camera (1) and "
                                 "world space (2); world space is used.",
                                 DescribeStoredObject(GetInstanceID()).c_str(), int(m_RenderMode)),
                          GetInstanceID());
        m_RenderMode = kWorldSpace;
    }
    Super::AwakeFromLoad(mode);
    SetBothDirtyFlags();
    // Unlike the bit tests around it, this is an exact comparison: the rect update and broadcast
    // are left out when any loading, creation or activation bit is set.
    if (IsAddedToManager() && mode == kDefaultAwakeFromLoad)
    {
        UpdateCanvasRectTransform(true);
        BroadcastToHierarchy(kOnRectTransformDimensionsChange);
    }
    // The layer value is only a cache of m_SortingLayerID, so it is looked up again whenever the
    // ID may have arrived from storage, a copy or an activation.
    if ((mode & (kDidLoadFromDisk | kInstantiateOrCreateFromCodeAwakeFromLoad | kActivateAwakeFromLoad)) != 0)
        m_SortingLayerValue = int16_t(GetSortingLayerValueFromUniqueID(int(m_SortingLayerID)));
}

void Canvas::AddToManager()
{
    // Listed with the manager first, as a canvas without parent would be. The broadcast then runs
    // SyncTransformParent, which takes it out again if a canvas above should hold it.
    GetCanvasManager().AddCanvas(this);
    // Reaches this canvas too, which finds its place among the canvases above.
    BroadcastToHierarchy(kCanvasHierarchyChanged);
    // Needs the parent link set by the broadcast; before it, the canvas would count as its own
    // root and get the wrong matrix.
    m_CanvasData.rootWorldToLocal = GetRootCanvasWorldToLocalMatrix();
    SetBothDirtyFlags();
    if (m_ParentCanvas != nullptr)
        m_ParentCanvas->SetBothDirtyFlags();
}

void Canvas::RemoveFromManager()
{
    // Runs while the parent link is intact, since the link tells whether the parent or the manager
    // lists the canvas.
    LeaveParentOrManager();
    // A nested canvas is not listed, but its pending renderers go too: they are marked again when
    // they attach to a canvas.
    if (CanvasManager* manager = GetCanvasManagerPtr())
        manager->RemoveCanvas(this);
    // The nested canvases and renderers below find their places again.
    BroadcastToHierarchy(kCanvasHierarchyChanged);
    m_ParentCanvas = nullptr;
    DestroyBatchOutput(m_BatchOutputs);
    DestroyCanvasData(m_CanvasData);
}

// Brings the lists back in line when m_OverrideSorting was changed directly. A canvas that no
// longer overrides moves from the manager to its parent's list, and one that now overrides moves
// the other way. In both cases the parent gathers its records again, because a placeholder appears
// or disappears.
void Canvas::CheckConsistency()
{
    Super::CheckConsistency();
    m_ScaleFactor = std::max(m_ScaleFactor, 0.001F);
    CanvasManager* manager = GetCanvasManagerPtr();
    if (m_ParentCanvas != nullptr)
    {
        std::vector<Canvas*>& siblings = m_ParentCanvas->m_NestedCanvases;
        const bool listed = std::find(siblings.begin(), siblings.end(), this) != siblings.end();
        if (!listed && !m_OverrideSorting)
        {
            siblings.push_back(this);
            m_ParentCanvas->SetOrderDirty();
            if (manager != nullptr)
                manager->RemoveCanvas(this);
        }
        else if (listed && m_OverrideSorting)
        {
            EraseCanvas(siblings, this);
            m_DepthInParent = -1.0F;
            m_ParentCanvas->SetOrderDirty();
            if (manager != nullptr)
                manager->AddCanvas(this);
        }
    }
    if (manager != nullptr && GetRenderMode() == kScreenSpaceOverlay)
        manager->SortList();
}

// ---- The rect transform --------------------------------------------------------------------------

RectTransform* Canvas::GetCanvasRectTransform() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<RectTransform*>(gameObject->QueryComponentExactTypeImplementation(ClassID_RectTransform))
                                 : nullptr;
}

// Without a transform the default matrix is returned, which SetupOverlayMatrices likewise uses as
// identity.
Matrix4x4f Canvas::GetRootCanvasWorldToLocalMatrix() const
{
    const Transform* transform = GetRootCanvas().QueryComponentTransform();
    return transform != nullptr ? transform->GetWorldToLocalMatrix() : Matrix4x4f();
}

Matrix4x4f Canvas::GetRootCanvasLocalToWorldMatrix() const
{
    const Transform* transform = GetRootCanvas().QueryComponentTransform();
    return transform != nullptr ? transform->GetLocalToWorldMatrix() : Matrix4x4f();
}

// Fits a screen space root to its screen or camera view, then walks down the nested canvases.
// World space and nested canvases keep their own rect, but the walk still passes through them.
void Canvas::UpdateCanvasRectTransform(bool alignWithCamera)
{
    RectTransform* rect = GetCanvasRectTransform();
    if (m_RenderMode != kWorldSpace && m_ParentCanvas == nullptr && rect != nullptr)
    {
        // Marks the rect's properties as driven by this canvas, since the values are overwritten
        // here on every update.
        rect->SetDrivenByObject(this);
        rect->SetDrivenProperties(kDrivenAll);
        rect->SetAnchorMin(Vector2f::zero);
        rect->SetAnchorMax(Vector2f::zero);
        rect->SetPivot(Vector2f(0.5F, 0.5F));

        const int mode = GetRenderMode();
        float width = 0;
        float height = 0;
        float scale = m_ScaleFactor;
        if (mode == kScreenSpaceOverlay)
        {
            if (ScreenManager* screen = GetScreenManagerPtr())
            {
                width = float(screen->GetWidth());
                height = float(screen->GetHeight());
            }
        }
        else
        {
            // This canvas is the root here and its mode is not world space, so a mode other than
            // overlay means that GetRenderMode found a camera.
            const Camera& camera = *GetRootCamera();
            const Rectf pixels = camera.GetCameraRect(true);
            width = pixels.width;
            height = pixels.height;
            // World size of one pixel at the canvas plane. With a field of view of 60, a plane
            // distance of 100 and a view 1080 high, the extent is 200 × tan 30°, about 115.47, and
            // the unit about 0.107. A height of zero or NaN keeps the unit at 1 instead of
            // dividing by it.
            float unit = 1.0F;
            if (height != 0 && !std::isnan(height))
            {
                // The tangent in double precision, as the view's height has always been worked out.
                const float angle = camera.GetFov() * 0.5F / 360.0F * 2.0F * 3.1415927F;
                const double extent = camera.GetOrthographic() ? double(2.0F * camera.GetOrthographicSize())
                                                               : double(2.0F * m_PlaneDistance) * std::tan(double(angle));
                unit = float(extent / double(height));
            }
            scale = unit * m_ScaleFactor;
        }

        // Size and scale cancel out, so the canvas still fills the view. For an overlay of 1920 ×
        // 1080 with scale factor 2 the rect becomes 960 × 540 with a local scale of 2, centred at
        // (960, 540).
        const Vector2f sizeDelta(width / m_ScaleFactor, height / m_ScaleFactor);
        if (sizeDelta != rect->GetSizeDelta())
            rect->SetSizeDelta(sizeDelta);

        int changes = 0;
        const Vector3f uniform(scale, scale, scale);
        if (!SameVector(rect->GetLocalScale(), uniform))
        {
            // Scale, rotation and camera alignment are written silently and their flags collected,
            // so that listeners get a single message at the end, when all of them are in place.
            rect->SetLocalScaleWithoutNotification(uniform);
            changes = kTransformChangeScale;
        }
        if (mode == kScreenSpaceOverlay)
        {
            rect->SetAnchoredPosition(Vector2f(width * 0.5F, height * 0.5F));
            if (!SameQuaternion(rect->GetLocalRotation(), Quaternionf::identity()))
            {
                rect->SetLocalRotationWithoutNotification(Quaternionf::identity());
                changes |= kTransformChangeRotation;
            }
        }
        else if (alignWithCamera)
            AlignCanvasRectTransformWithCamera(changes);
        if (changes != 0)
            rect->SendTransformChanged(changes);
    }

    // By index: the rect transforms' messages reach scripts, which may change the list.
    for (size_t i = 0; i < m_NestedCanvases.size(); ++i)
        m_NestedCanvases[i]->UpdateCanvasRectTransform(true);
}

// For callers that only need the alignment: sends the change message itself, where the overload
// below leaves that to its caller.
void Canvas::AlignCanvasRectTransformWithCamera()
{
    int changes = 0;
    AlignCanvasRectTransformWithCamera(changes);
    if (changes != 0)
        if (RectTransform* rect = GetCanvasRectTransform())
            rect->SendTransformChanged(changes);
}

// Adds its change flags to those passed in and does nothing unless this is a root in screen space
// camera mode with both a rect and a camera.
void Canvas::AlignCanvasRectTransformWithCamera(int& changes)
{
    if (GetRenderMode() != kScreenSpaceCamera || m_ParentCanvas != nullptr)
        return;
    RectTransform* rect = GetCanvasRectTransform();
    Camera* camera = GetRootCamera();
    if (rect == nullptr || camera == nullptr)
        return;
    const Transform& cameraTransform = camera->GetTransform();
    // A camera inside the canvas would chase itself.
    for (const Transform* t = cameraTransform.GetParent(); t != nullptr; t = t->GetParent())
        if (t == rect)
            return;
    const Quaternionf rotation = cameraTransform.GetRotation();
    // The plane distance is measured along the camera's own z axis, and the canvas also takes over
    // its rotation, so it stays parallel to the view plane.
    const Vector3f target = cameraTransform.GetPosition() + RotateVectorByQuat(rotation, Vector3f(0, 0, m_PlaneDistance));
    if (!SameVector(rect->GetPosition(), target))
    {
        rect->SetPositionWithoutNotification(target);
        changes |= kTransformChangePosition;
    }
    if (!SameQuaternion(rect->GetRotation(), rotation))
    {
        rect->SetRotationWithoutNotification(rotation);
        changes |= kTransformChangeRotation;
    }
}

// Maps the root's local space straight to the screen, with one unit per pixel and the origin in a
// corner. The result lives in a member that the next call overwrites, so the returned reference
// should not be kept across calls.
Matrix4x4f& Canvas::GetProjectionMatrix()
{
    float width = 0;
    float height = 0;
    if (ScreenManager* screen = GetScreenManagerPtr())
    {
        width = float(screen->GetWidth());
        height = float(screen->GetHeight());
    }
    m_OverlayProjection.SetOrtho(0, width, 0, height, -1000.0F, 1000.0F);
    m_OverlayProjection *= GetRootCanvasLocalToWorldMatrix();
    return m_OverlayProjection;
}

void Canvas::SetupOverlayMatrices()
{
    GfxDevice& device = GetGfxDevice();
    // The root's transform is already multiplied into the projection, so world and view must be
    // identity or it would be combined with whatever matrices were set before.
    device.SetProjectionMatrix(GetProjectionMatrix());
    const Matrix4x4f identity;
    device.SetWorldMatrix(identity.GetPtr());
    device.SetViewMatrix(identity.GetPtr());
}

// ---- Drawing -------------------------------------------------------------------------------------

float Canvas::CalculateCanvasAlpha() const
{
    Transform* own = QueryComponentTransform();
    if (m_ParentCanvas == nullptr)
        return CalculateNestedAlpha(own, nullptr, 1.0F);
    // The walk stops short of the parent canvas's transform, because the parent's own alpha starts
    // there and its group would otherwise count twice.
    return CalculateNestedAlpha(own, m_ParentCanvas->QueryComponentTransform(), m_ParentCanvas->CalculateCanvasAlpha());
}

AABB Canvas::GetCanvasMeshBounds() const
{
    return AABB(MeshBounds(m_BatchOutputs));
}

// Union of this canvas's meshes and those of everything nested below, cached until
// SetChildrenBoundsDirtyUpwards clears the way for a new one. The call on each nested canvas
// refreshes its cache, which is then read directly.
AABB Canvas::EncapsulateChildrenMeshBounds()
{
    if (m_ChildrenBoundsDirty)
    {
        MinMaxAABB box = MeshBounds(m_BatchOutputs);
        for (Canvas* nested : m_NestedCanvases)
        {
            nested->EncapsulateChildrenMeshBounds();
            Join(box, nested->m_ChildrenMeshBounds);
        }
        m_ChildrenMeshBounds = box;
        m_ChildrenBoundsDirty = false;
    }
    return AABB(m_ChildrenMeshBounds);
}

// Gathers the records again in hierarchy order, including the write and clear records of masks and
// one placeholder for each nested canvas that holds renderers. Afterwards it sorts the nested
// canvases and renumbers the handles.
void Canvas::UpdateBatchOrder()
{
    if (!m_CanvasData.orderDirty)
        return;
    dynamic_array<Quarn::Component*> renderers(kMemTempAlloc);
    if (GameObject* gameObject = GetGameObjectPtr())
        GetComponentsInChildrenImpl<true>(*gameObject, ClassID_CanvasRenderer, renderers);
    ClearCanvasData(m_CanvasData);
    // -1 means no placeholder yet. Without the reset, a depth left from the previous pass would
    // stop a canvas from getting its placeholder in this one.
    for (Canvas* nested : m_NestedCanvases)
        nested->m_DepthInParent = -1.0F;

    int placed = 0;
    dynamic_array<CanvasRenderer*> masks(kMemTempAlloc);
    for (Quarn::Component* component : renderers)
    {
        CanvasRenderer& renderer = *static_cast<CanvasRenderer*>(component);
        Transform* transform = renderer.QueryComponentTransform();
        // Masks still open form a stack. Before a renderer is attached, every top mask it does not
        // lie below is closed with a clear record. For a mask M with child A and a following
        // sibling B the order is M write, A, M clear, B.
        while (!masks.empty())
        {
            CanvasRenderer* top = masks.back();
            if (top == &renderer)
                break;
            const Transform* topTransform = top->QueryComponentTransform();
            bool below = false;
            for (const Transform* t = transform != nullptr ? transform->GetParent() : nullptr; t != nullptr && !below; t = t->GetParent())
                below = t == topTransform;
            if (below)
                break;
            top->AttachToCanvas(this, kMaskClear);
            masks.pop_back();
        }
        MaskMode mode = kMaskNone;
        if (renderer.GetIsMask())
        {
            masks.push_back(&renderer);
            mode = kMaskWrite;
        }
        Canvas* nearest = renderer.AttachToCanvas(this, mode);
        if (nearest == nullptr || nearest == this)
            continue;
        // The child canvas of this one that holds the renderer takes the renderer's place once.
        Canvas* child = nearest;
        // The nearest canvas may lie several levels down. If this canvas holds N1 and N1 holds N2,
        // a renderer in N2 climbs to N1, which is the one that gets a placeholder here.
        while (child->m_ParentCanvas != nullptr && child->m_ParentCanvas != this)
            child = child->m_ParentCanvas;
        // An overriding canvas draws on its own: no placeholder here.
        if (child->m_ParentCanvas == this && !child->m_OverrideSorting && child->m_DepthInParent == -1.0F)
        {
            m_CanvasData.instructions.push_back(UIInstruction());
            SyncInstuction(*child, m_CanvasData.instructions.back());
            // Counts placeholders, not records: the first nested canvas gets 0, the next 1.
            // CompareCanvasDepth uses the number as its last criterion.
            child->m_DepthInParent = float(placed);
            ++placed;
        }
    }
    // Masks with no later renderer outside them are still open here and need their clear records
    // too, innermost first.
    while (!masks.empty())
    {
        masks.back()->AttachToCanvas(this, kMaskClear);
        masks.pop_back();
    }
    std::sort(m_NestedCanvases.begin(), m_NestedCanvases.end(), &CompareCanvasDepth);
    UpdateEventIndexes();
    m_CanvasData.batchDirty = true;
    m_CanvasData.orderDirty = false;
}

// Depths run through a whole sorted tree, so the numbering restarts at its top, the nearest
// overriding canvas or the root, even if only one nested canvas changed.
void Canvas::UpdateEventIndexes()
{
    Canvas* top = this;
    while (top->m_ParentCanvas != nullptr && !top->m_OverrideSorting)
        top = top->m_ParentCanvas;
    int counter = 0;
    top->NumberHandles(counter);
}

// Numbers the handles in drawing order and goes into a nested canvas where its placeholder stands.
// Placeholders take a record but no handle, so a handle whose index is ahead of k reveals one.
// With A at record 0, a placeholder at 1 and B at 2, A gets 0, a nested canvas with two handles
// gets 1 and 2, and B gets 3.
void Canvas::NumberHandles(int& counter)
{
    size_t nested = 0;
    int k = 0;
    for (CanvasHandle* handle : m_CanvasData.handles)
    {
        if (handle != nullptr)
        {
            while (handle->instructionIndex > k && nested < m_NestedCanvases.size())
            {
                m_NestedCanvases[nested++]->NumberHandles(counter);
                ++k;
            }
            handle->absoluteDepth = counter++;
        }
        ++k;
    }
    // Nested canvases placed after the last handle are numbered here, as no later handle reveals
    // them.
    for (; nested < m_NestedCanvases.size(); ++nested)
        m_NestedCanvases[nested]->NumberHandles(counter);
}

bool Canvas::UpdateBatch()
{
    const float alpha = CalculateCanvasAlpha();
    // The order comes before the pending renderers, since gathering creates the records they write
    // to, and both come before the flag test because they can call for new batches.
    UpdateBatchOrder();
    GetCanvasManager().UpdateDirtyRenderers(this);
    if (m_CanvasData.batchDirty)
    {
        const dynamic_array<UIInstruction>& records = m_CanvasData.instructions;
        // A canvas with zero alpha is built from no records, which empties its outputs instead of
        // generating invisible geometry.
        CreateBatchOutput(records.data(), alpha > 0.0F ? int(records.size()) : 0, alpha, m_BatchOutputs);
        m_CanvasData.batchDirty = false;
        SetChildrenBoundsDirtyUpwards();
    }
    // Materials are counted rather than outputs, because keys no longer in use keep empty entries.
    // Placeholders count as well.
    size_t batches = 0;
    for (const auto& entry : m_BatchOutputs)
        batches += entry.second.materials.size();
    return batches > 0;
}

void Canvas::RenderOverlays()
{
    const bool any = UpdateBatch();
    if (!any && m_NestedCanvases.empty())
        return;
    GfxDevice& device = GetGfxDevice();
    const bool linear = GetActiveColorSpace() == kLinearColorSpace;
    device.SetSRGBWrite(linear);
    size_t nested = 0;
    // Without batches there are no placeholders to lead to the nested canvases, so they are drawn
    // directly. The loop below then finds no materials.
    if (!any)
        for (Canvas* canvas : m_NestedCanvases)
            canvas->RenderOverlays();
    for (auto& entry : m_BatchOutputs)
    {
        const BatchOutput& output = entry.second;
        for (size_t i = 0; i < output.materials.size(); ++i)
        {
            // The n-th placeholder met stands for the n-th nested canvas; the bound keeps the
            // index inside the list if there are more placeholders than canvases.
            if (output.isCanvasPlaceholder[i] && nested < m_NestedCanvases.size())
            {
                m_NestedCanvases[nested++]->RenderOverlays();
                // The nested canvas switched sRGB writing off behind it.
                device.SetSRGBWrite(linear);
                continue;
            }
            SetupOverlayMatrices();
            DrawRawMesh(output, int(i));
        }
    }
    device.SetSRGBWrite(false);
}

void Canvas::DrawRawMesh(const BatchOutput& output, int subMesh)
{
    Material* material = PPtr<Material>(output.materials[size_t(subMesh)]);
    // An output refused for its size keeps its materials but its mesh lacks their sub-meshes.
    if (material == nullptr || output.mesh == nullptr || subMesh >= output.mesh->GetSubMeshCount())
        return;
    Shader* shader = material->GetShader();
    Lumaform::IntShader* own = shader != nullptr ? shader->GetLumaformShader() : nullptr;
    if (own == nullptr || own->GetSubShaders().empty())
        return;
    const int active = own->GetActiveSubShaderIndex();
    const Lumaform::SubShader& subShader = *own->GetSubShaders()[size_t(active)];
    for (size_t pass = 0; pass < subShader.m_Passes.size(); ++pass)
    {
        // Nothing lights the overlay, so only passes with the light mode "always" are drawn.
        if (int(subShader.m_Passes[pass]->m_Options >> Lumaform::Pass::kLightModeShift) != Lumaform::kPassAlways)
            continue;
        const ChannelAssigns* channels = material->SetPass(int(pass), active);
        if (channels == nullptr)
            continue;
        // The block carries the texture of this run. It is applied after SetPass, so that it takes
        // precedence over the material's own values.
        if (MaterialPropertyBlock* block = output.propertyBlocks[size_t(subMesh)])
            GetGfxDevice().SetMaterialProperties(*block);
        DrawUtil::DrawMeshRaw(*channels, *output.mesh, subMesh);
    }
}

// Queues the canvas's runs for a camera in drawing order. The counter is passed by reference
// through the nested canvases: starting from 0, a run, a nested canvas with one run and another
// run get 1, 2 and 3.
void Canvas::EmitWorldGeometry(Camera* camera, uint16_t& drawCounter, bool updateRect)
{
    if (updateRect)
        UpdateCanvasRectTransform(true);
    const bool any = UpdateBatch();
    if (!any)
    {
        for (Canvas* canvas : m_NestedCanvases)
            canvas->EmitWorldGeometry(camera, drawCounter, updateRect);
        return;
    }
    const int layer = GetGameObject().GetLayer();
    // The baked vertices are in the root's local space, so a nested canvas is drawn with the
    // root's matrix and not with its own.
    const Matrix4x4f matrix = GetRootCanvasLocalToWorldMatrix();
    size_t nested = 0;
    for (auto& entry : m_BatchOutputs)
    {
        const BatchOutput& output = entry.second;
        for (size_t i = 0; i < output.materials.size(); ++i)
        {
            if (output.isCanvasPlaceholder[i] && nested < m_NestedCanvases.size())
            {
                m_NestedCanvases[nested++]->EmitWorldGeometry(camera, drawCounter, updateRect);
                continue;
            }
            ++drawCounter;
            DrawIntermediateRenderer(output, matrix, int(i), layer, camera, drawCounter);
        }
    }
}

void Canvas::DrawIntermediateRenderer(const BatchOutput& output, const Matrix4x4f& matrix, int subMesh, int layer, Camera* camera,
                                      uint16_t order)
{
    // The renderer would fall back to sub-mesh 0 for one its mesh lacks (an output refused for size).
    if (output.mesh == nullptr || subMesh >= output.mesh->GetSubMeshCount())
        return;
    // Passes the bounds of the whole tree instead of those of the single run, so that distance
    // sorting treats the canvas as one object and the order value separates its runs.
    const AABB bounds = GetRootCanvas().EncapsulateChildrenMeshBounds();
    // Layer and order come from the nearest overriding canvas, this one included, or else from the
    // root.
    const Canvas* sorting = this;
    while (!sorting->m_OverrideSorting && sorting->m_ParentCanvas != nullptr)
        sorting = sorting->m_ParentCanvas;
    const uint32_t layerValue = uint16_t(GetSortingLayerValueFromUniqueID(int(sorting->m_SortingLayerID)));
    // The order fills the upper 16 bits and the layer value the lower. Order 2 and layer 3 give
    // 131075, and order -1 with layer 0 gives -65536. The casts to 16 bits keep a negative layer
    // value from spilling into the order.
    const int sortingKey = int((uint32_t(uint16_t(sorting->m_SortingOrder)) << 16) | layerValue);
    AddMeshIntermediateRendererWithDistanceSortOrder(matrix, output.mesh, order, bounds, PPtr<Material>(output.materials[size_t(subMesh)]),
                                                     layer, false, false, subMesh, camera, output.propertyBlocks[size_t(subMesh)],
                                                     sortingKey);
}

// ---- Free functions ------------------------------------------------------------------------------

Material* GetDefaultUIMaterial()
{
    return DefaultMaterial(gDefaultMaterial, "UI/Default", "Default UI Material");
}

Material* GetDefaultUITextMaterial()
{
    return DefaultMaterial(gDefaultTextMaterial, "UI/Default Font", "Default Text Material");
}

// Builds the placeholder record of a nested canvas. It has no vertices but carries the canvas's
// rectangle, so that the overlap layering keeps it between the records below and above it.
void SyncInstuction(Canvas& nested, UIInstruction& out)
{
    out = UIInstruction();
    if (const Transform* transform = nested.QueryComponentTransform())
        MultiplyMatrices3x4(nested.GetCanvasData().rootWorldToLocal, transform->GetLocalToWorldMatrix(), out.transform);
    Rectf rect(0, 0, 0, 0);
    if (RectTransform* rectTransform = nested.GetCanvasRectTransform())
        rect = rectTransform->GetRect();
    const Vector3f a(rect.x, rect.y, 0);
    const Vector3f b(rect.x + rect.width, rect.y + rect.height, 0);
    // A rect may have a negative size, so the corners are sorted: x 10 with width -4 gives 6 to
    // 10.
    out.localBounds = MinMaxAABB(min(a, b), max(a, b));
    out.canvasRect = CanvasRectOf(out.localBounds, out.transform);
    out.isCanvas = true;
    out.vertexCount = 0;
}

// Compares layer, then order, then placeholder depth. The layer is skipped for overlays. Canvases
// without a placeholder go last, and two of them compare as equal, which keeps this a valid
// ordering for std::sort.
bool CompareCanvasDepth(const Canvas* a, const Canvas* b)
{
    if (a->GetRenderMode() != kScreenSpaceOverlay && a->GetSortingLayerValue() != b->GetSortingLayerValue())
        return a->GetSortingLayerValue() < b->GetSortingLayerValue();
    if (a->GetSortingOrder() != b->GetSortingOrder())
        return a->GetSortingOrder() < b->GetSortingOrder();
    if (a->GetDepthInParent() == -1.0F)
        return false;
    if (b->GetDepthInParent() == -1.0F)
        return true;
    return a->GetDepthInParent() < b->GetDepthInParent();
}

// Multiplies the alphas of the enabled groups from start up to, but not including, stop. With
// groups of 0.5 and 0.8 and a parent alpha of 0.5 the result is 0.2; if the 0.8 group ignores its
// parents, the walk ends there with 0.4 and the parent alpha is left out.
float CalculateNestedAlpha(Transform* start, Transform* stop, float parentAlpha)
{
    float product = 1.0F;
    for (Transform* transform = start; transform != nullptr && transform != stop; transform = transform->GetParent())
    {
        GameObject* gameObject = transform->GetGameObjectPtr();
        float alpha = 1.0F;
        bool ignoreParentGroups = false;
        if (gameObject == nullptr || !ReadEnabledCanvasGroup(*gameObject, alpha, ignoreParentGroups))
            continue;
        product *= alpha;
        if (ignoreParentGroups)
            return product;
    }
    return product * parentAlpha;
}
} // namespace UI
