// Batch sorting: records layered by overlap, grouped by material and texture within a layer,
// undrawable records left out, and the runs that become sub-meshes.

#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Filters/Mesh/VertexData.h"
#include "Runtime/UI/Batching.h"
#include "Runtime/UI/CanvasData.h"
#include "Runtime/UI/UIVertex.h"

using UI::UIInstruction;

namespace
{
UIInstruction Record(int material, Rectf rect, int vertexCount = 4, int texture = 0)
{
    UIInstruction record;
    record.material = material;
    record.texture = texture;
    record.canvasRect = rect;
    record.vertexCount = vertexCount;
    return record;
}

std::vector<int> BatchDepths(const std::vector<UIInstruction>& records)
{
    std::vector<UI::DepthSortEntry> entries(records.size());
    UI::PrepareDepthEntries(records.data(), int(records.size()), entries.data());
    std::vector<int> depths;
    for (const UI::DepthSortEntry& entry : entries)
        depths.push_back(entry.batchDepth);
    return depths;
}
} // namespace

// Layers by overlap: same material and texture share the layer of what they overlap, others go one
// above; touching counts as overlap; records without material or vertices draw nothing and push
// nothing up.
TEST(BatchingTest, BatchDepthsFollowOverlap)
{
    const Rectf left(0, 0, 10, 10);
    const Rectf middle(20, 0, 10, 10);
    const Rectf right(40, 0, 10, 10);
    const Rectf wide(0, 0, 50, 10);
    struct Case
    {
        const char* name;
        std::vector<UIInstruction> records;
        std::vector<int> depths;
    } cases[] = {
        {"image, text, image apart", {Record(1, left), Record(2, middle), Record(1, right)}, {0, 0, 0}},
        {"image, text, image overlapping", {Record(1, wide), Record(2, wide), Record(1, wide)}, {0, 1, 2}},
        {"same material overlapping", {Record(1, wide), Record(1, wide)}, {0, 0}},
        {"touching edges overlap", {Record(1, left), Record(2, Rectf(10, 0, 5, 5))}, {0, 1}},
        {"different texture counts as different", {Record(1, wide, 4, 7), Record(1, wide, 4, 8)}, {0, 1}},
        {"no material, then no vertices", {Record(0, wide), Record(2, wide, 0), Record(1, wide)}, {-1, -1, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BatchDepths(c.records), c.depths);
    }

    // Past one group of 16 records the group unions must not hide an overlap.
    std::vector<UIInstruction> many;
    for (int i = 0; i < 40; ++i)
        many.push_back(Record(1 + i % 2, Rectf(float(i) * 20, 0, 10, 10)));
    many.push_back(Record(3, Rectf(37 * 20, 0, 1, 1)));
    const std::vector<int> depths = BatchDepths(many);
    EXPECT_EQ(depths.back(), 1);
    EXPECT_EQ(depths[39], 0);
}

// Sorting puts records of one layer together by material, so the two images of the first case
// become one run and the text another; overlapping, they stay three runs in hierarchy order.
TEST(BatchingTest, SortingAndRunsMergeWhatMayBeMerged)
{
    struct Case
    {
        const char* name;
        std::vector<UIInstruction> records;
        std::vector<int> runMaterials;
        std::vector<int> runVertices;
    } cases[] = {
        {"apart", {Record(5, Rectf(0, 0, 1, 1)), Record(2, Rectf(5, 0, 1, 1), 80), Record(5, Rectf(9, 0, 1, 1))}, {2, 5}, {80, 8}},
        {"overlapping", {Record(5, Rectf(0, 0, 9, 9)), Record(2, Rectf(0, 0, 9, 9), 80), Record(5, Rectf(0, 0, 9, 9))}, {5, 2, 5}, {4, 80, 4}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<UIInstruction> sorted(c.records.size());
        const unsigned copied = UI::SortForBatching(c.records.data(), int(c.records.size()), sorted.data());
        dynamic_array<UI::BatchInstructions> batches(kMemTempAlloc);
        UI::PrepareBatches(sorted.data(), sorted.data() + copied, batches);
        std::vector<int> materials, vertices;
        for (const UI::BatchInstructions& batch : batches)
        {
            materials.push_back(batch.first->material);
            vertices.push_back(batch.vertexCount);
            EXPECT_TRUE(batch.isGeometry);
        }
        EXPECT_EQ(materials, c.runMaterials);
        EXPECT_EQ(vertices, c.runVertices);
    }

    // A placeholder is a run of its own even between records of one material; undrawable records
    // are not copied.
    UIInstruction placeholder = Record(0, Rectf(0, 0, 9, 9), 0);
    placeholder.isCanvas = true;
    const std::vector<UIInstruction> records = {Record(5, Rectf(0, 0, 9, 9)), placeholder, Record(0, Rectf(0, 0, 9, 9)),
                                                Record(5, Rectf(0, 0, 9, 9))};
    std::vector<UIInstruction> sorted(records.size());
    const unsigned copied = UI::SortForBatching(records.data(), int(records.size()), sorted.data());
    EXPECT_EQ(copied, 3u);
    dynamic_array<UI::BatchInstructions> batches(kMemTempAlloc);
    UI::PrepareBatches(sorted.data(), sorted.data() + copied, batches);
    ASSERT_EQ(batches.size(), 3u);
    EXPECT_FALSE(batches[1].isGeometry);
    EXPECT_EQ(batches[1].count, 1);
}

// Batched meshes take the canvas vertices in one interleaved stream of the default channel layout:
// the vertex record must be exactly that stream's vertex.
TEST(BatchingTest, UIVertexIsTheDefaultInterleavedVertex)
{
    VertexDataInfo info;
    const VertexStreamsLayout oneStream = {{kShaderChannelsAll, 0, 0, 0}};
    info.UpdateStreams(kShaderChannelsAll, 1, oneStream, kVertexChannelsDefault);
    EXPECT_EQ(info.GetStream(0).stride, sizeof(UI::UIVertex));
    const struct
    {
        int channel;
        size_t offset;
    } fields[] = {{kShaderChannelVertex, offsetof(UI::UIVertex, position)}, {kShaderChannelNormal, offsetof(UI::UIVertex, normal)},
                  {kShaderChannelColor, offsetof(UI::UIVertex, color)},     {kShaderChannelTexCoord0, offsetof(UI::UIVertex, uv0)},
                  {kShaderChannelTexCoord1, offsetof(UI::UIVertex, uv1)},   {kShaderChannelTangent, offsetof(UI::UIVertex, tangent)}};
    for (const auto& field : fields)
    {
        SCOPED_TRACE(field.channel);
        EXPECT_EQ(info.GetChannel(field.channel).stream, 0);
        EXPECT_EQ(info.GetChannel(field.channel).offset, field.offset);
    }
}
