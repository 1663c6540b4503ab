#pragma once
// Mesh particles: a copy of a mesh per particle, transformed on the CPU into chunks of the dynamic
// buffer with 16-bit indices.

#include <cstdint>

#include "Runtime/Filters/Mesh/VertexData.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"

class Mesh;

inline constexpr uint32_t kParticleMeshSeedOffset = 0xBC524E5Fu;
inline constexpr uint32_t kParticleMeshMaxChunkVertices = 65536;
inline constexpr uint32_t kParticleMeshMaxChunkIndices = 32000;

struct ParticleMeshData
{
    int vertexCount = 0;
    StrideIterator<Vector3f> positions;
    StrideIterator<Vector3f> normals;
    StrideIterator<Vector4f> tangents;
    StrideIterator<ColorRGBA32> colors;
    StrideIterator<Vector2f> uvs;
    int indexCount = 0;
    const uint16_t* indices = nullptr;
};

// The channels of a mesh; absent ones read a constant (zero normal and tangent, white, uv 0).
ParticleMeshData MakeParticleMeshData(const Mesh& mesh, const uint16_t* indices, int indexCount);

// The slot of a particle's mesh among meshCount usable slots, the same for its whole life.
int ChooseParticleMesh(uint32_t randomSeed, int meshCount);

// Writes the mesh's vertices for one particle at *out and moves *out past them: position, then with
// normals the normal, colour, uv, then with tangents the tangent (24, 36 or 52 bytes).
template<bool normals, bool tangents>
void TransformParticleMesh(const ParticleMeshData& mesh, ColorRGBA32 color, const Matrix4x4f& transform,
                           const Matrix4x4f& rotation, uint8_t** out);
