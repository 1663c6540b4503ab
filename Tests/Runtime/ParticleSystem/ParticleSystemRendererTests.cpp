// The particle renderer over the recording device: batching into chunks, the hierarchy of child
// systems, the combined buffer, statistics and mesh particles.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Tests/Runtime/ParticleSystem/ParticleSystemTestFixture.h"

namespace
{
// System() writes particles straight into the arrays, so a test knows its counts exactly and can
// work out which chunks a draw must produce. The usual path is to build systems, draw them through
// the recording device and compare Draws() with the expected list. The device's call list
// accumulates, so ClearCalls() goes right before the draw under test.
class ParticleRendererTest : public ParticleSystemTest
{
protected:
    // Overrides the base fixture's SetUp without calling it, so these steps are the whole setup.
    // Both classes are registered before StartEngine receives their ids.
    void SetUp() override
    {
        RegisterClass_ParticleSystem();
        RegisterClass_ParticleSystemRenderer();
        const int own[] = {ClassID_ParticleSystem, ClassID_ParticleSystemRenderer};
        StartEngine(own);
        SettleClock();
        UseWorkers(0);
    }

    // A system with n particles at rest along x, optionally with a renderer, under parent.
    static ParticleSystem& System(size_t n, bool renderer, Transform* parent = nullptr, bool local = false)
    {
        Quarn::GameObject& gameObject = NewGameObject("Particles", parent);
        ParticleSystem& system = AddComponentOfClass<ParticleSystem>(gameObject, ClassID_ParticleSystem);
        system.GetReadOnlyState().useLocalSpace = local;
        if (renderer)
            AddComponentOfClass<ParticleSystemRenderer>(gameObject, ClassID_ParticleSystemRenderer);
        // Nothing is emitted and Play is not called here, so the count stays n until a test runs
        // frames itself.
        ParticleSystemParticles& ps = system.GetParticles();
        ps.array_resize(n);
        for (size_t i = 0; i < n; ++i)
        {
            ps.position[i] = Vector3f(float(i), 0, -5);
            ps.velocity[i] = ps.animatedVelocity[i] = Vector3f::zero;
            ps.rotation[i] = 0.0f;
            ps.size[i] = 1.0f;
            ps.color[i] = ColorRGBA32(255, 255, 255, 255);
            ps.randomSeed[i] = uint32_t(i + 1);
            ps.lifetime[i] = ps.startLifetime[i] = 1.0f;
        }
        return system;
    }
    // The lookup is dereferenced unchecked, so the system must have been built with renderer set
    // to true.
    static ParticleSystemRenderer& RendererOf(ParticleSystem& system) { return *GetParticleSystemRenderer(system); }
    static Transform& TransformOf(ParticleSystem& system) { return *system.GetGameObject().QueryComponentTransform(); }

    static BatchInstanceData Instance(ParticleSystem& system)
    {
        BatchInstanceData data;
        data.xform = Matrix4x4f::identity;
        data.renderer = &RendererOf(system);
        data.subsetIndex = 0;
        data.xformType = 0;
        return data;
    }

    // The vertex counts of the chunks drawn since the last clear.
    std::vector<std::string> Draws() const
    {
        // The call name is 21 characters long, so substr(22) drops it together with the separator
        // behind it. In a remainder such as 2 21332 0 the second number counts vertices and the
        // third indices, which is 0 for quads.
        std::vector<std::string> draws;
        for (const std::string& call : m_Device.Calls())
            if (call.rfind("DynamicVBO::DrawChunk", 0) == 0)
                draws.push_back(call.substr(22));
        return draws;
    }

    // Starts without bindings of its own. Google Test builds a new fixture for each test, so what
    // one test binds here does not reach the next.
    ChannelAssigns m_Channels;
};
} // namespace

TEST_F(ParticleRendererTest, RunsShareOneChunkUpToTheBatchLimit)
{
    struct Case
    {
        size_t first, second;
        std::vector<std::string> draws;
    };
    // A quad takes 4 vertices and a chunk holds at most 5333 quads, or 21332 vertices. 5000 + 333
    // just fits. One more particle breaks the run, and each system then gets its own chunk of
    // 20000 and 1336. 12000 is too large by itself and splits into 5333 + 5333 + 1334, and the 10
    // after it do not join its last chunk.
    const Case cases[] = {
        {5000, 333, {"2 21332 0"}},
        {5000, 334, {"2 20000 0", "2 1336 0"}},
        {12000, 10, {"2 21332 0", "2 21332 0", "2 5336 0", "2 40 0"}},
    };
    for (const Case& c : cases)
    {
        ParticleSystem& a = System(c.first, true);
        ParticleSystem& b = System(c.second, true);
        const BatchInstanceData instances[] = {Instance(a), Instance(b)};
        m_Device.ClearCalls();
        ParticleSystemRenderer::RenderMultiple(instances, 2, m_Channels);
        EXPECT_EQ(Draws(), c.draws) << c.first << " + " << c.second;
    }
}

TEST_F(ParticleRendererTest, LargeSystemDrawsAloneInChunks)
{
    // The same 5333 + 5333 + 1334 split as in the batched case, reached through Render() instead
    // of RenderMultiple().
    ParticleSystem& system = System(12000, true);
    m_Device.ClearCalls();
    RendererOf(system).Render(0, m_Channels);
    EXPECT_EQ(Draws(), (std::vector<std::string>{"2 21332 0", "2 21332 0", "2 5336 0"}));
}

TEST_F(ParticleRendererTest, BatchAddsItsStatisticsAndEmptySystemsDrawNothing)
{
    ParticleSystem& a = System(10, true);
    ParticleSystem& b = System(15, true);
    // Copied by value, so the draw below cannot change it. The checks use differences because the
    // frame statistics may already hold other counts.
    const GfxDeviceStats::BatchStats before = m_Device.GetFrameStats().GetBatchStats();
    const BatchInstanceData instances[] = {Instance(a), Instance(b)};
    ParticleSystemRenderer::RenderMultiple(instances, 2, m_Channels);
    const GfxDeviceStats::BatchStats& after = m_Device.GetFrameStats().GetBatchStats();
    // 10 + 15 particles give 25 quads, which is 50 triangles and 100 vertices. The call count
    // rises by one per instance, although both fit one chunk.
    EXPECT_EQ(after.batchedTris - before.batchedTris, 50);
    EXPECT_EQ(after.batchedVerts - before.batchedVerts, 100);
    EXPECT_EQ(after.batchedCalls - before.batchedCalls, 2);

    // Both entry points must cope with zero particles: no device call at all may be recorded, not
    // just no chunk.
    ParticleSystem& empty = System(0, true);
    m_Device.ClearCalls();
    RendererOf(empty).Render(0, m_Channels);
    const BatchInstanceData lone[] = {Instance(empty)};
    ParticleSystemRenderer::RenderMultiple(lone, 1, m_Channels);
    EXPECT_TRUE(m_Device.Calls().empty());
}

TEST_F(ParticleRendererTest, ChildrenWithTheirOwnRendererOrBelowPlainObjectsAreLeftOut)
{
    // Each system has a different count, so a wrong total tells which one slipped in. Only root
    // (3) and drawn (2) belong together. The 7 hang below a child with its own renderer and the 11
    // below an object without a particle system, and both cut the walk short.
    ParticleSystem& root = System(3, true);
    ParticleSystem& owned = System(5, true, &TransformOf(root));
    System(7, false, &TransformOf(owned));
    Quarn::GameObject& plain = NewGameObject("Plain", &TransformOf(root));
    System(11, false, plain.QueryComponentTransform());
    ParticleSystem& drawn = System(2, false, &TransformOf(root));

    uint32_t total = 0;
    ParticleSystemRenderer::CalculateTotalParticleCount(total, root, true);
    EXPECT_EQ(total, 5u);

    // The boxes are set by hand. The one of owned lies far away at 50 to 60, so including it by
    // mistake would push the maximum well past 1.
    root.GetState().minMaxAABB = MinMaxAABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    drawn.GetState().minMaxAABB = MinMaxAABB(Vector3f(-2, 0, 0), Vector3f(0, 1, 1));
    owned.GetState().minMaxAABB = MinMaxAABB(Vector3f(50, 50, 50), Vector3f(60, 60, 60));
    MinMaxAABB bounds;
    RendererOf(root).CombineBoundsRec(root, bounds, true);
    ExpectVectorNear(bounds.GetMin(), Vector3f(-2, 0, 0), 1e-6f, "min");
    ExpectVectorNear(bounds.GetMax(), Vector3f(1, 1, 1), 1e-6f, "max");

    // The draw must agree with the count above: 5 particles times 4 vertices is 20, all in one
    // chunk.
    m_Device.ClearCalls();
    RendererOf(root).Render(0, m_Channels);
    EXPECT_EQ(Draws(), std::vector<std::string>{"2 20 0"});
}

TEST_F(ParticleRendererTest, EmptyRootDrawsItsLocalChildrenInWorldSpace)
{
    ParticleSystem& root = System(0, true);
    // The child simulates in local space while its emitter sits at x = 100, so its positions must
    // be transformed on the way into the combined buffer. Particle 3, stored at x = 3, has to come
    // out at 103.
    ParticleSystem& child = System(10, false, &TransformOf(root), true);
    TransformOf(child).SetPosition(Vector3f(100, 0, 0));
    m_Device.ClearCalls();
    RendererOf(root).Render(0, m_Channels);
    ASSERT_EQ(Draws(), std::vector<std::string>{"2 40 0"});
    const std::vector<uint8_t>& bytes = m_Device.GetRecordingDynamicVBO().vertices;
    const ParticleSystemVertex* v = reinterpret_cast<const ParticleSystemVertex*>(bytes.data());
    for (size_t i = 0; i < 10; ++i)
    {
        // Corners 0 and 2 are opposite each other, so their midpoint is the particle's position
        // whichever way the quad faces.
        const Vector3f centre = (v[4 * i].vert + v[4 * i + 2].vert) * 0.5f;
        ExpectVectorNear(centre, Vector3f(100.0f + float(i), 0, -5), 1e-4f, "world-space centre");
    }
}

TEST_F(ParticleRendererTest, UpdateHandsTheCombinedBoundsToTheRenderer)
{
    ParticleSystem& root = System(0, true);
    root.GetEmissionModule().m_EmissionData.rate = ConstantCurve(100.0f);
    root.Play();
    Frame(0.02);
    Frame(0.02);
    // Without particles both boxes could agree trivially, so the comparison below needs at least
    // one.
    ASSERT_GT(root.GetParticleCount(), 0u);
    // The renderer's box is local and the state's is not, yet they can be compared directly
    // because the root is never moved from the origin.
    const AABB& local = RendererOf(root).GetLocalBounds();
    const MinMaxAABB& own = root.GetState().minMaxAABB;
    ExpectVectorNear(local.GetCenter(), own.GetCenter(), 1e-5f, "centre");
    ExpectVectorNear(local.GetExtent(), own.GetExtent(), 1e-5f, "extent");
}

// ---------------------------------------------------------------------------------------------

namespace
{
Mesh& NewMesh(int vertexCount, int triangleCount, bool normals)
{
    Mesh& mesh = *CreateObjectFromCode<Mesh>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    std::vector<Vector3f> positions(static_cast<size_t>(vertexCount));
    // Vertices cycle through the corners of a unit square: 0 is (0, 0), 1 is (1, 0), 2 is (0, 1),
    // 3 is (1, 1), and vertex 4 is back at (0, 0).
    for (int i = 0; i < vertexCount; ++i)
        positions[size_t(i)] = Vector3f(float(i % 2), float((i / 2) % 2), 0);
    mesh.SetVertices(positions.data(), vertexCount);
    if (normals)
    {
        std::vector<Vector3f> n(size_t(vertexCount), Vector3f(0, 0, 1));
        mesh.SetNormals(n.data(), vertexCount);
    }
    std::vector<uint32_t> indices;
    // The modulo keeps indices in range for any triangle count, so a mesh of 4 vertices can still
    // carry 4000 triangles.
    for (int t = 0; t < triangleCount; ++t)
        for (int k = 0; k < 3; ++k)
            indices.push_back(uint32_t((t + k) % vertexCount));
    EXPECT_TRUE(mesh.SetIndices(indices.data(), int(indices.size()), 0, kPrimitiveTriangles));
    return mesh;
}
} // namespace

TEST_F(ParticleRendererTest, MeshChunksStopAtTheVertexAndIndexLimits)
{
    struct Case
    {
        int vertices, triangles;
        size_t particles;
        std::vector<std::string> draws;
    };
    // In the first case vertices run out: 65 copies of 1000 make 65000 with 65 * 6 = 390 indices,
    // and 131 is 65 + 65 + 1. In the second, indices do: a copy has 12000, three make 36000, and 7
    // is 3 + 3 + 1.
    const Case cases[] = {
        {1000, 2, 131, {"0 65000 390", "0 65000 390", "0 1000 6"}},
        {4, 4000, 7, {"0 12 36000", "0 12 36000", "0 4 12000"}},
    };
    for (const Case& c : cases)
    {
        ParticleSystem& system = System(c.particles, true);
        ParticleSystemRenderer& renderer = RendererOf(system);
        renderer.GetData().renderMode = kParticleRenderMesh;
        renderer.SetMesh(0, &NewMesh(c.vertices, c.triangles, false));
        m_Device.ClearCalls();
        renderer.Render(0, m_Channels);
        EXPECT_EQ(Draws(), c.draws) << c.vertices;
        // The test never asks for rotation axes, so this flag was raised on the way to the draw.
        EXPECT_TRUE(system.GetParticles().usesAxisOfRotation);
    }
}

TEST_F(ParticleRendererTest, MeshWithoutColoursOrNormalsDrawsInTheParticleColourWithZeroNormals)
{
    ParticleSystem& system = System(1, true);
    system.GetParticles().color[0] = ColorRGBA32(255, 0, 0, 255);
    system.GetParticles().size[0] = 2.0f;
    system.GetParticles().rotation[0] = 1.5707964f;
    system.SetUsesAxisOfRotation();
    system.GetParticles().axisOfRotation[0] = Vector3f::zero;
    ParticleSystemRenderer& renderer = RendererOf(system);
    renderer.GetData().renderMode = kParticleRenderMesh;
    renderer.SetMesh(0, &NewMesh(3, 1, false));
    // The shader side asks for normals that the mesh lacks, so the vertex must still reserve room
    // for them, filled with zeros.
    m_Channels.Bind(kShaderChannelNormal, kVertexCompNormal);
    m_Device.ClearCalls();
    renderer.Render(0, m_Channels);
    RecordingDynamicVBO& vbo = m_Device.GetRecordingDynamicVBO();
    // The checks below read the position at byte 0, the normal at 12 and the colour at 24 of each
    // 36-byte vertex.
    ASSERT_EQ(vbo.Stride(), 36u);
    ASSERT_EQ(vbo.VertexCount(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        const uint8_t* vertex = vbo.vertices.data() + 36 * i;
        Vector3f normal;
        std::memcpy(&normal, vertex + 12, 12);
        EXPECT_EQ(normal, Vector3f::zero);
        ColorRGBA32 color;
        std::memcpy(&color, vertex + 24, 4);
        EXPECT_EQ(color.r, 255);
        EXPECT_EQ(color.g, 0);
    }
    // A zero axis turns about y: vertex 1 at (1, 0, 0) scaled by 2, a quarter turn, then placed at
    // the particle.
    Vector3f p;
    std::memcpy(&p, vbo.vertices.data() + 36, 12);
    ExpectVectorNear(p, Vector3f(0, 0, -7), 1e-5f, "vertex 1");
}

TEST_F(ParticleRendererTest, StretchedRendererReachesTheBoundsBackAndRefusesTheClosedForm)
{
    ParticleSystem& system = System(1, true, nullptr, true);
    // A start size of zero removes the margin around the box, so only the stretched tail can
    // extend it.
    system.GetInitialModule().m_StartSize = ConstantCurve(0.0f);
    system.Play();
    ASSERT_TRUE(ParticleSystem::CheckSupportsProcedural(system));
    ParticleSystemRendererData& data = RendererOf(system).GetData();
    data.renderMode = kParticleRenderStretched;
    data.velocityScale = 0.1f;
    data.lengthScale = 2.0f;
    // The render mode alone changes the answer, without another Play. UpdateBounds below therefore
    // measures the particle instead of predicting its path.
    EXPECT_FALSE(ParticleSystem::CheckSupportsProcedural(system));

    ParticleSystemParticles& ps = system.GetParticles();
    ps.position[0] = Vector3f::zero;
    ps.velocity[0] = Vector3f(0, 0, 10);
    ParticleSystem::UpdateBounds(system, ps, system.GetState());
    // k = 0.1 + 2 * 1 / 10: the tail at (0, 0, -3).
    ExpectVectorNear(system.GetState().minMaxAABB.GetMin(), Vector3f(0, 0, -3), 1e-5f, "min");
    ExpectVectorNear(system.GetState().minMaxAABB.GetMax(), Vector3f::zero, 1e-5f, "max");
}

TEST_F(ParticleRendererTest, TheBatchRendererHandsRunsToTheRendererButDrawsMeshModeAlone)
{
    ParticleSystem& a = System(10, true);
    ParticleSystem& b = System(20, true);
    ParticleSystem& mesh = System(5, true);
    RendererOf(mesh).GetData().renderMode = kParticleRenderMesh;
    RendererOf(mesh).SetMesh(0, &NewMesh(4, 2, false));
    // Only shaders that read positions batch.
    m_Channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    m_Device.ClearCalls();
    BatchRenderer batch;
    // The mesh system is added last yet its draw is recorded first, since the two quad systems
    // wait for Flush. It gives 5 * 4 = 20 vertices and 5 * 2 * 3 = 30 indices, and the quads give
    // (10 + 20) * 4 = 120 vertices.
    for (ParticleSystem* system : {&a, &b, &mesh})
        batch.Add(&RendererOf(*system), 0, &m_Channels, Matrix4x4f::identity, 0);
    batch.Flush();
    // The mesh renderer draws by itself as it comes; the two quad renderers share one chunk.
    EXPECT_EQ(Draws(), (std::vector<std::string>{"0 20 30", "2 120 0"}));
}
