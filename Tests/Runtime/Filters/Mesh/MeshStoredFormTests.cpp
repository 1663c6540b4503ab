/*
 * Checks the stored byte form of a Mesh from both ends: bytes written by a live mesh are compared
 * with bytes assembled by hand, and hand-made or edited bytes are read back into fresh meshes.
 * StoredMesh keeps the stored fields as plain values; a test changes them first and then calls
 * Bytes, which writes them in stored order. NewRichMesh supplies the live mesh for the round trips
 * and the packed form, whose tests find a field by comparing two written forms and then edit bytes
 * in place. A LogCapture around a read shows refusals and stray messages.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Runtime/Filters/Mesh/MeshTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/StoredBytes.h"

namespace
{
// A mesh's stored form built by hand, field by field.
struct StoredMesh
{
    // firstByte counts bytes into the index buffer, not indices. bounds holds the centre, then the
    // half size: a triangle spanning 0 to 1 in x and y is {0.5, 0.5, 0, 0.5, 0.5, 0}.
    struct Sub
    {
        uint32_t firstByte, indexCount;
        int32_t topology;
        uint32_t firstVertex, vertexCount;
        std::array<float, 6> bounds;
    };
    struct Stream
    {
        // Bit i of mask says that channel i lies in this stream; offset is the stream's start
        // within the vertex bytes, and stride is the size of one vertex in it.
        uint32_t mask, offset;
        uint8_t stride;
    };
    std::string name = "Tri";
    std::vector<Sub> subMeshes;
    std::vector<uint32_t> blendVertexIndices; // one zero-delta record each
    std::vector<std::array<uint32_t, 2> > shapes;
    std::vector<std::array<int32_t, 2> > channels; // frame index, frame count; named "smile"
    int fullWeights = 0;
    std::vector<std::array<float, 16> > bindPosesRowByRow;
    uint8_t meshCompression = 0;
    uint8_t streamCompression = 0;
    bool readable = true;
    std::vector<uint16_t> indices;
    std::vector<std::array<int32_t, 4> > skinBones; // weight 1 on the first bone
    uint32_t currentChannels = 0;
    uint32_t vertexCount = 0;
    // Stream, offset within the vertex, format and dimension for each of six channels. A record
    // left at zero has dimension 0, which stands for a channel the mesh does not have.
    std::array<std::array<uint8_t, 4>, 6> channelRecords{};
    std::array<Stream, 4> streams{};
    std::vector<uint8_t> vertexBytes;
    // Set on its own to make the written count disagree with the bytes that follow.
    int32_t vertexByteCount = -1; // -1: the size of vertexBytes
    std::array<float, 6> localBounds{};

    // The order of the calls is the stored format, so a field cannot be moved or left out without
    // shifting what follows. Arrays are a 32-bit count followed by their elements, and Align pads
    // to a multiple of four bytes after runs of single bytes.
    dynamic_array<uint8_t> Bytes() const
    {
        StoredBytes b;
        b.String(name);
        b.Int32(int32_t(subMeshes.size()));
        for (const Sub& s : subMeshes)
        {
            b.UInt32(s.firstByte).UInt32(s.indexCount).Int32(s.topology).UInt32(s.firstVertex).UInt32(s.vertexCount);
            for (float f : s.bounds)
                b.Float(f);
        }
        b.Int32(int32_t(blendVertexIndices.size()));
        for (uint32_t index : blendVertexIndices)
        {
            // Nine zero floats are the position, normal and tangent offsets, so a record takes 40
            // bytes with its index.
            for (int i = 0; i < 9; ++i)
                b.Float(0);
            b.UInt32(index);
        }
        b.Int32(int32_t(shapes.size()));
        for (const auto& s : shapes)
            b.UInt32(s[0]).UInt32(s[1]).Byte(1).Byte(0).Align();
        b.Int32(int32_t(channels.size()));
        for (const auto& c : channels)
            b.String("smile").UInt32(0x1234).Int32(c[0]).Int32(c[1]);
        b.Int32(fullWeights);
        for (int i = 0; i < fullWeights; ++i)
            b.Float(100);
        b.Int32(int32_t(bindPosesRowByRow.size()));
        for (const auto& m : bindPosesRowByRow)
            for (float f : m)
                b.Float(f);
        b.Int32(0).UInt32(0); // bone name hashes, root bone name hash
        // Five one-byte fields and three bytes of padding, 8 in all: the two compression levels,
        // readable, keep vertices and keep indices.
        b.Byte(meshCompression).Byte(streamCompression).Byte(readable ? 1 : 0).Byte(0).Byte(0).Align();
        // The count is in bytes: three 16-bit indices are stored as 6, then padded to 8 bytes. An
        // index goes out low byte first.
        b.Int32(int32_t(indices.size() * 2));
        for (uint16_t i : indices)
            b.Byte(uint8_t(i)).Byte(uint8_t(i >> 8));
        b.Align();
        b.Int32(int32_t(skinBones.size()));
        for (const auto& bones : skinBones)
        {
            b.Float(1).Float(0).Float(0).Float(0);
            for (int32_t bone : bones)
                b.Int32(bone);
        }
        b.UInt32(currentChannels).UInt32(vertexCount);
        b.Int32(6);
        for (const auto& c : channelRecords)
            b.Byte(c[0]).Byte(c[1]).Byte(c[2]).Byte(c[3]);
        b.Int32(4);
        for (const Stream& s : streams)
            b.UInt32(s.mask).UInt32(s.offset).Byte(s.stride).Byte(0).Byte(0).Byte(0); // stride, dividerOp, frequency
        b.Int32(vertexByteCount >= 0 ? vertexByteCount : int32_t(vertexBytes.size()));
        for (uint8_t byte : vertexBytes)
            b.Byte(byte);
        b.Align();
        // The packed block is there even when the mesh is not compressed. An empty float vector
        // takes 20 bytes (count, range, start, byte count, bit size and padding) and an empty
        // integer one 12, so the block is 5 * 20 + 6 * 12 = 172 bytes.
        for (int i = 0; i < 5; ++i)
            b.UInt32(0).Float(0).Float(0).Int32(0).Byte(0).Align(); // empty packed float vectors
        for (int i = 0; i < 6; ++i)
            b.UInt32(0).Int32(0).Byte(0).Align(); // empty packed integer vectors
        for (float f : localBounds)
            b.Float(f);
        b.Int32(0);
        return b.Bytes();
    }
};

// Appends the floats as they lie in memory, so the result is in low-byte-first order on a
// little-endian host.
void AppendFloats(std::vector<uint8_t>& bytes, std::initializer_list<float> values)
{
    for (float f : values)
    {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&f);
        bytes.insert(bytes.end(), p, p + 4);
    }
}

void AppendHalves(std::vector<uint8_t>& bytes, std::initializer_list<uint16_t> values)
{
    for (uint16_t h : values)
    {
        bytes.push_back(uint8_t(h));
        bytes.push_back(uint8_t(h >> 8));
    }
}

// Three vertices with positions only, one triangle: a valid stored mesh to damage.
StoredMesh ValidTriangle()
{
    // The parts depend on each other: 3 vertices of one 12-byte stream need exactly the 36 bytes
    // appended below, the sub-mesh covers the three indices, and each index is below 3. Changing
    // one part alone can make the mesh malformed, which the damage cases rely on.
    StoredMesh m;
    m.subMeshes = {{0, 3, 0, 0, 3, {0.5f, 0.5f, 0, 0.5f, 0.5f, 0}}};
    m.indices = {0, 1, 2};
    m.currentChannels = 1;
    m.vertexCount = 3;
    m.channelRecords[0] = {0, 0, 0, 3};
    m.streams[0] = {1, 0, 12};
    AppendFloats(m.vertexBytes, {0, 0, 0, 1, 0, 0, 0, 1, 0});
    return m;
}

class MeshStoredFormTests : public MeshFixture
{
protected:
    // Two sub-meshes, blend shapes, bind poses and bone weights.
    Mesh& NewRichMesh()
    {
        Mesh& mesh = NewMesh();
        mesh.SetName("Rich");
        const Vector3f positions[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 2}};
        const Vector3f normals[4] = {{0, 0, 1}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}};
        const Vector2f uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 0.25f}};
        const ColorRGBA32 colors[4] = {ColorRGBA32(1, 2, 3, 4), ColorRGBA32(5, 6, 7, 8), ColorRGBA32(9, 10, 11, 12), ColorRGBA32(13, 14, 15, 16)};
        mesh.SetVertices(positions, 4);
        mesh.SetNormals(normals, 4);
        mesh.SetUv(0, uv, 4);
        mesh.SetColors(colors, 4);
        mesh.SetSubMeshCount(2);
        const uint32_t first[3] = {0, 1, 2};
        const uint32_t second[4] = {0, 2, 3, 1};
        mesh.SetIndices(first, 3, 0, kPrimitiveTriangles);
        mesh.SetIndices(second, 4, 1, kPrimitiveLineStrip);
        BlendShapeData shapes;
        BlendShapeVertex delta;
        delta.vertex = Vector3f(0, 0, 5);
        delta.index = 3;
        shapes.vertices.push_back(delta);
        shapes.shapes.push_back(BlendShape{0, 1, true, false});
        BlendShapeChannel channel;
        channel.name.assign("smile", kMemGeometry);
        channel.nameHash = 77;
        channel.frameCount = 1;
        shapes.channels.push_back(channel);
        shapes.fullWeights.push_back(100);
        mesh.SetBlendShapeData(shapes);
        Matrix4x4f poses[2];
        // Distinct elements make a transposed or shifted matrix show. Element 15 of the second
        // pose is -15, which the tests look for after reading.
        for (int i = 0; i < 16; ++i)
            poses[0][i] = float(i + 1), poses[1][i] = float(-i);
        mesh.SetBindPoses(poses, 2);
        BoneInfluence weights[4] = {};
        for (int v = 0; v < 4; ++v)
        {
            weights[v].weight[0] = 0.75f;
            weights[v].weight[1] = 0.25f;
            weights[v].boneIndex[1] = 1;
        }
        mesh.SetBoneWeights(weights, 4);
        const uint32_t hashes[2] = {11, 22};
        mesh.SetBoneNameHashes(hashes, 2, 11);
        // Comes after the setters: it lays out the vertices for skinning, with colours and texture
        // coordinates in a stream of their own, and the round-trip test checks that this split is
        // stored.
        mesh.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        return mesh;
    }
};

TEST_F(MeshStoredFormTests, ARichMeshIsWrittenReadAndRewrittenToTheSameBytes)
{
    Mesh& mesh = NewRichMesh();
    const dynamic_array<uint8_t> written = WrittenBytes(mesh);
    Mesh& read = NewMesh();
    LogCapture log;
    ReadObjectFromVector(&read, written);
    EXPECT_EQ(log.EntryCount(), 0u) << (log.EntryCount() ? log.Messages()[0] : "");
    EXPECT_EQ(read.GetSubMeshCount(), 2);
    EXPECT_EQ(read.GetSubMesh(1).topology, kPrimitiveLineStrip);
    EXPECT_EQ(read.GetBlendShapeData().channels.at(0).name.c_str(), std::string("smile"));
    EXPECT_EQ(read.GetBindPose()[1][15], -15.0f);
    EXPECT_EQ(read.GetSkin()[2].boneIndex[1], 1);
    // The skinned layout (positions and normals apart from colours and coordinates) survives.
    EXPECT_EQ(read.GetVertexData().GetStream(1).channelMask, (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0));
    // Writing the read mesh again covers fields that have no check above: a value lost in reading
    // would change these bytes.
    const dynamic_array<uint8_t> rewritten = WrittenBytes(read);
    EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.end()), std::vector<uint8_t>(rewritten.begin(), rewritten.end()));
}

TEST_F(MeshStoredFormTests, ASkinnedTriangleMatchesBytesBuiltByHand)
{
    Mesh& mesh = NewMesh();
    mesh.SetName("Tri");
    const Vector3f positions[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const Vector3f normals[3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, -1}};
    const Vector2f uv[3] = {{0, 0}, {1, 0}, {0, 1}};
    mesh.SetVertices(positions, 3);
    mesh.SetNormals(normals, 3);
    mesh.SetUv(0, uv, 3);
    const uint32_t triangle[3] = {0, 1, 2};
    mesh.SetIndices(triangle, 3, 0, kPrimitiveTriangles);
    Matrix4x4f pose;
    for (int i = 0; i < 16; ++i)
        pose[i] = float(i + 1); // column-major: row r, column c holds 4c + r + 1
    mesh.SetBindPoses(&pose, 1);
    BoneInfluence weights[3] = {};
    for (BoneInfluence& w : weights)
        w.weight[0] = 1;
    mesh.SetBoneWeights(weights, 3);
    mesh.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad); // lays the vertices out for skinning

    StoredMesh expected;
    expected.subMeshes = {{0, 3, 0, 0, 3, {0.5f, 0.5f, 0, 0.5f, 0.5f, 0}}};
    // Stored by rows, so the first four values are elements 0, 4, 8 and 12 of the column-major
    // pose: 1, 5, 9, 13.
    expected.bindPosesRowByRow = {{1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16}};
    expected.indices = {0, 1, 2};
    expected.skinBones = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};
    // Bits 0, 1 and 3: positions, normals and the first texture coordinates. The stream masks 0x03
    // and 0x08 divide the same bits between them.
    expected.currentChannels = 0x0B;
    expected.vertexCount = 3;
    expected.channelRecords[kShaderChannelVertex] = {0, 0, 0, 3};
    expected.channelRecords[kShaderChannelNormal] = {0, 12, 0, 3};
    expected.channelRecords[kShaderChannelTexCoord0] = {1, 0, 0, 2};
    // Stream 0 (positions, normals) ends at 72; stream 1 starts at 80 after 8 zero bytes.
    expected.streams[0] = {0x03, 0, 24};
    // 3 vertices * 24 bytes = 72, and the next multiple of 16 is 80. The second stream adds 3 * 8
    // = 24 bytes, which makes 104 in total.
    expected.streams[1] = {0x08, 80, 8};
    AppendFloats(expected.vertexBytes, {0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, -1});
    expected.vertexBytes.insert(expected.vertexBytes.end(), 8, 0);
    AppendFloats(expected.vertexBytes, {0, 0, 1, 0, 0, 1});
    expected.localBounds = {0.5f, 0.5f, 0, 0.5f, 0.5f, 0};
    const dynamic_array<uint8_t> bytes = WrittenBytes(mesh);
    const dynamic_array<uint8_t> golden = expected.Bytes();
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), std::vector<uint8_t>(golden.begin(), golden.end()));
}

TEST_F(MeshStoredFormTests, TheTypeTreeHasTheSixteenHiddenFieldsAndFlagsEveryVector3f)
{
    TypeTree tree;
    GenerateTypeTree(NewRichMesh(), &tree);
    // The children are compared by position as well as by name, because their order is the order
    // of the stored bytes. The name and sixteen other fields make 17 entries.
    const std::vector<std::string> names = {"m_Name", "m_SubMeshes", "m_Shapes", "m_BindPose", "m_BoneNameHashes",
                                            "m_RootBoneNameHash", "m_MeshCompression", "m_StreamCompression",
                                            "m_IsReadable", "m_KeepVertices", "m_KeepIndices", "m_IndexBuffer", "m_Skin",
                                            "m_VertexData", "m_CompressedMesh", "m_LocalAABB", "m_MeshUsageFlags"};
    ASSERT_EQ(tree.m_Children.size(), names.size());
    size_t i = 0;
    for (const TypeTree& child : tree.m_Children)
    {
        EXPECT_EQ(std::string(child.m_Name.c_str()), names[i]);
        EXPECT_EQ(child.m_MetaFlag & 1, 1) << names[i];
        ++i;
    }
    EXPECT_EQ(tree.m_Version, 8);
    int vectors = 0;
    std::function<void(const TypeTree&)> visit = [&](const TypeTree& node) {
        if (std::string(node.m_Type.c_str()) == "Vector3f")
        {
            ++vectors;
            EXPECT_NE(node.m_MetaFlag & 0x200000, 0) << node.m_Name.c_str();
        }
        for (const TypeTree& child : node.m_Children)
            visit(child);
    };
    visit(tree);
    // Sub-mesh bounds (2), blend-shape vertex (3), local bounds (2).
    EXPECT_EQ(vectors, 7);
}

TEST_F(MeshStoredFormTests, CopiesKeepEveryVertexAndACompressedMeshComesBackQuantised)
{
    Mesh& source = NewRichMesh();
    source.SetMeshCompression(2);
    Mesh& copy = NewMesh();
    // Copying must not go through the packed form: at level 2 that would quantise the positions,
    // so the vertex bytes are compared exactly.
    CopySerialized(source, copy);
    const VertexData& a = source.GetVertexData();
    const VertexData& b = copy.GetVertexData();
    ASSERT_EQ(a.GetDataSize(), b.GetDataSize());
    EXPECT_EQ(std::memcmp(a.GetDataPtr(), b.GetDataPtr(), a.GetDataSize()), 0);

    const dynamic_array<uint8_t> written = WrittenBytes(source);
    Mesh& read = NewMesh();
    {
        LogCapture log;
        ReadObjectFromVector(&read, written);
        EXPECT_EQ(log.EntryCount(), 0u) << (log.EntryCount() ? log.Messages()[0] : "");
    }
    ASSERT_EQ(read.GetVertexCount(), 4);
    // Positions span 0..2 in 16 bits.
    const float step = 2.0f / 65535.0f;
    for (int v = 0; v < 4; ++v)
    {
        const Vector3f expected = a.MakeStrideIterator<Vector3f>(kShaderChannelVertex)[size_t(v)];
        const Vector3f actual = read.GetVertexData().MakeStrideIterator<Vector3f>(kShaderChannelVertex)[size_t(v)];
        // One step is 2 / 65535, about 0.00003, so a coordinate may be off by one quantisation
        // step. The colours below have to match exactly.
        EXPECT_NEAR(actual.x, expected.x, step);
        EXPECT_NEAR(actual.y, expected.y, step);
        EXPECT_NEAR(actual.z, expected.z, step);
        EXPECT_EQ(read.GetVertexData().MakeStrideIterator<uint32_t>(kShaderChannelColor)[size_t(v)],
                  a.MakeStrideIterator<uint32_t>(kShaderChannelColor)[size_t(v)]);
        // 0.75 and 0.25 in 31sts: 23 and 7, the rest added to the last.
        EXPECT_EQ(read.GetSkin()[size_t(v)].weight[0], float(23.0 / 31.0));
        // 0.25 * 31 = 7.75 becomes 7, but this weight takes what is left, 31 - 23 = 8, so the two
        // still sum to 1.
        EXPECT_EQ(read.GetSkin()[size_t(v)].weight[1], float(8.0 / 31.0));
        EXPECT_EQ(read.GetSkin()[size_t(v)].boneIndex[1], 1);
    }
    EXPECT_EQ(std::vector<uint8_t>(read.GetIndexBuffer().begin(), read.GetIndexBuffer().end()),
              std::vector<uint8_t>(source.GetIndexBuffer().begin(), source.GetIndexBuffer().end()));
    EXPECT_EQ(read.GetBindPose()[1][15], -15.0f);
    EXPECT_EQ(read.GetSubMesh(1).topology, kPrimitiveLineStrip);

    // Fields 11 to 13 are empty: read as an uncompressed mesh, the stream has no indices for the
    // sub-meshes. The compression byte is the only one that differs from the level-0 form.
    source.SetMeshCompression(0);
    const dynamic_array<uint8_t> plain = WrittenBytes(source);
    size_t at = 0;
    // The name, sub-meshes, shapes, poses and hashes come before the compression byte and are
    // stored alike at both levels, so the first difference is that byte. The assertion after the
    // loop confirms it holds the level, 2, before it is overwritten.
    while (at < plain.size() && plain[at] == written[at])
        ++at;
    ASSERT_EQ(written[at], 2);
    dynamic_array<uint8_t> relabelled = written;
    relabelled[at] = 0;
    Mesh& empty = NewMesh();
    LogCapture log;
    ReadObjectFromVector(&empty, relabelled);
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"Mesh 'Rich' is corrupted and was not loaded: sub-mesh 0 (first byte 0, 3 indices) lies outside the index buffer of 0 bytes."});
}

TEST_F(MeshStoredFormTests, MalformedStoredMeshesAreRefusedAndLeftEmpty)
{
    struct Case
    {
        const char* name;
        // Applied to a fresh valid triangle, so the cases cannot affect each other. problem is the
        // middle of the expected message; the loop adds the opening with the mesh name and the
        // full stop.
        std::function<void(StoredMesh&)> damage;
        const char* problem;
    };
    // The numbers follow from the valid triangle: it needs 3 * 12 = 36 bytes, so 24 is short;
    // 0x7FFFFFFF prints as 2147483647; 200 floats make 800 bytes, over the 255 a one-byte stride
    // can hold. A byte count past the end of the data yields no bytes, hence 0.
    const std::vector<Case> cases = {
        {"short vertex bytes", [](StoredMesh& m) { m.vertexBytes.resize(24); },
         "its vertex data holds 24 bytes, fewer than the layout of 3 vertices needs"},
        {"huge vertex count", [](StoredMesh& m) { m.vertexCount = 0x7FFFFFFF; },
         "its vertex data holds 36 bytes, fewer than the layout of 2147483647 vertices needs"},
        {"byte count beyond the file", [](StoredMesh& m) { m.vertexByteCount = 0x7FFFFFF0; },
         "its vertex data holds 0 bytes, fewer than the layout of 3 vertices needs"},
        {"channel too wide for a stride", [](StoredMesh& m) { m.channelRecords[0] = {0, 0, 0, 200}; },
         "its vertex layout names a channel of unknown format or dimension, or a stride over 255 bytes"},
        {"unknown channel format", [](StoredMesh& m) { m.channelRecords[0] = {0, 0, 9, 3}; },
         "its vertex layout names a channel of unknown format or dimension, or a stride over 255 bytes"},
        {"sub-mesh past the index buffer", [](StoredMesh& m) { m.subMeshes[0].indexCount = 100; },
         "sub-mesh 0 (first byte 0, 100 indices) lies outside the index buffer of 6 bytes"},
        {"index past the vertices", [](StoredMesh& m) { m.indices[2] = 3; },
         "index 3 at position 2 is not below the vertex count 3"},
        {"blend-shape record past the vertices",
         [](StoredMesh& m) {
             // A shape covers the record and has its full weight, so the vertex index 5 is the one
             // thing wrong.
             m.blendVertexIndices = {5};
             m.shapes = {{0, 1}};
             m.fullWeights = 1;
         },
         "blend-shape vertex 0 refers to vertex 5 of 3"},
        {"blend shape past its records",
         [](StoredMesh& m) {
             m.shapes = {{0, 2}};
             m.fullWeights = 1;
         },
         "blend shape 0 lies outside the 0 blend-shape vertices"},
        {"channel past the shapes", [](StoredMesh& m) { m.channels = {{0, 1}}; },
         "blend-shape channel 0 lies outside the 0 blend shapes"},
        {"negative bone index", [](StoredMesh& m) { m.skinBones = {{0, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, 0, 0}}; },
         "vertex 1 has the negative bone index -1"},
        {"weights for fewer vertices", [](StoredMesh& m) { m.skinBones = {{0, 0, 0, 0}}; },
         "it has 1 bone weights for 3 vertices"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StoredMesh stored = ValidTriangle();
        c.damage(stored);
        Mesh& mesh = NewMesh();
        LogCapture log;
        ReadObjectFromVector(&mesh, stored.Bytes());
        // A count past the end of the data also brings the reader's own message.
        const std::string expected = std::string("Mesh 'Tri' is corrupted and was not loaded: ") + c.problem + ".";
        int refusals = 0;
        // Counts exact refusals rather than log entries: text, object and error mode must all
        // match, and just once.
        for (const CapturedLogEntry& entry : log.Entries())
            if (entry.message == expected && entry.objectInstanceID == mesh.GetInstanceID() && (entry.mode & kError))
                ++refusals;
        EXPECT_EQ(refusals, 1) << (log.EntryCount() ? log.Messages().back() : "");
        // A refused mesh must be left without vertices, indices, weights or shapes, even where
        // those fields were intact in the data. The sub-mesh count goes back to 1, not 0.
        EXPECT_EQ(mesh.GetVertexCount(), 0);
        EXPECT_EQ(mesh.GetAvailableChannels(), 0u);
        EXPECT_EQ(mesh.GetTotalndexCount(), 0);
        EXPECT_EQ(mesh.GetSubMeshCount(), 1);
        EXPECT_TRUE(mesh.GetSkin().empty());
        EXPECT_TRUE(mesh.GetBlendShapeData().vertices.empty());
    }
    // The undamaged form loads.
    Mesh& mesh = NewMesh();
    // This capture stays open for the rest of the test, so the count after the second read covers
    // both.
    LogCapture log;
    ReadObjectFromVector(&mesh, ValidTriangle().Bytes());
    EXPECT_EQ(log.EntryCount(), 0u);
    EXPECT_EQ(mesh.GetVertexCount(), 3);

    // Without stream records the layout comes from the channel mask and the default presets,
    // whatever format the channel records name.
    StoredMesh old = ValidTriangle();
    old.streams = {};
    // Two halves would be 4 bytes a vertex, but the stored bytes are still three floats. The
    // layout made from the mask wins: dimension 3, stride 12, and vertex 2 reads back as (0, 1,
    // 0).
    old.channelRecords[0] = {0, 0, kChannelFormatFloat16, 2};
    Mesh& oldMesh = NewMesh();
    ReadObjectFromVector(&oldMesh, old.Bytes());
    EXPECT_EQ(log.EntryCount(), 0u);
    EXPECT_EQ(oldMesh.GetVertexData().GetChannel(kShaderChannelVertex).dimension, 3);
    EXPECT_EQ(oldMesh.GetVertexData().GetStream(0).stride, 12);
    EXPECT_EQ(oldMesh.GetVertexData().MakeStrideIterator<Vector3f>(kShaderChannelVertex)[2], Vector3f(0, 1, 0));
}
} // namespace

namespace
{
TEST_F(MeshStoredFormTests, AStreamCompressedMeshUploadsItsHalvesAsStoredOrAsFloatsWhereHalvesAreMissing)
{
    // Positions as floats, normals as four halves, one texture coordinate set as two halves:
    // 12 + 8 + 4 bytes a vertex.
    StoredMesh stored;
    stored.streamCompression = 1;
    stored.subMeshes = {{0, 3, 0, 0, 3, {0.5f, 0.5f, 0, 0.5f, 0.5f, 0}}};
    stored.indices = {0, 1, 2};
    const uint32_t channels = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelTexCoord0);
    stored.currentChannels = channels;
    stored.vertexCount = 3;
    stored.channelRecords[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    // Four halves rather than three take 8 bytes, so the texture coordinates start at 12 + 8 = 20,
    // still a multiple of four.
    stored.channelRecords[kShaderChannelNormal] = {0, 12, kChannelFormatFloat16, 4};
    stored.channelRecords[kShaderChannelTexCoord0] = {0, 20, kChannelFormatFloat16, 2};
    stored.streams[0] = {channels, 0, 24};
    // Halves: 0x3C00 1, 0xBC00 -1, 0x3800 0.5, 0x3400 0.25.
    AppendFloats(stored.vertexBytes, {0, 0, 0});
    // Normal (0, 0, 1) with a zero fourth half, then texture coordinates (0.5, 0.25).
    AppendHalves(stored.vertexBytes, {0, 0, 0x3C00, 0, 0x3800, 0x3400});
    AppendFloats(stored.vertexBytes, {1, 0, 0});
    AppendHalves(stored.vertexBytes, {0x3C00, 0, 0, 0, 0x3C00, 0});
    AppendFloats(stored.vertexBytes, {0, 1, 0});
    AppendHalves(stored.vertexBytes, {0, 0xBC00, 0, 0, 0, 0x3C00});
    ASSERT_EQ(stored.vertexBytes.size(), 72u);

    struct Case
    {
        bool halfChannels;
        uint32_t stride, normalOffset, uvOffset;
        int normalFormat, normalDimension, uvFormat;
    };
    // Without half-float vertex channels the mesh is laid out in floats: 12 + 12 + 8 bytes.
    for (const Case& c : {Case{true, 24, 12, 20, kChannelFormatFloat16, 4, kChannelFormatFloat16},
                          Case{false, 32, 12, 24, kChannelFormatFloat, 3, kChannelFormatFloat}})
    {
        SCOPED_TRACE(c.halfChannels ? "half-float vertex channels" : "no half-float vertex channels");
        // Set before the read and the awakening, since the layout that is uploaded depends on it.
        gGraphicsCaps.hasCompressedVertexChannels = c.halfChannels;
        Mesh& mesh = NewMesh();
        LogCapture log;
        ReadObjectFromVector(&mesh, stored.Bytes());
        mesh.AwakeFromLoad(kDefaultAwakeFromLoad);
        EXPECT_EQ(log.EntryCount(), 0u) << (log.EntryCount() ? log.Messages()[0] : "");
        ASSERT_EQ(mesh.GetVertexCount(), 3);
        // The cast is unchecked and relies on the fixture handing out RecordingVBO objects, which
        // keep the uploaded layout and bytes.
        RecordingVBO* vbo = static_cast<RecordingVBO*>(mesh.GetSharedVBO(channels));
        ASSERT_NE(vbo, nullptr);
        const StreamInfo& stream = vbo->uploadedStreams[0];
        // The only texture coordinate set is also presented as the second.
        EXPECT_EQ(stream.channelMask, channels | (1u << kShaderChannelTexCoord1));
        EXPECT_EQ(stream.offset, 0u);
        EXPECT_EQ(stream.stride, c.stride);
        const ChannelInfo& normal = vbo->uploadedChannels[kShaderChannelNormal];
        const ChannelInfo& uv = vbo->uploadedChannels[kShaderChannelTexCoord0];
        EXPECT_EQ(vbo->uploadedChannels[kShaderChannelVertex].offset, 0);
        EXPECT_EQ(normal.offset, c.normalOffset);
        EXPECT_EQ(normal.format, c.normalFormat);
        // Four halves or three floats: the fourth half is dropped in the conversion, which gives
        // 12 + 12 + 8 = 32 bytes a vertex.
        EXPECT_EQ(normal.dimension, c.normalDimension);
        EXPECT_EQ(uv.offset, c.uvOffset);
        EXPECT_EQ(uv.format, c.uvFormat);
        EXPECT_EQ(uv.dimension, 2);
        // Both coordinate sets point at the same bytes, so the second adds nothing to the stride.
        EXPECT_EQ(std::memcmp(&vbo->uploadedChannels[kShaderChannelTexCoord1], &uv, sizeof(uv)), 0);
        ASSERT_EQ(vbo->uploadedBytes.size(), 3u * c.stride);
        if (c.halfChannels)
        {
            EXPECT_EQ(vbo->uploadedBytes, stored.vertexBytes) << "uploaded as stored";
            continue;
        }
        // Eight floats a vertex: position, normal, texture coordinates. A float holds any half
        // exactly, so the converted values can be compared as bytes.
        std::vector<uint8_t> floats;
        AppendFloats(floats, {0, 0, 0, 0, 0, 1, 0.5f, 0.25f});
        AppendFloats(floats, {1, 0, 0, 1, 0, 0, 1, 0});
        AppendFloats(floats, {0, 1, 0, 0, -1, 0, 0, 1});
        EXPECT_EQ(vbo->uploadedBytes, floats);
    }
}
} // namespace

// Packing what a compressed mesh unpacked to is not exact (the ranges are taken again from the
// unpacked values and the quantisation truncates), and a level the packing does not know packs no
// bits: a read mesh writes back the packed form it was read from while it holds what that form
// unpacked to. Damaged forms built from a level-2 mesh each read, write, read and write to the
// same bytes; a valid form keeps its bytes; an edit after reading is packed anew.
TEST_F(MeshStoredFormTests, ACompressedMeshWritesBackThePackedFormItWasReadFrom)
{
    Mesh& source = NewRichMesh();
    // Ranges whose reciprocals are not exact.
    const Vector3f positions3[4] = {{0, 0, 0}, {1.7f, 0, 0}, {1.7f, 2.9f, 0}, {0, 2.9f, 1.3f}};
    source.SetVertices(positions3, 4);
    source.SetMeshCompression(0);
    // Written at both levels to find the compression byte, the first place where the two forms
    // differ; later fields are located by counting from it.
    const dynamic_array<uint8_t> plain = WrittenBytes(source);
    source.SetMeshCompression(2);
    const dynamic_array<uint8_t> valid = WrittenBytes(source);
    size_t level = 0;
    while (level < plain.size() && plain[level] == valid[level])
        ++level;
    ASSERT_EQ(valid[level], 2);
    // The flags and their padding (8 bytes), the empty index buffer, skin and vertex data (100),
    // then the packed positions: item count, range, start, byte count and the bytes.
    const size_t positions = level + 108;
    // 4 vertices * 3 coordinates make 12 items, so reading the count here shows that the offset is
    // right before bytes near it are altered. The 100 bytes within it are 4 for the index byte
    // count, 4 for the skin count, 8 for channel mask and vertex count, 4 + 6 * 4 = 28 for
    // channels, 4 + 4 * 12 = 52 for streams and 4 for the vertex byte count.
    uint32_t items;
    std::memcpy(&items, valid.data() + positions, 4);
    ASSERT_EQ(items, 12u);
    auto bytesOf = [](const dynamic_array<uint8_t>& b) { return std::vector<uint8_t>(b.begin(), b.end()); };

    struct Case
    {
        const char* name;
        std::function<void(dynamic_array<uint8_t>&)> damage;
    };
    // The range float takes bytes 4 to 7 of the packed positions, so + 6 alters the range. The
    // data start at 16, after count, range, start and byte count, so + 16 + 7 falls in the fourth
    // 16-bit item. No size field changes, so the forms can still be read.
    const Case cases[] = {
        {"valid", [](dynamic_array<uint8_t>&) {}},
        {"level 4", [&](dynamic_array<uint8_t>& b) { b[level] = 4; }},
        {"positions range raised", [&](dynamic_array<uint8_t>& b) { b[positions + 6] ^= 8; }},
        {"a packed position", [&](dynamic_array<uint8_t>& b) { b[positions + 16 + 7] ^= 0x5a; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        dynamic_array<uint8_t> stored = valid;
        c.damage(stored);
        LogCapture log;
        Mesh& first = NewMesh();
        ReadObjectFromVector(&first, stored);
        ASSERT_EQ(first.GetVertexCount(), 4);
        const dynamic_array<uint8_t> once = WrittenBytes(first);
        Mesh& second = NewMesh();
        ReadObjectFromVector(&second, once);
        EXPECT_EQ(log.EntryCount(), 0u);
        // Compared with the altered bytes, not the valid ones: the write must give back what was
        // read, level byte included.
        EXPECT_EQ(bytesOf(once), bytesOf(stored));
        EXPECT_EQ(bytesOf(WrittenBytes(second)), bytesOf(once));
    }

    // Edited after reading: the new positions are packed, not the form that was read.
    Mesh& edited = NewMesh();
    ReadObjectFromVector(&edited, valid);
    const Vector3f moved[4] = {{0, 0, 0}, {3, 0, 0}, {3, 3, 0}, {0, 3, 3}};
    // Setting the vertices must make the mesh give up the packed form it kept, or the write would
    // return the old positions, with x 1.7 instead of 3.
    edited.SetVertices(moved, 4);
    Mesh& reread = NewMesh();
    ReadObjectFromVector(&reread, WrittenBytes(edited));
    ASSERT_EQ(reread.GetVertexCount(), 4);
    for (int v = 0; v < 4; ++v)
    {
        const Vector3f p = reread.GetVertexData().MakeStrideIterator<Vector3f>(kShaderChannelVertex)[size_t(v)];
        // The new range is 3, so one 16-bit step is 3 / 65535, about 0.00005. The tolerance of
        // 0.001 is well above that, while the old x of 1.7 would be off by 1.3.
        EXPECT_NEAR(p.x, moved[v].x, 1e-3f) << v;
        EXPECT_NEAR(p.z, moved[v].z, 1e-3f) << v;
    }
}
