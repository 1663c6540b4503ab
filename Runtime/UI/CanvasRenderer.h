#pragma once

// The component through which one UI element hands its look to its canvas: vertices, a colour that
// multiplies them, a material with a texture, and whether it masks the elements below it through
// the stencil. It never draws: setters store and raise dirty bits, and before each draw the canvas
// manager lets it copy the changed parts into its canvas's draw records (SyncDirtyElements).

#include <cstdint>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Serialize/TransferFunctions/TransferDeclarations.h"
#include "Runtime/Math/Color.h"
#include "Runtime/UI/CanvasData.h"

class Texture;
namespace Quarn { class Material; }

namespace UI
{
class Canvas;

class CanvasRenderer : public Quarn::Component
{
    REGISTER_DERIVED_CLASS(CanvasRenderer, Quarn::Component)

public:
    // Pending sync steps; SyncDirtyElements runs them in the order of kSyncOrder.
    enum DirtyFlag
    {
        kDirtyWorldRect = 0x1,
        kDirtyTransform = 0x2,
        kDirtyBounds = 0x4,
        kDirtyMaterial = 0x8,
        kDirtyMaskMode = 0x10,
        kDirtyVertexPtr = 0x20,
        kDirtyColor = 0x40,
        kDirtyInheritedAlpha = 0x80,
        kDirtyDepth = 0x100,
        kDirtySyncWhenInactive = 0x200,
        kDirtyAllSteps = 0x1ff
    };
    // Which records a step writes.
    enum SyncFlag
    {
        kSyncMain = 1,
        kSyncUnmask = 2
    };

    CanvasRenderer(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass() {}

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    // A negative count counts as 0.
    void SetVertices(const UIVertex* vertices, int count);
    void SetColor(const ColorRGBAf& color);
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetMaterial(Quarn::Material* material, Texture* texture);
    void SetIsMask(bool isMask);
    bool GetIsMask() const { return m_IsMask; }
    void Clear();
    // The main record's draw-order number across its sorting group; -1 while detached.
    int GetAbsoluteDepth() const { return m_Handle.canvasData != nullptr ? m_Handle.absoluteDepth : -1; }

    // ---- Canvas side ---------------------------------------------------------------------------------
    // Finds the nearest canvas; when it is `canvas`, appends the main record (or with kMaskClear the
    // clearing record) to it. Returns the nearest canvas.
    Canvas* AttachToCanvas(Canvas* canvas, MaskMode mode);
    void SyncDirtyElements();
    void OnTransformChanged(int flags);
    // A canvas group above may have changed: the inherited alpha is synced again.
    void OnCanvasGroupChanged();

    const UIVertex* GetVertices() const { return m_Vertices; }
    int GetVertexCount() const { return m_VertexCount; }
    int GetMaterialID() const { return m_Material; }
    int GetTextureID() const { return m_Texture; }
    int GetMaskMaterialID() const { return m_MaskMaterial; }
    int GetUnmaskMaterialID() const { return m_UnmaskMaterial; }
    uint16_t GetDirtyFlags() const { return m_DirtyFlags; }
    const CanvasHandle& GetHandle() const { return m_Handle; }
    const CanvasHandle& GetUnmaskHandle() const { return m_UnmaskHandle; }

protected:
    ~CanvasRenderer() override;

private:
    void MarkDirty(uint16_t flags);
    Canvas* FindNearestCanvas() const;
    // Moves the renderer's pending syncs to the new canvas's set.
    void SetCanvas(Canvas* canvas);
    // m_Canvas while that canvas still exists; a destroyed one is forgotten.
    Canvas* LiveCanvas();
    void CreateMaskMaterials();
    void CleanupMaskMaterials();
    void FreeVertices();
    // Sets orderDirty on the canvas and on its parents up to the first whose list is not empty.
    static void SetOrderDirtyUpwards(Canvas& canvas);

    ColorRGBAf m_Color;
    UIVertex* m_Vertices;
    int32_t m_VertexCount;
    int32_t m_Material;
    int32_t m_MaskMaterial;
    int32_t m_UnmaskMaterial;
    int32_t m_Texture;
    uint16_t m_DirtyFlags;
    bool m_IsMask;
    Canvas* m_Canvas;
    int32_t m_CanvasID; // tells whether m_Canvas still exists
    CanvasHandle m_Handle;
    CanvasHandle m_UnmaskHandle;
};

// Appends a default record for the handle (which must be detached) and marks the data dirty.
void AddCanvasRendererToCanvas(CanvasHandle& handle, CanvasData& data);
// Detaches the handle when it is attached to the data; marks the data dirty in every case.
void RemoveCanvasRendererFromCanvas(CanvasHandle& handle, CanvasData& data);
} // namespace UI

void RegisterClass_CanvasRenderer();
