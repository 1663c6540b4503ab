// Dynamic batching on real 2.0 and 3.0 contexts: meshes moved to world space on the CPU and drawn
// from one chunk show the same pixels as the meshes drawn one by one with their world matrices.
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Tests/Support/GfxDeviceGLESFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using QuarnTest::RGBA8;

class BatchingGLESTests : public QuarnTest::GfxDeviceGLESFixture
{
protected:
    std::vector<RGBA8> Picture()
    {
        std::vector<RGBA8> pixels;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                pixels.push_back(ReadPixel(x, y));
        return pixels;
    }
};

TEST_P(BatchingGLESTests, TwoBatchedQuadsShowTheSamePixelsAsTwoDraws)
{
    // One quad in local space, placed twice; the two places overlap the screen's pixel grid unevenly.
    // Like every vertex buffer, the data carries 16 bytes of slack the transform kernels may read.
    std::vector<float> xyz = {0, 0, 0, 0.4f, 0, 0, 0.4f, 0.55f, 0, 0, 0.55f, 0, 0, 0, 0, 0};
    const std::vector<uint16_t> indices = {0, 1, 2, 0, 2, 3};
    VertexBufferData vertices;
    vertices.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    vertices.streams[0].channelMask = 1u << kShaderChannelVertex;
    vertices.streams[0].stride = 12;
    vertices.buffer = reinterpret_cast<uint8_t*>(xyz.data());
    vertices.vertexCount = 4;
    IndexBufferData indexData;
    indexData.indices = indices.data();
    indexData.count = 6;
    Matrix4x4f places[2];
    places[0].SetIdentity();
    places[0].Get(0, 3) = -0.83f;
    places[0].Get(1, 3) = -0.61f;
    places[1].SetIdentity();
    places[1].Get(0, 0) = 1.5f;
    places[1].Get(0, 3) = 0.12f;
    places[1].Get(1, 3) = 0.27f;

    auto program = MakeColorProgram();
    UseProgram(*program, 0, 1, 0, 1);
    const ChannelAssigns& channels = *program->output.GetChannelAssigns();
    VBO* vbo = Device().CreateVBO();
    vbo->UpdateVertexData(vertices);
    vbo->UpdateIndexData(indexData);
    ClearTo(0, 0, 0, 1);
    for (const Matrix4x4f& place : places)
    {
        Device().SetWorldMatrix(place.GetPtr());
        vbo->DrawVBO(channels, 0, 6, kPrimitiveTriangles, 0, 4);
    }
    const std::vector<RGBA8> separate = Picture();
    Device().DeleteVBO(vbo);

    IdentityMatrices();
    ClearTo(0, 0, 0, 1);
    Device().GetFrameStats().ResetFrame();
    ASSERT_TRUE(Device().BeginDynamicBatching(channels, 1u << kShaderChannelVertex, 8, 12, kPrimitiveTriangles));
    for (const Matrix4x4f& place : places)
        Device().DynamicBatchMesh(place, vertices, 0, 4, indexData, 0, 6);
    Device().EndDynamicBatching(TransformType(0));
    const std::vector<RGBA8> batched = Picture();

    EXPECT_EQ(batched, separate);
    // Both quads show: the pictures are not trivially equal.
    EXPECT_EQ(ReadPixel(5, 10), (RGBA8{0, 255, 0, 255}));
    EXPECT_EQ(ReadPixel(20, 22), (RGBA8{0, 255, 0, 255}));
    EXPECT_EQ(ReadPixel(16, 2), (RGBA8{0, 0, 0, 255}));
    const GfxDeviceStats& stats = Device().GetFrameStats();
    EXPECT_EQ(stats.GetBatchStats().batches, 1);
    EXPECT_EQ(stats.GetBatchStats().batchedCalls, 2);
    EXPECT_EQ(stats.GetBatchStats().batchedTris, 4);
    EXPECT_EQ(stats.GetBatchStats().batchedVerts, 8);
    EXPECT_EQ(stats.GetDrawStats().calls, 1);
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
}

INSTANTIATE_TEST_SUITE_P(GLES, BatchingGLESTests, QuarnTest::AllGLESVersions(), QuarnTest::GLESVersionName);
} // namespace
