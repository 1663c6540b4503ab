/*
 * Skins vertices on the CPU from a SkinMeshInfo record. The bone matrices of a vertex are summed
 * by weight into one matrix, which then moves its position, normal and tangent from source to
 * destination. The run counter goes up before the vertex loop, so a run with no vertices counts
 * too.
 */
#include "Tests/Support/TestSkinningJob.h"

#include <cstdint>
#include <cstring>

#include "Runtime/GfxDevice/SkinMeshInfo.h"
#include "Runtime/Math/Matrix4x4.h"

namespace QuarnTest
{
std::atomic<int> g_TestSkinningJobRuns{0};

namespace
{
// The weights and bone indices of one vertex from the record's influence array.
void ReadInfluence(const SkinMeshInfo& info, int vertex, float* weights, int32_t* bones)
{
    const int n = info.bonesPerVertex;
    const uint8_t* base = static_cast<const uint8_t*>(info.influences);
    if (n == 1)
    {
        weights[0] = 1.0f;
        std::memcpy(bones, base + size_t(vertex) * 4, 4);
        return;
    }
    // A record is n float weights followed by n bone indices: with 4 bones it takes 32 bytes, so
    // vertex 2 starts at byte 64.
    const uint8_t* record = base + size_t(vertex) * size_t(n) * 8;
    std::memcpy(weights, record, size_t(n) * 4);
    std::memcpy(bones, record + size_t(n) * 4, size_t(n) * 4);
}

void Transform(const float* m, const uint8_t* in, uint8_t* out, float w)
{
    float v[3], r[3];
    std::memcpy(v, in, sizeof(v));
    // With w 1 the translation in elements 12 to 14 is added; with w 0 a direction is only rotated
    // and scaled.
    for (int row = 0; row < 3; ++row)
        r[row] = m[row] * v[0] + m[row + 4] * v[1] + m[row + 8] * v[2] + m[row + 12] * w;
    std::memcpy(out, r, sizeof(r));
}
} // namespace

void* TestSkinningJob(void* userData)
{
    const SkinMeshInfo& info = *static_cast<const SkinMeshInfo*>(userData);
    g_TestSkinningJobRuns.fetch_add(1);
    const uint8_t* source = static_cast<const uint8_t*>(info.sourceVertices);
    uint8_t* destination = static_cast<uint8_t*>(info.destinationVertices);
    for (int v = 0; v < info.vertexCount; ++v)
    {
        float weights[4] = {};
        int32_t bones[4] = {};
        ReadInfluence(info, v, weights, bones);
        float m[16] = {};
        for (int i = 0; i < info.bonesPerVertex; ++i)
            for (int k = 0; k < 16; ++k)
                m[k] += info.boneMatrices[bones[i]][k] * weights[i];
        const uint8_t* in = source + size_t(v) * size_t(info.sourceStride);
        uint8_t* out = destination + size_t(v) * size_t(info.destinationStride);
        Transform(m, in, out, 1.0f);
        if (info.skinNormals)
            Transform(m, in + info.normalOffset, out + info.normalOffset, 0.0f);
        if (info.skinNormals && info.skinTangents)
        {
            Transform(m, in + info.tangentOffset, out + info.tangentOffset, 0.0f);
            // Transform writes three floats, so the tangent's fourth is copied over unchanged.
            std::memcpy(out + info.tangentOffset + 12, in + info.tangentOffset + 12, 4);
        }
    }
    return nullptr;
}
} // namespace QuarnTest
