#pragma once
// Blend shapes applied to a copy of a mesh's vertices: channel look-up, clearing, and the weighted
// frames added on top of the source vertices of a skinning record.

#include <cstdint>

struct BlendShape;
struct BlendShapeData;
struct BlendShapeVertex;
struct SkinMeshInfo;

// The index of the first channel with this name (byte comparison), or -1.
int GetChannelIndex(const BlendShapeData& data, const char* name);
// Empties every array, freeing their storage and the channel names.
void ClearBlendShapes(BlendShapeData& data);

// Copies the record's source vertices into destination (sourceStride × vertexCount bytes), then
// adds every channel whose weight is above 0.0001.
void ApplyBlendShapes(const SkinMeshInfo& info, uint8_t* destination);
// Adds one frame at a weight limited to 1; weights of 0.0001 and below change nothing.
void ApplyBlendShape(const BlendShape& frame, const BlendShapeVertex* vertices, float weight, const SkinMeshInfo& info,
                     uint8_t* destination);
