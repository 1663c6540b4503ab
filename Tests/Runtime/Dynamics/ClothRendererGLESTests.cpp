// The cloth renderer drawing a hanging cloth on the real OpenGL ES 2.0 and 3.0 devices: the pixels
// it paints are those the simulated triangles cover.

#include <gtest/gtest.h>

#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Tests/Runtime/Dynamics/ClothTestFixture.h"
#include "Tests/Support/GfxDeviceGLESFixture.h"

namespace
{
using QuarnTest::RGBA8;

class ClothRendererGLESTest : public ClothFixture,
                              public ::testing::WithParamInterface<QuarnTest::GLESVersion>,
                              protected QuarnTest::GfxDeviceGLESHarness
{
protected:
    void SetUp() override
    {
        ClothFixture::SetUp();
        ASSERT_TRUE(GfxDeviceGLESHarness::SetUp(GetParam())) << GetError();
    }
    // The renderer gives its buffer back to the device that made it.
    void TearDown() override
    {
        if (m_Drawn != nullptr)
            DestroyObjectHighLevel(m_Drawn);
        GfxDeviceGLESHarness::TearDown();
        SetGfxDevice(&this->PhysicsFixture::m_Device);
        ClothFixture::TearDown();
    }

    // Whether the clip-space point lies in one of the cloth's drawn triangles (seen along z).
    static bool Covered(const Quarn::InteractiveCloth& cloth, float x, float y)
    {
        const dynamic_array<Vector3f>& v = cloth.GetVerticesForRendering();
        const ClothIndexArray& indices = cloth.GetIndicesForRendering();
        for (uint32_t t = 0; t + 2 < cloth.GetNumIndicesForRendering(); t += 3)
        {
            const Vector3f& a = v[indices[t]];
            const Vector3f& b = v[indices[t + 1]];
            const Vector3f& c = v[indices[t + 2]];
            const float d1 = (x - b.x) * (a.y - b.y) - (a.x - b.x) * (y - b.y);
            const float d2 = (x - c.x) * (b.y - c.y) - (b.x - c.x) * (y - c.y);
            const float d3 = (x - a.x) * (c.y - a.y) - (c.x - a.x) * (y - a.y);
            const bool negative = d1 < 0 || d2 < 0 || d3 < 0, positive = d1 > 0 || d2 > 0 || d3 > 0;
            if (!(negative && positive))
                return true;
        }
        return false;
    }

    Quarn::GameObject* m_Drawn = nullptr;
};

TEST_P(ClothRendererGLESTest, PaintsWhereTheSimulatedTrianglesAre)
{
    const float size = 1.0F;
    ClothGridOptions options;
    options.size = size;
    ClothGrid grid = BuildClothGrid(options);
    // Held at y = 0.8: hanging, it spans the upper middle of clip space (up and down differ).
    Quarn::InteractiveCloth& cloth = NewHangingCloth(grid, size, 0.8F);
    m_Drawn = &cloth.GetGameObject();
    ClothRenderer& renderer = AddRenderer(cloth);
    RunSteps(100);

    std::unique_ptr<Program> program = MakeColorProgram();
    ClearTo(0, 0, 0, 1);
    UseProgram(*program, 1, 1, 1, 1);
    renderer.Render(0, *program->output.GetChannelAssigns());
    EXPECT_EQ(QuarnTest::TakeGLError(), 0u);

    // Pixels whose centre and corners agree; those on an edge are left out.
    int inside = 0, outside = 0;
    const float pixel = 2.0F / float(kSize);
    for (int py = 0; py < kSize; ++py)
        for (int px = 0; px < kSize; ++px)
        {
            const float x = -1.0F + (float(px) + 0.5F) * pixel, y = -1.0F + (float(py) + 0.5F) * pixel;
            int covered = 0;
            for (float dx : {-0.5F, 0.0F, 0.5F})
                for (float dy : {-0.5F, 0.0F, 0.5F})
                    covered += Covered(cloth, x + dx * pixel, y + dy * pixel) ? 1 : 0;
            if (covered != 0 && covered != 9)
                continue;
            const RGBA8 expected = covered == 9 ? RGBA8{255, 255, 255, 255} : RGBA8{0, 0, 0, 255};
            EXPECT_EQ(ReadPixel(px, py), expected) << px << ", " << py;
            (covered == 9 ? inside : outside) += 1;
        }
    EXPECT_GT(inside, 100);
    EXPECT_GT(outside, 100);
}

INSTANTIATE_TEST_SUITE_P(GLES, ClothRendererGLESTest, QuarnTest::AllGLESVersions(), QuarnTest::GLESVersionName);
} // namespace
