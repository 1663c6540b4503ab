#pragma once

// A canvas's draw records (one per canvas renderer, one placeholder per nested canvas drawn inside
// it, one clearing record per mask), the handles through which renderers find their records, and
// the meshes generated from the records. The canvas renderers fill and the batch generator reads
// them; the canvas owns them.

#include <cstdint>
#include <map>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Utilities/dynamic_array.h"

class Mesh;
class MaterialPropertyBlock;

namespace UI
{
struct UIVertex;
struct CanvasHandle;

enum MaskMode
{
    kMaskNone = 0,
    kMaskWrite = 1,
    kMaskClear = 2
};

// One draw record.
struct UIInstruction
{
    int32_t material = 0; // instance id
    int32_t texture = 0;  // instance id, bound as "_MainTex"
    int32_t depth = 0;
    Matrix4x4f transform; // renderer space to root-canvas space
    MinMaxAABB localBounds;
    Rectf canvasRect;
    float color[4] = {1, 1, 1, 1};
    float inheritedAlpha = 1;
    const UIVertex* vertices = nullptr; // the renderer's, not owned
    int32_t vertexCount = 0;
    int32_t maskMode = kMaskNone;
    bool isCanvas = false; // placeholder of a nested canvas
};

struct CanvasData
{
    Matrix4x4f rootWorldToLocal;
    dynamic_array<CanvasHandle*> handles{kMemDynamicArray};
    dynamic_array<UIInstruction> instructions{kMemDynamicArray};
    bool batchDirty = false;
    bool orderDirty = false;
};

// How a canvas renderer finds its record; detached: (null, -1, -1, -1).
struct CanvasHandle
{
    CanvasData* canvasData = nullptr;
    int32_t instructionIndex = -1;
    int32_t handleIndex = -1;
    int32_t absoluteDepth = -1;
};

// One generated mesh and its sub-meshes' materials. The blocks die with it; the mesh is destroyed
// by DestroyBatchOutput (at teardown objects may already be gone).
struct BatchOutput
{
    BatchOutput() = default;
    BatchOutput(const BatchOutput&) = delete;
    BatchOutput& operator=(const BatchOutput&) = delete;
    ~BatchOutput() { ClearSubMeshes(); }

    dynamic_array<int32_t> materials{kMemDynamicArray}; // instance ids, one per sub-mesh
    dynamic_array<MaterialPropertyBlock*> propertyBlocks{kMemDynamicArray}; // owned, or null
    Mesh* mesh = nullptr; // owned
    dynamic_array<bool> isCanvasPlaceholder{kMemDynamicArray};

    // The mesh's bounds; a zero box without a mesh.
    AABB GetMeshBounds() const;
    // Frees the property blocks and empties the per-sub-mesh arrays; the mesh stays.
    void ClearSubMeshes();
};

typedef std::map<uint32_t, BatchOutput> BatchOutputs;

// The rectangle of a box in renderer space moved by the transform, as (min x, min y, width, height);
// an empty box (no vertices) gives the zero rectangle instead of infinities.
Rectf CanvasRectOf(const MinMaxAABB& box, const Matrix4x4f& transform);
// Every attached handle is detached; the arrays keep their memory.
void ClearCanvasData(CanvasData& data);
// The same, and the arrays release their memory.
void DestroyCanvasData(CanvasData& data);
// Destroys the meshes and property blocks; the entries stay, without sub-meshes.
void DestroyBatchOutput(BatchOutputs& outputs);
} // namespace UI
