// The dynamic glyph texture with a scripted rasteriser: where glyphs are packed and uploaded, how
// wide glyphs are turned, what a full texture does (rebuild with this frame's characters, growth, the
// size limit), the rich-text formats each character is cached in, and the rebuild notifications.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>
#include <tuple>

#include "Runtime/IMGUI/TextFormatting.h"
#include "Tests/Runtime/Filters/Misc/FontTestSupport.h"
#include "Tests/Support/ClassCatalogue.h"
#include "Platform/Oxbind/NewDelegate.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Scripts/QuarnEngine/Font.h"
#include "Tests/Support/StoredBytes.h"
#include "Tests/Support/TestScripting.h"

namespace
{
using QuarnTest::FontFixture;

// What the scripted rasteriser gives for a code: an image w × h (rows `pitch` apart, pixel
// (i, j) = 7 * i + 13 * j + code), its advance; no image for w or h 0.
struct ScriptedGlyph
{
    unsigned w, h, pitch;
    float advance;
};
std::map<unsigned, ScriptedGlyph> gGlyphs;
std::vector<uint8_t> gImage;
// Each request: code, size, style.
std::vector<std::tuple<unsigned, int, unsigned>> gRequests;

const uint8_t* Scripted(Font&, unsigned& width, unsigned& height, unsigned& pitch, Rectf& rect, float& advance, unsigned ch,
                        int size, unsigned style)
{
    gRequests.emplace_back(ch, size, style);
    auto it = gGlyphs.find(ch);
    if (it == gGlyphs.end())
        return nullptr;
    const ScriptedGlyph& g = it->second;
    width = g.w;
    height = g.h;
    pitch = g.pitch;
    rect = Rectf(1.0F, 2.0F, float(g.w), -float(g.h));
    advance = g.advance;
    gImage.assign(size_t(g.pitch) * g.h, 0);
    for (unsigned j = 0; j < g.h; ++j)
        for (unsigned i = 0; i < g.w; ++i)
            gImage[j * g.pitch + i] = uint8_t(7 * i + 13 * j + ch);
    return g.w * g.h != 0 ? gImage.data() : nullptr;
}

class FontTextureCacheTest : public FontFixture
{
protected:
    void SetUp() override
    {
        FontFixture::SetUp();
        gGlyphs.clear();
        gRequests.clear();
        Font::SetCharacterBitmapSource(&Scripted);
    }
    static void Glyph(unsigned ch, unsigned w, unsigned h, float advance = 5.0F, unsigned pitch = 0)
    {
        gGlyphs[ch] = ScriptedGlyph{w, h, pitch != 0 ? pitch : w, advance};
    }
    static bool Cache(Font& font, const char* text, int size = 0, unsigned style = 0,
                      std::vector<TextFormatChange> changes = {})
    {
        const UTF16String utf16(text);
        return font.CacheFontForText(utf16.text, utf16.length, size, style, changes.data(), int(changes.size()));
    }
    // The glyph uploads (the texture's clearing left out).
    std::vector<QuarnTest::SubImageUpload> GlyphUploads(const Font& font) const
    {
        std::vector<QuarnTest::SubImageUpload> out;
        for (const auto& u : m_Device.subUploads)
            if (!(u.x == 0 && u.y == 0 && u.width == int(font.GetTexWidth()) && u.height == int(font.GetTexHeight())))
                out.push_back(u);
        return out;
    }
    static const Font::CharacterInfo* Find(Font& font, unsigned index, int size = 0, unsigned style = 0)
    {
        for (const Font::CharacterInfo& info : font.GetCharacterRects())
            if (info.index == index && info.size == size && info.style == style)
                return &info;
        return nullptr;
    }
};

TEST_F(FontTextureCacheTest, StaticFontsHaveNothingToCache)
{
    Font& font = NewFont();
    font.GetCharacterRects().push_back(Font::CharacterInfo());
    EXPECT_TRUE(font.ResetCachedTexture());
    EXPECT_TRUE(Cache(font, "abc"));
    EXPECT_EQ(font.GetCharacterRects().size(), 1u);
    EXPECT_TRUE(gRequests.empty());
    EXPECT_TRUE(m_Device.subUploads.empty());
}

TEST_F(FontTextureCacheTest, FreshTextureIsClearedAndTiledByTheFontSize)
{
    Font& font = NewDynamicFont(16);
    EXPECT_EQ(font.GetTexWidth(), 256u);
    EXPECT_EQ(font.GetTexHeight(), 256u);
    EXPECT_EQ(font.GetGlyphTileSize(), 128u) << "16 * 8: four tiles";
    ASSERT_EQ(m_Device.fullUploads.size(), 1u);
    EXPECT_EQ(m_Device.fullUploads[0].format, int(kTexFormatAlpha8));
    ASSERT_EQ(m_Device.subUploads.size(), 1u);
    const QuarnTest::SubImageUpload& clear = m_Device.subUploads[0];
    EXPECT_EQ(std::tie(clear.x, clear.y, clear.width, clear.height), std::make_tuple(0, 0, 256, 256));
    EXPECT_EQ(std::count(clear.bytes.begin(), clear.bytes.end(), 0), 256 * 256);
    Texture2D* texture = dynamic_pptr_cast<Texture2D>(static_cast<Texture*>(font.GetTexture()));
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(texture->GetIsUnreloadable());
    EXPECT_EQ(texture->GetTextureFormat(), kTexFormatAlpha8);
}

TEST_F(FontTextureCacheTest, GlyphsPackAlongDiagonalsWithSpacingAndPadding)
{
    const struct
    {
        int padding;
        std::vector<std::pair<int, int>> uploads; // corners where the images go
        Rectf firstUV, firstVert;
    } cases[] = {
        // Cells 11 × 11: after the first, (0, 11) and (11, 0) share a diagonal; smaller x first.
        {0, {{0, 0}, {0, 11}, {11, 0}}, Rectf(0, 10 / 256.0F, 10 / 256.0F, -10 / 256.0F), Rectf(1, 2, 10, -10)},
        // Padding 2: cells 15 × 15, images inside them, rectangles around the padding.
        {2, {{2, 2}, {2, 17}, {17, 2}}, Rectf(0, 14 / 256.0F, 14 / 256.0F, -14 / 256.0F), Rectf(-1, 4, 14, -14)},
    };
    for (const auto& c : cases)
    {
        Glyph('a', 10, 10);
        Glyph('b', 10, 10);
        Glyph('c', 10, 10);
        Font& font = NewDynamicFont(16);
        font.SetCharacterPadding(c.padding);
        m_Device.subUploads.clear();
        ASSERT_TRUE(Cache(font, "abc"));
        std::vector<std::pair<int, int>> corners;
        for (const auto& u : GlyphUploads(font))
            corners.emplace_back(u.x, u.y);
        EXPECT_EQ(corners, c.uploads) << c.padding;
        const Font::CharacterInfo* a = Find(font, 'a');
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->uv, c.firstUV);
        EXPECT_EQ(a->vert, c.firstVert);
        EXPECT_FLOAT_EQ(a->width, 5.0F);
        EXPECT_EQ(a->lastUsedInFrame, 1);
        std::vector<uint8_t> image;
        for (int j = 0; j < 10; ++j)
            for (int i = 0; i < 10; ++i)
                image.push_back(uint8_t(7 * i + 13 * j + 'a'));
        EXPECT_EQ(GlyphUploads(font)[0].bytes, image) << "the image as rasterised";
    }
}

TEST_F(FontTextureCacheTest, AFoundCellSlidesTowardsTheCornerButNeverOntoColumnOrRowZero)
{
    // Tiles of 32 without spacing; glyphs a, b, c, d cached in that order.
    const struct
    {
        const char* name;
        std::array<std::pair<unsigned, unsigned>, 4> sizes;
        std::vector<std::pair<int, int>> corners;
    } cases[] = {
        // b is too tall for (0, 10) and goes beside a; d cannot go right of b (30 + 4 > 32) and is
        // found under it at (10, 24), slides left over free pixels to column 1, then up to c.
        {"to column 1", {{{10, 10}, {20, 24}, {5, 5}, {4, 6}}}, {{0, 0}, {10, 0}, {0, 10}, {1, 15}}},
        // The search resumes after c's position: d is too tall for (0, 22) and is found right of b
        // at (12, 10), beside c, and slides up to row 1.
        {"to row 1", {{{10, 10}, {12, 12}, {2, 2}, {4, 12}}}, {{0, 0}, {0, 10}, {10, 0}, {12, 1}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (unsigned k = 0; k < 4; ++k)
            Glyph('a' + k, c.sizes[k].first, c.sizes[k].second);
        Font& font = NewDynamicFont(4);
        ASSERT_EQ(font.GetGlyphTileSize(), 32u);
        font.SetCharacterSpacing(0);
        m_Device.subUploads.clear();
        ASSERT_TRUE(Cache(font, "abcd"));
        std::vector<std::pair<int, int>> corners;
        for (const auto& u : GlyphUploads(font))
            corners.emplace_back(u.x, u.y);
        EXPECT_EQ(corners, c.corners);
        const Font::CharacterInfo* d = Find(font, 'd');
        ASSERT_NE(d, nullptr);
        const auto [x, y] = c.corners[3];
        const auto [w, h] = c.sizes[3];
        EXPECT_EQ(d->uv, Rectf(x / 256.0F, (y + h) / 256.0F, w / 256.0F, -(h / 256.0F)));
    }
}

TEST_F(FontTextureCacheTest, WideGlyphsAreStoredTurnedAndPaddedRowsCompacted)
{
    Glyph('w', 30, 20);
    Glyph('p', 3, 4, 5.0F, 8); // rows 8 bytes apart
    Font& font = NewDynamicFont(16);
    ASSERT_TRUE(Cache(font, "w"));
    const std::vector<uint8_t> wide = gImage;
    ASSERT_TRUE(Cache(font, "p"));
    const std::vector<QuarnTest::SubImageUpload> uploads = GlyphUploads(font);
    ASSERT_EQ(uploads.size(), 2u);

    EXPECT_EQ(std::make_pair(uploads[0].width, uploads[0].height), std::make_pair(20, 30));
    for (int j = 0; j < 20; ++j)
        for (int i = 0; i < 30; ++i)
            ASSERT_EQ(uploads[0].bytes[size_t(29 - i) * 20 + size_t(19 - j)], wide[size_t(j) * 30 + size_t(i)])
                << i << "," << j;
    const Font::CharacterInfo* w = Find(font, 'w');
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->flipped);
    EXPECT_EQ(w->vert, Rectf(1, 2, 30, -20)) << "the quad keeps the glyph's orientation";
    EXPECT_EQ(w->uv, Rectf(0, 30 / 256.0F, 20 / 256.0F, -30 / 256.0F));

    EXPECT_EQ(std::make_pair(uploads[1].width, uploads[1].height), std::make_pair(3, 4));
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(uploads[1].bytes[size_t(j) * 3 + size_t(i)], uint8_t(7 * i + 13 * j + 'p'));
    EXPECT_FALSE(Find(font, 'p')->flipped);
}

TEST_F(FontTextureCacheTest, BlankAndMissingGlyphsTakeCellsButUploadNothing)
{
    Glyph(' ', 0, 0, 4.0F);
    Glyph('x', 6, 6);
    Font& font = NewDynamicFont(16);
    font.SetCharacterPadding(1);
    ASSERT_TRUE(Cache(font, std::string(" \x1f?x").c_str()));
    EXPECT_EQ(gRequests.size(), 3u) << "codes below 32 are never asked for";
    const std::vector<QuarnTest::SubImageUpload> uploads = GlyphUploads(font);
    ASSERT_EQ(uploads.size(), 1u) << "only x has an image";
    const Font::CharacterInfo* space = Find(font, ' ');
    ASSERT_NE(space, nullptr);
    EXPECT_FLOAT_EQ(space->width, 4.0F);
    const Font::CharacterInfo* missing = Find(font, '?');
    ASSERT_NE(missing, nullptr) << "entered empty, so it is not asked for again";
    EXPECT_FLOAT_EQ(missing->width, 0.0F);
    ASSERT_EQ(font.GetIntRects().size(), 3u);
    EXPECT_EQ(font.GetIntRects()[0].width, 1 + 2) << "spacing plus padding";

    gRequests.clear();
    ASSERT_TRUE(Cache(font, " x"));
    EXPECT_TRUE(gRequests.empty()) << "both are in the texture";
}

TEST_F(FontTextureCacheTest, EachSizeAndStyleIsAnEntryOfItsOwn)
{
    Glyph('a', 4, 4);
    Font& font = NewDynamicFont(16);
    font.SetDefaultStyle(2);
    ASSERT_TRUE(Cache(font, "a", 16));
    ASSERT_TRUE(Cache(font, "a", 0));
    ASSERT_TRUE(Cache(font, "a", 32));
    ASSERT_TRUE(Cache(font, "a", 32, 1));
    using R = std::tuple<unsigned, int, unsigned>;
    EXPECT_THAT(gRequests, ::testing::ElementsAre(R('a', 16, 2), R('a', 32, 2), R('a', 32, 3)))
        << "the default style is added to what is rasterised";
    EXPECT_NE(Find(font, 'a', 0, 0), nullptr);
    EXPECT_NE(Find(font, 'a', 32, 0), nullptr);
    EXPECT_NE(Find(font, 'a', 32, 1), nullptr) << "entries are keyed by the style requested";
}

TEST_F(FontTextureCacheTest, RichTextFormatsGiveEachCharacterItsStyle)
{
    for (unsigned ch = '0'; ch <= '9'; ++ch)
        Glyph(ch, 2, 2);
    Font& font = NewDynamicFont(16);
    TextFormatChange bold;
    bold.start = 1;
    bold.skip = 3;
    bold.flags = kFormatBold;
    TextFormatChange close;
    close.start = 5;
    close.skip = 4;
    close.flags = kFormatPop;
    TextFormatChange big;
    big.start = 9;
    big.skip = 0;
    big.size = 40;
    big.flags = kFormatSize;
    ASSERT_TRUE(Cache(font, "0123456789", 0, 0, {bold, close, big}));
    using R = std::tuple<unsigned, int, unsigned>;
    EXPECT_THAT(gRequests, ::testing::ElementsAre(R('0', 16, 0), R('4', 16, 1), R('9', 40, 0)));
}

int gMeshRebuilds = 0;

TEST_F(FontTextureCacheTest, FullTextureRestartsWithThisFramesCharactersThenGrows)
{
    SetApplyToMeshesHook([] { ++gMeshRebuilds; });
    gMeshRebuilds = 0;
    // One 100 × 100 glyph per 128 × 128 tile: four fit in 256 × 256.
    for (unsigned ch = 'A'; ch <= 'Z'; ++ch)
        Glyph(ch, 100, 100);
    Font& font = NewDynamicFont(16);
    ASSERT_TRUE(Cache(font, "ABCD"));
    EXPECT_EQ(gMeshRebuilds, 0);

    // Next frame: E does not fit; the texture starts again at the same size with E alone.
    ++Font::s_FrameCount;
    ASSERT_TRUE(Cache(font, "E"));
    EXPECT_EQ(gMeshRebuilds, 1);
    EXPECT_EQ(std::make_pair(font.GetTexWidth(), font.GetTexHeight()), std::make_pair(256u, 256u));
    ASSERT_EQ(font.GetCharacterRects().size(), 1u);
    EXPECT_EQ(font.GetCharacterRects()[0].index, unsigned('E'));

    // Five characters in one frame: height doubles first, then width.
    ASSERT_TRUE(Cache(font, "ABCD"));
    EXPECT_EQ(std::make_pair(font.GetTexWidth(), font.GetTexHeight()), std::make_pair(256u, 512u));
    EXPECT_EQ(gMeshRebuilds, 2);
    EXPECT_EQ(font.GetCharacterRects().size(), 5u) << "this frame's E came along";
    ASSERT_TRUE(Cache(font, "FGHIJ"));
    EXPECT_EQ(std::make_pair(font.GetTexWidth(), font.GetTexHeight()), std::make_pair(512u, 512u));
    EXPECT_EQ(font.GetCharacterRects().size(), 10u);
    EXPECT_TRUE(m_Log->Messages().empty());
}

TEST_F(FontTextureCacheTest, LimitRefusesToGrowButStartsAgainAtTheLimit)
{
    // Larger than any tile: the texture grows to the limit and is refused there.
    Glyph('M', 2000, 2000);
    Glyph('i', 2, 2);
    Font& font = NewDynamicFont(16);
    EXPECT_FALSE(Cache(font, "M"));
    EXPECT_THAT(m_Log->Messages(),
                ::testing::ElementsAre("Failed to generate dynamic font texture, because all the needed characters do not fit "
                                       "onto a single texture. Try using less text or a smaller font size."));
    EXPECT_EQ(std::make_pair(font.GetTexWidth(), font.GetTexHeight()), std::make_pair(4096u, 4096u));
    // The table is empty, and so are the texture and the packing at the clamped size.
    EXPECT_TRUE(font.GetCharacterRects().empty());
    EXPECT_TRUE(font.GetIntRects().empty());
    EXPECT_EQ(font.GetGlyphTileIndex(), 0u);
    ASSERT_FALSE(m_Device.fullUploads.empty());
    EXPECT_EQ(std::make_pair(m_Device.fullUploads.back().width, m_Device.fullUploads.back().height),
              std::make_pair(4096, 4096));
    m_Log->Clear();
    ASSERT_TRUE(Cache(font, "i"));
    EXPECT_EQ(GlyphUploads(font).back().x, 0) << "placed in the cleared texture's first cell";
}

TEST_F(FontTextureCacheTest, GlyphsLargerThanTheLimitAreEnteredEmpty)
{
    // No scripted rasteriser: FreeType is never asked for a glyph above the largest texture.
    Font::SetCharacterBitmapSource(nullptr);
    Font& font = NewDynamicFont(16, "DejaVuSans.ttf");
    ASSERT_TRUE(Cache(font, "A", kMaxTextFontSize + 1));
    const Font::CharacterInfo* a = Find(font, 'A', kMaxTextFontSize + 1);
    ASSERT_NE(a, nullptr);
    EXPECT_FLOAT_EQ(a->width, 0.0F);
    EXPECT_TRUE(GlyphUploads(font).empty());
}

// With the script run time: the font's script object hears of a rebuild once, after the outermost.
class FontRebuildCallbackTest : public FontTextureCacheTest
{
protected:
    std::vector<int> ClassIDs() const override { return GameClassIDs(); }
};

Font* gNestedFont = nullptr;
std::vector<std::string> gTextureRebuiltCalls;
void NoteOuterRebuilt()
{
    gTextureRebuiltCalls.push_back("outer");
}
void NoteInnerRebuilt()
{
    gTextureRebuiltCalls.push_back("inner");
}

TEST_F(FontRebuildCallbackTest, ScriptCallbackRunsOnceAcrossANestedRebuild)
{
    EnsureTestScriptManager();
    for (unsigned ch = 'A'; ch <= 'Z'; ++ch)
        Glyph(ch, 100, 100);
    Font& outer = NewDynamicFont(16);
    Font& inner = NewDynamicFont(16);
    ASSERT_TRUE(Cache(outer, "ABCD"));
    ASSERT_TRUE(Cache(inner, "ABCD"));
    ++Font::s_FrameCount;

    // Rebuilding the text meshes after the outer rebuild asks the inner font for a text that
    // rebuilds it too.
    gNestedFont = &inner;
    gMeshRebuilds = 0;
    SetApplyToMeshesHook([] {
        ++gMeshRebuilds;
        if (Font* font = gNestedFont)
        {
            gNestedFont = nullptr;
            const UTF16String text("EFGH");
            font->CacheFontForText(text.text, text.length, 0, 0u, nullptr, 0);
        }
    });
    // The script's callback on each font: the outer rebuild is the outermost one.
    gTextureRebuiltCalls.clear();
    for (Font* font : {&outer, &inner})
        Oxbind::Ref<QuarnEngine::Font>::FromObject(Scripting::ScriptingWrapperFor(font))
            ->set_textureRebuildCallback(Oxbind::NewDelegate<QuarnEngine::Font::FontTextureRebuildCallback>(
                font == &outer ? &NoteOuterRebuilt : &NoteInnerRebuilt));
    ASSERT_TRUE(Cache(outer, "E"));
    EXPECT_EQ(gMeshRebuilds, 2) << "both rebuilds refresh the meshes";
    EXPECT_THAT(gTextureRebuiltCalls, ::testing::ElementsAre("outer"));
}
} // namespace

namespace
{
class HeadlessFontTextureCacheTest : public FontTextureCacheTest
{
protected:
    bool WithDevice() const override { return false; }
};
} // namespace

// A process without a graphics device (a tool, a headless check) reads a dynamic font and its glyph
// texture from their stored form, wakes them and lays text out: the glyphs get their places and their
// texture coordinates, and nothing asks for a device.
TEST_F(HeadlessFontTextureCacheTest, GlyphsAreLaidOutWithoutADevice)
{
    ASSERT_FALSE(IsGfxDevice());
    Glyph('a', 10, 10);
    Glyph('b', 12, 6);
    Texture2D& stored = New<Texture2D>();
    ASSERT_TRUE(stored.InitTexture(16, 16, kTexFormatAlpha8, 0, 1));
    const dynamic_array<uint8_t> textureBytes = WrittenBytes(stored);
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(ClassID_Texture2D, 0, kMemBaseObject, kObjectCreateLocked));
    ReadObjectFromVector(texture, textureBytes);
    texture->AwakeFromLoad(kDidLoadFromDisk);

    Font& written = NewFont();
    written.SetConvertCase(Font::kDynamicConvertCase);
    written.SetFontSize(16);
    written.SetTexture(texture);
    written.GetFontNames().push_back(QuarnStr("Test Font"));
    const dynamic_array<uint8_t> fontBytes = WrittenBytes(written);
    Font& font = NewFont();
    ReadObjectFromVector(&font, fontBytes);
    font.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(font.GetTexWidth(), 256u);
    EXPECT_EQ(texture->GetDataWidth(), 256);

    EXPECT_TRUE(Cache(font, "ab"));
    const Font::CharacterInfo* a = Find(font, 'a');
    const Font::CharacterInfo* b = Find(font, 'b');
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->uv, Rectf(0, 10 / 256.0F, 10 / 256.0F, -10 / 256.0F));
    EXPECT_TRUE(b->flipped) << "wider than tall: turned";
    EXPECT_TRUE(m_Device.subUploads.empty());
    EXPECT_TRUE(m_Device.fullUploads.empty());
    EXPECT_THAT(m_Log->Messages(), ::testing::ElementsAre());
}
