// Blend shapes and CPU skinning of single records: frame interpolation, the packed kernels
// against the generic routines byte for byte, and the deformation's choice of path.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshBlendShaping.h"
#include "Runtime/Filters/Mesh/MeshSkinning.h"
#include "Runtime/GfxDevice/SkinMeshInfo.h"
#include "Runtime/Math/Matrix4x4.h"

namespace
{
// The offsets belong to the vertex that index names, not to the vertex at the record's own place
// in the array, so a shape can list just the vertices it moves.
BlendShapeVertex ShapeVertex(uint32_t index, Vector3f position, Vector3f normal = Vector3f::zero,
                             Vector3f tangent = Vector3f::zero)
{
    BlendShapeVertex vertex;
    vertex.vertex = position;
    vertex.normal = normal;
    vertex.tangent = tangent;
    vertex.index = index;
    return vertex;
}

// One channel whose frame k moves vertex 0 along axis k by 1, at the given full weights.
BlendShapeData OneChannel(const std::vector<float>& fullWeights)
{
    BlendShapeData data;
    for (size_t k = 0; k < fullWeights.size(); ++k)
    {
        // Indexing from x runs on into y and z, so k must stay below 3 and a channel takes at most
        // three frames. With one axis for each frame, the blended position shows each frame's
        // factor on its own.
        Vector3f offset = Vector3f::zero;
        (&offset.x)[k] = 1.0f;
        data.vertices.push_back(ShapeVertex(0, offset));
        BlendShape frame;
        frame.firstVertex = uint32_t(k);
        frame.vertexCount = 1;
        data.shapes.push_back(frame);
        data.fullWeights.push_back(fullWeights[k]);
    }
    BlendShapeChannel channel;
    channel.name.assign("smile", kMemGeometry);
    channel.frameIndex = 0;
    channel.frameCount = int(fullWeights.size());
    data.channels.push_back(channel);
    return data;
}

SkinMeshInfo PositionsRecord(const void* source, int vertexCount)
{
    SkinMeshInfo info;
    info.sourceVertices = source;
    info.sourceStride = info.destinationStride = 12;
    info.vertexCount = vertexCount;
    return info;
}

struct FrameCase
{
    std::vector<float> fullWeights;
    float weight;
    Vector3f expected;
};

TEST(BlendShapes, ChannelWeightsPickAndInterpolateFrames)
{
    // Between two frames the factors are linear: weight 30 lies (30 - 20) / (40 - 20) = 0.5 of the
    // way from frame 1 to frame 2, so both get 0.5 and frame 0 gets nothing. Below the first frame
    // the factor is weight / full weight, 25 / 50 = 0.5.
    const FrameCase cases[] = {
        {{100}, 50, {0.5f, 0, 0}},
        {{100}, 200, {1, 0, 0}},            // one frame saturates at its full weight
        {{50, 100}, 75, {0.5f, 0.5f, 0}},
        {{50, 100}, 25, {0.5f, 0, 0}},      // below the first frame: that frame alone
        {{50, 100}, 150, {0, 1, 0}},        // past the last frame: the last one fully
        {{50, 100}, 0.0001f, {0, 0, 0}},
        {{10, 20, 40}, 30, {0, 0.5f, 0.5f}},
        // A NaN weight does not exceed 0.0001: nothing is applied. Infinities saturate or vanish.
        {{100}, std::numeric_limits<float>::quiet_NaN(), {0, 0, 0}},
        {{50, 100}, std::numeric_limits<float>::quiet_NaN(), {0, 0, 0}},
        {{50, 100}, std::numeric_limits<float>::infinity(), {0, 1, 0}},
        {{50, 100}, -std::numeric_limits<float>::infinity(), {0, 0, 0}},
    };
    for (const FrameCase& c : cases)
    {
        const BlendShapeData data = OneChannel(c.fullWeights);
        const float source[3] = {0, 0, 0};
        // Starts away from the expected values, so a case that applies nothing must still have the
        // source position written to the output.
        float out[3] = {9, 9, 9};
        SkinMeshInfo info = PositionsRecord(source, 1);
        info.blendShapes = &data;
        info.blendShapeCount = 1;
        // The record's pointer is not const while the cases are, so the weight may be read through
        // it but must not be written.
        info.blendShapeWeights = const_cast<float*>(&c.weight);
        ApplyBlendShapes(info, reinterpret_cast<uint8_t*>(out));
        EXPECT_EQ(Vector3f(out[0], out[1], out[2]), c.expected) << c.fullWeights.size() << " frames, weight " << c.weight;
    }
}

TEST(BlendShapes, NormalsAndTangentsFollowTheRecordAndTheFrame)
{
    // Vertex: position, normal, tangent (40 bytes). The frame has normals and tangents.
    BlendShapeData data = OneChannel({100});
    // The record names vertex 1, so vertex 0 has to come out as it went in. At weight 50 of 100
    // the offsets are halved: position x 0.5, normal y 1, tangent z 2.
    data.vertices[0] = ShapeVertex(1, {1, 0, 0}, {0, 2, 0}, {0, 0, 4});
    data.shapes[0].hasNormals = data.shapes[0].hasTangents = true;
    const float weight = 50;
    // Ten floats a vertex: vertex 1 has its position at 10 to 12, its normal at 13 to 15 and its
    // tangent at 16 to 19, with w last.
    float source[20] = {};
    source[19] = -1; // tangent w of vertex 1
    struct Case
    {
        bool normals, tangents;
        float normalY, tangentZ;
    };
    // The third case asks for tangents without normals and expects neither to change: tangent
    // offsets need normals to be switched on as well.
    for (const Case& c : {Case{true, true, 1, 2}, Case{true, false, 1, 0}, Case{false, true, 0, 0}})
    {
        // Holds no values before the call. The attributes a case switches off are still read
        // below, so the source vertex has to be copied whole, w included.
        float out[20];
        SkinMeshInfo info;
        info.sourceVertices = source;
        info.sourceStride = 40;
        info.vertexCount = 2;
        info.normalOffset = 12;
        info.tangentOffset = 24;
        info.skinNormals = c.normals;
        info.skinTangents = c.tangents;
        info.blendShapes = &data;
        info.blendShapeCount = 1;
        info.blendShapeWeights = const_cast<float*>(&weight);
        ApplyBlendShapes(info, reinterpret_cast<uint8_t*>(out));
        EXPECT_EQ(out[0], 0.0f);
        EXPECT_EQ(out[10], 0.5f);
        EXPECT_EQ(out[14], c.normalY) << c.normals << c.tangents;
        EXPECT_EQ(out[18], c.tangentZ) << c.normals << c.tangents;
        EXPECT_EQ(out[19], -1.0f);
    }
}

TEST(BlendShapes, ChannelLookUpAndClearing)
{
    BlendShapeData data;
    EXPECT_EQ(GetChannelIndex(data, "smile"), -1);
    data = OneChannel({100});
    BlendShapeChannel second;
    second.name.assign("blink", kMemGeometry);
    data.channels.push_back(second);
    // A second channel named smile, at index 2: the look-up returns the first match, 0.
    data.channels.push_back(data.channels[0]);
    EXPECT_EQ(GetChannelIndex(data, "smile"), 0);
    EXPECT_EQ(GetChannelIndex(data, "blink"), 1);
    EXPECT_EQ(GetChannelIndex(data, "smil"), -1);
    ClearBlendShapes(data);
    EXPECT_TRUE(data.vertices.empty() && data.shapes.empty() && data.channels.empty() && data.fullWeights.empty());
    // Clearing gives the memory back as well as setting the size to zero.
    EXPECT_EQ(data.vertices.capacity(), 0u);
    EXPECT_EQ(GetChannelIndex(data, "smile"), -1);
}

// ---- Skinning --------------------------------------------------------------------------------------

struct SkinData
{
    std::vector<Matrix4x4f> bones;
    // Raw bytes, because the size of one vertex's influence depends on the bone count: 4 bytes for
    // one bone, 16 for two, 32 for four.
    std::vector<uint8_t> influences;
    std::vector<float> vertices;
};

// Random bones, vertices and influences (weights need not sum to 1: they are used as stored).
SkinData RandomSkin(int bonesPerVertex, int floatsPerVertex, int vertexCount, unsigned seed)
{
    // A fixed seed repeats the data on one standard library, but the distributions may give other
    // numbers on another, so tests should compare results with each other rather than with fixed
    // values.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(-2.0f, 2.0f);
    std::uniform_int_distribution<int> bone(0, 7);
    SkinData data;
    data.bones.resize(8);
    for (Matrix4x4f& m : data.bones)
        for (int k = 0; k < 16; ++k)
            m[k] = value(random);
    for (int i = 0; i < vertexCount * floatsPerVertex; ++i)
        data.vertices.push_back(value(random));
    for (int v = 0; v < vertexCount; ++v)
    {
        float weights[4];
        int32_t indices[4];
        for (int b = 0; b < 4; ++b)
        {
            weights[b] = value(random);
            indices[b] = bone(random);
        }
        const size_t at = data.influences.size();
        // One bone has no stored weight: the influence is the bare 32-bit index.
        if (bonesPerVertex == 1)
        {
            data.influences.resize(at + 4);
            std::memcpy(&data.influences[at], indices, 4);
            continue;
        }
        data.influences.resize(at + size_t(bonesPerVertex) * 8);
        // Weights come first, then the indices: with two bones, bytes 0 to 7 are weights and 8 to
        // 15 indices, the order BoneInfluence2 has.
        std::memcpy(&data.influences[at], weights, size_t(bonesPerVertex) * 4);
        std::memcpy(&data.influences[at + size_t(bonesPerVertex) * 4], indices, size_t(bonesPerVertex) * 4);
    }
    return data;
}

// Layout 0 is positions in 12 bytes, 1 adds normals for 24, and 2 adds tangents for 40. The
// offsets are set for every layout; the two flags decide whether they are used. The record points
// into data, which must outlive it.
SkinMeshInfo SkinRecord(SkinData& data, int bonesPerVertex, int layout, int vertexCount, void* destination)
{
    SkinMeshInfo info;
    info.bonesPerVertex = bonesPerVertex;
    info.influences = data.influences.data();
    info.boneCount = int(data.bones.size());
    info.boneMatrices = data.bones.data();
    info.sourceVertices = data.vertices.data();
    info.destinationVertices = destination;
    info.sourceStride = info.destinationStride = layout == 2 ? 40 : layout == 1 ? 24 : 12;
    info.normalOffset = 12;
    info.tangentOffset = 24;
    info.skinNormals = layout >= 1;
    info.skinTangents = layout == 2;
    info.vertexCount = vertexCount;
    return info;
}

TEST(CPUSkinning, EachPackedKernelWritesTheGenericRoutinesBytes)
{
    const int kVertices = 37;
    const int bonesPerVertex[3] = {1, 2, 4};
    for (int row = 0; row < 3; ++row)
        for (int layout = 0; layout < 3; ++layout)
        {
            const int floats = layout == 2 ? 10 : layout == 1 ? 6 : 3;
            SkinData data = RandomSkin(bonesPerVertex[row], floats, kVertices, unsigned(row * 3 + layout + 1));
            std::vector<float> packed(data.vertices.size(), 7.0f), generic(data.vertices.size(), 7.0f);
            SkinMeshInfo info = SkinRecord(data, bonesPerVertex[row], layout, kVertices, packed.data());
            ASSERT_TRUE(SkinMeshOptimizedMobile(info));
            info.destinationVertices = generic.data();
            SkinMesh(info);
            // Compared as bytes, which is stricter than comparing floats: 0 and -0 differ here.
            EXPECT_EQ(std::memcmp(packed.data(), generic.data(), packed.size() * 4), 0)
                << bonesPerVertex[row] << " bones, layout " << layout;
            // The tangent's w is copied, not transformed.
            if (layout == 2)
            {
                EXPECT_EQ(packed[9 + 10 * 5], data.vertices[9 + 10 * 5]);
            }
        }
}

TEST(CPUSkinning, WeightsAreUsedAsStoredAndNormalsAreNotRenormalised)
{
    // Two identical bones with weights 0.25 each: half of a matrix that scales by 2, moved by (4, 0, 0).
    std::vector<Matrix4x4f> bones(2);
    for (Matrix4x4f& m : bones)
    {
        m.SetScale(Vector3f(2, 2, 2));
        m.Get(0, 3) = 4;
    }
    const BoneInfluence2 influence{{0.25f, 0.25f}, {0, 1}};
    const float source[6] = {2, 4, 6, 0, 0, 1};
    // The source vertex (position and normal) through the first `boneCount` bones into `out`.
    auto oneVertex = [&](int boneCount, const void* influences, float* out) {
        SkinMeshInfo info;
        // One number serves as influences per vertex and as matrix count, which fits because the
        // two-bone influence uses bones 0 and 1 once each.
        info.bonesPerVertex = boneCount;
        info.influences = influences;
        info.boneCount = boneCount;
        info.boneMatrices = bones.data();
        info.sourceVertices = source;
        info.destinationVertices = out;
        info.sourceStride = info.destinationStride = 24;
        info.normalOffset = 12;
        info.skinNormals = true;
        info.vertexCount = 1;
        return info;
    };
    for (bool packed : {true, false})
    {
        float out[6] = {};
        SkinMeshInfo info = oneVertex(2, &influence, out);
        if (!packed || !SkinMeshOptimizedMobile(info))
            SkinMesh(info);
        // Position x is 0.5 * (2 * 2 + 4) = 4, y is 0.5 * 8 = 4, z is 0.5 * 12 = 6, and normal z
        // is 0.5 * 2 = 1. Weights scaled up to a sum of 1 would give 8, 8, 12 and 2.
        EXPECT_EQ(std::vector<float>(out, out + 6), (std::vector<float>{4, 4, 6, 0, 0, 1})) << packed;
    }
    // A full-weight bone scaling by 2 gives a normal of length 2.
    const int32_t index = 0;
    float out[6] = {};
    SkinMeshInfo info = oneVertex(1, &index, out);
    DeformSkinnedMesh(info);
    EXPECT_EQ(out[5], 2.0f);
}

TEST(CPUSkinning, TheDeformationPicksItsPath)
{
    SkinData data = RandomSkin(4, 10, 5, 42);
    // A 7 left in the output marks a float that nothing wrote: the source values lie between -2
    // and 2.
    const std::vector<float> untouched(50, 7.0f);

    // No bones and no blend shapes: the source copied.
    std::vector<float> out = untouched;
    SkinMeshInfo copy = SkinRecord(data, 4, 2, 5, out.data());
    copy.boneCount = 0;
    copy.boneMatrices = nullptr;
    DeformSkinnedMesh(copy);
    EXPECT_EQ(out, data.vertices);

    // Tangents without normals: positions only, through the generic routine.
    out = untouched;
    SkinMeshInfo tangentsOnly = SkinRecord(data, 4, 2, 5, out.data());
    tangentsOnly.skinNormals = false;
    // False here leaves the output alone, as out[3] still being 7 shows below. With an unsupported
    // bone count false comes with the source copied, so the return value alone does not tell what
    // the destination holds.
    EXPECT_FALSE(SkinMeshOptimizedMobile(tangentsOnly));
    DeformSkinnedMesh(tangentsOnly);
    std::vector<float> positions = untouched;
    SkinMeshInfo reference = SkinRecord(data, 4, 0, 5, positions.data());
    // Positions alone, but at the 40-byte stride, so the other seven floats of each vertex stay 7
    // and comparing whole buffers also shows that normals and tangents were not written.
    reference.sourceStride = reference.destinationStride = 40;
    SkinMesh(reference);
    EXPECT_EQ(out, positions);
    EXPECT_NE(out[0], data.vertices[0]);
    EXPECT_EQ(out[3], 7.0f);

    // A bone count the kernels do not have: failure reported, the source copied, never stale.
    out = untouched;
    SkinMeshInfo threeBones = SkinRecord(data, 3, 2, 5, out.data());
    EXPECT_FALSE(SkinMeshOptimizedMobile(threeBones));
    EXPECT_EQ(out, data.vertices);
    // Reset, or the copy made by the refused kernel call would satisfy the next check.
    out = untouched;
    DeformSkinnedMesh(threeBones);
    EXPECT_EQ(out, data.vertices);

    // A stride the kernels cannot take (a 4-byte channel after the tangent): the generic routine.
    const int kStride = 44;
    // 11 floats make the 44-byte vertex. The extra channel is 3 in the source and 7 in the
    // destination, so the last check shows that skinning does not copy it.
    std::vector<float> wide(5 * 11, 3.0f), wideOut(5 * 11, 7.0f);
    for (int v = 0; v < 5; ++v)
        std::memcpy(&wide[size_t(v) * 11], &data.vertices[size_t(v) * 10], 40);
    SkinMeshInfo strided = SkinRecord(data, 4, 2, 5, wideOut.data());
    strided.sourceVertices = wide.data();
    strided.sourceStride = strided.destinationStride = kStride;
    EXPECT_FALSE(SkinMeshOptimizedMobile(strided));
    DeformSkinnedMesh(strided);
    std::vector<float> packed = untouched;
    SkinMeshInfo packedInfo = SkinRecord(data, 4, 2, 5, packed.data());
    DeformSkinnedMesh(packedInfo);
    for (int v = 0; v < 5; ++v)
    {
        EXPECT_EQ(std::memcmp(&wideOut[size_t(v) * 11], &packed[size_t(v) * 10], 40), 0) << v;
        EXPECT_EQ(wideOut[size_t(v) * 11 + 10], 7.0f) << v;
    }
}

TEST(CPUSkinning, BlendShapesApplyBeforeTheBones)
{
    // Vertex 1 of two gets +1 on x from the shape at full weight; one bone moves by (0, 10, 0).
    const BlendShapeData shapes = [] {
        BlendShapeData data = OneChannel({100});
        data.vertices[0].index = 1;
        return data;
    }();
    const float source[6] = {0, 0, 0, 5, 0, 0};
    const int32_t indices[2] = {0, 0};
    for (bool withBones : {false, true})
    {
        float out[6] = {};
        SkinMeshInfo info = PositionsRecord(source, 2);
        info.destinationVertices = out;
        info.blendShapeCount = 1;
        info.boneCount = withBones ? 1 : 0;
        info.bonesPerVertex = 1;
        // The counts must be set before Allocate, since it provides the weight and matrix arrays
        // that are filled below; Release gives them back at the end of the round.
        info.Allocate();
        info.blendShapeWeights[0] = 100;
        info.blendShapes = &shapes;
        if (withBones)
        {
            info.influences = indices;
            info.boneMatrices[0].SetTranslate(Vector3f(0, 10, 0));
        }
        DeformSkinnedMesh(info);
        const float y = withBones ? 10.0f : 0.0f;
        // Vertex 1 starts at x 5 and gets 1 from the shape at weight 100 of 100, then y 10 from
        // the bone.
        EXPECT_EQ(std::vector<float>(out, out + 6), (std::vector<float>{0, y, 0, 6, y, 0})) << withBones;
        // Blending must not write its result back into the source, which is const here.
        EXPECT_EQ(source[3], 5.0f);
        info.Release();
    }
}
} // namespace
