// Light halos on the recording device: the strip one halo writes, the fade near the camera plane,
// the per-camera limit and layer test, handles, and the light that drives its halo.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/HaloManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/VBO.h"
#include "Tests/Runtime/Camera/LightTestSupport.h"

namespace
{
// Registers its own HaloManager in the context, so a Light that switches its halo on writes into
// the same list that the tests read through m_Halos.
class HaloManagerTest : public LightEffectsTest
{
protected:
    void SetUp() override
    {
        LightEffectsTest::SetUp();
        m_Halos = &Make<HaloManager>(ClassID_HaloManager);
        m_Halos->AwakeFromLoad(kDefaultAwakeFromLoad);
        SetManagerPtrInContext(kHaloManager, m_Halos);
    }
    void TearDown() override
    {
        // The slot is emptied before the base teardown, so whatever still runs there finds no
        // manager to look up.
        SetManagerPtrInContext(kHaloManager, nullptr);
        LightEffectsTest::TearDown();
    }
    static void AddHaloShader() { AddAdditiveShader("Hidden/Internal-Halo"); }
    // Runs one halo through WriteHaloStrips with the identity matrix. Positions therefore come out
    // in the space they went in, which is camera space: points in front of the camera have a
    // negative z. The result is empty when the halo was skipped.
    static std::vector<HaloManager::Vertex> Strip(const HaloManager::Halo& halo, unsigned cullingMask = ~0u)
    {
        // WriteHaloStrips writes through a bare pointer, so room for the whole halo has to exist
        // before the call.
        std::vector<HaloManager::Vertex> out(HaloManager::kVerticesPerHalo);
        const int written = HaloManager::WriteHaloStrips(&halo, 1, Matrix4x4f::identity, cullingMask, out.data());
        // The returned count is in halos, not vertices: 1 keeps 21 vertices, 0 leaves an empty
        // vector.
        out.resize(size_t(written) * HaloManager::kVerticesPerHalo);
        return out;
    }

    HaloManager* m_Halos = nullptr;
};

TEST_F(HaloManagerTest, OneHaloWritesTheFanAsAStripAroundItsCentre)
{
    HaloManager::Halo halo;
    halo.position = Vector3f(1, 2, -10);
    halo.size = 3;
    halo.color = ColorRGBA32(200, 100, 50, 255);
    const std::vector<HaloManager::Vertex> strip = Strip(halo);
    ASSERT_EQ(strip.size(), 21u);

    // Offsets from the centre in units of the size, and the texture coordinate.
    struct Point { float dx, dy, u, v; };
    // The nine points form a 3 × 3 grid. Both texture coordinates follow from the offset as
    // (offset + 1) / 2: the left edge has dx = -1 and u = 0, the centre 0.5, the right edge 1.
    const Point c{0, 0, 0.5f, 0.5f}, l{-1, 0, 0, 0.5f}, bl{-1, -1, 0, 0}, b{0, -1, 0.5f, 0}, br{1, -1, 1, 0},
        r{1, 0, 1, 0.5f}, tr{1, 1, 1, 1}, t{0, 1, 0.5f, 1}, tl{-1, 1, 0, 1};
    // Each real triangle is a rim point, the centre and the next rim point, such as l, c, bl. The
    // triples between them, such as c, bl, c, use the centre twice and have no area. Nine rim
    // entries, with l at both ends, give eight triangles. The doubled centre at both ends lets the
    // strip of another halo follow in the same chunk, joined by triangles without area.
    const Point order[21] = {c, c, l, c, bl, c, b, c, br, c, r, c, tr, c, t, c, tl, c, l, c, c};
    for (int i = 0; i < 21; ++i)
    {
        SCOPED_TRACE(i);
        const bool centre = order[i].u == 0.5f && order[i].v == 0.5f;
        // Position is centre + size × offset, so the left rim lies at x = 1 - 3 = -2 and the right
        // one at 4.
        EXPECT_FLOAT_EQ(strip[i].position.x, 1 + 3 * order[i].dx);
        EXPECT_FLOAT_EQ(strip[i].position.y, 2 + 3 * order[i].dy);
        // The centre is pulled toward the camera by a third of the size.
        EXPECT_FLOAT_EQ(strip[i].position.z, centre ? -10 + 3 * 0.333f : -10.0f);
        EXPECT_EQ(strip[i].u, order[i].u);
        EXPECT_EQ(strip[i].v, order[i].v);
        EXPECT_EQ(strip[i].color, halo.color);
    }
}

// The cases fit a fade that rises linearly from 0 at one size in front of the camera to 1 at two
// sizes. For size 2 and depth -3 that is (3 - 2) / 2 = 0.5. Colour bytes are then scaled as byte ×
// (k + 1) >> 8, alpha too: 200 × 129 >> 8 = 100 and 255 × 129 >> 8 = 128. With k = 0 even 255 × 1
// >> 8 gives 0, and k = 255 leaves a byte as it was.
TEST_F(HaloManagerTest, FadesNearTheCameraPlaneAndSkipsHalosTooCloseOrOnOtherLayers)
{
    struct Case
    {
        float depth;
        unsigned layers;
        bool drawn;
        ColorRGBA32 color;
    };
    // Size 2: full colour at depth -4 and beyond, black at -2, skipped above -2.
    const Case cases[] = {
        {-10.0f, 1, true, ColorRGBA32(200, 100, 40, 255)},
        {-4.0f, 1, true, ColorRGBA32(200, 100, 40, 255)},
        // k = int(127.5 + 0.5) = 128: bytes × 129 >> 8.
        {-3.0f, 1, true, ColorRGBA32(100, 50, 20, 128)},
        {-2.0f, 1, true, ColorRGBA32(0, 0, 0, 0)},
        {-1.999f, 1, false, ColorRGBA32()},
        {5.0f, 1, false, ColorRGBA32()},
        {-10.0f, 0, false, ColorRGBA32()},
        {-10.0f, 4, false, ColorRGBA32()},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(testing::Message() << test.depth << " layers " << test.layers);
        HaloManager::Halo halo;
        halo.position = Vector3f(0, 0, test.depth);
        halo.size = 2;
        halo.color = ColorRGBA32(200, 100, 40, 255);
        halo.layers = test.layers;
        // Mask 3 has bits 0 and 1 set. Layers 1 shares a bit with it; layers 4 and layers 0 share
        // none, so those halos are skipped even at full depth.
        const std::vector<HaloManager::Vertex> strip = Strip(halo, 3u);
        ASSERT_EQ(strip.size(), test.drawn ? 21u : 0u);
        // A skipped halo leaves the strip empty, and strip[0] must not be read then.
        if (test.drawn)
        {
            EXPECT_EQ(strip[0].color, test.color);
        }
    }
}

// A new handle is the last list entry's handle plus one, so the number of a deleted last halo is
// given out again. Code that keeps a handle after deleting it can end up addressing another halo.
TEST_F(HaloManagerTest, HandlesCountOnFromTheLastHaloAndUnknownHandlesChangeNothing)
{
    EXPECT_EQ(m_Halos->AddHalo(), 1);
    EXPECT_EQ(m_Halos->AddHalo(), 2);
    EXPECT_EQ(m_Halos->AddHalo(), 3);
    const HaloManager::Halo fresh = m_Halos->GetHalos()[0];
    EXPECT_EQ(fresh.color, ColorRGBA32(0, 0, 0, 255));
    EXPECT_EQ(fresh.size, 1.0f);
    EXPECT_EQ(fresh.layers, 1u);

    // Deleting 2 leaves 1 and 3, so the next handle is 3 + 1 = 4 and the gap at 2 stays. Deleting
    // 4 puts 3 last again, and the following halo becomes 4 once more.
    m_Halos->DeleteHalo(2);
    EXPECT_EQ(m_Halos->AddHalo(), 4);
    m_Halos->DeleteHalo(4);
    EXPECT_EQ(m_Halos->AddHalo(), 4);
    m_Halos->DeleteHalo(99);
    m_Halos->UpdateHalo(99, Vector3f(1, 1, 1), ColorRGBA32(1, 2, 3, 4), 5, 6);
    // Handle 3 sits at index 1 by now, so this shows that the lookup goes by handle and not by
    // position in the list.
    m_Halos->UpdateHalo(3, Vector3f(1, 2, 3), ColorRGBA32(1, 2, 3, 4), 5, 6);
    ASSERT_EQ(m_Halos->GetHalos().size(), 3u);
    EXPECT_EQ(m_Halos->GetHalos()[0].handle, 1);
    EXPECT_EQ(m_Halos->GetHalos()[1].handle, 3);
    EXPECT_EQ(m_Halos->GetHalos()[1].position, Vector3f(1, 2, 3));
    EXPECT_EQ(m_Halos->GetHalos()[1].size, 5.0f);
    EXPECT_EQ(m_Halos->GetHalos()[2].position, Vector3f(0, 0, 0));
}

// 3120 halos × 21 vertices = 65520, the last whole halo below 65536; one more would make 65541.
// The loop adds 3121, so exactly one has to be left out.
TEST_F(HaloManagerTest, DrawsAtMost3120HalosInOneChunkAndNoneForAReplacementRender)
{
    AddHaloShader();
    Camera& camera = NewCamera();
    GetRenderManager().SetCurrentCamera(&camera);
    // The camera looks along +z; halos 10 units in front of it.
    for (int i = 0; i < 3121; ++i)
        m_Halos->UpdateHalo(m_Halos->AddHalo(), Vector3f(0, 0, 10), ColorRGBA32(255, 255, 255, 255), 1.0f, 1u);
    // A copy, because the device hands out a pointer to its matrix, and the comparison after
    // drawing needs the values from before it.
    const Matrix4x4f view(m_Device.GetViewMatrix());

    CullResults results;
    m_Device.ClearCalls();
    m_Halos->RenderRenderable(results);
    RecordingDynamicVBO& vbo = m_Device.GetRecordingDynamicVBO();
    EXPECT_EQ(vbo.VertexCount(), 3120u * 21u);
    EXPECT_EQ(vbo.Mode(), DynamicVBO::kChunkTriangleStrip);
    EXPECT_EQ(vbo.ChannelMask(), 0x0Du);
    // rfind with position 0 is a prefix test, so a recorded call matches whatever follows the
    // function's name.
    int draws = 0;
    for (const std::string& call : m_Device.Calls())
        draws += call.rfind("DynamicVBO::DrawChunk", 0) == 0;
    EXPECT_EQ(draws, 1);
    EXPECT_EQ(std::memcmp(m_Device.GetViewMatrix(), view.GetPtr(), sizeof(float) * 16), 0);

    // With a replacement shader set, the same 3121 halos and the same camera must not lead to a
    // single device call.
    results.shaderReplaceData.replacementShader = GetScriptMapperPtr()->FindShader("Hidden/Internal-Halo");
    m_Device.ClearCalls();
    m_Halos->RenderRenderable(results);
    EXPECT_TRUE(m_Device.Calls().empty());
}

TEST_F(HaloManagerTest, ALightShowsItsHaloWhileEnabledWithDrawHalo)
{
    // Halo size is strength × range, 0.5 × 8 = 4, and the strength scales the four colour channels
    // too, so alpha 1 becomes 0.5.
    m_Settings->m_HaloStrength = 0.5f;
    Light& light = NewLight(kLightPoint, Vector3f(1, 2, 3));
    // Layer number 4 turns into the bit mask 1 << 4 that the halo is tested with.
    light.GetGameObject().SetLayer(4);
    light.SetColor(ColorRGBAf(1, 0.5f, 0.25f, 1));
    light.SetRange(8);
    light.SetDrawHalo(true);
    ASSERT_EQ(m_Halos->GetHalos().size(), 1u);
    // This reference points into the manager's list and is not to be used once the light is
    // disabled below, which removes the entry.
    const HaloManager::Halo& halo = m_Halos->GetHalos()[0];
    EXPECT_EQ(halo.position, Vector3f(1, 2, 3));
    EXPECT_EQ(halo.size, 4.0f);
    EXPECT_EQ(halo.layers, 1u << 4);
    EXPECT_EQ(halo.color, ColorRGBA32(ColorRGBAf(0.5f, 0.25f, 0.125f, 0.5f)));

    // Enabling and the draw-halo flag are both needed: dropping either one removes the halo, and
    // enabling the light again brings it back without another SetDrawHalo.
    light.SetEnabled(false);
    EXPECT_TRUE(m_Halos->GetHalos().empty());
    light.SetEnabled(true);
    EXPECT_EQ(m_Halos->GetHalos().size(), 1u);
    light.SetDrawHalo(false);
    EXPECT_TRUE(m_Halos->GetHalos().empty());
}
} // namespace
