// Heights and normals read across the borders of neighbouring terrains, and a patch's vertex and
// index buffers. The terrains sample one plane in shared global coordinates, so a sample read from
// the right neighbour at the right place has the plane's height, and every normal is the plane's.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainIndexGenerator.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "Tests/Runtime/Math/MathTestUtils.h"
#include "Tests/Support/ProbeComponent.h"
#include "Tests/Support/RecordingGfxDevice.h"

namespace
{
// Height per sample unit. The 600 is the y scale that Tile passes to SetData and has to change
// with it.
const float kPlaneHeightScale = 600.0f / 32766.0f;

// The plane at global sample (x, z).
int PlaneSample(int x, int z)
{
    // The slopes along x and z differ, so swapped axes would show. Over all the tiles the samples
    // run from 1152 at (-64, -64) to 14624 at (64, 32), which fits int16_t.
    return 8000 + 100 * x + 7 * z;
}

float PlaneHeight(int x, int z)
{
    return kPlaneHeightScale * float(PlaneSample(x, z));
}

Vector3f PlaneNormal()
{
    // The slope along each axis is the sample step times the height scale, divided by the sample
    // spacing that Tile sets, 2 along x and 3 along z. The y component is 1, hence the plain 1
    // under the root.
    Vector3f n(-100 * kPlaneHeightScale / 2, 1, -7 * kPlaneHeightScale / 3);
    return n / std::sqrt(n.x * n.x + 1 + n.z * n.z);
}

// Centre C (33 x 33, origin 0, 0) with left L and its bottom LB (both 65 x 65), right R and its
// bottom RB, top T and bottom B (33 x 33), placed edge to edge with shared border samples.
class TerrainNeighbors : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterClass_TerrainData();
        m_Engine = std::make_unique<ScopedEngine>(ProbeEngineOptions({ClassID_TerrainData}));
        centre = Tile(0, 0, 1);
        left = Tile(-64, 0, 2);
        leftBottom = Tile(-64, -64, 2);
        right = Tile(32, 0, 1);
        rightBottom = Tile(32, -32, 1);
        top = Tile(0, 32, 1);
        bottom = Tile(0, -32, 1);
        // The arguments are left, top, right, bottom. Links are one-way and set only where a case
        // needs them: the right tile deliberately has no top, which the clamping case at (33, 33)
        // relies on.
        centre->SetNeighbors(left, top, right, bottom);
        left->SetNeighbors(nullptr, nullptr, centre, leftBottom);
        right->SetNeighbors(centre, nullptr, nullptr, rightBottom);
    }
    void TearDown() override
    {
        // The renderers refer to TerrainData objects produced while the engine is up, so they go
        // first. The raw tile pointers dangle from here on.
        m_Renderers.clear();
        m_Engine.reset();
    }

    TerrainRenderer* Tile(int originX, int originZ, int levels)
    {
        TerrainData* data = static_cast<TerrainData*>(Object::Produce(ClassID_TerrainData, 0, kMemBaseObject, kObjectCreateLocked));
        // One level gives 33 samples a side, two give 65. Neighbours share their border samples,
        // so a tile to the right starts at 32, not 33.
        const int side = (16 << levels) + 1;
        std::vector<int16_t> heights(size_t(side) * size_t(side));
        for (int x = 0; x < side; ++x)
            for (int z = 0; z < side; ++z)
                heights[size_t(x * side + z)] = int16_t(PlaneSample(originX + x, originZ + z));
        data->GetHeightmap().SetData(levels, Vector3f(2, 600, 3), heights);
        std::vector<int> recomputed;
        data->GetHeightmap().RecomputeInvalidPatches(recomputed);
        // The fixture owns the renderer. Growing the vector moves only the unique_ptr, so pointers
        // returned earlier stay valid until TearDown.
        m_Renderers.push_back(std::make_unique<TerrainRenderer>(PPtr<TerrainData>(data)));
        return m_Renderers.back().get();
    }
    static const Heightmap& Map(const TerrainRenderer* renderer) { return renderer->GetTerrainData()->GetHeightmap(); }

    std::unique_ptr<ScopedEngine> m_Engine;
    std::vector<std::unique_ptr<TerrainRenderer> > m_Renderers;
    TerrainRenderer *centre = nullptr, *left = nullptr, *leftBottom = nullptr, *right = nullptr, *rightBottom = nullptr, *top = nullptr,
                    *bottom = nullptr;
};
} // namespace

// Coordinates outside the centre are carried over into the neighbour's own samples. For (-1, 33)
// that is column 63, row 33 of the left tile, which is 65 high and needs no clamp; (5, -40) is row
// -8 of the bottom tile, clamped to its row 0, global z -32.
TEST_F(TerrainNeighbors, HeightsBeyondTheEdgesComeFromTheNeighbourReachedStepByStep)
{
    const struct
    {
        const char* what;
        int x, z;
        int globalX, globalZ; // where the answer is sampled
    } cases[] = {
        {"inside", 5, 7, 5, 7},
        {"own border sample", 32, 7, 32, 7},
        {"left, 65 wide", -1, 7, -1, 7},
        {"three into the left", -3, 7, -3, 7},
        {"right", 33, 7, 33, 7},
        {"bottom", 5, -1, 5, -1},
        {"top", 5, 33, 5, 33},
        {"left, then the left's bottom", -1, -1, -1, -1},
        {"right, then the right's bottom", 33, -1, 33, -1},
        {"left and above this map but inside the taller left one", -1, 33, -1, 33},
        {"right, whose top is missing: clamped there", 33, 33, 33, 32},
        {"past the bottom neighbour: clamped there", 5, -40, 5, -32},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PlaneHeight(c.globalX, c.globalZ), Map(centre).GetHeightRespectingNeighbors(c.x, c.z, centre));
    }

    // Without a renderer, or with a neighbour whose data is gone, the map clamps itself.
    EXPECT_EQ(PlaneHeight(0, 7), Map(centre).GetHeightRespectingNeighbors(-1, 7, nullptr));
    // Only the data goes; the top renderer stays linked. The same query gave global row 33 in the
    // table above and must now fall back to the centre's last row, 32. This stays at the end
    // because it breaks the fixture for later queries.
    DestroySingleObject(top->GetTerrainData());
    EXPECT_EQ(PlaneHeight(5, 32), Map(centre).GetHeightRespectingNeighbors(5, 33, centre));
}

TEST_F(TerrainNeighbors, NormalsAtTheEdgesReadTheNeighbours)
{
    // One point on each edge, then the corner (32, 0), whose surrounding samples reach into the
    // right, bottom and right-bottom tiles.
    for (const auto& [x, z] : {std::pair{0, 7}, std::pair{32, 7}, std::pair{7, 0}, std::pair{7, 32}, std::pair{32, 0}})
    {
        SCOPED_TRACE(testing::Message() << x << ", " << z);
        ExpectVectorNear(PlaneNormal(), Map(centre).CalculateNormalSobelRespectingNeighbors(x, z, centre), 1e-5f);
    }
    // Clamped at the edge, the slope across it is halved.
    const Vector3f alone = Map(centre).CalculateNormalSobelRespectingNeighbors(0, 7, nullptr);
    EXPECT_EQ(Map(centre).CalculateNormalSobel(0, 7), alone);
    // With the x slope halved from about 0.916 to 0.458, the normal's x goes from about -0.675 to
    // -0.416, far beyond the tolerance used above.
    EXPECT_GT(std::fabs(alone.x - PlaneNormal().x), 1e-3f);
}

TEST_F(TerrainNeighbors, PatchVerticesShareOneUVPairAndUseTheNeighboursForNormals)
{
    // Patch (1, 0) of level 0 runs along the right and bottom edges: samples x 16..32, z 0..16.
    std::vector<std::string> calls;
    RecordingVBO vbo(calls);
    SubMesh subMesh;
    // An arbitrary marker, checked after the update to show that the vertex pass leaves the index
    // count alone.
    subMesh.indexCount = 5;
    Map(centre).UpdatePatchMesh(vbo, subMesh, 1, 0, 0, 15, centre);

    ASSERT_EQ((std::vector<std::string>{"VBO::UpdateVertexData"}), calls);
    const StreamInfo& stream = vbo.uploadedStreams[0];
    // Eight floats: position, normal and one UV pair. Both texture coordinate channels point at
    // offset 24, so the second costs no extra bytes.
    EXPECT_EQ(32, stream.stride);
    EXPECT_EQ((1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelTexCoord0) | (1u << kShaderChannelTexCoord1),
              stream.channelMask);
    const struct
    {
        int channel, offset, dimension;
    } channels[] = {{kShaderChannelVertex, 0, 3}, {kShaderChannelNormal, 12, 3}, {kShaderChannelTexCoord0, 24, 2}, {kShaderChannelTexCoord1, 24, 2}};
    for (const auto& channel : channels)
    {
        SCOPED_TRACE(channel.channel);
        EXPECT_EQ(0, vbo.uploadedChannels[channel.channel].stream);
        EXPECT_EQ(channel.offset, vbo.uploadedChannels[channel.channel].offset);
        EXPECT_EQ(kChannelFormatFloat, vbo.uploadedChannels[channel.channel].format);
        EXPECT_EQ(channel.dimension, vbo.uploadedChannels[channel.channel].dimension);
    }
    EXPECT_EQ(0, vbo.uploadedChannels[kShaderChannelColor].dimension);
    EXPECT_EQ(0, vbo.uploadedChannels[kShaderChannelTangent].dimension);
    // 17 * 17 vertices of 32 bytes each.
    ASSERT_EQ(289u * 32u, vbo.uploadedBytes.size());
    EXPECT_EQ(289u, subMesh.vertexCount);
    EXPECT_EQ(5u, subMesh.indexCount) << "indices are not the vertices' business";
    const AABB bounds = Map(centre).GetBounds(1, 0, 0);
    EXPECT_EQ(bounds.GetCenter(), subMesh.localAABB.GetCenter());
    EXPECT_EQ(bounds.GetExtent(), subMesh.localAABB.GetExtent());

    for (int i = 0; i < 17; ++i)
        for (int j = 0; j < 17; ++j)
        {
            SCOPED_TRACE(testing::Message() << "vertex " << i << ", " << j);
            float v[8];
            // Vertex (i, j) sits at i * 17 + j, the numbering the index strips use.
            memcpy(v, vbo.uploadedBytes.data() + size_t(i * 17 + j) * 32, sizeof(v));
            // Patch x 1 at level 0 starts at sample 16, and its first column is also the last
            // column of patch 0.
            const int sx = 16 + i, sz = j;
            EXPECT_EQ(Vector3f(float(sx) * 2, PlaneHeight(sx, sz), float(sz) * 3), Vector3f(v[0], v[1], v[2]));
            ExpectVectorNear(PlaneNormal(), Vector3f(v[3], v[4], v[5]), 1e-5f);
            // UVs span the whole map of 32 cells, not the patch, so u runs from 0.5 to 1 here.
            EXPECT_EQ(float(sx) / 32.0f, v[6]);
            EXPECT_EQ(float(sz) / 32.0f, v[7]);
        }

    // A coarser patch takes every second sample.
    Map(centre).UpdatePatchMesh(vbo, subMesh, 0, 0, 1, 0, centre);
    float last[8];
    // Vertex 288 is the last one, (16, 16). At a step of two samples it lands on sample (32, 32),
    // so x is 32 * 2 = 64 and z is 32 * 3 = 96.
    memcpy(last, vbo.uploadedBytes.data() + size_t(288) * 32, sizeof(last));
    EXPECT_EQ(Vector3f(64, PlaneHeight(32, 32), 96), Vector3f(last[0], last[1], last[2]));
    EXPECT_EQ(1.0f, last[6]);
    EXPECT_EQ(1.0f, last[7]);

    // A patch the pyramid does not have (also any patch of an emptied map) leaves buffer and
    // sub-mesh alone.
    calls.clear();
    SubMesh untouched;
    Heightmap empty(nullptr);
    empty.UpdatePatchMesh(vbo, untouched, 0, 0, 0, 15, nullptr);
    // The centre has 2 x 2 patches at level 0 and a single one at level 1, so each of these is
    // just outside in x, y or level.
    for (const auto& [x, y, level] : {std::tuple{2, 0, 0}, std::tuple{0, 2, 0}, std::tuple{-1, 0, 0}, std::tuple{0, 0, 2}, std::tuple{0, 0, -1}})
        Map(centre).UpdatePatchMesh(vbo, untouched, x, y, level, 15, centre);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(0u, untouched.vertexCount);
}

TEST_F(TerrainNeighbors, PatchIndicesAreTheCachedStripOfTheEdgeMask)
{
    // All edges stitched, two stitched, none stitched, and a mask with a bit above the four edges.
    for (int mask : {0, 6, 15, 31})
    {
        SCOPED_TRACE(mask);
        std::vector<std::string> calls;
        RecordingVBO vbo(calls);
        SubMesh subMesh;
        // Set beforehand to show that the index pass keeps the vertex count, the mirror of the
        // check on indexCount above.
        subMesh.vertexCount = 289;
        Map(centre).UpdatePatchIndices(vbo, subMesh, 1, 1, 0, mask);
        unsigned count = 0;
        const uint16_t* strip = TerrainIndexGenerator::GetOptimizedIndexStrip(mask, count);
        EXPECT_EQ(std::vector<uint16_t>(strip, strip + count), vbo.indices);
        // The recorded value is a bit set of topologies, so equality also rules out a second
        // topology alongside the strip.
        EXPECT_EQ(1u << kPrimitiveTriangleStripDeprecated, vbo.indexTopologies);
        EXPECT_EQ(count, subMesh.indexCount);
        EXPECT_EQ(int(kPrimitiveTriangleStripDeprecated), subMesh.topology);
        EXPECT_EQ(289u, subMesh.vertexCount);
    }
}
