/*
 * Checks how a sprite's region of a texture becomes an outline, a mesh and polygon paths, working
 * from small painted textures whose opaque shape is known exactly. The early tests feed plain
 * numbers to the conversion helpers, and the later ones run sprites, the outline generator and
 * Polygon2D on painted pixels. Several tests fill the outputs with odd starting values first, so
 * that an output left alone can be told from one that was written. Positions are in units around
 * the pivot, so checks against pixels convert between the two spaces.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/Graphics/Polygon2D.h"
#include "Runtime/Graphics/SpriteOutline.h"
#include "Runtime/Math/Color.h"
#include "Tests/Runtime/Filters/Mesh/SpriteTestSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
class SpriteOutlineTest : public SpriteFixture
{
protected:
    // An RGBA32 texture whose pixels are opaque where `opaque(x, y)` holds, transparent elsewhere.
    template<class Opaque>
    Texture2D& PaintedTexture(int width, int height, Opaque opaque)
    {
        Texture2D& texture = NewTexture(width, height);
        // The pixels are written straight into the texture's memory, row by row: in a 64 wide
        // texture, pixel (3, 2) is element 2 * 64 + 3 = 131.
        ColorRGBA32* pixels = reinterpret_cast<ColorRGBA32*>(texture.GetRawImageData());
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels[y * width + x] = opaque(x, y) ? ColorRGBA32(255, 255, 255, 255) : ColorRGBA32(0, 0, 0, 0);
        return texture;
    }

    // Tests the pixel's centre, hence the added half. With centre 32 and radius 24, pixel (8, 32)
    // gives 23.5² + 0.5² = 552.5, within 576, while pixel (7, 32) gives 600.5 and is outside. The
    // disc therefore spans columns 8 to 55.
    static bool InDisc(int x, int y, float cx, float cy, float radius)
    {
        const float dx = x + 0.5F - cx, dy = y + 0.5F - cy;
        return dx * dx + dy * dy <= radius * radius;
    }

    // A point is inside a triangle when it lies on the same side of all three edges. Either sign
    // is accepted, so the result does not depend on winding, and a zero counts as inside, so
    // points on an edge shared by two triangles are not lost. Indices are used unchecked; the
    // caller has to validate them first.
    static bool InAnyTriangle(const SpriteRenderData& data, float px, float py)
    {
        // Adding 2 to t, rather than subtracting it from the unsigned size, keeps an empty index
        // list from wrapping round to a huge bound.
        for (size_t t = 0; t + 2 < data.indices.size(); t += 3)
        {
            float s[3];
            for (int k = 0; k < 3; ++k)
            {
                const float* a = data.vertices[data.indices[t + size_t(k)]].position;
                const float* b = data.vertices[data.indices[t + size_t((k + 1) % 3)]].position;
                // Cross product of the edge a-b with the vector from a to the point: positive when
                // the point is left of the edge, negative when right.
                s[k] = (b[0] - a[0]) * (py - a[1]) - (b[1] - a[1]) * (px - a[0]);
            }
            if ((s[0] >= 0 && s[1] >= 0 && s[2] >= 0) || (s[0] <= 0 && s[1] <= 0 && s[2] <= 0))
                return true;
        }
        return false;
    }
};

TEST_F(SpriteOutlineTest, PixelRegionOfARectangle)
{
    const float kNaN = std::numeric_limits<float>::quiet_NaN(), kInf = std::numeric_limits<float>::infinity();
    struct Case
    {
        Rectf rect;
        int x0, y0, x1, y1;
        bool outOfRange;
    };
    // Lower edges round down and upper edges round up: 10.5 becomes 10, and 10.5 + 20 = 30.5
    // becomes 31. Only the upper edges are cut to the 64 pixel size; a lower edge keeps its value
    // even at -3 or 2^24. The flag reports a negative lower edge or an upper edge more than one
    // pixel past the size, so 64.5, rounded to 65, is cut without being reported.
    const Case cases[] = {
        {Rectf(10.5F, 0, 20, 20), 10, 0, 31, 20, false},
        {Rectf(0, 0, 64, 64), 0, 0, 64, 64, false},
        {Rectf(50, 50, 14.5F, 14.5F), 50, 50, 64, 64, false}, // one pixel beyond is still in range
        {Rectf(50, 0, 20, 10), 50, 0, 64, 10, true},          // cut at the width
        {Rectf(-3, 0, 10, 10), -3, 0, 7, 10, true},
        {Rectf(0, -0.5F, 10, 10), 0, -1, 10, 10, true},
        // A stored rectangle that is not a number or infinite: NaN edges are 0, infinite ones +-2^24.
        {Rectf(kNaN, 0, 10, 10), 0, 0, 0, 10, false},
        {Rectf(kInf, 0, 10, 10), 16777216, 0, 64, 10, true},
        {Rectf(-kInf, 0, 10, 10), -16777216, 0, -16777216, 10, true},
        {Rectf(0, 0, kInf, 10), 0, 0, 64, 10, true},
        {Rectf(0, 0, 10, -kInf), 0, 0, 10, -16777216, false},
    };
    for (const Case& c : cases)
    {
        int x0, y0, x1, y1;
        EXPECT_EQ(GetSpriteMeshRectPixelBounds(64, 64, c.rect, x0, y0, x1, y1), c.outOfRange);
        EXPECT_EQ(x0, c.x0);
        EXPECT_EQ(y0, c.y0);
        EXPECT_EQ(x1, c.x1);
        EXPECT_EQ(y1, c.y1);
    }
}

TEST_F(SpriteOutlineTest, DetailAndExtrusionReachTheGeneratorConverted)
{
    // Detail is inverted, 0.25 giving 1 - 0.25 = 0.75, and 1.5 stops at 0. The value -1 passes
    // through unchanged instead of becoming 2.
    const float details[][2] = {{0.25F, 0.75F}, {1.5F, 0}, {0, 1}, {-1, -1}};
    for (const auto& d : details)
        EXPECT_EQ(SpriteOutlineGeneratorDetail(d[0]), d[1]) << d[0];
    // Extrusion is held between 1 and 32, so 0 becomes 1 and 40 becomes 32.
    const uint32_t extrusions[][2] = {{0, 1}, {1, 1}, {5, 5}, {32, 32}, {40, 32}};
    for (const auto& e : extrusions)
        EXPECT_EQ(SpriteOutlineGeneratorExtrude(e[0]), e[1]) << e[0];
}

TEST_F(SpriteOutlineTest, ATightSpriteCoversEveryOpaquePixel)
{
    // The disc leaves a transparent margin of 8 pixels on each side, which gives the tight mesh
    // something to cut away.
    Texture2D& texture = PaintedTexture(64, 64, [](int x, int y) { return InDisc(x, y, 32, 32, 24); });
    Sprite& sprite = *CreateObjectFromCode<Sprite>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    sprite.Initialize(&texture, Rectf(0, 0, 64, 64), Vector2f(0.5F, 0.5F), 100, 0, kSpriteMeshTypeTight, Vector4f());
    // The mesh is read after AwakeFromLoad here, so the tight result has to hold after that call
    // as well as after Initialize.
    sprite.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    const SpriteRenderData& data = sprite.GetRenderDataForPlayMode();
    EXPECT_NE(data.settingsRaw & kSpriteSettingsTightMesh, 0u);
    // Six indices would be the two triangles of a plain rectangle, so a mesh that follows the disc
    // needs more. These are assertions that stop the test because the loops below index the
    // vertices without checks.
    ASSERT_GT(data.indices.size(), 6u);
    ASSERT_EQ(data.indices.size() % 3, 0u);
    for (uint16_t index : data.indices)
        ASSERT_LT(index, data.vertices.size());
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            if (InDisc(x, y, 32, 32, 24))
            {
                // Pixel centre to sprite units: subtract the pivot at 32, then divide by 100
                // pixels per unit. Column 8 becomes (8.5 - 32) / 100 = -0.235.
                EXPECT_TRUE(InAnyTriangle(data, (x + 0.5F - 32) / 100, (y + 0.5F - 32) / 100)) << x << ", " << y;
            }
        }
    // The corners are transparent and stay outside the mesh; its rectangle shrinks to the disc.
    EXPECT_FALSE(InAnyTriangle(data, -0.31F, -0.31F));
    EXPECT_GT(data.textureRect.x, 0);
    EXPECT_LT(data.textureRect.width, 64);
    // Texture coordinates follow the positions: the centre of the sprite is the centre of the texture.
    for (const SpriteVertex& v : data.vertices)
    {
        // The inverse conversion, scaled to the texture size: a position of -0.24 is pixel 8, and
        // 8 / 64 = 0.125. The tolerance absorbs float rounding.
        EXPECT_NEAR(v.uv[0], (v.position[0] * 100 + 32) / 64, 1e-5);
        EXPECT_NEAR(v.uv[1], (v.position[1] * 100 + 32) / 64, 1e-5);
    }
}

TEST_F(SpriteOutlineTest, TightRequestsThatKeepTheRectangle)
{
    Texture2D& disc = PaintedTexture(64, 64, [](int x, int y) { return InDisc(x, y, 32, 32, 24); });
    // A texture without texels in memory.
    Texture2D& empty = *CreateObjectFromCode<Texture2D>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    struct Case
    {
        const char* name;
        Texture2D* texture;
        Rectf rect;
    };
    // Each narrow region still contains opaque pixels of the disc, so its size alone has to
    // trigger the fallback. One side is 31 while the other stays at 64, which shows that either
    // side being short is enough.
    const Case cases[] = {
        {"31 pixels wide", &disc, Rectf(0, 0, 31, 64)},
        {"31 pixels high", &disc, Rectf(0, 0, 64, 31)},
        {"no texels", &empty, Rectf(0, 0, 64, 64)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Sprite& sprite = *CreateObjectFromCode<Sprite>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
        sprite.Initialize(c.texture, c.rect, Vector2f(0.5F, 0.5F), 100, 0, kSpriteMeshTypeTight, Vector4f());
        const SpriteRenderData& data = sprite.GetRenderDataForPlayMode();
        // The fallback is a complete sprite: four vertices, the tight flag clear, and a texture
        // rectangle equal to the requested one rather than shrunk to the disc.
        EXPECT_EQ(data.settingsRaw & kSpriteSettingsTightMesh, 0u);
        EXPECT_EQ(data.vertices.size(), 4u);
        EXPECT_EQ(data.textureRect, c.rect);
    }
}

TEST_F(SpriteOutlineTest, ThirtyTwoPixelsEachWayIsEnoughForATightMesh)
{
    Texture2D& disc = PaintedTexture(64, 64, [](int x, int y) { return InDisc(x, y, 32, 32, 24); });
    Sprite& sprite = *CreateObjectFromCode<Sprite>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    // Together with the 31 pixel cases this fixes the limit at 32. The region lies wholly inside
    // the disc, its corner pixel centre being 15.5 away on each axis (480.5 against 576), so even
    // a fully opaque region counts as tight.
    sprite.Initialize(&disc, Rectf(16, 16, 32, 32), Vector2f(0.5F, 0.5F), 100, 0, kSpriteMeshTypeTight, Vector4f());
    EXPECT_NE(sprite.GetRenderDataForPlayMode().settingsRaw & kSpriteSettingsTightMesh, 0u);
}

TEST_F(SpriteOutlineTest, MeshesBeyondSixteenBitIndicesAreNotStored)
{
    SpriteRegionToLocal toLocal;
    toLocal.pixelsToUnits = 2;
    toLocal.ex = 1;
    // One vertex and the index 7 are markers that reveal whether a refused store touched its
    // outputs.
    std::vector<SpriteVertex> vertices(1);
    std::vector<uint16_t> indices = {7};
    // 65536 points cannot be addressed: nothing changes.
    EXPECT_FALSE(StoreSpriteMesh(std::vector<Vector2f>(65536), {0, 1, 2}, toLocal, vertices, indices));
    EXPECT_EQ(vertices.size(), 1u);
    EXPECT_EQ(indices, std::vector<uint16_t>{7});
    // 65535 can; every triangle turns round.
    std::vector<Vector2f> points(65535);
    // The last point maps to (2, 2): x is (5 - 1) / 2, with ex removed before dividing by
    // pixelsToUnits, and y is 4 / 2.
    points[65534] = Vector2f(5, 4);
    EXPECT_TRUE(StoreSpriteMesh(points, {0, 1, 65534}, toLocal, vertices, indices));
    // The triangle comes back in reverse order, and the marker 7 is gone because a successful
    // store replaces the old contents instead of appending.
    EXPECT_EQ(indices, (std::vector<uint16_t>{65534, 1, 0}));
    ASSERT_EQ(vertices.size(), 65535u);
    EXPECT_EQ(vertices[65534].position[0], 2);
    EXPECT_EQ(vertices[65534].position[1], 2);
}

TEST_F(SpriteOutlineTest, TransparentOrUnreadableRegionsLeaveTheOutputsAlone)
{
    Texture2D& clear = PaintedTexture(40, 40, [](int, int) { return false; });
    std::vector<SpriteVertex> vertices(2);
    std::vector<uint16_t> indices = {1, 2, 3};
    std::vector<SpritePath> outline(3);
    Rectf rect(-1, -1, -1, -1);
    Vector4f uv(0, 0, 0, 0);
    // With nothing opaque, the mesh outputs keep their contents, but the outline is emptied and
    // the rectangle becomes the whole region. The uv values are written too: 100 matches the
    // pixels per unit, and 20 is half of the 40 pixel region.
    GenerateSpriteOutline(PPtr<Texture2D>(&clear), 100, Rectf(0, 0, 40, 40), Vector2f(0, 0), -1, 0, true, 0, 1,
                          &outline, &vertices, &indices, &rect, &uv);
    EXPECT_EQ(vertices.size(), 2u);
    EXPECT_EQ(indices.size(), 3u);
    EXPECT_TRUE(outline.empty());
    EXPECT_EQ(rect, Rectf(0, 0, 40, 40));
    EXPECT_EQ(uv.x, 100);
    EXPECT_EQ(uv.y, 20);

    // Fully opaque this time, so a missing result can come only from the denied read access and
    // not from empty pixels.
    Texture2D& hidden = PaintedTexture(40, 40, [](int, int) { return true; });
    hidden.SetReadAllowed(false);
    LogCapture log;
    // The first call overwrote the rectangle, so the marker has to be set again before checking
    // that this call leaves it alone.
    rect = Rectf(-1, -1, -1, -1);
    GenerateSpriteOutline(PPtr<Texture2D>(&hidden), 100, Rectf(0, 0, 40, 40), Vector2f(0, 0), -1, 0, true, 0, 1,
                          &outline, &vertices, &indices, &rect, &uv);
    const std::vector<std::string> messages = log.Messages();
    // Stops the test on an empty log, because back() on an empty vector is undefined. Only the
    // last message is compared, so earlier ones are allowed.
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), "Sprite outline generation failed - could not read texture pixel data. Did you forget "
                               "to make the texture readable?");
    EXPECT_EQ(rect, Rectf(-1, -1, -1, -1));
    EXPECT_EQ(vertices.size(), 2u);
}

TEST_F(SpriteOutlineTest, RegionsOutsideTheTextureAreCutToIt)
{
    Texture2D& texture = PaintedTexture(32, 32, [](int, int) { return true; });
    struct Case
    {
        const char* name;
        Rectf rect;
        bool makesSomething;
    };
    // The texture covers 0 to 32 on both axes. A region from -10 to 10 overlaps it and yields an
    // outline; one from -40 to -20, or one with a zero or negative side, yields nothing.
    const Case cases[] = {
        {"left of the texture, partly", Rectf(-10, 0, 20, 20), true},
        {"below the texture, partly", Rectf(0, -10, 20, 20), true},
        {"past the top right", Rectf(20, 20, 40, 40), true},
        {"around the whole texture", Rectf(-50, -50, 200, 200), true},
        {"wholly left", Rectf(-40, 0, 20, 20), false},
        {"wholly below", Rectf(0, -40, 20, 20), false},
        {"wholly past the right", Rectf(40, 0, 20, 20), false},
        {"negative width", Rectf(10, 10, -5, 10), false},
        {"negative height", Rectf(10, 10, 10, -20), false},
        {"empty", Rectf(10, 10, 0, 0), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<SpritePath> outline;
        Rectf rect(-1, -1, -1, -1);
        GenerateSpriteOutline(PPtr<Texture2D>(&texture), 1, c.rect, Vector2f(0, 0), 0, 0, true, 0, 1, &outline, nullptr,
                              nullptr, &rect, nullptr);
        EXPECT_EQ(!outline.empty(), c.makesSomething);
        if (!c.makesSomething)
        {
            // A region with no part on the texture leaves the rectangle unwritten, unlike a
            // transparent region on the texture, which reports its full size.
            EXPECT_EQ(rect, Rectf(-1, -1, -1, -1));
            continue;
        }
        // With one pixel per unit and the pivot at the rectangle's centre, texture column X is at
        // X - (rect.x + rect.width / 2): every point lies on the texture.
        for (const SpritePath& path : outline)
            for (const Vector2f& p : path)
            {
                // Undoes the pivot shift to get back to texture columns. For the region at 20 with
                // width 40, a point at -8 becomes -8 + 20 + 20 = 32, the texture's right edge.
                const float tx = p.x + c.rect.x + c.rect.width / 2;
                const float ty = p.y + c.rect.y + c.rect.height / 2;
                EXPECT_GE(tx, 0);
                EXPECT_LE(tx, 32);
                EXPECT_GE(ty, 0);
                EXPECT_LE(ty, 32);
            }
        // The bounds, in the rectangle's pixels, cover the part on the texture.
        EXPECT_EQ(rect.x + c.rect.x, std::max(0.0F, c.rect.x));
        // The bounds count from the region's own corner. For a region starting at -10, the first
        // row on the texture is 10, and 10 + -10 = 0.
        EXPECT_EQ(rect.y + c.rect.y, std::max(0.0F, c.rect.y));
    }
}

TEST_F(SpriteOutlineTest, CompressedTexturesAreReadAtTheirBlockSize)
{
    // A 2 x 2 compressed texture reads as a whole 4 x 4 block.
    Texture2D& texture = *CreateObjectFromCode<Texture2D>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    ASSERT_TRUE(texture.InitTexture(2, 2, kTexFormatETC2_RGBA8));
    LogCapture log;
    Rectf rect(-1, -1, -1, -1);
    std::vector<SpritePath> outline;
    GenerateSpriteOutline(PPtr<Texture2D>(&texture), 1, Rectf(0, 0, 2, 2), Vector2f(0, 0), 0, 0, true, 0, 1, &outline,
                          nullptr, nullptr, &rect, nullptr);
    // The block's contents are never set here, so the checks make no claim about the outline's
    // shape: an empty log shows the read was accepted, and a changed rectangle shows the generator
    // ran through.
    EXPECT_EQ(log.Messages(), std::vector<std::string>());
    EXPECT_NE(rect, Rectf(-1, -1, -1, -1));
}

TEST_F(SpriteOutlineTest, SpriteOutlinesAroundThePivot)
{
    Texture2D& texture = PaintedTexture(64, 64, [](int, int) { return true; });
    // The region starts at (8, 8) in the texture, yet the outline is expected to be symmetric
    // around zero, since positions are relative to the pivot and not to the texture.
    Sprite& sprite = NewSprite(&texture, Rectf(8, 8, 40, 40), Vector2f(0.5F, 0.5F));
    std::vector<SpritePath> outline;
    sprite.GenerateOutline(0, 0, true, outline, 0);
    ASSERT_EQ(outline.size(), 1u);
    float minX = 1e9F, maxX = -1e9F;
    for (const Vector2f& p : outline[0])
    {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        // Adding a half and rounding down gives the nearest whole number, so this holds only if
        // each point's x falls on a whole pixel.
        EXPECT_EQ(p.x * 100, std::floor(p.x * 100 + 0.5F));
    }
    // The region's edges at -(width / 2) / p and +(width / 2) / p.
    EXPECT_FLOAT_EQ(minX, -0.2F);
    EXPECT_FLOAT_EQ(maxX, 0.2F);
}

TEST_F(SpriteOutlineTest, Polygon2DPaths)
{
    Polygon2D polygon;
    const Polygon2D::TPath square = polygon.GetPath(0);
    ASSERT_EQ(polygon.GetPathCount(), 1);
    EXPECT_EQ(std::vector<Vector2f>(square.begin(), square.end()),
              (std::vector<Vector2f>{{-1, -1}, {-1, 1}, {1, 1}, {1, -1}}));

    Polygon2D::TPath triangle;
    triangle.push_back(Vector2f(0, 0));
    triangle.push_back(Vector2f(1, 0));
    triangle.push_back(Vector2f(0, 1));
    // Growing the count adds empty paths, and setting path 2 leaves path 1 empty. Reset then
    // returns to the single four-point path.
    polygon.SetPathCount(3);
    polygon.SetPath(2, triangle);
    EXPECT_EQ(polygon.GetPath(1).size(), 0u);
    EXPECT_EQ(polygon.GetPath(2).size(), 3u);
    polygon.Reset();
    EXPECT_EQ(polygon.GetPathCount(), 1);
    EXPECT_EQ(polygon.GetPath(0).size(), 4u);

    {
        LogCapture log;
        // With one path, index 1 is already past the end. Both this and -1 log a message and leave
        // the stored path as it was.
        polygon.SetPath(1, triangle);
        polygon.SetPath(-1, triangle);
        EXPECT_EQ(log.Messages(), (std::vector<std::string>{"Failed setting path. Index is out of bounds.",
                                                            "Failed setting path. Index is out of bounds."}));
        EXPECT_EQ(polygon.GetPathCount(), 1);
        EXPECT_EQ(polygon.GetPath(0).size(), 4u);
    }
    polygon.SetPathCount(0);
    // The exception to the bounds check: on a polygon without paths, setting index 0 creates the
    // first path.
    polygon.SetPath(0, triangle);
    ASSERT_EQ(polygon.GetPathCount(), 1);
    EXPECT_EQ(polygon.GetPath(0).size(), 3u);

    // From a sprite: the outline, moved by the offset.
    Texture2D& texture = PaintedTexture(64, 64, [](int x, int y) { return InDisc(x, y, 32, 32, 20); });
    Sprite& sprite = NewSprite(&texture, Rectf(0, 0, 64, 64), Vector2f(0.5F, 0.5F));
    Polygon2D still, moved;
    still.GenerateFrom(&sprite, Vector2f(0, 0), 0.25F, 200, true);
    moved.GenerateFrom(&sprite, Vector2f(2, -3), 0.25F, 200, true);
    ASSERT_EQ(still.GetPathCount(), 1);
    ASSERT_EQ(moved.GetPathCount(), 1);
    ASSERT_EQ(still.GetPath(0).size(), moved.GetPath(0).size());
    for (size_t i = 0; i < still.GetPath(0).size(); ++i)
    {
        // Exact comparison works because the offset is a single float addition, repeated here on
        // the unmoved point.
        EXPECT_EQ(moved.GetPath(0)[i].x, still.GetPath(0)[i].x + 2);
        EXPECT_EQ(moved.GetPath(0)[i].y, still.GetPath(0)[i].y - 3);
    }
    // A sprite with nothing opaque leaves no paths.
    Texture2D& clear = PaintedTexture(64, 64, [](int, int) { return false; });
    Polygon2D none;
    // A new polygon starts with its default square, so a count of zero shows that GenerateFrom
    // also drops the paths that were there before.
    none.GenerateFrom(&NewSprite(&clear, Rectf(0, 0, 64, 64), Vector2f(0.5F, 0.5F)), Vector2f(0, 0), 0.25F, 200, true);
    EXPECT_EQ(none.GetPathCount(), 0);
}

} // namespace
