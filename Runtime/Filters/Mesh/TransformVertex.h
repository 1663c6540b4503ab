#pragma once
// Vertex transform kernels for batched drawing: a reference routine for any layout, eighteen
// strided kernels for the single-stream cases (XYZ, XYZN, XYZNT, each with K = 0..5 words copied
// unchanged after position and normal), their dispatcher, and the sprite kernels.
//
// Output vertices are packed in channel-code order without padding: position (12 bytes), normal
// (12), colour (4), TexCoord0 (8), TexCoord1 (8), tangent (16).

#include <cstdint>

#include "Runtime/Filters/Mesh/VertexData.h"

class Matrix4x4f;
struct ColorRGBA32;
struct DynamicBatchedSprite;
struct SpriteRunTarget;
struct Vector2f;
struct Vector3f;
struct Vector4f;

// Normals and tangents go through the 3×3 part divided by the length of its first column.
void TransformVerticesStridedREF(const StrideIterator<Vector3f>& positions, const StrideIterator<Vector3f>& normals,
                                 const StrideIterator<ColorRGBA32>& colors, const StrideIterator<Vector2f>& texCoords0,
                                 const StrideIterator<Vector2f>& texCoords1, const StrideIterator<Vector4f>& tangents,
                                 uint8_t* destination, const Matrix4x4f& matrix, uint32_t vertexCount, bool multiStream);

// Picks a strided kernel, or the reference routine when the inputs lie in several streams, the
// copied words would not be contiguous, or a tangent comes without a normal.
void TransformVerticesStridedARM(const StrideIterator<Vector3f>& positions, const StrideIterator<Vector3f>& normals,
                                 const StrideIterator<ColorRGBA32>& colors, const StrideIterator<Vector2f>& texCoords0,
                                 const StrideIterator<Vector2f>& texCoords1, const StrideIterator<Vector4f>& tangents,
                                 uint8_t* destination, const Matrix4x4f& matrix, uint32_t vertexCount, bool multiStream);

namespace TransformNEON
{
// Every input shares the position stride; the normal is the 12 bytes after the position; the
// matrix is applied unscaled. The body runs once before the end test: at least one vertex.
typedef void (*StridedKernel)(const void* position, const void* end, const void* copied, const float* matrix, void* destination,
                              int stride);
typedef void (*StridedTangentKernel)(const void* position, const void* end, const void* copied, const float* matrix,
                                     void* destination, int stride, const void* tangent);
extern const StridedKernel TransformXYZ[6];
extern const StridedKernel TransformXYZN[6];
extern const StridedTangentKernel TransformXYZNT[6];
// Where the processor has AVX the kernels run in its encoding (the same bits); false keeps them
// on SSE2, so that tests can check both.
void UseAVXEncoding(bool use);
// Where it also has AVX-512 (F, DQ), kernels with a normal and copied words after it run their
// AVX-512 path (the same bits); false keeps them on AVX.
void UseAVX512Encoding(bool use);

// The kernel TransformVerticesStridedARM runs for a layout, for callers that transform many runs
// of one layout: `kernel` for XYZ and XYZN, `tangentKernel` for XYZNT, neither for the reference
// routine. The copied words start at copiedChannel's data.
struct KernelChoice
{
    StridedKernel kernel = nullptr;
    StridedTangentKernel tangentKernel = nullptr;
    int copiedChannel = -1;
};
// The channels present besides the position are the bits of the mask (channel codes);
// normalFollows: the normal is the 12 bytes after the position.
KernelChoice ChooseKernel(uint32_t presentChannels, bool multiStream, bool normalFollows);
} // namespace TransformNEON

// Sprite vertices are 20 bytes (position, one texture coordinate). Writes position, then with
// the normal flag −c2, the colour, the texture coordinate and, with both flags, the tangent
// (c0, −1). At least one vertex.
void TransformSpriteVerticesNEON(void* destination, const Matrix4x4f& matrix, int sourceBytes, const void* source,
                                 ColorRGBA32 color, bool hasNormal, bool hasTangent);

// Writes batched sprites from the first until one does not fit the target's room: each sprite's
// vertices as TransformSpriteVerticesNEON writes them (the same bits), stride × its vertex count
// after the previous sprite's, and its indices moved by the vertices before it. Advances the
// target past what it wrote; returns the sprites written.
size_t TransformSpriteRun(SpriteRunTarget& target, const DynamicBatchedSprite* sprites, size_t count);
