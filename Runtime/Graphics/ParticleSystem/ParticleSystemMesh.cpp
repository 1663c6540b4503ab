/*
 * Draws every particle as its own copy of a mesh, transformed on the CPU into indexed chunks of
 * the dynamic vertex buffer. DrawMeshParticles collects the usable cached meshes, derives the
 * vertex layout from the shader's source map, and then walks the particles twice per chunk: once
 * to add up vertices and indices, once to write them. Both walks choose the mesh from the
 * particle's seed, so the sizes reserved match the data written. The temp data has to be in the
 * same order as the particle arrays, because both are read with one index.
 */
#include "Runtime/Graphics/ParticleSystem/ParticleSystemMesh.h"

#include <cmath>
#include <cstring>

#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/VBO.h"

namespace
{
// Read through stride-0 iterators for channels a mesh lacks.
Vector3f gZeroVector3;
Vector4f gZeroVector4(0.0f, 0.0f, 0.0f, 0.0f);
ColorRGBA32 gWhite(0xFFFFFFFFu);
Vector2f gZeroUv(0.0f, 0.0f);

// With a stride of 0 every index reads the same element, so the vertex loop needs no test for a
// missing channel. The iterator keeps the address of fallback, which therefore has to outlive it.
template<class T>
StrideIterator<T> ChannelOr(const VertexData& data, int channel, T& fallback)
{
    StrideIterator<T> it = data.MakeStrideIterator<T>(channel);
    return it.GetPointer() != nullptr ? it : StrideIterator<T>(&fallback, 0);
}

// Multiplies two 8-bit channels with a shift. The added 1 makes a mesh value of 255 neutral: 256 *
// 200 >> 8 = 200, while a mesh value of 0 gives 200 >> 8 = 0. The largest result is 255, so the
// cast loses nothing.
inline uint8_t Tint(uint8_t mesh, uint8_t particle)
{
    return uint8_t(((uint32_t(mesh) + 1u) * uint32_t(particle)) >> 8);
}

// Copies bytes because the output cursor has no type or alignment of its own; channels follow one
// another without padding.
template<class T>
inline void Put(uint8_t*& out, const T& value)
{
    std::memcpy(out, &value, sizeof(T));
    out += sizeof(T);
}

// These three are written for every vertex whether or not the shader reads them, so they are in
// the mask unconditionally.
constexpr uint32_t kMeshChannels = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
} // namespace

// The result only points into the mesh's vertex data and the index array; both must stay alive and
// unchanged while it is used.
ParticleMeshData MakeParticleMeshData(const Mesh& mesh, const uint16_t* indices, int indexCount)
{
    const VertexData& data = mesh.GetVertexData();
    ParticleMeshData out;
    out.vertexCount = int(data.GetVertexCount());
    out.positions = data.MakeStrideIterator<Vector3f>(kShaderChannelVertex);
    out.normals = ChannelOr(data, kShaderChannelNormal, gZeroVector3);
    out.tangents = ChannelOr(data, kShaderChannelTangent, gZeroVector4);
    out.colors = ChannelOr(data, kShaderChannelColor, gWhite);
    out.uvs = ChannelOr(data, kShaderChannelTexCoord0, gZeroUv);
    out.indexCount = indexCount;
    out.indices = indices;
    return out;
}

// Splits 0 to 1 into meshCount equal intervals. Both ends are inclusive and the first match wins,
// so a boundary goes to the lower slot: with 4 meshes, r = 0.5 gives slot 1 and r = 0.6 gives slot
// 2. Slot 0 is also the answer when no interval matches.
int ChooseParticleMesh(uint32_t randomSeed, int meshCount)
{
    const float r = GetParticleRandomFloat(randomSeed, kParticleMeshSeedOffset);
    for (int k = 0; k < meshCount; ++k)
    {
        if (float(k) / float(meshCount) <= r && r <= float(k + 1) / float(meshCount))
            return k;
    }
    return 0;
}

template<bool normals, bool tangents>
void TransformParticleMesh(const ParticleMeshData& mesh, ColorRGBA32 color, const Matrix4x4f& transform,
                           const Matrix4x4f& rotation, uint8_t** out)
{
    uint8_t* cursor = *out;
    for (int v = 0; v < mesh.vertexCount; ++v)
    {
        Put(cursor, transform.MultiplyPoint3(mesh.positions[size_t(v)]));
        if constexpr (normals)
            Put(cursor, rotation.MultiplyVector3(mesh.normals[size_t(v)]));
        const ColorRGBA32 c = mesh.colors[size_t(v)];
        Put(cursor, ColorRGBA32(Tint(c.r, color.r), Tint(c.g, color.g), Tint(c.b, color.b), Tint(c.a, color.a)));
        Put(cursor, mesh.uvs[size_t(v)]);
        if constexpr (tangents)
        {
            // Only x, y and z are a direction to rotate; w is passed through as the mesh has it.
            const Vector4f& t = mesh.tangents[size_t(v)];
            const Vector3f r = rotation.MultiplyVector3(Vector3f(t.x, t.y, t.z));
            Put(cursor, Vector4f(r.x, r.y, r.z, t.w));
        }
    }
    *out = cursor;
}

// The template body is in this .cpp, so these are the variants other code can link to. Tangents
// without normals is not among them, since DrawMeshParticles turns normals on with tangents.
template void TransformParticleMesh<false, false>(const ParticleMeshData&, ColorRGBA32, const Matrix4x4f&,
                                                  const Matrix4x4f&, uint8_t**);
template void TransformParticleMesh<true, false>(const ParticleMeshData&, ColorRGBA32, const Matrix4x4f&,
                                                 const Matrix4x4f&, uint8_t**);
template void TransformParticleMesh<true, true>(const ParticleMeshData&, ColorRGBA32, const Matrix4x4f&,
                                                const Matrix4x4f&, uint8_t**);

void ParticleSystemRenderer::DrawMeshParticles(const ParticleSystemRenderer& renderer, const ParticleSystemParticles& ps,
                                               const ParticleSystemParticlesTempData& temp,
                                               const ChannelAssigns& channels, const Matrix4x4f& localToWorld)
{
    ParticleMeshData meshes[kMaxParticleMeshes];
    int meshCount = 0;
    // Stops at the first unusable slot, so the usable meshes form a prefix: with slots 0 and 2
    // filled, only slot 0 is drawn.
    for (; meshCount < kMaxParticleMeshes; ++meshCount)
    {
        const Mesh* mesh = renderer.m_CachedMeshes[meshCount];
        const dynamic_array<uint16_t>& indices = renderer.m_CachedMeshIndices[meshCount];
        if (indices.empty() || mesh == nullptr || mesh->GetVertexData().GetDataPtr() == nullptr)
            break;
        meshes[meshCount] = MakeParticleMeshData(*mesh, indices.data(), int(indices.size()));
    }
    if (meshCount == 0)
        return;

    const uint32_t sourceMap = channels.GetSourceMap();
    const bool tangents = (sourceMap & (1u << kShaderChannelTangent)) != 0;
    // The mask built from these two flags has to describe exactly the bytes that the chosen
    // TransformParticleMesh variant writes.
    const bool normals = tangents || (sourceMap & (1u << kShaderChannelNormal)) != 0;
    uint32_t channelMask = kMeshChannels;
    if (normals)
        channelMask |= 1u << kShaderChannelNormal;
    if (tangents)
        channelMask |= 1u << kShaderChannelTangent;

    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f view(device.GetViewMatrix());
    DynamicVBO& vbo = device.GetDynamicVBO();
    const size_t n = ps.array_size();
    for (size_t start = 0; start < n;)
    {
        uint32_t vertices = 0, indices = 0;
        size_t end = start;
        for (; end < n; ++end)
        {
            const ParticleMeshData& mesh = meshes[ChooseParticleMesh(ps.randomSeed[end], meshCount)];
            // The first particle is accepted whatever its size, so every chunk makes progress. The
            // index limit is tested before the mesh is added, so a chunk may pass it by one mesh:
            // 31998 + 300 = 32298.
            if (end > start && (indices >= kParticleMeshMaxChunkIndices ||
                                vertices + uint32_t(mesh.vertexCount) > kParticleMeshMaxChunkVertices))
                break;
            vertices += uint32_t(mesh.vertexCount);
            indices += uint32_t(mesh.indexCount);
        }
        void* vertexMemory = nullptr;
        void* indexMemory = nullptr;
        // Without a chunk the remaining particles are not drawn; chunks already submitted stay.
        if (!vbo.GetChunk(channelMask, vertices, indices, DynamicVBO::kChunkIndexedTriangles, &vertexMemory, &indexMemory))
            return;
        uint8_t* vertexCursor = static_cast<uint8_t*>(vertexMemory);
        uint16_t* indexCursor = static_cast<uint16_t*>(indexMemory);
        uint32_t vertexBase = 0;
        for (size_t i = start; i < end; ++i)
        {
            const ParticleMeshData& mesh = meshes[ChooseParticleMesh(ps.randomSeed[i], meshCount)];
            const Vector3f axis = NormalizeSafe(ps.axisOfRotation.empty() ? Vector3f::zero : ps.axisOfRotation[i],
                                                Vector3f(0.0f, 1.0f, 0.0f));
            // A quaternion for a turn about a unit axis takes the sine and cosine of half the
            // angle.
            const float half = ps.rotation[i] * 0.5f;
            const float s = std::sin(half);
            const Quaternionf q(axis.x * s, axis.y * s, axis.z * s, std::cos(half));
            Matrix4x4f rotation;
            rotation.SetTR(ps.position[i], q);
            Matrix4x4f transform = rotation;
            const float size = temp.size[i];
            // Scales only the 3x3 part, leaving the position in the last column alone. The
            // unscaled copy serves normals and tangents, whose length must not follow the particle
            // size.
            for (int column = 0; column < 3; ++column)
                for (int row = 0; row < 3; ++row)
                    transform.Get(row, column) *= size;
            if (tangents)
                TransformParticleMesh<true, true>(mesh, temp.color[i], transform, rotation, &vertexCursor);
            else if (normals)
                TransformParticleMesh<true, false>(mesh, temp.color[i], transform, rotation, &vertexCursor);
            else
                TransformParticleMesh<false, false>(mesh, temp.color[i], transform, rotation, &vertexCursor);
            // Whole triangles only; the cursor moves by what was written.
            for (int j = 0; j + 2 < mesh.indexCount; j += 3)
            {
                // Mesh indices start at 0 for each copy, so they are moved past the vertices
                // already in the chunk: with 24 vertices per mesh, index 5 of the second particle
                // becomes 29.
                for (int k = 0; k < 3; ++k)
                    *indexCursor++ = uint16_t(mesh.indices[j + k] + vertexBase);
            }
            vertexBase += uint32_t(mesh.vertexCount);
        }
        // Can be less than was reserved: a mesh with 8 indices reserves 8 and writes 6.
        const uint32_t written = uint32_t(indexCursor - static_cast<uint16_t*>(indexMemory));
        vbo.ReleaseChunk(vertices, written);
        device.SetViewMatrix(view.GetPtr());
        device.SetWorldMatrix(localToWorld.GetPtr());
        vbo.DrawChunk(channels);
        start = end;
    }
}
