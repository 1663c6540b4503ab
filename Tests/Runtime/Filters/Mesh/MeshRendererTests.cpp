/*
 * Exercises how MeshRenderer::RenderMultiple groups records into batches, and how meshes pass
 * between MeshFilter, MeshRenderer and Mesh. A batching test builds meshes with ShapedMesh, wraps
 * them in renderers with RendererFor, turns those into records with Record and hands them to Draw,
 * which runs RenderMultiple on m_Batch and returns the logged draws as short strings. The device
 * and the channel bindings are shared by these steps, so Draw empties the log first, and the tests
 * that look at fences clear the device's call list before they wait.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Mesh/LodMeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Serialize/TransferNameConversions.h"
#include "Tests/Runtime/Filters/Mesh/MeshTestSupport.h"
#include "Tests/Support/StoredBytes.h"

namespace
{
// The recording device with the batching calls and single draws in one log, and numbered fences.
class BatchLogDevice : public RecordingGfxDevice
{
public:
    VBO* CreateVBO() override
    {
        // The VBO gets this device's log, so its "VBO::DrawVBO" entries land between the batch
        // entries in true draw order. OnCreateVBO still has to be called, as this override
        // replaces the base's creation.
        VBO* vbo = new RecordingVBO(log);
        OnCreateVBO(vbo);
        return vbo;
    }
    bool BeginDynamicBatching(const ChannelAssigns& channels, uint32_t mask, size_t maxVertices, size_t maxIndices,
                              GfxPrimitiveType topology) override
    {
        // Reset before the refusal check, so a refused batch can't leave an old count behind.
        m_Meshes = 0;
        if (refuseBatches)
            return false;
        return RecordingGfxDevice::BeginDynamicBatching(channels, mask, maxVertices, maxIndices, topology);
    }
    void DynamicBatchMesh(const Matrix4x4f& matrix, const VertexBufferData& vertices, uint32_t firstVertex,
                          uint32_t vertexCount, const IndexBufferData& indices, uint32_t firstIndexByte,
                          uint32_t indexCount) override
    {
        ++m_Meshes;
        RecordingGfxDevice::DynamicBatchMesh(matrix, vertices, firstVertex, vertexCount, indices, firstIndexByte, indexCount);
    }
    void EndDynamicBatching(TransformType type) override
    {
        // Logged at the end of the batch, because only then is the number of meshes known. The
        // type is the one RenderMultiple finally passes, which may differ from the type in the
        // records.
        log.push_back("dynamic " + std::to_string(m_Meshes) + " type " + std::to_string(int(type)));
        RecordingGfxDevice::EndDynamicBatching(type);
    }
    void BeginStaticBatching(const ChannelAssigns& channels, GfxPrimitiveType topology) override
    {
        // Static and dynamic batches share one counter. That works because a batch is ended before
        // the next one begins.
        m_Meshes = 0;
        RecordingGfxDevice::BeginStaticBatching(channels, topology);
    }
    void StaticBatchMesh(uint32_t firstVertex, uint32_t vertexCount, const IndexBufferData& indices,
                         uint32_t firstIndexByte, uint32_t indexCount) override
    {
        ++m_Meshes;
        RecordingGfxDevice::StaticBatchMesh(firstVertex, vertexCount, indices, firstIndexByte, indexCount);
    }
    void EndStaticBatching(VBO& vbo, const Matrix4x4f& matrix, TransformType type, int unused) override
    {
        log.push_back("static " + std::to_string(m_Meshes));
        RecordingGfxDevice::EndStaticBatching(vbo, matrix, type, unused);
    }
    // Looks at the coming fence number without using it up, while InsertCPUFence returns that same
    // number and then advances. A mesh marked with the next fence before the insertion therefore
    // waits on the right one: 7 for the first fence of a test, since each test has a fresh device.
    uint32_t GetNextCPUFence() override { return m_Fence; }
    uint32_t InsertCPUFence() override { return m_Fence++; }

    // The draws in order: "single" for a mesh drawn alone, "dynamic N type T", "static N".
    std::vector<std::string> Draws() const
    {
        std::vector<std::string> draws;
        // rfind with position 0 is a prefix test. Entries with other prefixes are dropped, so the
        // expected lists hold draws and nothing else.
        for (const std::string& entry : log)
            if (entry.rfind("VBO::DrawVBO", 0) == 0)
                draws.push_back("single");
            else if (entry.rfind("dynamic", 0) == 0 || entry.rfind("static", 0) == 0)
                draws.push_back(entry);
        return draws;
    }

    std::vector<std::string> log;
    // Makes BeginDynamicBatching fail, standing in for a device that has no room for the batch.
    bool refuseBatches = false;

private:
    int m_Meshes = 0;
    uint32_t m_Fence = 7;
};

// The properties of a mesh that the grouping tests vary: the vertex count, the index count and the
// topology of its one sub-mesh.
struct MeshShape
{
    int vertices;
    int indices;
    GfxPrimitiveType topology;
};

class MeshRendererTest : public MeshFixture
{
protected:
    void SetUp() override
    {
        MeshFixture::SetUp();
        // Installed after the base set-up, so that nothing done there can replace it.
        SetGfxDevice(&m_Batch);
        // Three bindings, matching the three channels ShapedMesh fills. The number matters: the
        // vertex limit tested below depends on how many channels are bound.
        m_Channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        m_Channels.Bind(kShaderChannelNormal, kVertexCompNormal);
        m_Channels.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0);
    }

    // A mesh with positions, normals and one uv set, and one sub-mesh of the shape's indices.
    Mesh& ShapedMesh(const MeshShape& shape)
    {
        Mesh& mesh = NewMesh();
        std::vector<Vector3f> positions;
        std::vector<Vector3f> normals(size_t(shape.vertices), Vector3f(0, 0, 1));
        std::vector<Vector2f> uv(size_t(shape.vertices), Vector2f(0, 0));
        // Lays the vertices out in rows of 17, so vertex 20 is at (3, 1, 0). The first three lie
        // on the x axis at 0, 1 and 2, which the scaling test relies on.
        for (int i = 0; i < shape.vertices; ++i)
            positions.push_back(Vector3f(float(i % 17), float(i / 17), 0));
        mesh.SetVertices(positions.data(), shape.vertices);
        mesh.SetNormals(normals.data(), shape.vertices);
        mesh.SetUv(0, uv.data(), shape.vertices);
        std::vector<uint32_t> indices;
        // Wraps around the vertices, so the index count can far exceed the vertex count with each
        // index still in range: with 300 vertices, index 300 refers to vertex 0 again.
        for (int i = 0; i < shape.indices; ++i)
            indices.push_back(uint32_t(i % shape.vertices));
        mesh.SetIndices(indices.data(), shape.indices, 0, shape.topology);
        return mesh;
    }

    MeshRenderer& RendererFor(Mesh* mesh)
    {
        Quarn::GameObject& gameObject = NewGameObject("Drawn");
        // The scaling test reaches this Transform through the renderer's GetTransform.
        AddComponentOfClass(gameObject, ClassID_Transform);
        MeshRenderer& renderer = AddComponentOfClass<MeshRenderer>(gameObject, ClassID_MeshRenderer);
        renderer.SetSharedMesh(PPtr<Mesh>(mesh));
        return renderer;
    }

    BatchInstanceData Record(MeshRenderer& renderer, int transformType = 0, int subset = 0)
    {
        Matrix4x4f matrix;
        // An identity matrix leaves batched positions as they are in the mesh, so a test can
        // compare written vertices with the mesh's own values.
        matrix.SetIdentity();
        return BatchInstanceData{matrix, &renderer, subset, transformType};
    }

    std::vector<std::string> Draw(const std::vector<BatchInstanceData>& records)
    {
        // Without this the result would also hold draws of earlier calls in the same test. The
        // fence counter is not reset here and keeps running.
        m_Batch.log.clear();
        MeshRenderer::RenderMultiple(records.data(), records.size(), m_Channels);
        return m_Batch.Draws();
    }

    // The inverse scale travels in the w component of the instance scale vector.
    float InverseScale() { return m_Batch.GetBuiltinParamValues().GetInstanceVectorParam(kShaderInstanceVecScale).w; }

    BatchLogDevice m_Batch;
    ChannelAssigns m_Channels;
};

// EXPECT_EQ can't deduce a type from a bare brace list, so expected draws are written with this
// name. Such uses are put in parentheses, or the commas would split the macro's arguments.
typedef std::vector<std::string> Draws;

TEST_F(MeshRendererTest, RenderMultipleGroupsRecordsByTheBatchingLimits)
{
    struct Case
    {
        const char* name;
        std::vector<MeshShape> shapes;
        // One entry per shape, in the same order; the loop below indexes both lists together.
        std::vector<int> transformTypes;
        bool fourChannels;
        Draws expected;
    };
    const MeshShape small{24, 36, kPrimitiveTriangles};
    // Two 300-vertex meshes give 900 vertex-channel products each with three channels and still
    // batch, but 1200 with four and do not. Triangles add their index count to the estimate: 15999
    // + 15999 = 31998 fits, and 3 more make 32001, so the third record opens a new group with the
    // small mesh. Strips cost extra for joining: 15999 + 1 and 15997 + 3 give exactly 32000, and
    // the third strip is left alone. A group of one is drawn as "single".
    const Case cases[] = {
        {"300 vertices x 3 channels batch", {{300, 300, kPrimitiveTriangles}, {300, 300, kPrimitiveTriangles}}, {0, 0}, false,
         {"dynamic 2 type 0"}},
        {"300 vertices x 4 channels draw singly", {{300, 300, kPrimitiveTriangles}, {300, 300, kPrimitiveTriangles}}, {0, 0},
         true, {"single", "single"}},
        {"the record bringing the estimate to 32001 starts a group",
         {{300, 15999, kPrimitiveTriangles}, {300, 15999, kPrimitiveTriangles}, {3, 3, kPrimitiveTriangles}, small}, {0, 0, 0, 0},
         false, {"dynamic 2 type 0", "dynamic 2 type 0"}},
        {"strips count 1 then 3 each: 32000 still fits",
         {{300, 15999, kPrimitiveTriangleStripDeprecated}, {300, 15997, kPrimitiveTriangleStripDeprecated},
          {3, 3, kPrimitiveTriangleStripDeprecated}},
         {0, 0, 0}, false, {"dynamic 2 type 0", "single"}},
        {"line strips draw singly", {{4, 4, kPrimitiveLineStrip}, {4, 4, kPrimitiveLineStrip}}, {0, 0}, false,
         {"single", "single"}},
        {"a transform type change splits", {small, small, small}, {0, 0, 4}, false, {"dynamic 2 type 0", "single"}},
        {"uniform scale is drawn as non-uniform", {small, small}, {1, 1}, false, {"dynamic 2 type 2"}},
        {"a different topology splits", {small, small, {4, 4, kPrimitiveLines}}, {0, 0, 0}, false,
         {"dynamic 2 type 0", "single"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The bindings belong to the fixture and Draw reads them, so a fourth channel has to be
        // taken out again before the next case. ShapedMesh stores no colours, which means the two
        // 300-vertex cases differ in the binding alone.
        const ChannelAssigns threeChannels = m_Channels;
        if (c.fourChannels)
            m_Channels.Bind(kShaderChannelColor, kVertexCompColor);
        std::vector<BatchInstanceData> records;
        // Each record gets its own mesh and renderer, so dynamic groups here form across different
        // meshes.
        for (size_t i = 0; i < c.shapes.size(); ++i)
            records.push_back(Record(RendererFor(&ShapedMesh(c.shapes[i])), c.transformTypes[i]));
        EXPECT_EQ(Draw(records), c.expected);
        m_Channels = threeChannels;
    }
}

TEST_F(MeshRendererTest, StaticGroupsJoinWithDynamicBatchingOffUpToTheStaticIndexLimit)
{
    BuildSettings& settings = *static_cast<BuildSettings*>(Object::Produce(ClassID_BuildSettings, 0, kMemBaseObject, kObjectCreateLocked));
    settings.Reset();
    SetManagerPtrInContext(kBuildSettings, &settings);
    // Switches off dynamic batching only; the expected draws show that static groups still form.
    settings.enableDynamicBatching = false;
    // Three sub-meshes of 24576 indices: two fill the 49152 of one static batch.
    Mesh& combined = NewMeshWithVertices(300, false);
    combined.SetSubMeshCount(3);
    std::vector<uint32_t> indices(24576);
    // The 300 vertices are reused in turn, as the index count is what this test is about.
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = uint32_t(i % 300);
    for (int sub = 0; sub < 3; ++sub)
        combined.SetIndices(indices.data(), int(indices.size()), sub, kPrimitiveTriangles);
    std::vector<BatchInstanceData> records;
    for (int sub = 0; sub < 3; ++sub)
    {
        // One renderer per sub-mesh, all on the same combined mesh, with its single material
        // pointing at sub-mesh `sub`.
        MeshRenderer& renderer = RendererFor(&combined);
        renderer.SetMaterialCount(1);
        renderer.SetSubsetIndex(0, sub);
        // All three renderers report the same static batch index, the instance id of the mesh they
        // share.
        EXPECT_EQ(renderer.GetStaticBatchIndex(), combined.GetInstanceID());
        records.push_back(Record(renderer, 0, sub));
    }
    // Two records of this size would join into a dynamic batch with the setting on, so their two
    // single draws prove that it is respected.
    Mesh& small = ShapedMesh({24, 36, kPrimitiveTriangles});
    records.push_back(Record(RendererFor(&small)));
    records.push_back(Record(RendererFor(&small)));
    // 24576 + 24576 = 49152 indices just fit. The third sub-mesh would bring the sum to 73728, so
    // it is left over and drawn alone, followed by the two small meshes.
    EXPECT_EQ(Draw(records), (Draws{"static 2", "single", "single", "single"}));

    // The static batch's fence was inserted after it.
    m_Batch.ClearCalls();
    combined.WaitOnRenderThreadUse();
    EXPECT_EQ(m_Batch.Calls(), (std::vector<std::string>{"WaitOnCPUFence 7"}));
    // The manager pointer outlives the fixture, so it is cleared to keep these settings from
    // reaching later tests.
    SetManagerPtrInContext(kBuildSettings, nullptr);
}

TEST_F(MeshRendererTest, LostMeshesAreSkippedAndBatchedMeshesCarryTheFence)
{
    Mesh& kept = ShapedMesh({24, 36, kPrimitiveTriangles});
    Mesh& lost = ShapedMesh({24, 36, kPrimitiveTriangles});
    MeshRenderer& a = RendererFor(&kept);
    MeshRenderer& b = RendererFor(&kept);
    MeshRenderer& orphan = RendererFor(&lost);
    // The renderer keeps its reference to the destroyed mesh, so its cached pointer has to become
    // null for RenderMultiple to notice the loss.
    DestroySingleObject(&lost);
    EXPECT_EQ(orphan.GetCachedMesh(), nullptr);
    // Lost records stand at both ends: the first must not keep a and b from starting a group, and
    // the last must not add a draw.
    EXPECT_EQ(Draw({Record(orphan), Record(a), Record(b), Record(orphan)}), (Draws{"dynamic 2 type 0"}));
    m_Batch.ClearCalls();
    kept.WaitOnRenderThreadUse();
    EXPECT_EQ(m_Batch.Calls(), (std::vector<std::string>{"WaitOnCPUFence 7"}));

    // No buffer space: the group is drawn one by one, nothing written.
    m_Batch.refuseBatches = true;
    EXPECT_EQ(Draw({Record(a), Record(b)}), (Draws{"single", "single"}));
}

TEST_F(MeshRendererTest, EachBatchedRecordWritesTheVerticesOfItsOwnMesh)
{
    Mesh& cube = ShapedMesh({24, 36, kPrimitiveTriangles});
    Mesh& quad = ShapedMesh({4, 6, kPrimitiveTriangles});
    const std::vector<Vector3f> raised(4, Vector3f(0, 0, 5));
    // Raised to z = 5 so that the quad's vertices can be told apart from the cube's, which all
    // have z = 0.
    quad.SetVertices(raised.data(), 4);
    MeshRenderer& a = RendererFor(&cube);
    MeshRenderer& b = RendererFor(&cube);
    MeshRenderer& c = RendererFor(&quad);
    MeshRenderer& d = RendererFor(&cube);
    // The quad sits between cube records, so a loop that kept using the previous record's vertex
    // data would write the wrong z values.
    EXPECT_EQ(Draw({Record(a), Record(b), Record(c), Record(d)}), (Draws{"dynamic 4 type 0"}));
    const RecordingDynamicVBO& chunk = m_Batch.GetRecordingDynamicVBO();
    // 24 + 24 + 4 + 24 vertices. The records take up 0 to 23, 24 to 47, 48 to 51 and 52 to 75,
    // which is where the probed indices below come from.
    ASSERT_EQ(chunk.VertexCount(), 76u);
    // The z of the first and last vertex of each record: 0 for the cube, 5 for the raised quad.
    const std::pair<int, float> zs[] = {{0, 0}, {47, 0}, {48, 5}, {51, 5}, {52, 0}, {75, 0}};
    for (const auto& [vertex, z] : zs)
    {
        float written;
        // The position is at the start of the vertex, so z follows two 4-byte floats at byte 8.
        // memcpy avoids reading a float through a byte pointer.
        std::memcpy(&written, chunk.vertices.data() + size_t(vertex) * chunk.Stride() + 8, sizeof(written));
        EXPECT_EQ(written, z) << "vertex " << vertex;
    }
    m_Batch.ClearCalls();
    quad.WaitOnRenderThreadUse();
    EXPECT_EQ(m_Batch.Calls(), (std::vector<std::string>{"WaitOnCPUFence 7"}));
}

TEST_F(MeshRendererTest, InverseScaleIsOneAfterABatchAndRestoredForSingleDraws)
{
    Mesh& mesh = ShapedMesh({24, 36, kPrimitiveTriangles});
    MeshRenderer& a = RendererFor(&mesh);
    MeshRenderer& b = RendererFor(&mesh);
    // A value other than 1, so that the 1 read afterwards must have been written by the batch.
    m_Batch.SetInverseScale(0.5F);
    Draw({Record(a), Record(b)});
    EXPECT_EQ(InverseScale(), 1.0F);
    m_Batch.SetInverseScale(0.5F);
    // Types 0 and 4 can't share a group, which forces two single draws although the mesh would fit
    // a batch.
    EXPECT_EQ(Draw({Record(a, 0), Record(b, 4)}), (Draws{"single", "single"}));
    EXPECT_EQ(InverseScale(), 0.5F);
}

TEST_F(MeshRendererTest, TheFilterHandsItsMeshToTheRenderer)
{
    Mesh& mesh = NewMeshWithVertices(3);
    Quarn::GameObject& gameObject = NewGameObject("Filtered");
    AddComponentOfClass(gameObject, ClassID_Transform);
    MeshFilter& filter = AddComponentOfClass<MeshFilter>(gameObject, ClassID_MeshFilter);
    // Set before the renderer exists, so the mesh can only arrive through the hand-over when the
    // component is added.
    filter.SetSharedMesh(PPtr<Mesh>(&mesh));
    // Added after the filter: kDidAddComponent hands the mesh over.
    MeshRenderer& renderer = AddComponentOfClass<MeshRenderer>(gameObject, ClassID_MeshRenderer);
    EXPECT_EQ(renderer.GetSharedMesh().GetInstanceID(), mesh.GetInstanceID());
    EXPECT_EQ(renderer.GetCachedMesh(), &mesh);

    // Awake with no mesh clears the renderer's.
    filter.SetSharedMesh(PPtr<Mesh>());
    // Puts the mesh back by hand, so that the null seen below can only come from AwakeFromLoad and
    // not from SetSharedMesh on the filter.
    renderer.SetSharedMesh(PPtr<Mesh>(&mesh));
    filter.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(renderer.GetCachedMesh(), nullptr);

    // "m_Mesh" is the last stored field; data that names it "m_LodMesh" loads into it.
    filter.SetSharedMesh(PPtr<Mesh>(&mesh));
    const dynamic_array<uint8_t> written = WrittenBytes(filter);
    // The reference is stored as two 32-bit values, the instance id and a zero, and these have to
    // be the last eight bytes of the filter's data.
    const dynamic_array<uint8_t> tail = StoredBytes().Int32(mesh.GetInstanceID()).Int32(0).Bytes();
    EXPECT_EQ(std::vector<uint8_t>(written.end() - tail.size(), written.end()), std::vector<uint8_t>(tail.begin(), tail.end()));
    EXPECT_TRUE(GetAllowNameConversions()->IsAllowed("MeshFilter", "m_LodMesh", "m_Mesh"));
}

TEST_F(MeshRendererTest, TheInstantiatedMeshIsMadeOnceAndReachesTheRenderer)
{
    Mesh& mesh = NewMeshWithVertices(3);
    Quarn::GameObject& gameObject = NewGameObject("Filtered");
    AddComponentOfClass(gameObject, ClassID_Transform);
    MeshRenderer& renderer = AddComponentOfClass<MeshRenderer>(gameObject, ClassID_MeshRenderer);
    MeshFilter& filter = AddComponentOfClass<MeshFilter>(gameObject, ClassID_MeshFilter);
    filter.SetSharedMesh(PPtr<Mesh>(&mesh));
    Mesh* copy = filter.GetInstantiatedMesh();
    ASSERT_NE(copy, &mesh);
    // A second call must not copy again: the first one has already made the copy the filter's
    // shared mesh.
    EXPECT_EQ(filter.GetInstantiatedMesh(), copy);
    EXPECT_EQ(filter.GetSharedMesh().GetInstanceID(), copy->GetInstanceID());
    EXPECT_EQ(renderer.GetCachedMesh(), copy);
    // The copy is known under one instance id: destroying it leaves nothing behind in the table.
    DestroySingleObject(copy);
    EXPECT_EQ(renderer.GetCachedMesh(), nullptr);
}

TEST_F(MeshRendererTest, NonUniformScaleDrawsAScaledCopyThatUniformScaleDestroys)
{
    Mesh& mesh = ShapedMesh({3, 3, kPrimitiveTriangles});
    // The first normal leans along x, so stretching x changes its length; it stays a unit vector
    // only if the copy's normals are normalised afterwards.
    const Vector3f normals[] = {Normalize(Vector3f(1, 1, 0)), Vector3f(0, 1, 0), Vector3f(0, 0, 1)};
    mesh.SetNormals(normals, 3);
    MeshRenderer& renderer = RendererFor(&mesh);
    Transform& transform = renderer.GetTransform();
    transform.SetLocalScale(Vector3f(2, 1, 1));
    Mesh* drawn = renderer.GetMeshUsedForRendering();
    ASSERT_NE(drawn, &mesh);
    ASSERT_EQ(drawn, renderer.GetScaledMesh());
    std::vector<Vector3f> positions(3);
    drawn->ExtractVertexArray(positions.data());
    // Vertex 1 moves from x = 1 to x = 2, so the scale is baked into the copy's positions.
    EXPECT_EQ(positions[1], Vector3f(2, 0, 0));
    const StrideIterator<Vector3f> normal = drawn->GetVertexData().MakeStrideIterator<Vector3f>(kShaderChannelNormal);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(Magnitude(normal[i]), 1.0F, 1e-6F);
    EXPECT_EQ(renderer.GetMeshUsedForRendering(), drawn); // unchanged scale: the same copy

    transform.SetLocalScale(Vector3f(3, 3, 3));
    // Equal factors on all axes need no copy: the shared mesh is drawn again and the scaled one is
    // released. `drawn` must not be used from here on.
    EXPECT_EQ(renderer.GetMeshUsedForRendering(), &mesh);
    EXPECT_EQ(renderer.GetScaledMesh(), nullptr);
}

TEST_F(MeshRendererTest, LocalBoundsOfSeveralMaterialsSpanTheirSubMeshes)
{
    Mesh& mesh = NewMeshWithVertices(9, false);
    mesh.SetSubMeshCount(3);
    for (int sub = 0; sub < 3; ++sub)
    {
        // Sub-mesh `sub` uses vertices 3 * sub to 3 * sub + 2, which gives the three sub-meshes
        // separate ranges along x.
        const uint32_t triangle[] = {uint32_t(sub * 3), uint32_t(sub * 3 + 1), uint32_t(sub * 3 + 2)};
        mesh.SetIndices(triangle, 3, sub, kPrimitiveTriangles);
    }
    MeshRenderer& renderer = RendererFor(&mesh);
    renderer.SetMaterialCount(2);
    renderer.SetSubsetIndex(0, 0);
    // Material 1 skips sub-mesh 1 and shows sub-mesh 2, so the bounds must follow the subset
    // indices and not the material numbers.
    renderer.SetSubsetIndex(1, 2);
    renderer.UpdateLocalAABB();
    // Sub-mesh 0 spans x 0..2, sub-mesh 2 spans x 6..8.
    EXPECT_EQ(renderer.GetTransformInfoNoUpdate().localAABB.GetCenter(), Vector3f(4, 0, 0));
    // The union runs from 0 to 8, which gives centre 4 and extent 4, the extent being half the
    // size.
    EXPECT_EQ(renderer.GetTransformInfoNoUpdate().localAABB.GetExtent(), Vector3f(4, 0, 0));

    // A stored subset index naming no sub-mesh is left out.
    renderer.SetSubsetIndex(1, 9);
    renderer.UpdateLocalAABB();
    // Only sub-mesh 0 is left, from 0 to 2, hence the centre at 1.
    EXPECT_EQ(renderer.GetTransformInfoNoUpdate().localAABB.GetCenter(), Vector3f(1, 0, 0));
}
} // namespace
