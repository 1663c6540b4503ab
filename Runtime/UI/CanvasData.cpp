/*
 * Detaches renderers' handles from a canvas's records, measures record rectangles, and frees the
 * generated meshes and property blocks.
 */
#include "Runtime/UI/CanvasData.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"

namespace UI
{
namespace
{
// Only handles still pointing at this data are reset; one that has since moved to another canvas
// keeps its new record.
void DetachHandles(CanvasData& data)
{
    for (CanvasHandle* handle : data.handles)
        if (handle != nullptr && handle->canvasData == &data)
            *handle = CanvasHandle();
}
} // namespace

AABB BatchOutput::GetMeshBounds() const
{
    return mesh != nullptr ? mesh->GetBounds() : AABB(Vector3f::zero, Vector3f::zero);
}

void BatchOutput::ClearSubMeshes()
{
    for (MaterialPropertyBlock* block : propertyBlocks)
        delete block;
    propertyBlocks.clear();
    materials.clear();
    isCanvasPlaceholder.clear();
}

Rectf CanvasRectOf(const MinMaxAABB& box, const Matrix4x4f& transform)
{
    // The negated comparison also catches a NaN bound.
    if (!(box.m_Min.x <= box.m_Max.x))
        return Rectf(0, 0, 0, 0);
    AABB moved;
    // For example, a box from (-1, -2) to (3, 4) moved by (10, 5) gives (9, 3, 4, 6).
    TransformAABB(AABB(box), transform, moved);
    const Vector3f low = moved.GetMin();
    const Vector3f high = moved.GetMax();
    return Rectf(low.x, low.y, high.x - low.x, high.y - low.y);
}

void ClearCanvasData(CanvasData& data)
{
    // Must precede the clear, which drops the only pointers to the handles.
    DetachHandles(data);
    data.handles.clear();
    data.instructions.clear();
}

void DestroyCanvasData(CanvasData& data)
{
    DetachHandles(data);
    dynamic_array<CanvasHandle*>(kMemDynamicArray).swap(data.handles);
    dynamic_array<UIInstruction>(kMemDynamicArray).swap(data.instructions);
}

void DestroyBatchOutput(BatchOutputs& outputs)
{
    for (auto& entry : outputs)
    {
        BatchOutput& output = entry.second;
        output.ClearSubMeshes();
        if (output.mesh != nullptr)
            DestroySingleObject(output.mesh);
        // Nulled because the entry stays in the map, so a second call skips it.
        output.mesh = nullptr;
    }
}
} // namespace UI
