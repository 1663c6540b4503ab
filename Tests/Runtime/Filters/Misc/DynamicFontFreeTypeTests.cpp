// Dynamic fonts over FreeType with the system's DejaVu fonts: glyph placement and advance against
// FreeType's own metrics of the same glyph, synthetic and real styles, rendering modes, the choice
// of face by name, and font files FreeType cannot read (under ASan).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "Runtime/Filters/Misc/FreeTypeMemory.h"
#include "Runtime/Filters/Misc/GetFonts.h"
#include "Tests/Runtime/File/TempFolder.h"
#include "Tests/Runtime/Filters/Misc/FontTestSupport.h"
#include "Tests/Support/FontDirsSeam.h"

namespace
{
using QuarnTest::DejaVuPath;
using QuarnTest::FontFixture;

// What FreeType itself makes of a glyph, on a library and face of the test's own.
struct ReferenceGlyph
{
    // left is the distance from the pen to the bitmap's first column, top the height of its first
    // row above the baseline.
    int width = 0, rows = 0, left = 0, top = 0;
    float advance = 0.0F;
    std::vector<uint8_t> pixels; // rows of `width` bytes
};

// Renders one glyph with plain FreeType calls to get the expected result. Any failure returns an
// empty glyph rather than failing the test, so a caller should make sure it got pixels before
// relying on a comparison, as two empty results compare equal.
ReferenceGlyph Reference(const char* file, unsigned ch, int size, FT_Int32 loadFlags, const FT_Matrix* matrix = nullptr)
{
    ReferenceGlyph out;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, DejaVuPath(file), 0, &face) != 0)
        return out;
    // FreeType matrices are 16.16 fixed point, so 0x10000 is 1.0.
    FT_Matrix identity = {0x10000, 0, 0, 0x10000};
    // Has to be set before the glyph is loaded, because loading is what applies the transform to
    // the outline.
    FT_Set_Transform(face, matrix != nullptr ? const_cast<FT_Matrix*>(matrix) : &identity, nullptr);
    // Sizes are in 1/64 point, and at 72 dpi one point is one pixel, so size 16 gives a 16 pixel
    // em. A width of 0 means the same as the height.
    FT_Set_Char_Size(face, 0, size * 64, 72, 72);
    if (FT_Load_Glyph(face, FT_Get_Char_Index(face, ch), loadFlags) == 0 &&
        FT_Render_Glyph(face->glyph, FT_LOAD_TARGET_MODE(loadFlags)) == 0)
    {
        const FT_Bitmap& b = face->glyph->bitmap;
        out.width = int(b.width);
        out.rows = int(b.rows);
        out.left = face->glyph->bitmap_left;
        out.top = face->glyph->bitmap_top;
        // The metric is in 1/64 pixel and is rounded to the nearest whole pixel: 700 / 64 = 10.94
        // becomes 11.
        out.advance = float(std::floor(double(face->glyph->metrics.horiAdvance) / 64.0 + 0.5));
        // Copies width bytes from each row and steps by pitch, so row padding never reaches the
        // comparison.
        for (unsigned j = 0; j < b.rows; ++j)
            out.pixels.insert(out.pixels.end(), b.buffer + j * b.pitch, b.buffer + j * b.pitch + b.width);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return out;
}

// The outputs of one GetCharacterBitmap call. The pixel pointer is kept as it was handed out and
// is not freed here.
struct Bitmap
{
    const uint8_t* pixels = nullptr;
    unsigned width = 0, height = 0, pitch = 0;
    Rectf rect;
    float advance = 0.0F;
    // Copies the pixels out tightly packed, without the padding between width and pitch, so they
    // compare directly with ReferenceGlyph::pixels. A null bitmap gives an empty vector.
    std::vector<uint8_t> Rows() const
    {
        std::vector<uint8_t> rows;
        for (unsigned j = 0; pixels != nullptr && j < height; ++j)
            rows.insert(rows.end(), pixels + j * pitch, pixels + j * pitch + width);
        return rows;
    }
};

Bitmap Rasterise(Font& font, unsigned ch, int size = 0, unsigned style = 0)
{
    // Starts from zeros and null, so a glyph that cannot be found, which leaves the outputs
    // untouched, reads as an empty bitmap.
    Bitmap b;
    b.pixels = font.GetCharacterBitmap(b.width, b.height, b.pitch, b.rect, b.advance, ch, size, style);
    return b;
}

// Runs each test with no system font directories, so a name cannot resolve to a font installed on
// the machine. A test that wants a system font sets its own directory first.
class DynamicFontTest : public FontFixture
{
protected:
    void SetUp() override
    {
        FontFixture::SetUp();
        SetTestFontDirs({});
    }
    void TearDown() override
    {
        // Undone before the base class shuts the engine down, so a directory set by one test does
        // not carry over to the next.
        SetTestFontDirs({});
        FontFixture::TearDown();
    }
    // A dynamic font whose file is these bytes.
    Font& FontFromBytes(const std::vector<char>& bytes, std::initializer_list<const char*> names = {})
    {
        Font& font = NewFont();
        font.SetConvertCase(Font::kDynamicConvertCase);
        font.SetFontSize(16);
        font.SetTexture(&New<Texture2D>());
        font.GetFontData().assign(bytes.begin(), bytes.end());
        for (const char* name : names)
            font.GetFontNames().push_back(QuarnStr(name));
        // Has to come last: awakening is what reads the font data, so bytes, names, size and
        // texture must already be in place.
        font.AwakeFromLoad(kDidLoadFromDisk);
        return font;
    }
};

TEST_F(DynamicFontTest, GlyphPlacementFollowsFreeTypesMetrics)
{
    Font& font = NewDynamicFont(16, "DejaVuSans.ttf", 12.0F);
    // The family name read from the file goes in front of the name given by the fixture.
    ASSERT_THAT(font.GetFontNames(), ::testing::ElementsAre(QuarnStr("DejaVu Sans"), QuarnStr("Test Font")));
    const ReferenceGlyph a = Reference("DejaVuSans.ttf", 'A', 16, FT_LOAD_NO_HINTING);
    // Guards against an empty reference, which would make the comparisons below meaningless.
    ASSERT_GT(a.width * a.rows, 0);

    const UTF16String text("A");
    ASSERT_TRUE(font.CacheFontForText(text.text, text.length, 0, 0u, nullptr, 0));
    ASSERT_EQ(font.GetCharacterRects().size(), 1u);
    const Font::CharacterInfo& info = font.GetCharacterRects()[0];
    // The rectangle hangs down from its top edge, hence the negative height. Its y is the glyph's
    // top relative to the ascent of 12, so a glyph whose top is 12 pixels above the baseline
    // starts at 0.
    EXPECT_EQ(info.vert, Rectf(float(a.left), float(a.top) - 12.0F, float(a.width), -float(a.rows)));
    EXPECT_FLOAT_EQ(info.width, a.advance);
    // The first glyph lands on the texture's corner; the rectangle is stored upright or turned.
    const bool turned = a.width > a.rows;
    // A glyph wider than tall is stored turned, so width and height swap in the texture while vert
    // above keeps the upright size.
    const int w = turned ? a.rows : a.width, h = turned ? a.width : a.rows;
    EXPECT_EQ(info.flipped, turned);
    // Texture coordinates are fractions of a 256 pixel texture and also run downwards: a glyph 11
    // wide and 12 high in the corner gives y 12/256 and height -12/256.
    EXPECT_EQ(info.uv, Rectf(0.0F, float(h) / 256.0F, float(w) / 256.0F, -float(h) / 256.0F));
    // A turned glyph is uploaded with its pixels in another order, so the bytes can be compared
    // directly only when it is upright.
    if (!turned)
    {
        EXPECT_EQ(m_Device.subUploads.back().bytes, a.pixels) << "the coverage FreeType rendered";
    }

    // Size 0 is the font's size; 32 differs.
    EXPECT_EQ(Rasterise(font, 'A', 0).Rows(), a.pixels);
    const ReferenceGlyph big = Reference("DejaVuSans.ttf", 'A', 32, FT_LOAD_NO_HINTING);
    EXPECT_EQ(Rasterise(font, 'A', 32).width, unsigned(big.width));
}

TEST_F(DynamicFontTest, StylesAreSynthesisedOnlyWhereTheFaceLacksThem)
{
    Font& plain = NewDynamicFont(16, "DejaVuSans.ttf");
    // 0x14000 is 1.25, so synthetic bold stretches the glyph horizontally by a quarter.
    const FT_Matrix widened = {0x14000, 0, 0, 0x10000};
    // 0x4000 is 0.25, so synthetic italic moves each point right by a quarter of its height: a
    // point 8 pixels up moves by 2.
    const FT_Matrix sheared = {0x10000, 0x4000, 0, 0x10000};
    const Bitmap regular = Rasterise(plain, 'H');
    const Bitmap bold = Rasterise(plain, 'H', 0, Font::kStyleBold);
    EXPECT_GT(bold.width, regular.width) << "bold on a plain-only family is widened";
    EXPECT_EQ(bold.Rows(), Reference("DejaVuSans.ttf", 'H', 16, FT_LOAD_NO_HINTING, &widened).pixels);
    EXPECT_EQ(Rasterise(plain, 'H', 0, Font::kStyleItalic).Rows(),
              Reference("DejaVuSans.ttf", 'H', 16, FT_LOAD_NO_HINTING, &sheared).pixels);

    // An embedded bold face serves the plain style too, and is never widened again.
    Font& embeddedBold = NewDynamicFont(16, "DejaVuSans-Bold.ttf");
    DynamicFontData& faces = embeddedBold.GetDynamicFontData();
    // The second argument of FontRef is the style, with 1 for bold and 0 for plain.
    ASSERT_NE(faces.StoredFace(FontRef("DejaVu Sans", 1)), nullptr);
    ASSERT_NE(faces.StoredFace(FontRef("DejaVu Sans", 0)), nullptr);
    // One file serves both styles, yet each has a face of its own.
    EXPECT_NE(faces.StoredFace(FontRef("DejaVu Sans", 1)), faces.StoredFace(FontRef("DejaVu Sans", 0)));
    const std::vector<uint8_t> realBold = Reference("DejaVuSans-Bold.ttf", 'H', 16, FT_LOAD_NO_HINTING).pixels;
    EXPECT_EQ(Rasterise(embeddedBold, 'H').Rows(), realBold);
    EXPECT_EQ(Rasterise(embeddedBold, 'H', 0, Font::kStyleBold).Rows(), realBold);
    // Italic is still missing from this file, so the real bold outline is sheared but not widened.
    EXPECT_EQ(Rasterise(embeddedBold, 'H', 0, Font::kStyleItalic).Rows(),
              Reference("DejaVuSans-Bold.ttf", 'H', 16, FT_LOAD_NO_HINTING, &sheared).pixels);
}

TEST_F(DynamicFontTest, RenderingModesChooseHintingAndMonochrome)
{
    Font& font = NewDynamicFont(16, "DejaVuSans.ttf");
    const std::vector<uint8_t> unhinted = Rasterise(font, 'g').Rows();
    // Without this, an empty result here and another in the unknown-mode check below would compare
    // equal.
    ASSERT_FALSE(unhinted.empty());

    font.SetFontRenderingMode(2);
    const std::vector<uint8_t> mono = Rasterise(font, 'g').Rows();
    ASSERT_FALSE(mono.empty());
    // Monochrome output still uses one byte per pixel, fully off or fully on. all_of also holds
    // for an empty range, which is why the bitmap is first checked not to be empty.
    EXPECT_TRUE(std::all_of(mono.begin(), mono.end(), [](uint8_t v) { return v == 0 || v == 255; }));
    EXPECT_GT(std::count(mono.begin(), mono.end(), uint8_t(255)), 0);

    font.SetFontRenderingMode(1);
    EXPECT_EQ(Rasterise(font, 'g').Rows(), Reference("DejaVuSans.ttf", 'g', 16, FT_LOAD_DEFAULT).pixels);
    // Confirms that the known modes log nothing, so the message expected below can come only from
    // mode 7.
    EXPECT_TRUE(m_Log->Messages().empty());

    font.SetFontRenderingMode(7);
    // An unknown mode is reported but still draws, with the same result as the font's initial
    // mode.
    EXPECT_EQ(Rasterise(font, 'g').Rows(), unhinted);
    EXPECT_THAT(m_Log->Messages(), ::testing::ElementsAre("Unknown font rendering mode."));
    EXPECT_TRUE(m_Log->HasEntry("Unknown font rendering mode.", kError));
}

TEST_F(DynamicFontTest, BlankAndMissingGlyphs)
{
    Font& font = NewDynamicFont(16, "DejaVuSans.ttf");
    const Bitmap space = Rasterise(font, ' ');
    // A space has no pixels but still moves the pen, so callers must not take a null bitmap to
    // mean that the advance is unset.
    EXPECT_EQ(space.pixels, nullptr);
    EXPECT_EQ(space.width * space.height, 0u);
    EXPECT_FLOAT_EQ(space.advance, Reference("DejaVuSans.ttf", ' ', 16, FT_LOAD_NO_HINTING).advance);
    EXPECT_GT(space.advance, 0.0F);

    // A code no face has (a private-use code): nothing, outputs untouched.
    Bitmap none;
    // Marker values that a real glyph would overwrite. The call is made directly because Rasterise
    // starts from a fresh Bitmap and could not show that the outputs were left alone.
    none.width = 99;
    none.advance = 7.0F;
    none.pixels = font.GetCharacterBitmap(none.width, none.height, none.pitch, none.rect, none.advance, 0xE777, 0, 0);
    EXPECT_EQ(none.pixels, nullptr);
    EXPECT_EQ(none.width, 99u);
    EXPECT_FLOAT_EQ(none.advance, 7.0F);

    EXPECT_FALSE(Font::HasCharacterDynamic(31));
    EXPECT_TRUE(Font::HasCharacterDynamic(32));
    // True even though the same code gave no bitmap above, so this answer does not promise that a
    // glyph can be drawn.
    EXPECT_TRUE(font.HasCharacter(0xE777, 0, 0u)) << "any code of 32 or more";
}

TEST_F(DynamicFontTest, EmbeddedFamilyLeadsTheNames)
{
    const struct
    {
        // The names set on the font before setup; expected is the list afterwards. The family is
        // added in front only when it is not there yet, so the second row keeps two entries.
        std::vector<const char*> names;
        std::vector<QuarnStr> expected;
    } cases[] = {
        {{}, {"DejaVu Sans"}},
        {{"DejaVu Sans", "Other"}, {"DejaVu Sans", "Other"}},
        {{"Other"}, {"DejaVu Sans", "Other"}},
    };
    const std::vector<char> bytes = QuarnTest::ReadFileBytes(DejaVuPath("DejaVuSans.ttf"));
    for (const auto& c : cases)
    {
        Font& font = NewFont();
        font.GetFontData().assign(bytes.begin(), bytes.end());
        for (const char* name : c.names)
            font.GetFontNames().push_back(QuarnStr(name));
        // Called directly, without awakening the font, as this test needs no glyph texture.
        font.SetupDynamicFont();
        EXPECT_EQ(std::vector<QuarnStr>(font.GetFontNames().begin(), font.GetFontNames().end()), c.expected);
        // Again: the faces it replaces are released, the names stay.
        font.SetupDynamicFont();
        EXPECT_EQ(font.GetFontNames().size(), c.expected.size());
        EXPECT_EQ(font.GetDynamicFontData().FaceCount(), 1u);
    }
}

TEST_F(DynamicFontTest, StyleWordsInANameSelectTheStyledFaceOfTheFamily)
{
    TempFolder fonts;
    std::filesystem::copy_file(DejaVuPath("DejaVuSans-Bold.ttf"), fonts / "DejaVuSans-Bold.ttf");
    // Set before the font is made and used, so that the lookup finds this folder, which holds
    // nothing but the bold file.
    SetTestFontDirs({fonts.Path()});
    // With no embedded bytes, the glyph can come only from the system lookup by name.
    Font& font = FontFromBytes({}, {"DejaVu Sans Bold"});
    const Bitmap viaName = Rasterise(font, 'H');
    EXPECT_EQ(viaName.Rows(), Reference("DejaVuSans-Bold.ttf", 'H', 16, FT_LOAD_NO_HINTING).pixels);
    // The name was split into the family and a style: the face is filed under "DejaVu Sans" with
    // style 1, not under the full name that was asked for.
    EXPECT_TRUE(font.GetDynamicFontData().HasFace(FontRef("DejaVu Sans", 1)));
    EXPECT_FALSE(font.GetDynamicFontData().HasFace(FontRef("DejaVu Sans Bold", 0))) << "no system face of that name";
}

TEST_F(DynamicFontTest, UnreadableFontFilesLogAndFallBack)
{
    const std::vector<char> good = QuarnTest::ReadFileBytes(DejaVuPath("DejaVuSans.ttf"));
    // The slices below take up to 2048 bytes from the front of the file, so a missing or tiny file
    // has to stop the test here.
    ASSERT_GT(good.size(), 4096u);
    // A fixed seed gives the same noise on each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::vector<char> noise(4096);
    for (char& c : noise)
        c = char(random());
    std::vector<char> truncated(good.begin(), good.begin() + 1000);
    // FreeType itself opens the next two and reads their glyphs from what is there.
    std::vector<char> lastTableCut(good.begin(), good.end() - 100);
    std::vector<char> oneTablePastTheEnd = good;
    // The table count is a big-endian 16-bit number at byte 4. Records of 16 bytes follow from
    // byte 12, with the offset at +8 and the length at +12 in each.
    const int tables = (uint8_t(good[4]) << 8) | uint8_t(good[5]);
    // The record to be damaged must be one that drawing a glyph does not need. If the installed
    // font orders its tables differently, the test stops here instead of breaking another table.
    ASSERT_EQ(std::string(&good[12 + 16 * (tables - 2)], 4), "post");
    // Overwrites the length, not the offset: the table starts inside the file but claims to run
    // far past its end.
    QuarnTest::PutU32(oneTablePastTheEnd, 12 + 16 * (tables - 2) + 12, 0x7FFFFFF0u);
    // Every table record's offset points past the file.
    std::vector<char> brokenOffsets = good;
    for (int t = 0; t < tables; ++t)
        QuarnTest::PutU32(brokenOffsets, 12 + 16 * t + 8, 0x7F7F7F7Fu);
    // A collection claiming 2^31 faces.
    std::vector<char> collection = {'t', 't', 'c', 'f', 0, 1, 0, 0, char(0x80), 0, 0, 0, 0, 0, 0, 12};
    // Real font bytes follow the header, so the claimed face count is what is wrong here, not a
    // lack of data.
    collection.insert(collection.end(), good.begin(), good.begin() + 2048);

    const struct
    {
        const char* name;
        std::vector<char> bytes;
    } cases[] = {{"noise", noise},
                 {"truncated", truncated},
                 {"last table cut short", lastTableCut},
                 {"one table past the end", oneTablePastTheEnd},
                 {"broken offsets", brokenOffsets},
                 {"collection of 2^31 faces", collection},
                 {"collection's face past the end", QuarnTest::Collection(good, 1, 0x7FFFFFF0u)}};
    // Made before the loop, so its own loading does not add to the messages counted for each case.
    Font& fallback = NewDynamicFont(16, "DejaVuSans.ttf");
    const std::vector<uint8_t> expected = Reference("DejaVuSans.ttf", 'A', 16, FT_LOAD_NO_HINTING).pixels;
    for (const auto& c : cases)
    {
        // Cleared for each case, because the check below expects exactly one message.
        m_Log->Clear();
        Font& font = NewFont();
        font.SetConvertCase(Font::kDynamicConvertCase);
        font.SetFontSize(16);
        // Names a real family, but no font directories are set, so it resolves to nothing and the
        // glyph has to come from the fallback font.
        font.GetFontNames().push_back(QuarnStr("DejaVu Sans"));
        font.GetFallbackFonts().push_back(PPtr<Font>(&fallback));
        font.SetTexture(&New<Texture2D>());
        font.GetFontData().assign(c.bytes.begin(), c.bytes.end());
        font.AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_THAT(m_Log->Messages(), ::testing::ElementsAre("Failed to load font from memory")) << c.name;
        // No face may remain after a refusal. This includes the two files FreeType would open
        // itself, so the loader has to be stricter than FreeType about tables that run past the
        // end.
        EXPECT_EQ(font.GetDynamicFontData().FaceCount(), 0u) << c.name;
        EXPECT_EQ(Rasterise(font, 'A').Rows(), expected) << c.name << ": the fallback font's face";
    }
    // A whole collection is read.
    m_Log->Clear();
    // The name matches no font, so the glyph can come only from the collection, whose two faces
    // share one set of tables.
    Font& whole = FontFromBytes(QuarnTest::Collection(good, 2), {"Nothing"});
    EXPECT_TRUE(m_Log->Messages().empty());
    EXPECT_EQ(Rasterise(whole, 'A').Rows(), expected);
    // An empty file is no file: nothing is opened and nothing logged.
    m_Log->Clear();
    Font& empty = FontFromBytes({}, {"Nothing"});
    EXPECT_TRUE(m_Log->Messages().empty());
    EXPECT_EQ(Rasterise(empty, 'A').pixels, nullptr) << "no face, no system font, no built-in font";
}

TEST(FreeTypeBitmapCopy, NegativePitchRowsComeOutTopRowFirst)
{
    // Three rows of two pixels in a buffer of pitch 4, listed bottom row first.
    const uint8_t bottomFirst[] = {5, 6, 0, 0, 3, 4, 0, 0, 1, 2, 0, 0};
    uint8_t out[6] = {};
    // The buffer pointer is the lowest address, and the negative pitch says that the rows run
    // bottom to top. The first output row is therefore read from byte (3 - 1) * 4 = 8, which holds
    // 1, 2.
    CopyBitmapTopRowFirst(bottomFirst, -4, 2, 3, out);
    EXPECT_THAT(out, ::testing::ElementsAre(1, 2, 3, 4, 5, 6));
    // The nines are padding between width 2 and pitch 4, and would show up in the output if whole
    // rows were copied.
    const uint8_t topFirst[] = {1, 2, 9, 9, 3, 4, 9, 9};
    CopyBitmapTopRowFirst(topFirst, 4, 2, 2, out);
    // This call fills just 2 * 2 = 4 bytes; the rest of out still holds values from the first
    // copy.
    EXPECT_THAT(std::vector<uint8_t>(out, out + 4), ::testing::ElementsAre(1, 2, 3, 4));
}
} // namespace
