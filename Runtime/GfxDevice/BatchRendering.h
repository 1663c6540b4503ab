#pragma once
// Index and vertex helpers of static and dynamic batching: concatenating index lists (strips joined
// by degenerate bridges), offsetting indices into a shared chunk and transforming vertices and
// sprite vertices to world space. The device's batching operations are built on them.

#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Color.h"

class Matrix4x4f;
struct VertexBufferData;

// A sprite's vertex as the sprite renderer keeps it: position, then one texture coordinate.
struct SpriteVertex
{
    float position[3];
    float uv[2];
};

// One sprite of a batch handed to the device in one call (GfxDevice::DynamicBatchSprites).
struct DynamicBatchedSprite
{
    const Matrix4x4f* matrix;
    const SpriteVertex* vertices;
    const uint16_t* indices;
    uint32_t vertexCount;
    uint32_t indexCount;
    ColorRGBA32 color;
};

// The open dynamic batch as a run of sprites writes it: the write positions, what the chunk holds
// and may hold, and its vertex layout.
struct SpriteRunTarget
{
    uint8_t* vertexWrite;
    uint16_t* indexWrite;
    size_t vertexCount;
    size_t indexCount;
    size_t maxVertices;
    size_t maxIndices;
    size_t stride;
    bool hasNormal;
    bool hasTangent;
};

// Primitives drawn by indexCount indices of the topology; 0 for an unknown topology.
int GetPrimitiveCount(int indexCount, GfxPrimitiveType topology);

// Static batching: appends srcCount indices at dst[count] and advances count. In strip mode a
// non-empty list is first bridged (last index, new first index), and an odd source count gets its
// last index repeated so the next strip keeps its winding.
void AppendMeshIndices(uint16_t* dst, size_t& count, const uint16_t* src, size_t srcCount, bool strip);
// How many indices AppendMeshIndices writes for srcCount indices after `count` indices.
size_t GetAppendedMeshIndexCount(size_t count, size_t srcCount, bool strip);

// Dynamic batching: writes the count indices at src + firstByte, each moved by baseVertex -
// firstVertex; in strip mode a batch already holding vertices (baseVertex above 0) is bridged from
// dst[-1] first, and an odd count repeats its last index. Returns the indices written.
size_t TransformIndices(uint16_t* dst, const void* src, size_t firstByte, size_t count, size_t firstVertex,
                        size_t baseVertex, bool strip);
// How many indices TransformIndices writes.
size_t GetTransformedIndexCount(size_t count, size_t baseVertex, bool strip);

// Writes vertexCount vertices of the mask's channels, packed in channel order, from the float
// channels of the source starting at firstVertex: positions as points, normals and tangents as
// directions. The kernels read up to 16 bytes past a vertex's last channel: the source carries the
// slack every vertex buffer has. Returns the vertices written.
size_t TransformVertices(uint8_t* dst, const Matrix4x4f& matrix, const VertexBufferData& vertices, size_t firstVertex,
                         size_t vertexCount, uint32_t channelMask);

// Writes vertexCount transformed sprite vertices with the colour (and, as the mask asks, normal and
// tangent) and the indexCount indices moved by baseVertex. Returns the vertices written.
size_t TransformSprite(uint8_t* dst, uint16_t* indexDst, uint32_t channelMask, const Matrix4x4f* matrix,
                       const SpriteVertex* vertices, uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                       ColorRGBA32 color, size_t baseVertex);

// The dynamic vertex buffer's chunk mode for a topology.
int GetDynamicChunkMode(GfxPrimitiveType topology);

// Frees the static batch's index buffer (the device does when it is deleted).
void ReleaseStaticBatchIndices();
