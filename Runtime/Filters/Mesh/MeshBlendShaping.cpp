/*
 * Deforms a copy of a mesh's vertices by adding weighted offsets from blend shape frames.
 * ApplyBlendShapes copies the source vertices first, then picks one frame or two neighbouring
 * frames for each active channel and passes them to ApplyBlendShape, which limits the weight and
 * selects the loop that also handles normals and tangents. Offsets accumulate in the destination,
 * so channels add up.
 */
#include "Runtime/Filters/Mesh/MeshBlendShaping.h"

#include <cstring>

#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/GfxDevice/SkinMeshInfo.h"

namespace
{
const float kMinimumWeight = 0.0001f;

// The floats pass through a local array with memcpy, so target needs no float alignment.
inline void AddScaled(uint8_t* target, const Vector3f& offset, float weight)
{
    float value[3];
    std::memcpy(value, target, sizeof(value));
    value[0] += weight * offset.x;
    value[1] += weight * offset.y;
    value[2] += weight * offset.z;
    std::memcpy(target, value, sizeof(value));
}

template<bool kNormals, bool kTangents>
void ApplyBlendShapeTmpl(const BlendShapeVertex* begin, const BlendShapeVertex* end, float weight, const SkinMeshInfo& info,
                         uint8_t* destination)
{
    const size_t stride = size_t(info.sourceStride);
    for (const BlendShapeVertex* record = begin; record != end; ++record)
    {
        // The index picks the vertex to move, so a frame need list only the vertices it changes.
        // The position is at offset 0 of the vertex.
        uint8_t* vertex = destination + size_t(record->index) * stride;
        AddScaled(vertex, record->vertex, weight);
        if constexpr (kNormals)
            AddScaled(vertex + info.normalOffset, record->normal, weight);
        if constexpr (kTangents)
            AddScaled(vertex + info.tangentOffset, record->tangent, weight);
    }
}
} // namespace

int GetChannelIndex(const BlendShapeData& data, const char* name)
{
    for (size_t i = 0; i < data.channels.size(); ++i)
        if (std::strcmp(data.channels[i].name.c_str(), name) == 0)
            return int(i);
    return -1;
}

void ClearBlendShapes(BlendShapeData& data)
{
    dynamic_array<BlendShapeVertex>(kMemDynamicArray).swap(data.vertices);
    dynamic_array<BlendShape>(kMemDynamicArray).swap(data.shapes);
    std::vector<BlendShapeChannel>().swap(data.channels);
    dynamic_array<float>(kMemDynamicArray).swap(data.fullWeights);
}

void ApplyBlendShape(const BlendShape& frame, const BlendShapeVertex* vertices, float weight, const SkinMeshInfo& info,
                     uint8_t* destination)
{
    // Only weights above the minimum apply; a NaN is not above it.
    if (!(weight > kMinimumWeight))
        return;
    if (weight > 1.0f)
        weight = 1.0f;
    const BlendShapeVertex* begin = vertices + frame.firstVertex;
    const BlendShapeVertex* end = begin + frame.vertexCount;
    if (info.skinNormals && info.skinTangents && frame.hasNormals && frame.hasTangents)
        ApplyBlendShapeTmpl<true, true>(begin, end, weight, info, destination);
    else if (info.skinNormals && frame.hasNormals)
        ApplyBlendShapeTmpl<true, false>(begin, end, weight, info, destination);
    else
        ApplyBlendShapeTmpl<false, false>(begin, end, weight, info, destination);
}

void ApplyBlendShapes(const SkinMeshInfo& info, uint8_t* destination)
{
    std::memcpy(destination, info.sourceVertices, size_t(info.sourceStride) * size_t(info.vertexCount));
    const BlendShapeData& data = *info.blendShapes;
    const BlendShapeVertex* vertices = data.vertices.data();
    for (int i = 0; i < info.blendShapeCount; ++i)
    {
        const float weight = info.blendShapeWeights[i];
        const BlendShapeChannel& channel = data.channels[size_t(i)];
        // A channel without frames has nothing to apply (and no full weight to read).
        if (!(weight > kMinimumWeight) || channel.frameCount <= 0)
            continue;
        const int first = channel.frameIndex;
        const float* fullWeights = data.fullWeights.data() + first;
        const BlendShape* frames = data.shapes.data() + first;
        // Below the first full weight the frame fades in from nothing: weight 25 with full weight
        // 50 gives 0.5. A single frame also comes here above its full weight, where 150 of 100
        // gives 1.5, which ApplyBlendShape limits to 1.
        if (weight < fullWeights[0] || channel.frameCount == 1)
        {
            ApplyBlendShape(frames[0], vertices, weight / fullWeights[0], info, destination);
            continue;
        }
        int upper = 1;
        // The search stops at the last frame, so a weight past every full weight still uses the
        // last two.
        while (upper < channel.frameCount - 1 && fullWeights[upper] < weight)
            ++upper;
        const float lowWeight = fullWeights[upper - 1];
        // With full weights 50 and 100, weight 75 gives t = 0.5 and both frames get half. Weight
        // 120 gives t = 1.4: the lower frame gets -0.4 and is skipped, the upper is limited to 1.
        const float t = (weight - lowWeight) / (fullWeights[upper] - lowWeight);
        ApplyBlendShape(frames[upper - 1], vertices, 1.0f - t, info, destination);
        ApplyBlendShape(frames[upper], vertices, t, info, destination);
    }
}
