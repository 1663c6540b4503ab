// The quad tree's level of detail: which patches a viewpoint draws, and that after the transition
// pass no drawn patch borders one that is more than a level coarser, across terrain borders too.
#include <gtest/gtest.h>
#include <cmath>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ProbeComponent.h"
#include "Tests/Support/RecordingGfxDevice.h"

namespace
{
typedef std::tuple<int, int, int> NodeKey; // level, x, y

// Three levels: 129 x 129 samples, patches of 16 cells, one unit per cell.
const int kLevels = 3;
const int kSide = (16 << kLevels) + 1;

int16_t Bumpy(int x, int z)
{
    return int16_t(12000 + 5000 * std::sin(0.23 * x) * std::cos(0.19 * z) + 1500 * std::sin(0.71 * x + 0.37 * z));
}

// Flat ground with sparse spikes: patches holding one need fine levels, their flat neighbours none,
// so neighbouring levels differ widely before the transition pass.
int16_t Spiky(int x, int z)
{
    return int16_t(x % 53 == 5 && z % 59 == 7 ? 21000 : 12000);
}

class QuadTree : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterClass_TerrainData();
        m_Engine = std::make_unique<ScopedEngine>(ProbeEngineOptions({ClassID_TerrainData}));
    }
    void TearDown() override
    {
        m_Renderers.clear();
        m_Engine.reset();
    }

    // A terrain whose samples come from `height` at global sample coordinates starting at originX,
    // placed at the matching world position.
    TerrainRenderer* Terrain(int originX, int16_t (*height)(int, int))
    {
        TerrainData* data = static_cast<TerrainData*>(Object::Produce(ClassID_TerrainData, 0, kMemBaseObject, kObjectCreateLocked));
        std::vector<int16_t> heights(size_t(kSide) * size_t(kSide));
        for (int x = 0; x < kSide; ++x)
            for (int z = 0; z < kSide; ++z)
                heights[size_t(x * kSide + z)] = height(originX + x, z);
        data->GetHeightmap().SetData(kLevels, Vector3f(1, 100, 1), heights);
        std::vector<int> recomputed;
        data->GetHeightmap().RecomputeInvalidPatches(recomputed);
        m_Renderers.push_back(std::make_unique<TerrainRenderer>(PPtr<TerrainData>(data), Vector3f(float(originX), 0, 0)));
        return m_Renderers.back().get();
    }

    static std::set<NodeKey> Drawn(const TerrainRenderer& renderer)
    {
        std::set<NodeKey> drawn;
        for (const QuadTreeNode& node : renderer.GetNodes())
            if (node.state == QuadTreeNode::kDrawn)
                drawn.insert(NodeKey(node.level, node.x, node.y));
        return drawn;
    }

    std::unique_ptr<ScopedEngine> m_Engine;
    std::vector<std::unique_ptr<TerrainRenderer> > m_Renderers;
};

int16_t Flat(int, int)
{
    return 0;
}

// What a flat terrain draws from a viewpoint on its surface: every node on the way down to the
// limit holding the viewpoint is split, the other three of each four are drawn.
std::set<NodeKey> PathTo(float x, float z, int limit)
{
    std::set<NodeKey> drawn;
    for (int level = kLevels - 1; level >= limit; --level)
    {
        const int span = 16 << level;
        const int cx = int(x) / span, cz = int(z) / span;
        for (int q = 0; q < 4; ++q)
        {
            const int nx = (cx & ~1) + (q & 1), nz = (cz & ~1) + (q >> 1);
            if (nx != cx || nz != cz || level == limit)
                drawn.insert(NodeKey(level, nx, nz));
        }
    }
    return drawn;
}
} // namespace

TEST_F(QuadTree, TheDistanceFactorIsTheScreenHeightOverTwicePixelErrorTimesTheHalfAngleTangent)
{
    // 600 / (2 x 5 x tan 30 degrees); 480 / (2 x 2 x tan 45 degrees). The near plane cancels out.
    EXPECT_NEAR(TerrainRenderer::CalculateDistanceFactor(60, 0.3f, 600, 5), 600.0 / (10.0 * std::tan(M_PI / 6.0)), 1e-3);
    EXPECT_NEAR(TerrainRenderer::CalculateDistanceFactor(90, 7.0f, 480, 2), 120.0, 1e-3);
}

TEST_F(QuadTree, FixedViewpointsDrawTheExpectedPatches)
{
    TerrainRenderer* flat = Terrain(0, Flat);
    const float factor = TerrainRenderer::CalculateDistanceFactor(60, 0.3f, 600, 5);
    const struct
    {
        const char* what;
        Vector3f camera;
        int maximumLOD;
        std::set<NodeKey> expected;
    } cases[] = {
        {"above a flat terrain nothing needs detail", Vector3f(40, 30, 40), 0, {NodeKey(3, 0, 0)}},
        {"a limit above the level count draws the root only", Vector3f(40, 0, 40), 7, {NodeKey(3, 0, 0)}},
        {"a camera inside splits down to the limit", Vector3f(40, 0, 70), 1, PathTo(40, 70, 1)},
        {"a negative limit allows level 0", Vector3f(40, 0, 70), -1, PathTo(40, 70, 0)},
        {"limit 0 as well", Vector3f(100, 0, 5), 0, PathTo(100, 5, 0)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        flat->SelectLod(c.camera, factor, c.maximumLOD, 1000);
        EXPECT_EQ(c.expected, Drawn(*flat));
    }

    // On rough ground the error decides: a far viewpoint draws coarse patches, a near one fine ones.
    TerrainRenderer* rough = Terrain(0, Bumpy);
    rough->SelectLod(Vector3f(64, 5000, 64), factor, 0, 1000);
    EXPECT_EQ(std::set<NodeKey>{NodeKey(3, 0, 0)}, Drawn(*rough));
    rough->SelectLod(Vector3f(8, 130, 8), factor, 0, 1000);
    EXPECT_EQ(1u, Drawn(*rough).count(NodeKey(0, 0, 0)));
}

TEST_F(QuadTree, BaseMapDistanceMarksNearNodes)
{
    TerrainRenderer* flat = Terrain(0, Flat);
    flat->SelectLod(Vector3f(-100, 0, 8), TerrainRenderer::CalculateDistanceFactor(60, 0.3f, 600, 5), 0, 100.5f);
    ASSERT_EQ(std::set<NodeKey>{NodeKey(3, 0, 0)}, Drawn(*flat));
    EXPECT_TRUE((flat->GetNodes().back().flags & QuadTreeNode::kNear) != 0);
    flat->SelectLod(Vector3f(-100.5f, 0, 8), TerrainRenderer::CalculateDistanceFactor(60, 0.3f, 600, 5), 0, 100.5f);
    EXPECT_FALSE((flat->GetNodes().back().flags & QuadTreeNode::kNear) != 0);
}

TEST_F(QuadTree, TransitionsSplitCoarseNeighboursWithinOneTerrain)
{
    // Level 0 at x 48..64 borders level 2 at x 64..128 until that node is split.
    TerrainRenderer* flat = Terrain(0, Flat);
    flat->SelectLod(Vector3f(60, 0, 5), TerrainRenderer::CalculateDistanceFactor(60, 0.3f, 600, 5), 0, 1000);
    ASSERT_EQ(1u, Drawn(*flat).count(NodeKey(2, 1, 0)));
    flat->RenderStep2();
    const std::set<NodeKey> drawn = Drawn(*flat);
    EXPECT_EQ(0u, drawn.count(NodeKey(2, 1, 0)));
    for (const NodeKey& child : {NodeKey(1, 2, 0), NodeKey(1, 3, 0), NodeKey(1, 2, 1), NodeKey(1, 3, 1)})
        EXPECT_EQ(1u, drawn.count(child));
    // Edges towards a patch one level coarser are stitched (bit clear); the others stay full.
    const QuadTreeNode& fine = flat->GetNodes()[size_t(flat->GetTerrainData()->GetHeightmap().GetPatchIndex(3, 0, 0))];
    EXPECT_EQ(15 & ~2, flat->CalculateEdgeMask(fine));
    const QuadTreeNode& next = flat->GetNodes()[size_t(flat->GetTerrainData()->GetHeightmap().GetPatchIndex(2, 1, 1))];
    EXPECT_EQ(15 & ~4, flat->CalculateEdgeMask(next));
}

TEST_F(QuadTree, NoDrawnPatchBordersOneMoreThanALevelCoarserFromRandomViewpoints)
{
    TerrainRenderer* left = Terrain(0, Spiky);
    TerrainRenderer* right = Terrain(kSide - 1, Spiky);
    left->SetNeighbors(nullptr, nullptr, right, nullptr);
    right->SetNeighbors(left, nullptr, nullptr, nullptr);
    TerrainRenderer* both[] = {left, right};

    std::mt19937 random(124);
    std::uniform_real_distribution<float> across(-40.0f, 296.0f), along(-40.0f, 168.0f), above(20.0f, 300.0f);
    const float factor = TerrainRenderer::CalculateDistanceFactor(60, 0.3f, 600, 60);
    int forcedSplits = 0, acrossBorder = 0;
    for (int view = 0; view < 200; ++view)
    {
        const Vector3f camera(across(random), above(random), along(random));
        SCOPED_TRACE(testing::Message() << "camera " << camera.x << ", " << camera.y << ", " << camera.z);
        for (TerrainRenderer* renderer : both)
            renderer->SelectLod(camera, factor, 0, 1000);
        const size_t before = Drawn(*left).size() + Drawn(*right).size();
        for (TerrainRenderer* renderer : both)
            renderer->RenderStep2();
        forcedSplits += before != Drawn(*left).size() + Drawn(*right).size() ? 1 : 0;

        for (TerrainRenderer* renderer : both)
        {
            // Drawn patches tile the terrain exactly once.
            int covered = 0;
            for (const NodeKey& node : Drawn(*renderer))
                covered += 1 << (2 * std::get<0>(node));
            EXPECT_EQ(1 << (2 * kLevels), covered);

            for (const QuadTreeNode& node : renderer->GetNodes())
            {
                if (node.state != QuadTreeNode::kDrawn)
                    continue;
                static const int kStep[4][2] = {{-1, 0}, {1, 0}, {0, 1}, {0, -1}};
                for (const auto& step : kStep)
                {
                    TerrainRenderer* owner = nullptr;
                    QuadTreeNode* neighbor = renderer->GetNodeAndRenderer(node.x + step[0], node.y + step[1], node.level, owner);
                    if (neighbor == nullptr || neighbor->state != QuadTreeNode::kNotDrawn)
                        continue;
                    // Covered by a coarser patch: it must be the parent.
                    QuadTreeNode* parent = owner->GetNode(neighbor->x / 2, neighbor->y / 2, neighbor->level + 1);
                    ASSERT_NE(nullptr, parent);
                    EXPECT_EQ(int(QuadTreeNode::kDrawn), parent->state)
                        << "patch " << node.level << " (" << node.x << ", " << node.y << ") of terrain "
                        << (renderer == left ? "left" : "right");
                    acrossBorder += owner != renderer ? 1 : 0;
                }
            }
        }
    }
    // The viewpoints exercise the transition pass, also between the terrains.
    EXPECT_GT(forcedSplits, 20);
    EXPECT_GT(acrossBorder, 20);
}

TEST_F(QuadTree, ASplitNodeReturnsItsBufferAndTheNextNewNodeTakesItFirst)
{
    RecordingGfxDevice* device = new RecordingGfxDevice();
    SetGfxDevice(device);
    {
        TerrainRenderer* flat = Terrain(0, Flat);
        LogCapture log; // no shaders are registered here: the missing-shader error is expected
        const float factor = TerrainRenderer::CalculateDistanceFactor(60, 0.3f, 600, 5);
        IntermediateRenderers& queued = Quarn::GetScene().GetIntermediateRenderers();

        flat->SelectLod(Vector3f(40, 30, 40), factor, 0, 1000);
        flat->m_LightmapIndex = 7;
        flat->RenderStep3(nullptr, 0, false, nullptr);
        ASSERT_EQ(1u, queued.GetRendererCount());
        // The list reads the lightmap index as the renderer is added: it must be set by then.
        EXPECT_EQ(7, queued.GetSortInputs()[0].lightmapIndex);
        queued.GetSceneNodes()[0].renderer->Render(0, ChannelAssigns());
        VBO* rootBuffer = flat->GetNodes().back().mesh;
        ASSERT_NE(nullptr, rootBuffer);
        queued.Clear(0);

        // The root splits: its buffer goes to the free list, and the first child drawn takes it.
        flat->SelectLod(Vector3f(40, 0, 40), factor, 2, 1000);
        flat->RenderStep3(nullptr, 0, false, nullptr);
        EXPECT_EQ(nullptr, flat->GetNodes().back().mesh);
        EXPECT_EQ(std::vector<VBO*>{rootBuffer}, flat->GetFreeVBOs());
        ASSERT_EQ(4u, queued.GetRendererCount());
        queued.GetSceneNodes()[0].renderer->Render(0, ChannelAssigns());
        EXPECT_TRUE(flat->GetFreeVBOs().empty());
        int holders = 0;
        for (const QuadTreeNode& node : flat->GetNodes())
            holders += node.mesh == rootBuffer ? 1 : 0;
        EXPECT_EQ(1, holders);
        queued.Clear(0);
        m_Renderers.clear();
    }
    SetGfxDevice(nullptr);
    delete device;
}
