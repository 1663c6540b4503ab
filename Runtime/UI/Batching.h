#pragma once

// Sorting a canvas's draw records into as few runs of one material and texture as possible without
// changing what is seen: records are layered by screen overlap (a record draws after every earlier
// record it overlaps), and records of one layer are grouped by material and texture. The runs become
// the sub-meshes of generated meshes of fewer than 65536 vertices each, with transforms, colours and
// the canvas alpha baked into the vertices.

#include <cstdint>

#include "Runtime/UI/CanvasData.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace UI
{

// Sort key of one record; batchDepth -1 marks a record that draws nothing.
struct DepthSortEntry
{
    int32_t batchDepth;
    int32_t instructionIndex;
    int32_t depth;
    int32_t material;
    int32_t texture;

    bool operator<(const DepthSortEntry& other) const
    {
        if (batchDepth != other.batchDepth)
            return batchDepth < other.batchDepth;
        if (material != other.material)
            return material < other.material;
        if (texture != other.texture)
            return texture < other.texture;
        return depth < other.depth;
    }
};

// One run of sorted records drawn as one sub-mesh (or one nested canvas).
struct BatchInstructions
{
    int32_t vertexCount;
    const UIInstruction* first;
    int32_t count;
    bool isGeometry;
};

// The batch depth of every record (entries gets `count` entries, in list order).
void PrepareDepthEntries(const UIInstruction* records, int count, DepthSortEntry* entries);
// Copies the drawable records into `out` (room for `count`) in drawing order; returns how many.
unsigned SortForBatching(const UIInstruction* records, int count, UIInstruction* out);
// Splits sorted records into runs.
void PrepareBatches(const UIInstruction* first, const UIInstruction* end, dynamic_array<BatchInstructions>& batches);

// Regenerates every output of a canvas from its records. The meshes of the outputs still used are
// refilled in place (renderers queued with them forget them); keys no longer used keep their entries
// without sub-meshes or meshes.
void CreateBatchOutput(const UIInstruction* records, int count, float canvasAlpha, BatchOutputs& outputs);
// Writes `count` runs into the output's mesh (one sub-mesh each) and sets its materials, "_MainTex"
// blocks and placeholder flags. 65536 vertices or more are refused with an error: the mesh gets no
// geometry, the materials are kept.
void GenerateInternalBatch(const BatchInstructions* batches, BatchOutput& output, int count, float canvasAlpha);
// Gives the output a mesh ("BatchedMesh", hidden and unsaved) when it has none.
void AllocateMesh(BatchOutput& output);
} // namespace UI
