// The atlas packer: atlas sizes and rectangles, formats chosen from the inputs, block copies, and
// the texels under each rectangle.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Geometry/TextureAtlas.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Tests/Runtime/Graphics/TextureTestSupport.h"

namespace
{
class TextureAtlasTest : public TextureFixture
{
protected:
    // A texture whose bytes are seed + index (mod 256).
    Texture2D* Filled(int width, int height, TextureFormat format, int seed, int flags = 0)
    {
        Texture2D* texture = New<Texture2D>();
        EXPECT_TRUE(texture->InitTexture(width, height, format, flags, 1, 0));
        // Byte i is seed + i * 7, cut to eight bits: seed 1 gives 1, 8, 15. Inputs with different
        // seeds differ at every index, so a swapped pair is noticed.
        for (int i = 0; i < texture->GetCompleteImageSize(); ++i)
            texture->GetRawImageData()[i] = uint8_t(seed + i * 7);
        return texture;
    }
    // The atlas's bytes under a rectangle equal the input's, row by row.
    void ExpectTexelsUnder(Texture2D* atlas, const RectT<float>& rect, Texture2D* input)
    {
        const int bpp = GetBytesFromTextureFormat(atlas->GetTextureFormat());
        // Adding a half rounds to the nearest texel, so a product that lands just under a whole
        // number, such as 35.999, still gives 36 and not 35.
        const int x0 = int(rect.x * float(atlas->GetDataWidth()) + 0.5f);
        const int y0 = int(rect.y * float(atlas->GetDataHeight()) + 0.5f);
        for (int y = 0; y < input->GetDataHeight(); ++y)
            ASSERT_EQ(std::memcmp(atlas->GetRawImageData() + ((y0 + y) * atlas->GetDataWidth() + x0) * bpp,
                                  input->GetRawImageData() + y * input->GetDataWidth() * bpp, size_t(input->GetDataWidth() * bpp)),
                      0)
                << "row " << y;
    }
    Texture2D* Atlas() { return New<Texture2D>(); }
};

bool Same(const RectT<float>& a, const RectT<float>& b)
{
    return a == b;
}
} // namespace

TEST_F(TextureAtlasTest, TwoSquaresPackSideBySideWithTheirTexels)
{
    // Together the two squares hold 131072 texels, exactly the area of 512 x 256, so the expected
    // atlas has no free space.
    Texture2D* a = Filled(256, 256, kTexFormatARGB32, 1);
    Texture2D* b = Filled(256, 256, kTexFormatARGB32, 2);
    Texture2D* inputs[] = {a, b};
    RectT<float> rects[2];
    Texture2D* atlas = Atlas();
    ASSERT_TRUE(PackTextureAtlasSimple(atlas, 2048, 2, inputs, rects, 0, false, false));
    EXPECT_EQ(atlas->GetDataWidth(), 512);
    EXPECT_EQ(atlas->GetDataHeight(), 256);
    EXPECT_EQ(atlas->GetTextureFormat(), kTexFormatARGB32);
    EXPECT_TRUE(Same(rects[0], RectT<float>(0, 0, 0.5f, 1)));
    EXPECT_TRUE(Same(rects[1], RectT<float>(0.5f, 0, 0.5f, 1)));
    ExpectTexelsUnder(atlas, rects[0], a);
    ExpectTexelsUnder(atlas, rects[1], b);
    // With both trailing arguments false the atlas stays in memory and nothing reaches the device,
    // which is also why its texels could be compared above.
    EXPECT_TRUE(m_Device.uploads.empty());
}

TEST_F(TextureAtlasTest, DuplicatesShareOneCellAndNullsGetAnEmptyRectangle)
{
    // Counted once each, the inputs cover 2048 + 1024 = 3072 texels. Counting the repeated one
    // twice would give 5120, more than the 4096 of a 64 x 64 atlas.
    Texture2D* a = Filled(64, 32, kTexFormatARGB32, 3);
    Texture2D* b = Filled(32, 32, kTexFormatARGB32, 4);
    Texture2D* inputs[] = {a, nullptr, b, a};
    RectT<float> rects[4];
    // Filled with nines beforehand, so the zeros checked below must have been written by the
    // packer for the null input.
    rects[1] = RectT<float>(9, 9, 9, 9);
    Texture2D* atlas = Atlas();
    ASSERT_TRUE(PackTextureAtlasSimple(atlas, 2048, 4, inputs, rects, 0, true, true));
    EXPECT_TRUE(Same(rects[1], RectT<float>(0, 0, 0, 0)));
    EXPECT_TRUE(Same(rects[0], rects[3]));
    // Area 3072: 64 x 64 holds both once.
    EXPECT_EQ(atlas->GetDataWidth(), 64);
    EXPECT_EQ(atlas->GetDataHeight(), 64);
    // Uploaded and given up.
    ASSERT_EQ(m_Device.uploads.size(), 1u);
    EXPECT_EQ(atlas->GetRawImageData(), nullptr);
    EXPECT_FALSE(atlas->GetIsUnreloadable());
}

TEST_F(TextureAtlasTest, EachSideOfAnOversizedInputIsReducedOnItsOwn)
{
    // The width is halved to meet the limit of 2048 while the height of 1024 already fits, so the
    // shape changes from 4:1 to 2:1 and is not kept.
    Texture2D* wide = Filled(4096, 1024, kTexFormatAlpha8, 5);
    Texture2D* inputs[] = {wide};
    RectT<float> rect;
    Texture2D* atlas = Atlas();
    ASSERT_TRUE(PackTextureAtlasSimple(atlas, 2048, 1, inputs, &rect, 0, false, false));
    EXPECT_EQ(atlas->GetDataWidth(), 2048);
    EXPECT_EQ(atlas->GetDataHeight(), 1024);
    EXPECT_TRUE(Same(rect, RectT<float>(0, 0, 1, 1)));
}

// With a maximum that is not a power of two, growing the atlas never passes it.
TEST_F(TextureAtlasTest, GrowingStopsAtAMaximumThatIsNotAPowerOfTwo)
{
    // Side by side the two need 1200 texels, over the limit; stacked they need 600 x 800 and fit.
    // The second starts at 400 / 1000 = 0.4 and spans 600 / 1000 = 0.6 by 0.4.
    Texture2D* a = Filled(600, 400, kTexFormatAlpha8, 6);
    Texture2D* b = Filled(600, 400, kTexFormatAlpha8, 7);
    Texture2D* inputs[] = {a, b};
    RectT<float> rects[2];
    Texture2D* atlas = Atlas();
    ASSERT_TRUE(PackTextureAtlas(atlas, 1000, 2, inputs, rects, 0, 0));
    EXPECT_EQ(atlas->GetDataWidth(), 1000);
    EXPECT_EQ(atlas->GetDataHeight(), 1000);
    EXPECT_TRUE(Same(rects[1], RectT<float>(0, 0.4f, 0.6f, 0.4f)));
}

TEST_F(TextureAtlasTest, TheAtlasFormatFollowsTheInputs)
{
    struct Case
    {
        TextureFormat second;
        TextureFormat expected;
    };
    // The first input is DXT1 each time, so the second decides: DXT1 keeps the blocks, DXT5 raises
    // both to DXT5, and ARGB32 makes the whole atlas uncompressed.
    for (const Case& c : {Case{kTexFormatDXT1, kTexFormatDXT1}, Case{kTexFormatDXT5, kTexFormatDXT5},
                          Case{kTexFormatARGB32, kTexFormatARGB32}})
    {
        Texture2D* first = Filled(8, 8, kTexFormatDXT1, 10);
        Texture2D* second = Filled(8, 8, c.second, 20);
        Texture2D* inputs[] = {first, second};
        RectT<float> rects[2];
        Texture2D* atlas = Atlas();
        ASSERT_TRUE(PackTextureAtlasSimple(atlas, 2048, 2, inputs, rects, 0, false, false));
        EXPECT_EQ(atlas->GetTextureFormat(), c.expected);
        // An ARGB32 atlas holds texels and not blocks, so the block comparison below does not
        // apply to it.
        if (c.expected == kTexFormatARGB32)
            continue;
        ASSERT_EQ(atlas->GetDataWidth(), 16);
        ASSERT_EQ(atlas->GetDataHeight(), 8);
        // The DXT1 input as the atlas holds it: its own blocks, or rewritten as DXT5 blocks.
        const int blockBytes = c.expected == kTexFormatDXT1 ? 8 : 16;
        // An 8 x 8 image is 2 x 2 blocks, so the buffer holds four: 32 bytes as DXT1, 64 as DXT5.
        std::vector<uint8_t> firstBlocks(size_t(4 * blockBytes));
        if (c.expected == kTexFormatDXT1)
            std::memcpy(firstBlocks.data(), first->GetRawImageData(), firstBlocks.size());
        else
            BlitCopyCompressedDXT1ToDXT5(first->GetRawImageData(), 8, 8, firstBlocks.data(), 8);
        // The atlas is 4 blocks wide: the first input in blocks 0-1 of both block rows, the second in 2-3.
        const uint8_t* atlasBlocks = atlas->GetRawImageData();
        // The atlas steps 4 blocks per row and an input steps 2. For row 1 in DXT5 the first input
        // is found at byte 64 of the atlas, the second at byte 96, and both are compared with byte
        // 32 of their own blocks.
        for (int row = 0; row < 2; ++row)
        {
            EXPECT_EQ(std::memcmp(atlasBlocks + row * 4 * blockBytes, firstBlocks.data() + row * 2 * blockBytes,
                                  size_t(2 * blockBytes)),
                      0);
            EXPECT_EQ(std::memcmp(atlasBlocks + (row * 4 + 2) * blockBytes, second->GetRawImageData() + row * 2 * blockBytes,
                                  size_t(2 * blockBytes)),
                      0);
        }
    }
}

TEST_F(TextureAtlasTest, MixedMipChainsNeverKeepTheAtlasCompressed)
{
    // Both inputs are DXT1 and differ only in this flag, so the change to ARGB32 comes from the
    // mip chains and not from the formats. One input with a chain is enough to give the atlas one.
    Texture2D* first = Filled(8, 8, kTexFormatDXT1, 10, Texture2D::kMipmapMask);
    Texture2D* second = Filled(8, 8, kTexFormatDXT1, 20);
    Texture2D* inputs[] = {first, second};
    RectT<float> rects[2];
    Texture2D* atlas = Atlas();
    ASSERT_TRUE(PackTextureAtlasSimple(atlas, 2048, 2, inputs, rects, 0, false, false));
    EXPECT_EQ(atlas->GetTextureFormat(), kTexFormatARGB32);
    EXPECT_TRUE(atlas->HasMipMap());
}

TEST_F(TextureAtlasTest, PaddingWidensTheCellNotTheRectangle)
{
    // Two cells of 36 need 72 texels in a row or a column, so 64 x 64 is too small although its
    // area would do. The height doubles to 128, and a rectangle is 32 / 64 = 0.5 wide and 32 / 128
    // = 0.25 high.
    Texture2D* a = Filled(32, 32, kTexFormatARGB32, 1);
    Texture2D* b = Filled(32, 32, kTexFormatARGB32, 2);
    Texture2D* inputs[] = {a, b};
    RectT<float> rects[2];
    Texture2D* atlas = Atlas();
    ASSERT_TRUE(PackTextureAtlasSimple(atlas, 2048, 2, inputs, rects, 4, false, false));
    // Each image takes 36 x 36 of the tree: the second starts 36 texels down, the rectangles span 32.
    EXPECT_EQ(atlas->GetDataWidth(), 64);
    EXPECT_EQ(atlas->GetDataHeight(), 128);
    EXPECT_TRUE(Same(rects[0], RectT<float>(0, 0, 0.5f, 0.25f)));
    EXPECT_TRUE(Same(rects[1], RectT<float>(0, 36.0f / 128.0f, 0.5f, 0.25f)));
    ExpectTexelsUnder(atlas, rects[0], a);
    ExpectTexelsUnder(atlas, rects[1], b);
}

TEST_F(TextureAtlasTest, ALeafTakesAnImageWithinTwicePaddingOrUnderFourAligned)
{
    using TextureAtlasPacking::Node;
    struct Case
    {
        const char* name;
        float leaf, image, padding;
        bool alignTo4;
        bool takesTheLeafWhole;
        RectT<float> taken;
    };
    // The slack is leaf minus image. In the first case 2 is not more than twice the padding, so
    // the leaf is taken whole. In the second 3 is more, and a cell of 7 + 1 = 8 is split off. In
    // the third the padding is 0 and the slack of 3 passes only because of the alignment.
    const Case cases[] = {
        {"slack of twice the padding", 10, 8, 1, false, true, RectT<float>(0, 0, 10, 10)},
        {"slack beyond twice the padding", 10, 7, 1, false, false, RectT<float>(0, 0, 8, 8)},
        {"slack under four when aligned", 10, 7, 0, true, true, RectT<float>(0, 0, 10, 10)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Node root;
        root.m_NodeRect = RectT<float>(0, 0, c.leaf, c.leaf);
        Node* node = root.Insert(c.image, c.image, c.padding, c.alignTo4);
        ASSERT_NE(node, nullptr);
        // Insert returns the node it was called on when that leaf is taken whole, and a different
        // node when it had to split.
        EXPECT_EQ(node == &root, c.takesTheLeafWhole);
        EXPECT_TRUE(Same(node->m_NodeRect, c.taken));
    }
    // An image that does not fit once the padding is taken off is refused.
    Node root;
    root.m_NodeRect = RectT<float>(0, 0, 10, 10);
    // The image alone would fill the leaf exactly; the padding of 1 is what makes it too large.
    EXPECT_EQ(root.Insert(10, 10, 1, false), nullptr);
}

TEST_F(TextureAtlasTest, AFullAtlasShrinksItsLargerInputsToThreeQuarters)
{
    // 8 x 8 and 2 x 6 do not fit an 8 x 8 atlas; the 8 x 8 input becomes 6 x 6 (the other has a side
    // under 5 and keeps its size), and then both fit side by side.
    Texture2D* large = Filled(8, 8, kTexFormatARGB32, 1);
    Texture2D* narrow = Filled(2, 6, kTexFormatARGB32, 2);
    Texture2D* inputs[] = {large, narrow};
    RectT<float> rects[2];
    Texture2D* atlas = Atlas();
    ASSERT_TRUE(PackTextureAtlasSimple(atlas, 8, 2, inputs, rects, 0, false, false));
    EXPECT_EQ(atlas->GetDataWidth(), 8);
    EXPECT_EQ(atlas->GetDataHeight(), 8);
    EXPECT_TRUE(Same(rects[0], RectT<float>(0, 0, 0.75f, 0.75f)));
    EXPECT_TRUE(Same(rects[1], RectT<float>(0.75f, 0, 0.25f, 0.75f)));
    // Only the narrow input is compared, because the large one was resized and its rows no longer
    // match its source bytes.
    ExpectTexelsUnder(atlas, rects[1], narrow);
}

TEST_F(TextureAtlasTest, AnInputWhoseTexelsCannotBeReadLeavesItsCellClear)
{
    // The ETC2 input decodes through the scratch image; the ETC1 input after it cannot be decoded and
    // must not receive what the scratch image still holds.
    Texture2D* decodable = Filled(4, 4, kTexFormatETC2_RGB, 1);
    Texture2D* undecodable = Filled(4, 4, kTexFormatETC_RGB4, 2);
    Texture2D* inputs[] = {decodable, undecodable};
    RectT<float> rects[2];
    Texture2D* atlas = Atlas();
    ASSERT_TRUE(PackTextureAtlasSimple(atlas, 2048, 2, inputs, rects, 0, false, false));
    ASSERT_EQ(atlas->GetTextureFormat(), kTexFormatARGB32);
    ASSERT_EQ(atlas->GetDataWidth(), 8);
    ASSERT_EQ(atlas->GetDataHeight(), 4);
    // The input that cannot be decoded still keeps its cell and its rectangle; only the texels are
    // missing.
    ASSERT_TRUE(Same(rects[1], RectT<float>(0.5f, 0, 0.5f, 1)));
    const uint8_t* texels = atlas->GetRawImageData();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            // Alpha is the first byte of an ARGB32 texel. Finding 255 shows that the first cell
            // was really written, so the zeros in the second do not come from an atlas left wholly
            // empty.
            EXPECT_EQ(texels[(y * 8 + x) * 4], 255) << "decoded alpha at " << x << "," << y;
            // The second cell starts at column 4 of 8, so its first texel in row 1 is at byte (8 +
            // 4) * 4 = 48. All four bytes must be 0, alpha included.
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(texels[(y * 8 + 4 + x) * 4 + c], 0) << x << "," << y;
        }
}
