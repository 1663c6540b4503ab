#pragma once

// The component that turns a game-object hierarchy into one drawable user-interface surface: over
// the screen after all cameras (overlay), in front of one camera, or in the world. A root canvas
// drives its own rect transform so that it covers the screen or the camera's view; a canvas below
// another draws inside it unless it overrides sorting, and takes its render mode, camera and scale
// from the root. Canvases that draw on their own are listed by the canvas manager, which runs the
// per-frame passes.

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/UI/CanvasData.h"

class Camera;
namespace Quarn { class Material; }

namespace UI
{
class RectTransform;

enum RenderMode
{
    kScreenSpaceOverlay = 0,
    kScreenSpaceCamera = 1,
    kWorldSpace = 2
};

class Canvas : public Behaviour
{
    REGISTER_DERIVED_CLASS(Canvas, Behaviour)

    Canvas(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
    void AddToManager() override;
    void RemoveFromManager() override;

    // ---- Settings, as the root canvas decides them -------------------------------------------------

    // The root's mode; a camera canvas whose camera is gone is an overlay.
    int GetRenderMode() const;
    bool GetPixelPerfect() const;
    unsigned GetSortingLayerID() const { return m_SortingLayerID; }
    int16_t GetSortingOrder() const { return m_SortingOrder; }
    int16_t GetSortingLayerValue() const { return m_SortingLayerValue; }
    float GetPlaneDistance() const { return m_PlaneDistance; }
    bool GetOverrideSorting() const { return m_OverrideSorting; }
    bool GetOverridePixelPerfect() const { return m_OverridePixelPerfect; }
    bool GetReceivesEvents() const { return m_ReceivesEvents; }
    // The stored mode and camera (GetRenderMode and GetRootCamera give what draws).
    int GetStoredRenderMode() const { return m_RenderMode; }
    Camera* GetCamera() const;
    // The root canvas's camera when it resolves.
    Camera* GetRootCamera() const;

    // Stored as given; the next frame's passes and a consistency check apply them.
    void SetRenderMode(int mode) { m_RenderMode = mode; }
    void SetCamera(Camera* camera);
    void SetPlaneDistance(float distance) { m_PlaneDistance = distance; }
    void SetPixelPerfect(bool pixelPerfect) { m_PixelPerfect = pixelPerfect; }
    void SetOverridePixelPerfect(bool value) { m_OverridePixelPerfect = value; }
    void SetOverrideSorting(bool value) { m_OverrideSorting = value; }
    void SetSortingOrder(int16_t order) { m_SortingOrder = order; }

    // Read and written on the root; the setters keep at least 0.0001.
    float GetScaleFactor() const { return GetRootCanvas().m_ScaleFactor; }
    void SetScaleFactor(float value);
    float GetReferencePixelsPerUnit() const { return GetRootCanvas().m_ReferencePixelsPerUnit; }
    void SetReferencePixelsPerUnit(float value);

    // ---- Nesting -------------------------------------------------------------------------------------

    Canvas* GetParentCanvas() const { return m_ParentCanvas; }
    const std::vector<Canvas*>& GetNestedCanvases() const { return m_NestedCanvases; }
    const Canvas& GetRootCanvas() const;
    Canvas& GetRootCanvas();
    float GetDepthInParent() const { return m_DepthInParent; }
    // Finds the nearest enabled canvas above and moves this canvas there (or into the manager).
    void SyncTransformParent();
    void TransformChanged(int flags);

    // ---- The rect transform --------------------------------------------------------------------------

    // Drives a root overlay or camera canvas's rect transform, then the nested canvases'.
    void UpdateCanvasRectTransform(bool alignWithCamera);
    // Places a root camera canvas m_PlaneDistance in front of its camera, with its rotation.
    void AlignCanvasRectTransformWithCamera();
    void AlignCanvasRectTransformWithCamera(int& changes);
    RectTransform* GetCanvasRectTransform() const;
    Matrix4x4f GetRootCanvasWorldToLocalMatrix() const;
    Matrix4x4f GetRootCanvasLocalToWorldMatrix() const;
    // Screen pixels over root-canvas coordinates, recomputed on every call.
    Matrix4x4f& GetProjectionMatrix();
    void SetupOverlayMatrices();

    // ---- Drawing -------------------------------------------------------------------------------------

    float CalculateCanvasAlpha() const;
    AABB GetCanvasMeshBounds() const;
    AABB EncapsulateChildrenMeshBounds();
    CanvasData& GetCanvasData() { return m_CanvasData; }
    BatchOutputs& GetBatchOutputs() { return m_BatchOutputs; }
    void SetChildrenBoundsDirtyUpwards();
    void SetOrderDirty() { m_CanvasData.orderDirty = true; }
    void SetBatchDirty() { m_CanvasData.batchDirty = true; }

    // Rebuilds the draw records in hierarchy order when the order is dirty.
    void UpdateBatchOrder();
    // Numbers every record of the sorting group in drawing order (CanvasRenderer absolute depths).
    void UpdateEventIndexes();
    // Brings records and batches up to date; true when any batch exists.
    bool UpdateBatch();
    // Draws an overlay canvas's batches straight to the screen, nested canvases in their places.
    void RenderOverlays();
    // Queues the batches as intermediate renderers for the camera (null: every camera); the counter
    // numbers the queued sub-meshes of one pass so the cameras keep their order.
    void EmitWorldGeometry(Camera* camera, uint16_t& drawCounter, bool updateRect);
    // Sub-mesh `subMesh` with its material's "ALWAYS" passes; nothing without material or sub-mesh.
    void DrawRawMesh(const BatchOutput& output, int subMesh);
    void DrawIntermediateRenderer(const BatchOutput& output, const Matrix4x4f& matrix, int subMesh, int layer, Camera* camera,
                                  uint16_t order);

protected:
    ~Canvas() override;

private:
    void NumberHandles(int& counter);
    static void OnTransformChangedMessage(Object* receiver, int, MessageData& data);
    static void OnCanvasHierarchyChangedMessage(Object* receiver, int, MessageData& data);
    void BroadcastToHierarchy(const MessageIdentifier& message);
    void SetBothDirtyFlags();
    void LeaveParentOrManager();

    // Stored.
    int32_t m_RenderMode;
    PPtr<Camera> m_Camera;
    float m_PlaneDistance;
    bool m_PixelPerfect;
    bool m_ReceivesEvents;
    bool m_OverrideSorting;
    bool m_OverridePixelPerfect;
    unsigned m_SortingLayerID;
    int16_t m_SortingOrder;

    // Run time.
    CanvasData m_CanvasData;
    BatchOutputs m_BatchOutputs;
    Canvas* m_ParentCanvas;
    std::vector<Canvas*> m_NestedCanvases;
    float m_DepthInParent;
    float m_ScaleFactor;
    float m_ReferencePixelsPerUnit;
    int16_t m_SortingLayerValue;
    Matrix4x4f m_OverlayProjection;
    MinMaxAABB m_ChildrenMeshBounds;
    bool m_ChildrenBoundsDirty;
};

// The materials canvas elements draw with unless they name one ("UI/Default", "UI/Default Font"),
// made once; null while the shader is missing.
Quarn::Material* GetDefaultUIMaterial();
Quarn::Material* GetDefaultUITextMaterial();

// The product of the enabled canvas groups' alphas from `start` up to (not including) `stop`, times
// `parentAlpha` unless a group ignores its parents.
float CalculateNestedAlpha(Transform* start, Transform* stop, float parentAlpha);
// The placeholder record of a nested canvas: its rectangle in root-canvas space.
void SyncInstuction(Canvas& nested, UIInstruction& out);
// Whether `a` draws before `b` among the nested canvases of one parent.
bool CompareCanvasDepth(const Canvas* a, const Canvas* b);
} // namespace UI

void RegisterClass_Canvas();
