// CPU skinning jobs on both OpenGL ES devices: the jobs write straight into the mapped vertex
// buffer of a mesh, and the next draw shows the skinned mesh.
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/SkinMeshInfo.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Tests/Support/GfxDeviceGLESFixture.h"
#include "Tests/Support/TestSkinningJob.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using QuarnTest::RGBA8;

class SkinningJobsGLESTests : public QuarnTest::GfxDeviceGLESFixture
{
protected:
    void SetUp() override
    {
        GfxDeviceGLESFixture::SetUp();
        CreateJobScheduler();
        SetSkinMeshJob(&QuarnTest::TestSkinningJob);
        QuarnTest::g_TestSkinningJobRuns = 0;
    }
    void TearDown() override
    {
        SetSkinMeshJob(nullptr);
        DestroyJobScheduler();
        GfxDeviceGLESFixture::TearDown();
    }
};

TEST_P(SkinningJobsGLESTests, TheDrawShowsTheMeshTheJobsSkinnedIntoTheMappedBuffer)
{
    // A quad over the left half; its left edge follows bone 0, its right edge bone 1. Bone 0
    // moves right by the quad's width and bone 1 by half of it: the skinned quad covers x 0..0.5
    // in clip space, pixels 16..23.
    VBO* vbo = MakeQuads({{-1, -1, 0, 1, 0}}, false, kStreamDynamic);
    const float positions[12] = {-1, -1, 0, 0, -1, 0, 0, 1, 0, -1, 1, 0};
    const int32_t bones[4] = {0, 1, 1, 0};
    SkinMeshInfo info;
    info.bonesPerVertex = 1;
    info.influences = bones;
    info.boneCount = 2;
    info.sourceVertices = positions;
    info.sourceStride = info.destinationStride = 12;
    info.vertexCount = 4;
    info.Allocate();
    for (int b = 0; b < 2; ++b)
    {
        info.boneMatrices[b].SetIdentity();
        info.boneMatrices[b].Get(0, 3) = b == 0 ? 1.0f : 0.5f;
    }
    Device().BeginSkinning(1);
    ASSERT_TRUE(Device().SkinMesh(info, vbo));
    Device().EndSkinning();
    EXPECT_EQ(QuarnTest::g_TestSkinningJobRuns.load(), 1);

    ClearTo(0, 0, 0, 1);
    auto program = MakeColorProgram();
    UseProgram(*program, 1, 0, 0, 1);
    IdentityMatrices();
    vbo->DrawVBO(*program->output.GetChannelAssigns(), 0, 6, kPrimitiveTriangles, 0, 4);
    for (int x : {0, 15, 24, 31})
        EXPECT_EQ(ReadPixel(x, 10), (RGBA8{0, 0, 0, 255})) << x;
    for (int x : {16, 23})
        EXPECT_EQ(ReadPixel(x, 10), (RGBA8{255, 0, 0, 255})) << x;
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);
    Device().DeleteVBO(vbo);
}

INSTANTIATE_TEST_SUITE_P(GLES, SkinningJobsGLESTests, QuarnTest::AllGLESVersions(), QuarnTest::GLESVersionName);
} // namespace
