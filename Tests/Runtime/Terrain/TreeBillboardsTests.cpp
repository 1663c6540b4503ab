// The quads of far trees: corner offsets and cells for the prototype shapes, bounds, and the quad
// order of a leaf by the camera's view sector.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Terrain/TreeBillboards.h"
#include "Runtime/Terrain/TreeDatabase.h"
#include "Tests/Support/EngineBootstrap.h"
#include "Tests/Support/ProbeComponent.h"
#include "Tests/Support/RecordingGfxDevice.h"

namespace
{
// Holds a tree database filled by hand and one mesh that the billboard code writes into. Tests add
// trees, generate the quads, then read the vertex channels and indices back from the mesh.
class TreeBillboardsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The recording device is in place before the engine starts and is removed only after the
        // engine is gone, so the engine has a device for its whole life.
        SetGfxDevice(&m_Device);
        m_Engine = std::make_unique<ScopedEngine>(ProbeEngineOptions({}));
        m_Mesh = CreateObjectFromCode<Mesh>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    }
    void TearDown() override
    {
        m_Engine.reset();
        SetGfxDevice(nullptr);
    }
    // A prototype of the shape, and one unscaled white tree of it at the normalised position.
    int AddTree(float height, float visibleHeight, float width, const Vector3f& position, float scale = 1)
    {
        TreeDatabase::Prototype* prototype = new TreeDatabase::Prototype();
        prototype->treeHeight = height;
        prototype->treeVisibleHeight = visibleHeight;
        prototype->treeWidth = width;
        m_Trees.GetPrototypes().push_back(prototype);
        TreeInstance tree;
        tree.position = position;
        tree.widthScale = tree.heightScale = scale;
        tree.color = tree.lightmapColor = ColorRGBA32(255, 255, 255, 255);
        // Each call adds its own prototype, so the tree points at the one just pushed. The
        // returned value is the tree's place in the instance list, which is what a leaf stores.
        tree.index = int(m_Trees.GetPrototypes().size()) - 1;
        m_Trees.GetInstances().push_back(tree);
        return int(m_Trees.GetInstances().size()) - 1;
    }
    template<class T>
    std::vector<T> Channel(int channel) const
    {
        std::vector<T> values(size_t(m_Mesh->GetVertexCount()));
        // Vertex channels are read with a stride, so T has to be the type stored in that channel.
        // A wrong type would read neighbouring data.
        StrideIterator<T> it = m_Mesh->GetVertexData().MakeStrideIterator<T>(channel);
        for (T& value : values)
            value = *it, ++it;
        return values;
    }

    RecordingGfxDevice m_Device;
    std::unique_ptr<ScopedEngine> m_Engine;
    TreeDatabase m_Trees{nullptr};
    Mesh* m_Mesh = nullptr;
};
} // namespace

TEST_F(TreeBillboardsTest, QuadsSpanThePrototypePictureFromTheTreePosition)
{
    // Pivot at the bottom, 10 tall and 4 wide; and a wide one, 12 wide and 6 tall.
    const int tall = AddTree(10, 10, 4, Vector3f(0.5f, 0, 0.25f));
    const int wide = AddTree(6, 6, 12, Vector3f(0.25f, 0.5f, 0.5f), 2);
    // One picture area per prototype, as x, y, width and height. The quads' u runs from x to x +
    // width: 0.125 to 0.375 for the first and 0.5 to 0.875 for the second.
    const std::vector<RectT<float> > areas = {RectT<float>(0.125f, 0, 0.25f, 1), RectT<float>(0.5f, 0, 0.375f, 1)};
    // A tree's normalised position is multiplied by the terrain size and moved by the terrain
    // position. The tall tree lands at (0.5 * 64 + 100, 0 + 10, 0.25 * 32 + 0) = (132, 10, 8).
    TreeBillboards::GenerateBillboardMesh(*m_Mesh, m_Trees, {tall, wide}, Vector3f(100, 10, 0), Vector3f(64, 20, 32), areas, true);
    ASSERT_EQ(8, m_Mesh->GetVertexCount());
    const std::vector<Vector3f> positions = Channel<Vector3f>(kShaderChannelVertex);
    const std::vector<Vector2f> uvs = Channel<Vector2f>(kShaderChannelTexCoord0);
    const std::vector<Vector2f> offsets = Channel<Vector2f>(kShaderChannelTexCoord1);
    // All four vertices of a quad share the tree's world position, and the second texture
    // coordinate carries the corner's offset from it. The v coordinate is plus or minus half the
    // quad's scaled height: 5 for the tall tree, 12 for the wide one, whose offsets run from -6 to
    // 18.
    const struct
    {
        Vector3f world;
        Vector2f uv[4];
        Vector2f offset[4];
    } quads[] = {
        {Vector3f(132, 10, 8),
         {Vector2f(0.125f, -5), Vector2f(0.375f, -5), Vector2f(0.125f, 5), Vector2f(0.375f, 5)},
         {Vector2f(-2, 0), Vector2f(2, 0), Vector2f(-2, 10), Vector2f(2, 10)}},
        // M = 12: 3 of empty border below the base and 9 above it, all scaled by 2.
        {Vector3f(116, 20, 16),
         {Vector2f(0.5f, -12), Vector2f(0.875f, -12), Vector2f(0.5f, 12), Vector2f(0.875f, 12)},
         {Vector2f(-12, -6), Vector2f(12, -6), Vector2f(-12, 18), Vector2f(12, 18)}},
    };
    for (size_t q = 0; q < 2; ++q)
        for (size_t v = 0; v < 4; ++v)
        {
            SCOPED_TRACE(testing::Message() << "quad " << q << " vertex " << v);
            EXPECT_EQ(quads[q].world, positions[4 * q + v]);
            EXPECT_EQ(quads[q].uv[v], uvs[4 * q + v]);
            EXPECT_EQ(quads[q].offset[v], offsets[4 * q + v]);
        }
    EXPECT_EQ(ColorRGBA32(255, 255, 255, 255), Channel<ColorRGBA32>(kShaderChannelColor)[0]);
    // The tall tree's box (130..134, 10..20, 6..10) and the wide one's (104..128, 20..32, 4..28).
    EXPECT_EQ(Vector3f(104, 10, 4), m_Mesh->GetBounds().GetMin());
    // The box takes the tree's own height without the empty border of its picture: the wide tree
    // ends at 20 + 6 * 2 = 32, although its quad reaches 38.
    EXPECT_EQ(Vector3f(134, 32, 28), m_Mesh->GetBounds().GetMax());
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    m_Mesh->GetIndices(indices, 0);
    // Corners go bottom left, bottom right, top left, top right. The two triangles share the edge
    // between corners 1 and 2, and the second quad repeats the pattern with 4 added.
    EXPECT_EQ(std::vector<uint32_t>({0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7}), std::vector<uint32_t>(indices.begin(), indices.end()));
}

// The tree names prototype 3 while the database has no prototypes and the area list is empty. It
// must still take four vertices, because quad numbers are turned into vertex numbers by
// multiplying by 4.
TEST_F(TreeBillboardsTest, ATreeWithoutRenderDataStillGetsAQuad)
{
    TreeInstance tree;
    tree.index = 3;
    tree.widthScale = tree.heightScale = 1;
    m_Trees.GetInstances().push_back(tree);
    TreeBillboards::GenerateBillboardMesh(*m_Mesh, m_Trees, {0}, Vector3f(0, 0, 0), Vector3f(1, 1, 1), {}, true);
    EXPECT_EQ(4, m_Mesh->GetVertexCount());
    EXPECT_EQ(6, m_Mesh->GetTotalndexCount());
}

TEST_F(TreeBillboardsTest, LeavesOrderTheirQuadsAwayFromTheCameraSide)
{
    // Three trees along x, the middle one also farthest along z.
    const std::vector<int> leaf = {AddTree(1, 1, 1, Vector3f(0.5f, 0, 0.1f)), AddTree(1, 1, 1, Vector3f(0.2f, 0, 0.9f)),
                                   AddTree(1, 1, 1, Vector3f(0.8f, 0, 0.5f))};
    const AABB bounds(Vector3f(50, 0, 50), Vector3f(10, 10, 10));
    // Sectors form a 3 x 3 grid around the leaf's box, which spans 40 to 60 in x and z. The number
    // is column + 3 * row, with columns from west to east and rows from north to south, so a
    // south-west camera gives 0 + 3 * 2 = 6.
    const struct
    {
        Vector3f camera;
        int sector;
        std::vector<int> order;
    } cases[] = {
        {Vector3f(50, 100, 50), 4, {0, 1, 2}},  // over the leaf: as generated
        {Vector3f(100, 0, 50), 5, {1, 0, 2}},   // east: the westmost first
        {Vector3f(0, 0, 50), 3, {2, 0, 1}},     // west: the eastmost first
        {Vector3f(50, 0, 100), 1, {0, 2, 1}},   // north (+z): the southmost first
        {Vector3f(0, 0, 0), 6, {2, 1, 0}},      // south-west: the most north-east first
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.sector);
        ASSERT_EQ(c.sector, TreeBillboards::ViewSector(c.camera, bounds));
        // The quads farthest from the camera come first. From the south-west, x + z is 0.6, 1.1
        // and 1.3 for the three trees, which gives the order 2, 1, 0.
        EXPECT_EQ(c.order, TreeBillboards::SortedQuadOrder(m_Trees, leaf, c.sector));
    }

    // A new order rewrites the indices only.
    TreeBillboards::GenerateBillboardMesh(*m_Mesh, m_Trees, leaf, Vector3f(0, 0, 0), Vector3f(100, 10, 100), {}, true);
    const std::vector<Vector3f> before = Channel<Vector3f>(kShaderChannelVertex);
    TreeBillboards::SetQuadIndices(*m_Mesh, {2, 0, 1});
    EXPECT_EQ(before, Channel<Vector3f>(kShaderChannelVertex));
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    m_Mesh->GetIndices(indices, 0);
    ASSERT_EQ(18u, indices.size());
    // Quad 2 is drawn first, so its vertices 8 to 11 fill the first six indices, and quad 0 starts
    // at index 6.
    EXPECT_EQ(8u, indices[0]);
    EXPECT_EQ(11u, indices[5]);
    EXPECT_EQ(0u, indices[6]);
}
