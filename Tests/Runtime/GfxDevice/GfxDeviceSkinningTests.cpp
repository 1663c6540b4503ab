// The device's CPU skinning jobs: one job group per BeginSkinning..EndSkinning, each job writing
// into its buffer's mapped stream, the buffers unmapped only after the whole group; run with
// worker threads (also under the thread sanitizer).
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/SkinMeshInfo.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RecordingGfxDevice.h"
#include "Tests/Support/TestSkinningJob.h"

namespace
{
// An even count, so the two bones, which alternate by vertex, get 32 vertices each.
const int kVertices = 64;

// Provides the scheduler and the registered job that SkinMesh depends on, and owns the source
// arrays. The records only point into m_Positions and m_BoneIndices, so these must stay unchanged
// while a group runs.
class GfxDeviceSkinningTests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CreateJobScheduler();
        SetSkinMeshJob(&QuarnTest::TestSkinningJob);
        // The run counter is global, so it is set back for each test.
        QuarnTest::g_TestSkinningJobRuns = 0;
        for (int v = 0; v < kVertices; ++v)
        {
            // Vertex v lies at (v, v / 2, -1), for example vertex 63 at (63, 31.5, -1). Such
            // values are exact in float, which lets the tests compare with EXPECT_EQ.
            m_Positions.insert(m_Positions.end(), {float(v), float(v) * 0.5f, -1.0f});
            m_BoneIndices.push_back(v % 2);
        }
    }
    void TearDown() override
    {
        // The job and the scheduler go before the buffers are deleted, so no worker is left that
        // could write into them.
        SetSkinMeshJob(nullptr);
        DestroyJobScheduler();
        for (VBO* vbo : m_VBOs)
            m_Device.DeleteVBO(vbo);
    }

    // A buffer of kVertices positions in stream 0, CPU-writable unless `mappable` is false.
    RecordingVBO* MakeVBO(bool mappable)
    {
        RecordingVBO* vbo = static_cast<RecordingVBO*>(m_Device.CreateVBO());
        m_VBOs.push_back(vbo);
        // A stream without CPU access cannot be mapped, which is what makes SkinMesh refuse the
        // buffer.
        vbo->SetVertexStreamMode(0, mappable ? kStreamDynamic : kStreamNoCpuAccess);
        // Zeros mark a buffer no job has written to; the tests of refused meshes read them back.
        std::vector<float> zeros(kVertices * 3, 0.0f);
        VertexBufferData data;
        data.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
        data.streams[0].channelMask = 1u << kShaderChannelVertex;
        data.streams[0].stride = 12;
        // This array ends with the function, so the pointer in data is good for the
        // UpdateVertexData call and no longer.
        data.buffer = reinterpret_cast<uint8_t*>(zeros.data());
        data.bufferSize = zeros.size() * sizeof(float);
        data.vertexCount = kVertices;
        vbo->UpdateVertexData(data);
        return vbo;
    }

    // One bone per vertex: bone 0 moves by (offset, 0, 0), bone 1 by (0, offset, 0).
    SkinMeshInfo MakeInfo(float offset)
    {
        SkinMeshInfo info;
        info.bonesPerVertex = 1;
        info.influences = m_BoneIndices.data();
        info.boneCount = 2;
        info.sourceVertices = m_Positions.data();
        info.sourceStride = info.destinationStride = 12;
        info.vertexCount = kVertices;
        // Allocate comes after boneCount is set and before the loop writes the two matrices, which
        // need the storage.
        info.Allocate();
        for (int b = 0; b < 2; ++b)
        {
            info.boneMatrices[b].SetIdentity();
            // Column 3 holds the translation, so row b moves bone b along axis b.
            info.boneMatrices[b].Get(b, 3) = offset;
        }
        return info;
    }

    // Reads the stream as packed floats: vertex 62, component 1 is float 62 * 3 + 1 = 187. Call it
    // only when no job may still be writing, that is, after EndSkinning.
    static float At(RecordingVBO* vbo, int vertex, int component)
    {
        return reinterpret_cast<const float*>(vbo->GetStreamBuffer(0))[vertex * 3 + component];
    }

    RecordingGfxDevice m_Device;
    std::vector<VBO*> m_VBOs;
    std::vector<float> m_Positions;
    std::vector<int32_t> m_BoneIndices;
};

TEST_F(GfxDeviceSkinningTests, JobsWriteIntoMappedBuffersThatStayMappedUntilTheGroupEnds)
{
    // With no worker threads the jobs could not overlap this thread, and the mapping rule would go
    // untested.
    ASSERT_GT(GetJobScheduler()->GetThreadCount(), 0);
    const int kMeshes = 12;
    std::vector<RecordingVBO*> vbos;
    m_Device.BeginSkinning(kMeshes);
    for (int m = 0; m < kMeshes; ++m)
    {
        vbos.push_back(MakeVBO(true));
        // Each mesh has its own offset, so output that lands in the wrong buffer would show.
        EXPECT_TRUE(m_Device.SkinMesh(MakeInfo(float(m + 1)), vbos.back()));
        // The mapping has to outlast the call, because the job may still be writing through it.
        EXPECT_TRUE(vbos.back()->IsVertexStreamMapped(0));
    }
    m_Device.EndSkinning();
    // EndSkinning waits for the group, so the count is final here.
    EXPECT_EQ(QuarnTest::g_TestSkinningJobRuns.load(), kMeshes);
    for (int m = 0; m < kMeshes; ++m)
    {
        EXPECT_FALSE(vbos[size_t(m)]->IsVertexStreamMapped(0));
        for (int v : {0, 1, 62, 63})
        {
            const float offset = float(m + 1);
            // For mesh 0 the offset is 1. Vertex 62 follows bone 0 and reads x = 62 + 1 = 63 with
            // y = 31; vertex 63 follows bone 1 and reads x = 63 with y = 31.5 + 1 = 32.5.
            EXPECT_EQ(At(vbos[size_t(m)], v, 0), float(v) + (v % 2 == 0 ? offset : 0.0f)) << m << " " << v;
            EXPECT_EQ(At(vbos[size_t(m)], v, 1), float(v) * 0.5f + (v % 2 == 1 ? offset : 0.0f)) << m << " " << v;
            EXPECT_EQ(At(vbos[size_t(m)], v, 2), -1.0f);
        }
    }
}

TEST_F(GfxDeviceSkinningTests, AnUnmappableBufferSubmitsNoJob)
{
    RecordingVBO* unmappable = MakeVBO(false);
    RecordingVBO* mappable = MakeVBO(true);
    m_Device.BeginSkinning(2);
    // The refusal must neither submit a job nor spoil the group: the next mesh is accepted and the
    // run count ends at 1.
    EXPECT_FALSE(m_Device.SkinMesh(MakeInfo(1.0f), unmappable));
    EXPECT_FALSE(unmappable->IsVertexStreamMapped(0));
    EXPECT_TRUE(m_Device.SkinMesh(MakeInfo(2.0f), mappable));
    m_Device.EndSkinning();
    EXPECT_EQ(QuarnTest::g_TestSkinningJobRuns.load(), 1);
    EXPECT_EQ(At(unmappable, 0, 0), 0.0f);
    EXPECT_EQ(At(mappable, 0, 0), 2.0f);
}

TEST_F(GfxDeviceSkinningTests, WithoutABufferTheRecordsOwnDestinationIsWritten)
{
    std::vector<float> out(kVertices * 3, 0.0f);
    m_Device.BeginSkinning(1);
    SkinMeshInfo info = MakeInfo(3.0f);
    // With no buffer to map, the destination must be set in the record, and the array has to live
    // until EndSkinning returns.
    info.destinationVertices = out.data();
    EXPECT_TRUE(m_Device.SkinMesh(info, nullptr));
    m_Device.EndSkinning();
    EXPECT_EQ(out[0], 3.0f);
    // Element 4 is the y of vertex 1, which follows bone 1 and so moves from 0.5 by 3.
    EXPECT_EQ(out[4], 0.5f + 3.0f);
}

TEST_F(GfxDeviceSkinningTests, MoreMeshesThanReservedAreRefusedRatherThanMovingRunningRecords)
{
    LogCapture log;
    m_Device.BeginSkinning(1);
    EXPECT_TRUE(m_Device.SkinMesh(MakeInfo(1.0f), MakeVBO(true)));
    RecordingVBO* extra = MakeVBO(true);
    // One record was reserved and is taken. Making room for another could move a record that a
    // running job is reading, so this mesh is turned away and its buffer stays unmapped.
    EXPECT_FALSE(m_Device.SkinMesh(MakeInfo(1.0f), extra));
    EXPECT_FALSE(extra->IsVertexStreamMapped(0));
    m_Device.EndSkinning();
    EXPECT_EQ(QuarnTest::g_TestSkinningJobRuns.load(), 1);
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"SkinMesh: more meshes than the 1 BeginSkinning reserved"});
}

TEST_F(GfxDeviceSkinningTests, WithoutARegisteredJobRecordsAreRefusedAndBuffersLeftUnmapped)
{
    // Takes back the job that SetUp registered.
    SetSkinMeshJob(nullptr);
    RecordingVBO* vbo = MakeVBO(true);
    m_Device.BeginSkinning(1);
    EXPECT_FALSE(m_Device.SkinMesh(MakeInfo(5.0f), vbo));
    EXPECT_FALSE(vbo->IsVertexStreamMapped(0));
    m_Device.EndSkinning();
    // Skinning would have left x = 63 in this vertex, so 0 shows that the initial content is
    // untouched.
    EXPECT_EQ(At(vbo, 63, 0), 0.0f);
}
} // namespace
