// Lens flares on the recording device: fading toward visibility per camera, the screen-edge and
// raycast tests, the image rectangles of the texture layouts, slot reuse, drawing, and the light
// that drives its flare.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Shaders/VBO.h"
#include "Tests/Runtime/Camera/LightTestSupport.h"
#include "Tests/Support/StoredBytes.h"

namespace
{
// Reports a hit while `blocked` is set and keeps the last ray.
class FakeRaycast : public IRaycast
{
public:
    // Answers no hits whatever `blocked` says, so a test can steer visibility only through the
    // single-ray Raycast below.
    size_t BatchIntersect(const dynamic_array<BatchedRaycast>&, dynamic_array<BatchedRaycastResult>&, unsigned int,
                          bool) const override
    {
        return 0;
    }
    // Leaves the HitInfo unfilled: the flare code can go only by the returned flag here, and
    // anything it read from the hit would be unset.
    bool Raycast(const Ray& ray, float maxDistance, int layerMask, HitInfo&) const override
    {
        lastRay = ray;
        lastDistance = maxDistance;
        lastMask = layerMask;
        return blocked;
    }
    bool blocked = false;
    // Mutable because the interface's Raycast is const, yet the fake has to record what it was
    // asked.
    mutable Ray lastRay;
    mutable float lastDistance = 0;
    mutable int lastMask = 0;
};

// The flare manager is shared by the whole process, so the fixture empties it on both sides of a
// test. Otherwise slots and cameras of one test would shift the indices the next one expects to
// start at 0.
class FlareTest : public LightEffectsTest
{
protected:
    void SetUp() override
    {
        LightEffectsTest::SetUp();
        FlareManager::Cleanup();
    }
    void TearDown() override
    {
        // The fake raycast lives on a test's stack and is gone by now, so the global pointer to it
        // has to be dropped before anything can cast a ray again.
        SetRaycastInterface(nullptr);
        FlareManager::Cleanup();
        LightEffectsTest::TearDown();
    }
    // The two tests that draw call this first; those that only look at fades, rectangles or slots
    // do without a shader.
    static void AddFlareShader() { AddAdditiveShader("Hidden/Internal-Flare"); }
    // An orthographic camera at the origin looking along +z over a square window: x and y from -1 to
    // 1 map to viewport 0 to 1.
    static Camera& SquareCamera()
    {
        // A square window gives an aspect of 1. With the orthographic half height of 1 below, x
        // then covers the same -1 to 1 as y.
        GetRenderManager().SetWindowRect(Rectf(0, 0, 800, 800));
        Camera& camera = NewCamera();
        camera.SetOrthographic(true);
        camera.SetOrthographicSize(1.0f);
        // RenderFlares takes no camera argument, so the tests that call it directly depend on the
        // current camera set here.
        GetRenderManager().SetCurrentCamera(&camera);
        return camera;
    }
    static Flare& NewFlare(Texture* texture, std::vector<FlareElement> elements)
    {
        Flare& flare = Make<Flare>(ClassID_Flare);
        flare.SetTexture(texture);
        flare.m_Elements = std::move(elements);
        // AFlareReadsBackWhatItWrote counts on this value: it expects the copy to come back with
        // fog off.
        flare.m_UseFog = false;
        return flare;
    }
    static Texture2D& NewTexture()
    {
        Texture2D& texture = Make<Texture2D>(ClassID_Texture2D);
        texture.Reset();
        texture.InitTexture(8, 8, kTexFormatRGBA32);
        return texture;
    }
};

TEST_F(FlareTest, FadesInAtItsSpeedAndOutAtHalfWhenARaycastHitsIt)
{
    // With a fade speed of 3 and steps of 0.1 a visible flare gains 0.3 per update and a hidden
    // one loses half that, 0.15.
    Camera& camera = SquareCamera();
    FakeRaycast raycast;
    SetRaycastInterface(&raycast);
    FlareManager& manager = FlareManager::Get();
    manager.AddCamera(camera);
    const int index = manager.AddFlare();
    // After the flare, position and directional flag come brightness 1, the colour, fade speed 3,
    // the layer mask 1 and the ignored layers 6 (bits 1 and 2).
    manager.UpdateFlare(index, nullptr, Vector3f(0, 0, 10), false, 1, ColorRGBAf(1, 1, 1, 1), 3.0f, 1u, 6u);
    // Refers to the manager's own list for this camera, so the values below change with each
    // update without being fetched again.
    const std::vector<float>& fades = *manager.GetVisibility(camera);

    manager.UpdateVisibility(0.1f);
    EXPECT_FLOAT_EQ(fades[0], 0.3f);
    // The ray starts at the camera and stops at the flare, 10 units away, so geometry behind the
    // flare cannot hide it. Its mask is the complement of the ignored layers.
    EXPECT_EQ(raycast.lastRay.origin, Vector3f(0, 0, 0));
    EXPECT_EQ(raycast.lastRay.direction, Vector3f(0, 0, 1));
    EXPECT_FLOAT_EQ(raycast.lastDistance, 10.0f);
    EXPECT_EQ(raycast.lastMask, int(~6u));
    // The sums would be 0.6, 0.9 and 1.2; the last is clamped, which is why the check asks for
    // exactly 1.
    for (int i = 0; i < 3; ++i)
        manager.UpdateVisibility(0.1f);
    EXPECT_EQ(fades[0], 1.0f);

    raycast.blocked = true;
    // Six steps of 0.15 lead from 1 down to 0.1. The seventh, after the loop, would give -0.05 and
    // must stop at exactly 0.
    for (int frame = 1; frame <= 6; ++frame)
    {
        manager.UpdateVisibility(0.1f);
        EXPECT_NEAR(fades[0], 1.0f - 0.15f * float(frame), 1e-5f) << frame;
    }
    manager.UpdateVisibility(0.1f);
    EXPECT_EQ(fades[0], 0.0f);

    // Without a raycast interface an on-screen flare counts as visible.
    SetRaycastInterface(nullptr);
    // One long step, 1 × 3, takes the fade from 0 past 1 in a single update, so the clamp gives
    // exactly 1.
    manager.UpdateVisibility(1.0f);
    EXPECT_EQ(fades[0], 1.0f);
}

TEST_F(FlareTest, OnlyPointsStrictlyInsideTheViewportAndBeforeTheFarPlaneAreVisible)
{
    Camera& camera = SquareCamera();
    struct Case
    {
        // For a directional case this is a direction and not a place in the scene.
        Vector3f position;
        bool directional;
        bool visible;
    };
    // x = -1 and x = 1 map to viewport 0 and 1, and the edges themselves count as outside. 0.99
    // maps to 0.995 and is still inside.
    const Case cases[] = {
        {Vector3f(0, 0, 10), false, true},
        {Vector3f(0.99f, -0.99f, 10), false, true},
        {Vector3f(-1, 0, 10), false, false},
        {Vector3f(1, 0, 10), false, false},
        {Vector3f(0, 1, 10), false, false},
        {Vector3f(0, 0, 150), false, false},
        // A direction is placed next to the camera, so the far plane does not matter.
        {Vector3f(0, 0, 1), true, true},
        {Vector3f(1, 0, 0.001f), true, false},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(testing::Message() << test.position.x << " " << test.position.y << " " << test.position.z);
        // Starting from an empty manager gives each case slot 0 with a fade of 0, so the full fade
        // of an earlier case cannot pass for this one's. The camera has to be added again for the
        // same reason.
        FlareManager::Cleanup();
        FlareManager& manager = FlareManager::Get();
        manager.AddCamera(camera);
        manager.UpdateFlare(manager.AddFlare(), nullptr, test.position, test.directional, 1, ColorRGBAf(1, 1, 1, 1),
                            3.0f, 1u, 6u);
        // A step of 1 at speed 3 saturates the fade, so the result is exactly 1 or 0 and shows the
        // visibility test alone.
        manager.UpdateVisibility(1.0f);
        EXPECT_EQ((*manager.GetVisibility(camera))[0], test.visible ? 1.0f : 0.0f);
    }
}

TEST_F(FlareTest, ImageRectanglesOfTheTextureLayouts)
{
    struct Case
    {
        int layout, image;
        FlareImageRect rect;
    };
    // The insets differ per axis, so a rectangle that mixed them up would miss the expected
    // values.
    const float hx = 0.01f, hy = 0.02f;
    // a is the high and b the low bound on one axis, pulled in by hx; c is the low and d the high
    // bound on the other, pulled in by hy. Layout 0 image 1 covers 0 to 0.5 by 0.5 to 0.75, giving
    // 0.49, 0.01, 0.52, 0.73. Images 0 to 2 of layout 1 keep their low bounds without an inset,
    // while its images 4 and 5 are inset on all sides.
    const Case cases[] = {
        {0, 0, {0.99f, 0.01f, 0.02f, 0.48f}},
        {0, 1, {0.49f, 0.01f, 0.52f, 0.73f}},
        {0, 3, {0.49f, 0.01f, 0.77f, 0.98f}},
        {0, 4, {0.99f, 0.51f, 0.77f, 0.98f}},
        {1, 0, {0.99f, 0.0f, 0.0f, 0.48f}},
        {1, 1, {0.49f, 0.0f, 0.5f, 0.73f}},
        {1, 2, {0.49f, 0.0f, 0.75f, 0.98f}},
        {1, 4, {0.99f, 0.76f, 0.52f, 0.605f}},
        {1, 5, {0.74f, 0.51f, 0.645f, 0.73f}},
        {3, 0, {0.49f, 0.01f, 0.02f, 0.48f}},
        {3, 3, {0.99f, 0.51f, 0.52f, 0.98f}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(testing::Message() << "layout " << test.layout << " image " << test.image);
        const FlareImageRect rect = Flare::GetImageRect(test.layout, test.image, hx, hy);
        EXPECT_NEAR(rect.a, test.rect.a, 1e-6f);
        EXPECT_NEAR(rect.b, test.rect.b, 1e-6f);
        EXPECT_NEAR(rect.c, test.rect.c, 1e-6f);
        EXPECT_NEAR(rect.d, test.rect.d, 1e-6f);
    }
}

TEST_F(FlareTest, ADeletedSlotIsReusedWithItsFadesReset)
{
    Camera& camera = SquareCamera();
    FlareManager& manager = FlareManager::Get();
    manager.AddCamera(camera);
    EXPECT_EQ(manager.AddFlare(), 0);
    EXPECT_EQ(manager.AddFlare(), 1);
    for (int i = 0; i < 2; ++i)
        manager.UpdateFlare(i, nullptr, Vector3f(0, 0, 10), false, 1, ColorRGBAf(1, 1, 1, 1), 3.0f, 1u, 6u);
    manager.UpdateVisibility(1.0f);
    // Deleting only marks the slot free. The camera's fade for it stays at 1 until AddFlare hands
    // the slot out again and sets it to 0, while the neighbour's fade is left alone.
    manager.DeleteFlare(0);
    EXPECT_FALSE(manager.GetFlares()[0].used);
    EXPECT_EQ((*manager.GetVisibility(camera))[0], 1.0f);

    EXPECT_EQ(manager.AddFlare(), 0);
    EXPECT_TRUE(manager.GetFlares()[0].used);
    EXPECT_EQ((*manager.GetVisibility(camera))[0], 0.0f);
    EXPECT_EQ((*manager.GetVisibility(camera))[1], 1.0f);
    // No free slot is left, so the list grows, and the camera's fades have to grow with it to keep
    // one per slot.
    EXPECT_EQ(manager.AddFlare(), 2);
    EXPECT_EQ(manager.GetVisibility(camera)->size(), 3u);
    manager.RemoveCamera(camera);
    // A camera the manager does not know has no fade list, and the answer is null, so callers have
    // to check before they dereference.
    EXPECT_EQ(manager.GetVisibility(camera), nullptr);
}

TEST_F(FlareTest, DrawsEachVisibleFlareAndSetsThePassOncePerTexture)
{
    AddFlareShader();
    Camera& camera = SquareCamera();
    Texture2D& first = NewTexture();
    Texture2D& second = NewTexture();
    FlareElement atCentre;
    // Position 1 puts an element at the screen centre wherever the flare itself is, and 2 puts it
    // on the opposite side of the centre.
    atCentre.m_Position = 1;
    atCentre.m_Size = 10;
    FlareElement mirrored = atCentre;
    mirrored.m_Position = 2;
    Flare& a = NewFlare(&first, {atCentre, mirrored});
    Flare& b = NewFlare(&first, {atCentre});
    Flare& c = NewFlare(&second, {atCentre});
    FlareManager& manager = FlareManager::Get();
    manager.AddCamera(camera);
    Flare* flares[] = {&a, &b, &c};
    for (Flare* flare : flares)
        manager.UpdateFlare(manager.AddFlare(), flare, Vector3f(0.5f, 0.25f, 10), false, 1, ColorRGBAf(1, 1, 1, 1),
                            3.0f, 1u, 6u);

    // Copied before drawing, because RenderFlares may replace the device's view matrix while it
    // works and has to put the old one back.
    const Matrix4x4f view(m_Device.GetViewMatrix());
    m_Device.ClearCalls();
    manager.RenderFlares();
    int draws = 0, passes = 0;
    for (const std::string& call : m_Device.Calls())
    {
        // Compares only the start of the call, as the recorded text goes on with the mode and the
        // counts.
        draws += call.rfind("DynamicVBO::DrawChunk", 0) == 0;
        passes += call == "SetBlendState";
    }
    // Three flares give three chunks, the two elements of flare a sharing one. Flares a and b
    // share a texture, so the pass is set once for them and once for c.
    EXPECT_EQ(draws, 3);
    EXPECT_EQ(passes, 2);
    EXPECT_EQ(std::memcmp(m_Device.GetViewMatrix(), view.GetPtr(), sizeof(float) * 16), 0);

    // The last chunk is flare c: one element at the screen centre, four vertices as a quad.
    RecordingDynamicVBO& vbo = m_Device.GetRecordingDynamicVBO();
    EXPECT_EQ(vbo.Mode(), DynamicVBO::kChunkQuads);
    ASSERT_EQ(vbo.VertexCount(), 4u);
    // Read as 24 bytes per vertex with the position in the first three floats. If the vertex
    // format changed size, the later corners would be read from the middle of a vertex.
    float corners[4][6];
    ASSERT_GE(vbo.vertices.size(), sizeof(corners));
    std::memcpy(corners, vbo.vertices.data(), sizeof(corners));
    // View space looks along -z: half size = 10 × depth -10 × 0.01 = -1 around the centre (0, 0).
    EXPECT_FLOAT_EQ(corners[0][0], 1.0f);
    EXPECT_FLOAT_EQ(corners[0][1], 1.0f);
    EXPECT_FLOAT_EQ(corners[2][0], -1.0f);
    EXPECT_FLOAT_EQ(corners[2][1], -1.0f);
    EXPECT_FLOAT_EQ(corners[0][2], -10.0f);
}

TEST_F(FlareTest, ACameraDrawsFlaresAfterItsSceneOnlyWithAnEnabledFlareLayer)
{
    AddFlareShader();
    Camera& camera = SquareCamera();
    Texture2D& texture = NewTexture();
    FlareElement element;
    element.m_Size = 10;
    Flare& flare = NewFlare(&texture, {element});
    FlareManager& manager = FlareManager::Get();
    manager.UpdateFlare(manager.AddFlare(), &flare, Vector3f(0, 0, 10), false, 1, ColorRGBAf(1, 1, 1, 1), 3.0f, 1u,
                        6u);
    // Runs the camera's whole cull and render and counts just the chunks of one quad: four
    // vertices and no indices.
    auto flareDraws = [&] {
        m_Device.ClearCalls();
        CullResults results;
        camera.Cull(results);
        camera.Render(results, kCameraRenderActivateTarget);
        int draws = 0;
        for (const std::string& call : m_Device.Calls())
            draws += call == "DynamicVBO::DrawChunk " + std::to_string(int(DynamicVBO::kChunkQuads)) + " 4 0";
        return draws;
    };
    EXPECT_EQ(flareDraws(), 0);

    // The component registers its camera with the manager when added, and disabling it removes the
    // camera again, so this test does not call AddCamera.
    FlareLayer& layer = AddComponentOfClass<FlareLayer>(camera.GetGameObject(), ClassID_FlareLayer);
    ASSERT_NE(manager.GetVisibility(camera), nullptr);
    EXPECT_EQ(flareDraws(), 1);
    layer.SetEnabled(false);
    EXPECT_EQ(manager.GetVisibility(camera), nullptr);
    EXPECT_EQ(flareDraws(), 0);
}

TEST_F(FlareTest, AFlareReadsBackWhatItWrote)
{
    Texture2D& texture = NewTexture();
    // The values are unusual on purpose, so that a field skipped on reading shows up as a
    // difference in the copy.
    FlareElement element;
    element.m_ImageIndex = 3;
    element.m_Position = 0.5f;
    element.m_Size = 12;
    element.m_Color = ColorRGBAf(0.25f, 0.5f, 0.75f, 1);
    element.m_Rotate = true;
    element.m_Fade = true;
    Flare& flare = NewFlare(&texture, {element, FlareElement()});
    flare.m_TextureLayout = 3;
    const dynamic_array<uint8_t> written = WrittenBytes(flare);

    Flare& copy = Make<Flare>(ClassID_Flare);
    ReadObjectFromVector(&copy, written);
    EXPECT_EQ(copy.GetTexture(), &texture);
    EXPECT_EQ(copy.m_TextureLayout, 3);
    EXPECT_FALSE(copy.m_UseFog);
    ASSERT_EQ(copy.m_Elements.size(), 2u);
    EXPECT_EQ(copy.m_Elements[0].m_ImageIndex, 3);
    EXPECT_EQ(copy.m_Elements[0].m_Size, 12.0f);
    EXPECT_EQ(copy.m_Elements[0].m_Color.b, 0.75f);
    EXPECT_TRUE(copy.m_Elements[0].m_Rotate);
    // Left unset between two flags that are set, so a flag read into the wrong place shows here.
    EXPECT_FALSE(copy.m_Elements[0].m_Zoom);
    EXPECT_TRUE(copy.m_Elements[0].m_Fade);
    // Writing the copy again covers the fields not checked one by one, such as the position and
    // the whole second element. The four-iterator form also fails when the lengths differ.
    const dynamic_array<uint8_t> again = WrittenBytes(copy);
    EXPECT_TRUE(std::equal(again.begin(), again.end(), written.begin(), written.end()));
}

TEST_F(FlareTest, ALightRegistersItsFlareWhileEnabled)
{
    // Set before the light exists, because the entry it registers takes its brightness and fade
    // speed from these settings.
    m_Settings->m_FlareStrength = 0.75f;
    m_Settings->m_FlareFadeSpeed = 2.0f;
    Flare& flare = NewFlare(nullptr, {});
    Light& light = NewLight(kLightDirectional, Vector3f(1, 2, 3), Vector3f(0, 90, 0));
    light.GetGameObject().SetLayer(5);
    light.SetFlare(&flare);
    FlareManager& manager = FlareManager::Get();
    ASSERT_EQ(manager.GetFlares().size(), 1u);
    const FlareManager::FlareEntry& entry = manager.GetFlares()[0];
    EXPECT_TRUE(entry.used);
    EXPECT_TRUE(entry.directional);
    // A directional light registers its forward direction: the turn of 90 degrees about y takes +z
    // to +x. The light's own x is 1 too, so it is z, 0 and not 3, that tells the direction from
    // the position.
    EXPECT_NEAR(entry.position.x, 1.0f, 1e-5f);
    EXPECT_NEAR(entry.position.z, 0.0f, 1e-5f);
    EXPECT_EQ(entry.flare, flare.GetInstanceID());
    EXPECT_EQ(entry.brightness, 0.75f);
    EXPECT_EQ(entry.fadeSpeed, 2.0f);
    EXPECT_EQ(entry.layers, 1u << 5);
    EXPECT_EQ(entry.ignoreLayers, 6u);

    // Disabling frees the slot and enabling takes the same one again, so the list does not grow
    // with each toggle.
    light.SetEnabled(false);
    EXPECT_FALSE(manager.GetFlares()[0].used);
    light.SetEnabled(true);
    EXPECT_TRUE(manager.GetFlares()[0].used);
    EXPECT_EQ(manager.GetFlares().size(), 1u);
}
} // namespace
