/*
 * Deforms mesh vertices on the CPU, first by blend shapes and then by bones. DeformSkinnedMesh
 * drives both steps, putting the shaped vertices in a temporary buffer that becomes the source for
 * skinning. Skinning first tries a kernel for one of three tightly packed layouts, picked from a
 * table by bone count and layout; when SkinMeshOptimizedMobile returns false, SkinMesh runs the
 * generic routines, which honour any stride and offset. Both paths blend one matrix per vertex
 * from its influence record, then transform position, normal and tangent with it. SkinMeshInfo
 * carries all inputs and outputs.
 */
#include "Runtime/Filters/Mesh/MeshSkinning.h"

#include <cstdint>
#include <cstring>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Filters/Mesh/Internal/MatrixColumnsSSE.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshBlendShaping.h"
#include "Runtime/GfxDevice/SkinMeshInfo.h"
#include "Runtime/Math/Matrix4x4.h"

namespace
{
// Bytes of one influence record for 1, 2 and 4 bones.
constexpr int InfluenceBytes(int bones)
{
    // A one-bone record is a bare 32-bit index. Every count other than 1 and 2 gets the four-bone
    // size, so callers must pass only 1, 2 or 4.
    return bones == 1 ? 4 : bones == 2 ? int(sizeof(BoneInfluence2)) : int(sizeof(BoneInfluence));
}

// ---- The generic routines ----------------------------------------------------------------------

template<int kBones>
inline void BlendMatrix(const Matrix4x4f* bones, const uint8_t* influence, float* m)
{
    // A single bone counts in full, so its matrix is copied without any weighting.
    if constexpr (kBones == 1)
    {
        int32_t index;
        std::memcpy(&index, influence, 4);
        std::memcpy(m, bones[index].m_Data, 64);
    }
    else
    {
        float weight[kBones];
        int32_t index[kBones];
        // A record holds all its weights first, then all its indices. Copying them out avoids any
        // alignment demand on the influence data.
        std::memcpy(weight, influence, sizeof(weight));
        std::memcpy(index, influence + sizeof(weight), sizeof(index));
        for (int k = 0; k < 16; ++k)
        {
            float sum = weight[0] * bones[index[0]].m_Data[k];
            for (int b = 1; b < kBones; ++b)
                sum = sum + weight[b] * bones[index[b]].m_Data[k];
            m[k] = sum;
        }
    }
}

// Matrices are stored by column, so elements 12 to 14 are the translation. The bottom row is not
// read, which assumes an affine matrix. The result is built in a local array, so in and out may be
// the same address.
inline void SkinPoint(const float* m, const uint8_t* in, uint8_t* out)
{
    float p[3], r[3];
    std::memcpy(p, in, sizeof(p));
    for (int i = 0; i < 3; ++i)
        r[i] = ((m[12 + i] + p[0] * m[i]) + p[1] * m[4 + i]) + p[2] * m[8 + i];
    std::memcpy(out, r, sizeof(r));
}

// Directions leave out the translation. The result is not normalised, so any scale in the blended
// matrix shows in its length.
inline void SkinDirection(const float* m, const uint8_t* in, uint8_t* out)
{
    float d[3], r[3];
    std::memcpy(d, in, sizeof(d));
    for (int i = 0; i < 3; ++i)
        r[i] = (d[0] * m[i] + d[1] * m[4 + i]) + d[2] * m[8 + i];
    std::memcpy(out, r, sizeof(r));
}

// Walks the vertices with the strides and offsets from info. It writes only the attributes
// selected by the flags; other bytes of a destination vertex keep their values.
template<int kBones, bool kNormals, bool kTangents>
void SkinGeneric(const SkinMeshInfo& info)
{
    const uint8_t* in = static_cast<const uint8_t*>(info.sourceVertices);
    uint8_t* out = static_cast<uint8_t*>(info.destinationVertices);
    const uint8_t* influence = static_cast<const uint8_t*>(info.influences);
    for (int v = 0; v < info.vertexCount; ++v)
    {
        float m[16];
        BlendMatrix<kBones>(info.boneMatrices, influence, m);
        SkinPoint(m, in, out);
        if constexpr (kNormals)
            SkinDirection(m, in + info.normalOffset, out + info.normalOffset);
        if constexpr (kTangents)
        {
            SkinDirection(m, in + info.tangentOffset, out + info.tangentOffset);
            // The tangent's fourth float is not part of the direction, so it passes through
            // unchanged.
            std::memcpy(out + info.tangentOffset + 12, in + info.tangentOffset + 12, 4);
        }
        in += info.sourceStride;
        out += info.destinationStride;
        influence += InfluenceBytes(kBones);
    }
}

template<int kBones>
void SkinGenericForFlags(const SkinMeshInfo& info)
{
    // Tangents are skinned only together with normals; with tangents alone, just the position is
    // written.
    if (info.skinNormals && info.skinTangents)
        SkinGeneric<kBones, true, true>(info);
    else if (info.skinNormals)
        SkinGeneric<kBones, true, false>(info);
    else
        SkinGeneric<kBones, false, false>(info);
}

// The source unskinned, vertex by vertex when the strides differ.
void CopyUnskinned(const SkinMeshInfo& info)
{
    const uint8_t* in = static_cast<const uint8_t*>(info.sourceVertices);
    uint8_t* out = static_cast<uint8_t*>(info.destinationVertices);
    if (info.sourceStride == info.destinationStride)
    {
        std::memcpy(out, in, size_t(info.sourceStride) * size_t(info.vertexCount));
        return;
    }
    // Copying the smaller stride keeps each copy inside both vertices: from 40 bytes to 24, the
    // first 24 are kept.
    const size_t bytes = size_t(info.sourceStride < info.destinationStride ? info.sourceStride : info.destinationStride);
    for (int v = 0; v < info.vertexCount; ++v)
        std::memcpy(out + size_t(v) * size_t(info.destinationStride), in + size_t(v) * size_t(info.sourceStride), bytes);
}

// ---- The packed kernels ------------------------------------------------------------------------

#if defined(__SSE2__)
using MatrixSSE::Columns;

inline Columns LoadColumns(const Matrix4x4f& m)
{
    return Columns(m.m_Data);
}

// Adds one bone's share to the running sum, a column at a time. The unaligned loads let the
// matrices sit at any float address.
inline void AddWeighted(Columns& sum, const Matrix4x4f& m, __m128 w)
{
    sum.c0 = _mm_add_ps(sum.c0, _mm_mul_ps(w, _mm_loadu_ps(m.m_Data)));
    sum.c1 = _mm_add_ps(sum.c1, _mm_mul_ps(w, _mm_loadu_ps(m.m_Data + 4)));
    sum.c2 = _mm_add_ps(sum.c2, _mm_mul_ps(w, _mm_loadu_ps(m.m_Data + 8)));
    sum.c3 = _mm_add_ps(sum.c3, _mm_mul_ps(w, _mm_loadu_ps(m.m_Data + 12)));
}

template<int kBones>
inline Columns BlendColumns(const Matrix4x4f* bones, const uint8_t* influence)
{
    if constexpr (kBones == 1)
    {
        int32_t index;
        std::memcpy(&index, influence, 4);
        return LoadColumns(bones[index]);
    }
    else
    {
        const float* weight = reinterpret_cast<const float*>(influence);
        // The indices follow the weights, at byte 8 for two bones and byte 16 for four.
        const int32_t* index = reinterpret_cast<const int32_t*>(influence + kBones * 4);
        const __m128 w0 = _mm_set1_ps(weight[0]);
        const Matrix4x4f& first = bones[index[0]];
        // The first bone initialises the sum, which saves clearing it; the loop adds the rest.
        Columns sum(_mm_mul_ps(w0, _mm_loadu_ps(first.m_Data)), _mm_mul_ps(w0, _mm_loadu_ps(first.m_Data + 4)),
                    _mm_mul_ps(w0, _mm_loadu_ps(first.m_Data + 8)), _mm_mul_ps(w0, _mm_loadu_ps(first.m_Data + 12)));
        for (int b = 1; b < kBones; ++b)
            AddWeighted(sum, bones[index[b]], _mm_set1_ps(weight[b]));
        return sum;
    }
}

// Exactly 12 bytes; the fourth lane is 0.
inline __m128 Load3(const uint8_t* p)
{
    // x and y come from an 8-byte load and z from a 4-byte one. A plain 16-byte load would read
    // past the buffer at the last vertex of the 12-byte layout.
    const __m128 xy = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
    return _mm_movelh_ps(xy, _mm_load_ss(reinterpret_cast<const float*>(p + 8)));
}

inline void Store3(uint8_t* p, __m128 v)
{
    // Writes 8 bytes and then 4, so whatever follows the vector, such as the next attribute, is
    // not overwritten.
    _mm_storel_pi(reinterpret_cast<__m64*>(p), v);
    _mm_store_ss(reinterpret_cast<float*>(p + 8), _mm_movehl_ps(v, v));
}

using MatrixSSE::Direction;
using MatrixSSE::Point;

// Skins a packed stream: position at 0, normal at 12, tangent at 24. The loop stops only when in
// equals end, so end must lie a whole number of vertices after source.
template<int kBones, bool kNormals, bool kTangents>
void SkinPacked(const Matrix4x4f* bones, const void* source, const void* end, const void* influences, void* destination)
{
    constexpr int kVertexBytes = kTangents ? 40 : kNormals ? 24 : 12;
    const uint8_t* in = static_cast<const uint8_t*>(source);
    const uint8_t* const stop = static_cast<const uint8_t*>(end);
    const uint8_t* influence = static_cast<const uint8_t*>(influences);
    uint8_t* out = static_cast<uint8_t*>(destination);
    for (; in != stop; in += kVertexBytes, out += kVertexBytes, influence += InfluenceBytes(kBones))
    {
        const Columns m = BlendColumns<kBones>(bones, influence);
        Store3(out, Point(m, Load3(in)));
        if constexpr (kNormals)
            Store3(out + 12, Direction(m, Load3(in + 12)));
        if constexpr (kTangents)
        {
            // The tangent really has four floats, so a full 16-byte load and store stay within the
            // 40-byte vertex.
            const __m128 t = _mm_loadu_ps(reinterpret_cast<const float*>(in + 24));
            const __m128 r = Direction(m, t);
            // (r.x, r.y, r.z, t.w)
            const __m128 zw = _mm_shuffle_ps(r, t, _MM_SHUFFLE(3, 3, 2, 2));
            // zw holds (r.z, r.z, t.w, t.w); taking r's lanes 0 and 1, then zw's lanes 0 and 2,
            // restores the original w behind the rotated direction.
            _mm_storeu_ps(reinterpret_cast<float*>(out + 24), _mm_shuffle_ps(r, zw, _MM_SHUFFLE(2, 0, 1, 0)));
        }
    }
}
#else
// Without a vector unit the packed kernels are the generic routines over the packed layout.
template<int kBones, bool kNormals, bool kTangents>
void SkinPacked(const Matrix4x4f* bones, const void* source, const void* end, const void* influences, void* destination)
{
    constexpr int kVertexBytes = kTangents ? 40 : kNormals ? 24 : 12;
    SkinMeshInfo info;
    // The cast only satisfies the field's type; SkinGeneric just reads the matrices.
    info.boneMatrices = const_cast<Matrix4x4f*>(bones);
    info.sourceVertices = source;
    info.destinationVertices = destination;
    info.influences = influences;
    info.sourceStride = info.destinationStride = kVertexBytes;
    info.normalOffset = 12;
    info.tangentOffset = 24;
    // Turns the byte range back into a count: 240 bytes of 24-byte vertices are 10.
    info.vertexCount = int((static_cast<const uint8_t*>(end) - static_cast<const uint8_t*>(source)) / kVertexBytes);
    SkinGeneric<kBones, kNormals, kTangents>(info);
    info.boneMatrices = nullptr;
}
#endif

// These wrappers give each template instance a plain function for the kernel table. Whatever the
// suffix says, they run the SkinPacked chosen above, SSE2 or generic.
void s_SkinVertices_NoNormals_NEON(const Matrix4x4f* b, const void* s, const void* e, const void* i, void* d) { SkinPacked<1, false, false>(b, s, e, i, d); }
void s_SkinVertices_NEON(const Matrix4x4f* b, const void* s, const void* e, const void* i, void* d) { SkinPacked<1, true, false>(b, s, e, i, d); }
void s_SkinVertices_Tangents_NEON(const Matrix4x4f* b, const void* s, const void* e, const void* i, void* d) { SkinPacked<1, true, true>(b, s, e, i, d); }
void s_SkinVertices2Bones_NoNormals_NEON(const Matrix4x4f* b, const void* s, const void* e, const void* i, void* d) { SkinPacked<2, false, false>(b, s, e, i, d); }
void s_SkinVertices2Bones_NEON(const Matrix4x4f* b, const void* s, const void* e, const void* i, void* d) { SkinPacked<2, true, false>(b, s, e, i, d); }
void s_SkinVertices2Bones_Tangents_NEON(const Matrix4x4f* b, const void* s, const void* e, const void* i, void* d) { SkinPacked<2, true, true>(b, s, e, i, d); }
void s_SkinVertices4Bones_NoNormals_NEON(const Matrix4x4f* b, const void* s, const void* e, const void* i, void* d) { SkinPacked<4, false, false>(b, s, e, i, d); }
void s_SkinVertices4Bones_NEON(const Matrix4x4f* b, const void* s, const void* e, const void* i, void* d) { SkinPacked<4, true, false>(b, s, e, i, d); }
void s_SkinVertices4Bones_Tangents_NEON(const Matrix4x4f* b, const void* s, const void* e, const void* i, void* d) { SkinPacked<4, true, true>(b, s, e, i, d); }

// Touches memory in 32-byte steps as a hint to the cache: 100 bytes take four prefetches, at 0,
// 32, 64 and 96. Results do not depend on it.
void Prefetch(const void* memory, size_t bytes)
{
    const uint8_t* p = static_cast<const uint8_t*>(memory);
    for (size_t offset = 0; offset < bytes; offset += 32)
        __builtin_prefetch(p + offset);
}
} // namespace

// Rows stand for 1, 2 and 4 bones; columns for position only, with normals, and with normals and
// tangents. SkinMeshOptimizedMobile computes its row and layout in this same order.
const SkinNEON::Kernel SkinNEON::kKernels[3][3] = {
    {&s_SkinVertices_NoNormals_NEON, &s_SkinVertices_NEON, &s_SkinVertices_Tangents_NEON},
    {&s_SkinVertices2Bones_NoNormals_NEON, &s_SkinVertices2Bones_NEON, &s_SkinVertices2Bones_Tangents_NEON},
    {&s_SkinVertices4Bones_NoNormals_NEON, &s_SkinVertices4Bones_NEON, &s_SkinVertices4Bones_Tangents_NEON},
};

// Returns true only when a packed kernel has written the destination. On false the caller must run
// SkinMesh.
bool SkinMeshOptimizedMobile(SkinMeshInfo& info)
{
    // The kernel table has no column for tangents without normals.
    if (info.skinTangents && !info.skinNormals)
        return false;
    const int layout = info.skinTangents ? 2 : info.skinNormals ? 1 : 0;
    const int vertexBytes = layout == 2 ? 40 : layout == 1 ? 24 : 12;
    // The kernels ignore strides and offsets: any other layout goes to the generic routines.
    if (info.sourceStride != vertexBytes || info.destinationStride != vertexBytes ||
        (layout >= 1 && info.normalOffset != 12) || (layout == 2 && info.tangentOffset != 24))
        return false;
    int row;
    switch (info.bonesPerVertex)
    {
        case 1: row = 0; break;
        case 2: row = 1; break;
        case 4: row = 2; break;
        default:
            CopyUnskinned(info);
            return false;
    }
    const size_t matrixBytes = size_t(info.boneCount) * sizeof(Matrix4x4f);
    // Warms at most 4096 bytes of matrices, enough for 64 of them at 64 bytes each, so a large
    // skeleton does not flood the cache.
    Prefetch(info.boneMatrices, matrixBytes < 4096 ? matrixBytes : 4096);
    if (info.vertexCount > 1)
    {
        // Starts at the second vertex, as the kernel reads the first at once. Ten vertices of 24
        // bytes leave 216 bytes to fetch, below the cap of 512.
        const size_t vertexBytesAfterFirst = size_t(info.sourceStride) * size_t(info.vertexCount - 1);
        Prefetch(static_cast<const uint8_t*>(info.sourceVertices) + info.sourceStride,
                 vertexBytesAfterFirst < 512 ? vertexBytesAfterFirst : 512);
    }
    const uint8_t* source = static_cast<const uint8_t*>(info.sourceVertices);
    // The end is computed from the same vertex size the kernel steps by, so its loop meets it
    // exactly.
    SkinNEON::kKernels[row][layout](info.boneMatrices, source, source + size_t(vertexBytes) * size_t(info.vertexCount),
                                    info.influences, info.destinationVertices);
    return true;
}

// The generic path for any stride and offsets. A bone count other than 1, 2 or 4 copies the source
// unskinned.
void SkinMesh(SkinMeshInfo& info)
{
    switch (info.bonesPerVertex)
    {
        case 1: SkinGenericForFlags<1>(info); break;
        case 2: SkinGenericForFlags<2>(info); break;
        case 4: SkinGenericForFlags<4>(info); break;
        default: CopyUnskinned(info); break;
    }
}

// Bones and shapes each count as present only when their count and both of their pointers are set,
// so either may be missing. Without source, destination or vertices, nothing is written.
void DeformSkinnedMesh(SkinMeshInfo& info)
{
    const bool hasBones = info.boneCount > 0 && info.boneMatrices != nullptr && info.influences != nullptr;
    const bool hasShapes = info.blendShapeCount > 0 && info.blendShapes != nullptr && info.blendShapeWeights != nullptr;
    if (info.sourceVertices == nullptr || info.destinationVertices == nullptr || info.vertexCount <= 0)
        return;
    if (!hasBones && !hasShapes)
    {
        std::memcpy(info.destinationVertices, info.sourceVertices, size_t(info.sourceStride) * size_t(info.vertexCount));
        return;
    }
    // Works on a copy, so that pointing sourceVertices at the temporary buffer never shows in the
    // caller's info.
    SkinMeshInfo work = info;
    void* blended = nullptr;
    if (hasShapes)
    {
        const size_t bytes = size_t(info.sourceStride) * size_t(info.vertexCount);
        // The buffer keeps the source's stride, so the offsets in work stay valid for skinning.
        blended = QUARN_MALLOC_ALIGNED(kMemTempAlloc, bytes, 16);
        ApplyBlendShapes(info, static_cast<uint8_t*>(blended));
        // With no bones to follow, the blended vertices are already the final result.
        if (!hasBones)
            std::memcpy(info.destinationVertices, blended, bytes);
        work.sourceVertices = blended;
    }
    if (hasBones && !SkinMeshOptimizedMobile(work))
        SkinMesh(work);
    // Freed only after skinning, which reads from it through work.sourceVertices.
    if (blended != nullptr)
        QUARN_FREE(kMemTempAlloc, blended);
}

// Adapts DeformSkinnedMesh to a generic job signature. The pointer must be to a SkinMeshInfo that
// stays alive, with its buffers, until the job has run.
void* DeformSkinnedMeshJob(void* skinMeshInfo)
{
    DeformSkinnedMesh(*static_cast<SkinMeshInfo*>(skinMeshInfo));
    return nullptr;
}
