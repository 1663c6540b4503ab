/*
 * Checks how mesh data is packed into bit vectors and unpacked again. The round-trip tests build a
 * small mesh, run Compress at a chosen level, look at the packed vectors, then Decompress into a
 * second mesh and compare. The refusal test starts from a correctly packed mesh, breaks one
 * property per case and expects Decompress to return false with an exact message and an unchanged
 * target. The last two tests damage the serialized bytes instead, so the problem passes through
 * the object reader and surfaces as a log message and an empty mesh.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Filters/Mesh/CompressedMesh.h"
#include "Tests/Runtime/Filters/Mesh/MeshTestSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// Sizes the result from m_NumItems first, because UnpackInts writes through a bare pointer. A
// failed unpack is recorded by EXPECT_TRUE without leaving the function, so the caller's own
// comparison still runs.
std::vector<uint32_t> Unpacked(const PackedIntVector& packed)
{
    std::vector<uint32_t> values(packed.m_NumItems);
    EXPECT_TRUE(packed.UnpackInts(values.data()));
    return values;
}
} // namespace

class CompressedMeshTests : public MeshFixture
{
protected:
    // A triangle over three vertices with the given weights, and normals.
    Mesh& NewSkinnedTriangle(const BoneInfluence (&weights)[3])
    {
        Mesh& mesh = NewMeshWithVertices(3);
        mesh.SetName("Skinned");
        // Three cases for rebuilding z from x and y: z alone, a negative z that depends on the
        // stored sign, and a vector of length √2 whose x and y already exceed unit length.
        const Vector3f normals[3] = {{0, 0, 1}, {0.6f, 0, -0.8f}, {1, 1, 0}};
        mesh.SetNormals(normals, 3);
        mesh.SetBoneWeights(weights, 3);
        return mesh;
    }
};

TEST_F(CompressedMeshTests, WeightsAreStoredIn31stsAndTheFourthWeightIsImplied)
{
    BoneInfluence weights[3] = {{{0.5f, 0.5f, 0, 0}, {1, 2, 0, 0}},
                                {{1, 0, 0, 0}, {5, 0, 0, 0}},
                                {{0.4f, 0.3f, 0.2f, 0.1f}, {3, 4, 6, 8}}};
    Mesh& mesh = NewSkinnedTriangle(weights);
    CompressedMesh packed;
    packed.Compress(mesh, 2);
    // Per vertex: 15 + 16 = 31 ends vertex 0 after two weights, 31 ends vertex 1 after one, and
    // 0.4, 0.3, 0.2 become 12, 9, 6 (12.4, 9.3 and 6.2 truncated). The last vertex adds up to 27,
    // so its fourth weight is left to the reader as 31 - 27 = 4.
    EXPECT_EQ(Unpacked(packed.m_Weights), (std::vector<uint32_t>{15, 16, 31, 12, 9, 6}));
    // Seven bone indices go with six weights: the implied fourth weight still needs its bone, 8,
    // to be stored.
    EXPECT_EQ(Unpacked(packed.m_BoneIndices), (std::vector<uint32_t>{1, 2, 5, 3, 4, 6, 8}));
    // Five bits hold 0 to 31, exactly the range of a weight.
    EXPECT_EQ(packed.m_Weights.m_BitSize, 5);

    Mesh& read = NewMesh();
    std::string problem;
    ASSERT_TRUE(packed.Decompress(read, problem)) << problem;
    const dynamic_array<BoneInfluence>& skin = read.GetSkin();
    ASSERT_EQ(skin.size(), 3u);
    // The expected value is 16/31 and not 0.5: a weight comes back as the stored step, so the
    // comparison can be exact.
    EXPECT_EQ(skin[0].weight[1], float(16.0 / 31.0));
    EXPECT_EQ(skin[1].weight[0], 1.0f);
    // Vertex 1 was complete after one weight, so its remaining slots must read as zero weight on
    // bone 0 and must not take the next vertex's entries.
    EXPECT_EQ(skin[1].weight[1], 0.0f);
    EXPECT_EQ(skin[1].boneIndex[1], 0);
    EXPECT_EQ(skin[2].weight[3], float(4.0 / 31.0));
    EXPECT_EQ(skin[2].boneIndex[3], 8);
}

TEST_F(CompressedMeshTests, NormalsRebuildTheirZAndAnOverLongNormalIsNormalised)
{
    BoneInfluence weights[3] = {};
    Mesh& mesh = NewSkinnedTriangle(weights);
    CompressedMesh packed;
    packed.Compress(mesh, 1);
    Mesh& read = NewMesh();
    std::string problem;
    ASSERT_TRUE(packed.Decompress(read, problem)) << problem;
    StrideIterator<Vector3f> normals = read.GetVertexData().MakeStrideIterator<Vector3f>(kShaderChannelNormal);
    EXPECT_NEAR(normals[0].z, 1.0f, 0.01f);
    EXPECT_NEAR(normals[1].x, 0.6f, 0.01f);
    // z is computed from the unpacked x and y, so it inherits their rounding error and gets a
    // wider tolerance.
    EXPECT_NEAR(normals[1].z, -0.8f, 0.02f);
    // (1, 1, 0): x² + y² > 1, so (x, y) is normalised and z is 0, negative for a sign of 0.
    EXPECT_FLOAT_EQ(normals[2].x, std::sqrt(0.5f));
    EXPECT_FLOAT_EQ(normals[2].y, std::sqrt(0.5f));
    EXPECT_EQ(normals[2].z, 0.0f);
    // -0.0f compares equal to 0.0f, so the line above cannot see the sign; signbit can.
    EXPECT_TRUE(std::signbit(normals[2].z));
}

// Positions x = 0, 1, 2 at level 3 (10 bits over the range 0..2): the middle one is 1023 / 2 = 511.5, stored
// truncated as 511; a rounding quantiser would store 512 and change these bytes.
TEST_F(CompressedMeshTests, PositionsAreQuantisedTowardZeroInTheStoredBytes)
{
    Mesh& mesh = NewMeshWithVertices(3);
    CompressedMesh packed;
    packed.Compress(mesh, 3);
    EXPECT_EQ(packed.m_Vertices.m_BitSize, 10);
    // Nine values of 10 bits take 90 bits, hence 12 bytes, filled from the lowest bit up. Value 3
    // (511) starts at bit 30: its two low bits make 0xC0 and the other seven 0x7F. Value 6 (1023)
    // starts at bit 60: four bits make 0xF0 and the other six 0x3F.
    const std::vector<uint8_t> expected = {0x00, 0x00, 0x00, 0xC0, 0x7F, 0x00, 0x00, 0xF0, 0x3F, 0x00, 0x00, 0x00};
    EXPECT_EQ(std::vector<uint8_t>(packed.m_Vertices.m_Data.begin(), packed.m_Vertices.m_Data.end()), expected);

    Mesh& read = NewMesh();
    std::string problem;
    ASSERT_TRUE(packed.Decompress(read, problem)) << problem;
    // 511 of 1023 steps over a range of 2 gives 1022 / 1023, which is 511 / 511.5, slightly below
    // the original 1.
    EXPECT_FLOAT_EQ(read.GetVertexData().MakeStrideIterator<Vector3f>(kShaderChannelVertex)[1].x, 511.0f / 511.5f);
}

// The bit sizes are part of what a level means for the stored data, so the table pins them per
// channel. Tangents have no column of their own because they share the size of the normals.
TEST_F(CompressedMeshTests, EachLevelPacksItsChannelsWithItsBitSizes)
{
    Mesh& mesh = NewMeshWithVertices(3);
    const Vector2f uv[3] = {{0, 0}, {1, 0}, {0, 1}}; // a range of 1 keeps the level's size
    const Vector3f normals[3] = {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}};
    const Vector4f tangents[3] = {{1, 0, 0, 1}, {0, 0, 1, -1}, {0, 1, 0, 1}};
    mesh.SetUv(0, uv, 3);
    mesh.SetNormals(normals, 3);
    mesh.SetTangents(tangents, 3);
    const struct
    {
        int level;
        int positions, uv, normals;
    } levels[] = {{1, 20, 16, 8}, {2, 16, 10, 8}, {3, 10, 8, 6}};
    for (const auto& l : levels)
    {
        CompressedMesh packed;
        packed.Compress(mesh, l.level);
        EXPECT_EQ(packed.m_Vertices.m_BitSize, l.positions) << "level " << l.level;
        EXPECT_EQ(packed.m_UV.m_BitSize, l.uv) << "level " << l.level;
        EXPECT_EQ(packed.m_Normals.m_BitSize, l.normals) << "level " << l.level;
        EXPECT_EQ(packed.m_Tangents.m_BitSize, l.normals) << "level " << l.level;
    }
    // Coordinates spanning a quarter lose two bits.
    const Vector2f quarter[3] = {{0, 0}, {0.25f, 0}, {0, 0.25f}};
    mesh.SetUv(0, quarter, 3);
    CompressedMesh packed;
    packed.Compress(mesh, 1);
    EXPECT_EQ(packed.m_UV.m_BitSize, 14);
}

TEST_F(CompressedMeshTests, TextureCoordinateSetsFollowTheItemCount)
{
    Mesh& both = NewMeshWithVertices(3);
    const Vector2f uv0[3] = {{0, 0}, {1, 0}, {0, 1}};
    const Vector2f uv1[3] = {{0.5f, 0.5f}, {0.25f, 0}, {0, 0.25f}};
    both.SetUv(0, uv0, 3);
    both.SetUv(1, uv1, 3);
    CompressedMesh packed;
    packed.Compress(both, 3);
    // 3 vertices × 2 sets × 2 coordinates. The count is what tells the reader whether a second set
    // exists: 6 values would mean one set.
    EXPECT_EQ(packed.m_UV.m_NumItems, 12u);
    Mesh& read = NewMesh();
    std::string problem;
    ASSERT_TRUE(packed.Decompress(read, problem)) << problem;
    ASSERT_TRUE(read.GetVertexData().HasChannel(kShaderChannelTexCoord1));
    Vector2f back[3];
    read.ExtractUvArray(1, back);
    // Level 3 keeps 8 bits per coordinate, so one step over a range of 1 is 1/255.
    EXPECT_NEAR(back[1].x, 0.25f, 1.0f / 255);

    Mesh& onlySecond = NewMeshWithVertices(3);
    onlySecond.SetUv(1, uv1, 3);
    CompressedMesh dropped;
    // Created before Compress so that the message is captured.
    LogCapture log;
    dropped.Compress(onlySecond, 1);
    // With UV1 alone, a count of 6 would read back as the first set, so nothing is stored and the
    // mesh is named in the log.
    EXPECT_EQ(dropped.m_UV.m_NumItems, 0u);
    ASSERT_EQ(log.EntryCount(), 1u);
    EXPECT_EQ(log.Messages()[0],
              "Mesh compression doesn't work on Meshes wich only have a UV1 channel but no UV0 channel. UVs will be dropped.");
    EXPECT_EQ(log.Entries()[0].objectInstanceID, onlySecond.GetInstanceID());
}

TEST_F(CompressedMeshTests, PackedDataThatDoesNotFitAMeshIsRefusedAndTheMeshLeftAlone)
{
    BoneInfluence weights[3] = {{{0.5f, 0.5f, 0, 0}, {1, 2, 0, 0}},
                                {{1, 0, 0, 0}, {5, 0, 0, 0}},
                                {{0.4f, 0.3f, 0.2f, 0.1f}, {3, 4, 6, 8}}};
    Mesh& source = NewSkinnedTriangle(weights);
    const Vector2f uv[3] = {{0, 0}, {1, 0}, {0, 1}};
    source.SetUv(0, uv, 3);
    CompressedMesh valid;
    // The byte and bit counts in the expected messages follow from this level: 9 position values ×
    // 16 bits are 18 bytes, and 3 indices below 3 need 2 bits each, 6 bits in 1 byte.
    valid.Compress(source, 2);

    auto packInts = [](PackedIntVector& v, std::vector<uint32_t> values) { v.PackInts(values.data(), int(values.size())); };
    // One damage per entry, with the exact text Decompress must report. Changing a message, or the
    // order of the checks, can change which text a case yields.
    struct Case
    {
        const char* name;
        std::function<void(CompressedMesh&)> damage;
        const char* problem;
    };
    const std::vector<Case> cases = {
        {"byte count", [](CompressedMesh& m) { m.m_Vertices.m_Data.pop_back(); }, "its packed positions hold 17 bytes for 9 items of 16 bits"},
        {"bit size over 32", [](CompressedMesh& m) { m.m_Colors.m_BitSize = 33; }, "its packed colors hold 0 bytes for 0 items of 33 bits"},
        {"items past the data", [](CompressedMesh& m) { m.m_Triangles.m_NumItems = 1000; }, "its packed indices hold 1 bytes for 1000 items of 2 bits"},
        {"positions not in threes",
         [](CompressedMesh& m) {
             const float p[4] = {0, 1, 2, 3};
             m.m_Vertices.PackFloats(p, 1, 4, 4, 16, false);
         },
         "its 4 packed position values are not 3 per vertex for at most 65536 vertices"},
        {"normals not two per vertex",
         [](CompressedMesh& m) {
             const float n[4] = {0, 1, 0, 1};
             m.m_Normals.PackFloats(n, 1, 4, 4, 8, false);
         },
         "it has 4 packed normal values for 3 vertices"},
        {"normal signs missing", [&](CompressedMesh& m) { packInts(m.m_NormalSigns, {1, 1}); }, "it has 2 packed normal sign values for 3 vertices"},
        {"three texture coordinates per vertex",
         [](CompressedMesh& m) {
             const float t[9] = {};
             m.m_UV.PackFloats(t, 1, 4, 9, 8, false);
         },
         "it has 9 packed texture coordinate values for 3 vertices"},
        {"index past the vertices", [&](CompressedMesh& m) { packInts(m.m_Triangles, {0, 1, 3}); },
         "its unpacked index 3 at position 2 is not below the vertex count 3"},
        {"index past 16 bits", [&](CompressedMesh& m) { packInts(m.m_Triangles, {0, 1, 65538}); },
         "its unpacked index 65538 at position 2 is not below the vertex count 3"},
        {"bone index past int32", [&](CompressedMesh& m) { packInts(m.m_BoneIndices, {1, 2, 0x80000000u, 3, 4, 6, 8}); },
         "vertex 1 has the bone index 2147483648"},
        {"weights run short", [&](CompressedMesh& m) { packInts(m.m_Weights, {15, 16, 31, 12}); }, "its packed bone weights end at vertex 2 of 3"},
        {"weights left over", [&](CompressedMesh& m) { packInts(m.m_Weights, {15, 16, 31, 12, 9, 6, 1}); },
         "its packed bone weights hold 7 weights and 7 bone indices, more than 3 vertices use"},
        // Vectors of 0 bits claim items without data: each is bounded before anything is sized.
        {"bind poses of 0 bits", [](CompressedMesh& m) { m.m_BindPoses.m_NumItems = 16 * 1000000; },
         "its 16000000 packed bind-pose values have 0 bits and no data"},
        {"weights of 0 bits past the vertices",
         [](CompressedMesh& m) {
             m.m_Weights.m_NumItems = 1000000;
             m.m_Weights.m_BitSize = 0;
             m.m_Weights.m_Data.clear();
         },
         "its packed bone weights hold 1000000 weights and 7 bone indices, more than 3 vertices use"},
        {"indices of 0 bits past the sub-meshes",
         [](CompressedMesh& m) {
             m.m_Triangles.m_NumItems = 1000000;
             m.m_Triangles.m_BitSize = 0;
             m.m_Triangles.m_Data.clear();
         },
         "its 1000000 packed indices of 0 bits reach past the 3 its sub-meshes use"},
        {"bind poses not in sixteens",
         [](CompressedMesh& m) {
             const float f[5] = {};
             m.m_BindPoses.PackFloats(f, 1, 4, 5, 8, false);
         },
         "its 5 packed bind-pose values are not 16 per matrix"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh copy per case keeps one damage from leaking into the next.
        CompressedMesh damaged = valid;
        c.damage(damaged);
        // Five vertices differ from the packed three, so a partial write into the target would
        // show in the count.
        Mesh& target = NewMeshWithVertices(5);
        std::string problem;
        EXPECT_FALSE(damaged.Decompress(target, problem));
        EXPECT_EQ(problem, c.problem);
        EXPECT_EQ(target.GetVertexCount(), 5);
        EXPECT_EQ(target.GetTotalndexCount(), 3);
    }
}

TEST_F(CompressedMeshTests, ADamagedStoredMeshIsLoggedAndLeftEmpty)
{
    BoneInfluence weights[3] = {};
    Mesh& source = NewSkinnedTriangle(weights);
    // Makes the mesh write its packed form; without it the stored bytes would hold no packed
    // vectors to damage.
    source.SetMeshCompression(1);
    dynamic_array<uint8_t> bytes = WrittenBytes(source);
    // The last packed vector (colours) ends with its bit size and 3 bytes of padding, followed by
    // the local bounds (24 bytes) and the usage flags (4).
    bytes[bytes.size() - 32] = 40;
    Mesh& read = NewMesh();
    LogCapture log;
    ReadObjectFromVector(&read, bytes);
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"Mesh 'Skinned' is corrupted and was not loaded: its packed colors hold 0 bytes for 0 items of 40 bits."});
    EXPECT_EQ(read.GetVertexCount(), 0);
    EXPECT_TRUE(read.GetSkin().empty());
}

// The stored bind-pose vector's item count raised past its (empty, 0-bit) data: the reader refuses
// the mesh before the bind poses are sized, so the mesh's allocator peak stays where it was.
TEST_F(CompressedMeshTests, AStoredBindPoseCountWithoutDataSizesNothing)
{
    BoneInfluence weights[3] = {};
    Mesh& source = NewSkinnedTriangle(weights);
    source.SetMeshCompression(1);
    CompressedMesh packed;
    // Packed separately at the same level, just to learn the vector sizes needed to find the count
    // in the written bytes.
    packed.Compress(source, 1);
    dynamic_array<uint8_t> bytes = WrittenBytes(source);
    // Stored sizes: the count words, the data and its padding, and the bit size with its padding.
    auto floats = [](const PackedFloatVector& v) { return 16 + (v.m_Data.size() + 3) / 4 * 4 + 4; };
    auto ints = [](const PackedIntVector& v) { return 8 + (v.m_Data.size() + 3) / 4 * 4 + 4; };
    // The sum must name exactly the vectors stored after the bind poses. Adding, removing or
    // moving one in the stored form shifts the offset computed below.
    const size_t after = floats(packed.m_Normals) + floats(packed.m_Tangents) + ints(packed.m_Weights) + ints(packed.m_NormalSigns) +
                         ints(packed.m_TangentSigns) + ints(packed.m_BoneIndices) + ints(packed.m_Triangles) + ints(packed.m_Colors);
    // Then the local bounds (24 bytes) and the usage flags (4).
    const size_t count = bytes.size() - 28 - after - floats(packed.m_BindPoses);
    uint32_t stored;
    std::memcpy(&stored, bytes.data() + count, 4);
    // The source has no bind poses, so anything but 0 here means the offset is wrong; stop before
    // overwriting some other field.
    ASSERT_EQ(stored, 0u);
    const uint32_t raised = 16 * 4000000; // 4 million matrices: 256 MB
    std::memcpy(bytes.data() + count, &raised, 4);

    Mesh& read = NewMesh();
    BaseAllocator& allocator = *GetMemoryManager().GetAllocator(read.GetBindPose().get_memory_label());
    // Taken after the mesh exists, so its own creation does not count towards the rise.
    const size_t peakBefore = allocator.GetPeakAllocatedMemorySize();
    LogCapture log;
    ReadObjectFromVector(&read, bytes);
    const size_t rise = allocator.GetPeakAllocatedMemorySize() - peakBefore;
    std::printf("peak of the mesh's allocator rose by %zu bytes\n", rise);
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"Mesh 'Skinned' is corrupted and was not loaded: its 64000000 packed bind-pose values "
                                                       "have 0 bits and no data."});
    EXPECT_TRUE(read.GetBindPose().empty());
    // The limit is 1 MiB, far under the 256 MB the raised count asks for and loose enough for
    // small allocations during the read.
    EXPECT_LT(rise, size_t(1) << 20);
}
