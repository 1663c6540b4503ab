/*
 * Checks the geometry, texture coordinates, bounds and stored form of sprites, and how they behave
 * on waking and on destruction. Sprites come either from code through Initialize or from
 * hand-built bytes through ReadSprite, which leaves them asleep until AwakeFromLoad is called.
 * Most expectations follow from 100 pixels per unit and from pixel positions divided by the
 * texture size. The order of reading and waking matters: stored bytes hold positions but no
 * texture coordinates, and geometry is validated and coordinates filled in by the time waking
 * ends.
 */
#include <gtest/gtest.h>

#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Runtime/Filters/Mesh/SpriteTestSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
class SpriteTest : public SpriteFixture
{
protected:
    // Allows for rounding in x, y and the coordinates, but z must be exactly 0 because these quads
    // are flat.
    static void ExpectVertex(const SpriteVertex& v, float x, float y, float u, float uvV)
    {
        EXPECT_FLOAT_EQ(v.position[0], x);
        EXPECT_FLOAT_EQ(v.position[1], y);
        EXPECT_EQ(v.position[2], 0.0F);
        EXPECT_FLOAT_EQ(v.uv[0], u);
        EXPECT_FLOAT_EQ(v.uv[1], uvV);
    }
    static void ExpectVector(const Vector4f& v, float x, float y, float z, float w)
    {
        EXPECT_FLOAT_EQ(v.x, x);
        EXPECT_FLOAT_EQ(v.y, y);
        EXPECT_FLOAT_EQ(v.z, z);
        EXPECT_FLOAT_EQ(v.w, w);
    }
};

TEST_F(SpriteTest, TheQuadSitsAroundThePivotAndAddressesTheRegion)
{
    struct Case
    {
        Vector2f pivot;
        float left, right, bottom, top;
    };
    // The region of 100 x 50 pixels is 1 x 0.5 units. A centred pivot puts half on each side, and
    // pivot (0, 0) puts the whole quad to the right of and above the origin.
    const Case cases[] = {
        {Vector2f(0.5F, 0.5F), -0.5F, 0.5F, -0.25F, 0.25F},
        {Vector2f(0.0F, 0.0F), 0.0F, 1.0F, 0.0F, 0.5F},
    };
    Texture2D& texture = NewTexture(256, 256);
    for (const Case& c : cases)
    {
        Sprite& sprite = NewSprite(&texture, Rectf(10, 20, 100, 50), c.pivot);
        const SpriteRenderData& data = sprite.GetRenderDataForPlayMode();
        ASSERT_EQ(data.vertices.size(), 4u);
        // Vertices run top left, top right, bottom left, bottom right. The region's top edge is at
        // 20 + 50 = 70 pixels and its right edge at 10 + 100 = 110, whatever the pivot.
        ExpectVertex(data.vertices[0], c.left, c.top, 10.0F / 256, 70.0F / 256);
        ExpectVertex(data.vertices[1], c.right, c.top, 110.0F / 256, 70.0F / 256);
        ExpectVertex(data.vertices[2], c.left, c.bottom, 10.0F / 256, 20.0F / 256);
        ExpectVertex(data.vertices[3], c.right, c.bottom, 110.0F / 256, 20.0F / 256);
        // The two triangles share the diagonal between vertices 1 and 2.
        EXPECT_EQ(data.indices, (std::vector<uint16_t>{0, 1, 2, 2, 1, 3}));
        // The mask checks two things at once: the positions-to-coordinates bit is set and the
        // tight-mesh bit is clear.
        EXPECT_EQ(data.settingsRaw & (kSpriteSettingsTightMesh | kSpriteSettingsUVsFromPositions),
                  uint32_t(kSpriteSettingsUVsFromPositions));
        EXPECT_FALSE(data.uvsDirty);
    }
    // Pivot (0, 0) is the region's bottom-left corner.
    EXPECT_EQ(NewSprite(&texture, Rectf(10, 20, 100, 50), Vector2f(0, 0)).GetOffset(), Vector2f(-50, -25));
}

TEST_F(SpriteTest, CoordinatesDivideByTheDeviceSizeOnlyForPaddedNPOTTextures)
{
    struct Case
    {
        int npotLevel;
        int width, height;
        float rightU, topV;
    };
    const Case cases[] = {
        {0, 100, 60, 100.0F / 128, 60.0F / 64}, // padded to 128 x 64 on the device
        {2, 100, 60, 1.0F, 1.0F},
        {0, 128, 64, 100.0F / 128, 60.0F / 64}, // power-of-two data: its own size
    };
    for (const Case& c : cases)
    {
        // The level is set before the texture is created, so both texture and sprite are made
        // under it.
        gGraphicsCaps.npotTextureLevel = c.npotLevel;
        Texture2D& texture = NewTexture(c.width, c.height);
        const Sprite& sprite = NewSprite(&texture, Rectf(0, 0, 100, 60), Vector2f(0.5F, 0.5F));
        // Vertex 1 is the top right corner, so its coordinates are the region's size over the size
        // used for the division: 100 / 128 in the padded case, 100 / 100 in the unpadded one.
        EXPECT_FLOAT_EQ(sprite.GetRenderDataForPlayMode().vertices[1].uv[0], c.rightU);
        EXPECT_FLOAT_EQ(sprite.GetRenderDataForPlayMode().vertices[1].uv[1], c.topV);
    }
}

TEST_F(SpriteTest, BoundsFollowTheRectangleAndAreNeverFlat)
{
    const Sprite& centred = NewSprite(nullptr, Rectf(10, 20, 100, 50), Vector2f(0.5F, 0.5F));
    AABB bounds = centred.GetBounds(Vector2f(1, 2));
    // The centre is the position passed in, because the pivot is centred; the region's place at
    // (10, 20) in the texture has no effect.
    EXPECT_EQ(bounds.GetCenter(), Vector3f(1, 2, 0));
    EXPECT_EQ(bounds.GetExtent(), Vector3f(0.5F, 0.25F, 0.1F));
    // A negative width still gives a proper box.
    bounds = NewSprite(nullptr, Rectf(0, 0, -100, 50), Vector2f(0, 0)).GetBounds(Vector2f(0, 0));
    // With pivot (0, 0) the box runs from x = 0 to -1, so its centre is at -0.5, while the extent
    // stays positive at 0.5.
    EXPECT_EQ(bounds.GetCenter(), Vector3f(-0.5F, 0.25F, 0));
    EXPECT_EQ(bounds.GetExtent(), Vector3f(0.5F, 0.25F, 0.1F));
}

TEST_F(SpriteTest, OuterAndInnerCoordinatesAndPadding)
{
    Texture2D& texture = NewTexture(256, 256);
    Sprite& sprite = *CreateObjectFromCode<Sprite>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    // Initialized directly because NewSprite always passes an empty border. The border is ordered
    // left, bottom, right, top, so the inner edges are 10 + 5, 20 + 6, 110 - 7 and 70 - 8 pixels.
    sprite.Initialize(&texture, Rectf(10, 20, 100, 50), Vector2f(0.5F, 0.5F), 100, 0, kSpriteMeshTypeTight,
                      Vector4f(5, 6, 7, 8));
    ExpectVector(sprite.GetOuterUVs(), 10.0F / 256, 20.0F / 256, 110.0F / 256, 70.0F / 256);
    ExpectVector(sprite.GetInnerUVs(), 15.0F / 256, 26.0F / 256, 103.0F / 256, 62.0F / 256);
    ExpectVector(sprite.GetPadding(), 0, 0, 0, 0);

    // Transparent margins cut away: the mesh covers 60 x 50 pixels at (10, 20) of a 100 x 100 region.
    StoredSprite stored;
    stored.textureID = texture.GetInstanceID();
    stored.textureRect = Rectf(10, 20, 60, 50);
    stored.textureRectOffset = Vector2f(10, 20);
    // Padding has the same order: 10 on the left, 20 at the bottom, 100 - 10 - 60 = 30 on the
    // right and 100 - 20 - 50 = 30 at the top.
    ExpectVector(ReadSprite(stored).GetPadding(), 10, 20, 30, 30);

    const Sprite& untextured = NewSprite(nullptr, Rectf(10, 20, 100, 50), Vector2f(0.5F, 0.5F));
    ExpectVector(untextured.GetOuterUVs(), 0, 0, 1, 1);
    ExpectVector(untextured.GetInnerUVs(), 0, 0, 1, 1);
}

TEST_F(SpriteTest, TheStoredFormKeepsPositionsAndRecomputesCoordinatesWhenAwake)
{
    Texture2D& texture = NewTexture(256, 256);
    Sprite& sprite = NewSprite(&texture, Rectf(0, 0, 100, 100), Vector2f(0.5F, 0.5F));
    // StoredSprite::Bytes writes this name, so the byte comparison needs it.
    sprite.SetName("stored");
    StoredSprite expected;
    expected.textureID = texture.GetInstanceID();
    expected.vertices = {Vector3f(-0.5F, 0.5F, 0), Vector3f(0.5F, 0.5F, 0), Vector3f(-0.5F, -0.5F, 0),
                         Vector3f(0.5F, -0.5F, 0)};
    expected.indices = {0, 1, 2, 2, 1, 3};
    const dynamic_array<uint8_t> written = WrittenBytes(sprite);
    const dynamic_array<uint8_t> built = expected.Bytes();
    EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.end()), std::vector<uint8_t>(built.begin(), built.end()));

    Sprite& read = ReadSprite(expected);
    // Still zero here, since the sprite has been read but not woken.
    EXPECT_EQ(read.GetRenderDataForPlayMode().vertices[1].uv[0], 0.0F);
    read.AwakeFromLoad(kDefaultAwakeFromLoad);
    // The stored uvTransform gives the same result: 0.5 * 100 + 50 = 100 pixels, over a width of
    // 256.
    EXPECT_FLOAT_EQ(read.GetRenderDataForPlayMode().vertices[1].uv[0], 100.0F / 256);

    // Without the positions-to-coordinates bit they stay zero, and are no longer dirty.
    expected.settingsRaw = 0;
    Sprite& plain = ReadSprite(expected);
    plain.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(plain.GetRenderDataForPlayMode().vertices[1].uv[0], 0.0F);
    EXPECT_FALSE(plain.GetRenderDataForPlayMode().uvsDirty);

    // A missing texture keeps them dirty; reloading all textures makes every sprite dirty again.
    expected.settingsRaw = kSpriteSettingsUVsFromPositions;
    expected.textureID = 0;
    Sprite& orphan = ReadSprite(expected);
    orphan.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_TRUE(orphan.GetRenderDataForPlayMode().uvsDirty);
    Texture::ReloadAll(false, false, false);
    // This sprite was woken with its texture above, so the reload is what makes it dirty again.
    EXPECT_TRUE(read.GetRenderDataForPlayMode().uvsDirty);
}

TEST_F(SpriteTest, StoredIndicesThatAreNotTrianglesOfTheVerticesLeaveNoGeometry)
{
    struct Case
    {
        std::vector<uint16_t> indices;
        bool kept;
    };
    // Four indices do not divide into triangles, and index 4 is beyond the last of four vertices,
    // 3. Either fault drops vertices and indices together.
    const Case cases[] = {
        {{0, 1, 2, 2, 1, 3}, true},
        {{0, 1, 2, 3}, false},
        {{0, 1, 4}, false},
    };
    for (const Case& c : cases)
    {
        StoredSprite stored;
        stored.vertices.assign(4, Vector3f(0, 0, 0));
        stored.indices = c.indices;
        // Created before the sprite is read, so messages from reading and from waking both count
        // towards the single expected entry.
        LogCapture log;
        Sprite& sprite = ReadSprite(stored);
        sprite.AwakeFromLoad(kDefaultAwakeFromLoad);
        EXPECT_EQ(sprite.GetRenderDataForPlayMode().indices.empty(), !c.kept);
        EXPECT_EQ(sprite.GetRenderDataForPlayMode().vertices.empty(), !c.kept);
        EXPECT_EQ(log.EntryCount(), c.kept ? 0u : 1u);
        if (!c.kept)
        {
            EXPECT_TRUE(log.HasEntry("Sprite 'stored' has " + std::to_string(c.indices.size()) +
                                         " indices that are not triangles of its 4 vertices; it draws nothing.",
                                     kError));
        }
    }
}

TEST_F(SpriteTest, DestructionWaitsForTheDeviceFence)
{
    Sprite& sprite = NewSprite(nullptr, Rectf(0, 0, 10, 10), Vector2f(0.5F, 0.5F));
    // Sets a fence by hand, standing in for a draw that the render thread may not have finished.
    sprite.SetCurrentCPUFence(5);
    // Clears earlier calls, so the log shows exactly one wait, made by the destruction itself. The
    // sprite must not be used after it.
    m_Device.ClearCalls();
    DestroySingleObject(&sprite);
    EXPECT_EQ(m_Device.Calls(), (std::vector<std::string>{"WaitOnCPUFence 5"}));
}
} // namespace
