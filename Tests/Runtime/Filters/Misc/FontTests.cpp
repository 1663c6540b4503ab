// The font asset: its stored form, the character look-ups with case conversion and size requests,
// the table's rebuild, kerning in the stored order, line spacing and the load-time conversions.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/Word.h"
#include "Tests/Runtime/Filters/Misc/FontTestSupport.h"
#include "Tests/Support/StoredBytes.h"
#include "Tests/Support/StoredFields.h"

namespace
{
using QuarnTest::FontFixture;

// Builds static fonts from hand-made entries. Each entry can carry its own uv.x as a marker, so a
// test can tell which of several entries a look-up chose without comparing whole rectangles.
class FontAssetTest : public FontFixture
{
protected:
    // The uv width stays at 0.5 because Marker takes a zero uv width to mean that nothing was
    // found.
    static Font::CharacterInfo Entry(unsigned index, float width, float marker = 0.0F, int size = 0, unsigned style = 0)
    {
        Font::CharacterInfo info;
        info.index = index;
        info.uv = Rectf(marker, 0.25F, 0.5F, 0.125F);
        info.vert = Rectf(1.0F, -2.0F, 8.0F, -10.0F);
        info.width = width;
        info.size = size;
        info.style = style;
        return info;
    }
    // A static font with these entries, its tables built.
    Font& StaticFont(std::initializer_list<Font::CharacterInfo> entries, int convertCase = 0, int fontSize = 16)
    {
        Font& font = NewFont();
        font.SetConvertCase(convertCase);
        font.SetFontSize(fontSize);
        font.GetCharacterRects().assign(entries.begin(), entries.end());
        // The entries were put straight into the array, so the look-up tables have to be built
        // from them here before a test asks for a character.
        font.CacheRects();
        return font;
    }
    // Returns uv.x of the entry found, or -1 when the look-up gave a zero uv width. A result of 0
    // therefore means an entry was found whose marker was left at its default.
    static float Marker(Font& font, unsigned ch, int size = 0, unsigned style = 0)
    {
        Rectf vert, uv;
        bool flipped = true;
        font.GetCharacterRenderInfo(ch, size, style, vert, uv, flipped);
        return uv.width == 0.0F ? -1.0F : uv.x;
    }
};

// ---- Stored form ---------------------------------------------------------------------------------

TEST_F(FontAssetTest, StoredFormKeepsEveryFieldInOrderWithKerningAsStored)
{
    Font& font = NewFont();
    font.SetName("Sans");
    font.SetAsciiStartOffset(32);
    font.SetKerningFactor(1.5F);
    font.SetLineSpacing(18.0F);
    font.SetCharacterSpacing(2);
    font.SetCharacterPadding(3);
    font.SetConvertCase(1);
    Font::CharacterInfo info = Entry(33, 7.0F, 0.75F);
    info.flipped = true;
    font.GetCharacterRects().push_back(info);
    // Not in kerning order: the stored order is kept as it is.
    font.GetKerningValues().insert(font.GetKerningValues().end(), {{'b', 'a'}, -1.0F});
    // Both pairs go in at end(), so ('b', 'a') stays ahead of ('A', 'V') although 'A' is the lower
    // byte. The expected bytes and the copy read back rely on that.
    font.GetKerningValues().insert(font.GetKerningValues().end(), {{'A', 'V'}, -2.5F});
    font.SetPixelScale(0.25F);
    font.GetFontData().assign({'x', 'y', 'z'});
    font.SetFontSize(11);
    font.SetAscent(9.5F);
    font.SetDefaultStyle(2);
    font.GetFontNames().push_back(QuarnStr("Sans"));
    // The reference is only an ID here: the test makes no font for 4242, and the ID is stored as
    // 4242 followed by a zero.
    font.GetFallbackFonts().push_back(PPtr<Font>(4242));
    font.SetFontRenderingMode(2);

    const std::vector<std::pair<std::string, int>> expectedFields = {
        {"m_Name", 1},          {"m_AsciiStartOffset", 0}, {"m_Kerning", 0},        {"m_LineSpacing", 0},
        {"m_CharacterSpacing", 0}, {"m_CharacterPadding", 0}, {"m_ConvertCase", 0}, {"m_DefaultMaterial", 0},
        {"m_CharacterRects", 0}, {"m_Texture", 1},         {"m_KerningValues", 1},  {"m_PixelScale", 1},
        {"m_FontData", 1},      {"m_FontSize", 1},         {"m_Ascent", 1},         {"m_DefaultStyle", 1},
        {"m_FontNames", 1},     {"m_FallbackFonts", 1},    {"m_FontRenderingMode", 0}};
    // The byte comparison below cannot see field names, so a renamed field that still writes the
    // same bytes would show up only here.
    EXPECT_EQ(StoredFields(font), expectedFields);

    StoredBytes expected;
    // Spacing 2, padding 3 and case 1 all differ, so writing two of them in the wrong order
    // changes the bytes.
    expected.String("Sans").Int32(32).Float(1.5F).Float(18.0F).Int32(2).Int32(3).Int32(1);
    expected.Int32(0).Int32(0); // material
    // One entry of 44 bytes: index, uv, vert, width, flipped, alignment.
    expected.Int32(1).UInt32(33).Float(0.75F).Float(0.25F).Float(0.5F).Float(0.125F);
    // The 44 bytes are 4 for the index, 16 for each of the two rectangles, 4 for the width, and 1
    // for flipped with 3 of alignment. The entry's size and style are not among them.
    expected.Float(1.0F).Float(-2.0F).Float(8.0F).Float(-10.0F).Float(7.0F).Byte(1).Align();
    expected.Int32(0).Int32(0); // texture
    expected.Int32(2).Int16('b').Int16('a').Float(-1.0F).Int16('A').Int16('V').Float(-2.5F);
    expected.Float(0.25F).Align();
    expected.Int32(3).Byte('x').Byte('y').Byte('z').Align();
    // The font size is an int in memory but is stored as a float, which is why reading it back
    // needs a conversion with a range check.
    expected.Float(11.0F).Float(9.5F).UInt32(2);
    expected.Int32(1).String("Sans");
    expected.Int32(1).Int32(4242).Int32(0).Align();
    expected.Int32(2);
    const dynamic_array<uint8_t> written = WrittenBytes(font);
    EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.end()),
              std::vector<uint8_t>(expected.Bytes().begin(), expected.Bytes().end()));

    Font& copy = NewFont();
    ReadObjectFromVector(&copy, written);
    // Writing the copy again compares all stored fields at once, without a getter for each.
    const dynamic_array<uint8_t> again = WrittenBytes(copy);
    EXPECT_EQ(std::vector<uint8_t>(again.begin(), again.end()), std::vector<uint8_t>(written.begin(), written.end()));
    ASSERT_EQ(copy.GetKerningValues().size(), 2u);
    EXPECT_EQ(copy.GetKerningValues().begin()->first, Font::KerningPair('b', 'a')) << "read without re-sorting";
}

TEST_F(FontAssetTest, NewFontsStoreTheirDefaultsAndResetRestoresItsShare)
{
    // Offset 0, kerning 1, line spacing 0.1, spacing 1, padding 0, no case conversion, no material,
    // entries, texture, kerning pairs; pixel scale 0.1, no data, size 0, ascent 0, plain, no names or
    // fallbacks, rendering mode 0.
    const auto expected = [](int asciiOffset, float kerning, float lineSpacing, int convertCase, int spacing, int padding) {
        StoredBytes bytes;
        // The parameters name the case before spacing and padding, while the bytes hold spacing,
        // padding and then the case.
        bytes.String("").Int32(asciiOffset).Float(kerning).Float(lineSpacing).Int32(spacing).Int32(padding).Int32(convertCase);
        // The six zeros are two for the material, one for the entry count, two for the texture and
        // one for the kerning count. The zero after the pixel scale is the length of the font
        // data.
        bytes.Int32(0).Int32(0).Int32(0).Int32(0).Int32(0).Int32(0).Float(0.1F).Align().Int32(0).Align();
        bytes.Float(0.0F).Float(0.0F).UInt32(0).Int32(0).Int32(0).Align().Int32(0);
        return std::vector<uint8_t>(bytes.Bytes().begin(), bytes.Bytes().end());
    };
    const auto bytesOf = [](Font& font) {
        const dynamic_array<uint8_t> written = WrittenBytes(font);
        return std::vector<uint8_t>(written.begin(), written.end());
    };
    // Produced directly so that its bytes can be compared before this test first calls Reset.
    Font& font = *static_cast<Font*>(Object::Produce(ClassID_Font, 0, kMemBaseObject, kObjectCreateLocked));
    EXPECT_EQ(bytesOf(font), expected(0, 1.0F, 0.1F, 0, 1, 0)) << "as constructed";
    font.Reset();
    EXPECT_EQ(bytesOf(font), expected(0, 1.0F, 0.1F, 0, 1, 0));

    font.SetAsciiStartOffset(32);
    font.SetKerningFactor(2.0F);
    font.SetLineSpacing(18.0F);
    font.SetConvertCase(1);
    font.SetCharacterSpacing(4);
    font.SetCharacterPadding(2);
    font.Reset();
    // Reset owns offset, kerning, line spacing and case; the glyph spacing and padding stay.
    EXPECT_EQ(bytesOf(font), expected(0, 1.0F, 0.1F, 0, 4, 2));
}

// A size no int holds is refused where it is read: its conversion would be undefined.
TEST_F(FontAssetTest, StoredFontSizeIsTruncatedTowardZeroOrRefusedOutsideTheIntRange)
{
    // Takes the number as text because the message rounds it: 2147483648 appears as 2.14748e+09.
    const auto refusal = [](const char* size) {
        return Format("Font Sign: the stored font size %s is not a size a font can have; the size 0 is used.", size);
    };
    // Floats just below 2^31 are 128 apart, so 2147483520 still fits an int while the next float,
    // 2147483648, does not. The two stand on either side of the upper limit.
    const struct
    {
        float stored;
        int expected;
        std::string error;
    } cases[] = {
        {11.9F, 11, ""},
        {-0.5F, 0, ""},
        {-3.7F, -3, ""},
        {16.0F, 16, ""},
        {2147483520.0F, 2147483520, ""}, // the largest float below 2^31
        {3.48e9F, 0, refusal("3.48e+09")},
        {2147483648.0F, 0, refusal("2.14748e+09")},
        {-3e9F, 0, refusal("-3e+09")},
        {std::numeric_limits<float>::infinity(), 0, refusal("inf")},
        {std::numeric_limits<float>::quiet_NaN(), 0, refusal("nan")},
    };
    for (const auto& c : cases)
    {
        Font& font = NewFont();
        font.SetName("Sign");
        dynamic_array<uint8_t> bytes = WrittenBytes(font);
        // m_FontSize follows the name (4 + 4), six ints, the material, an empty table, the texture,
        // no kerning pairs, the pixel scale and an empty font file.
        const size_t offset = 8 + 6 * 4 + 8 + 4 + 8 + 4 + 4 + 4;
        std::memcpy(bytes.data() + offset, &c.stored, 4);
        Font& read = NewFont();
        // Cleared just before the read, so that the messages checked below come from the read
        // alone.
        m_Log->Clear();
        ReadObjectFromVector(&read, bytes);
        // Only values that no int can hold are refused. A negative size is kept: -3.7 becomes -3
        // and nothing is logged.
        EXPECT_EQ(read.GetFontSize(), c.expected) << c.stored;
        if (c.error.empty())
            EXPECT_TRUE(m_Log->Messages().empty()) << c.stored;
        else
        {
            EXPECT_THAT(m_Log->Messages(), ::testing::ElementsAre(c.error)) << c.stored;
            EXPECT_TRUE(m_Log->HasEntry(c.error, kError)) << c.stored;
        }
    }
}

TEST_F(FontAssetTest, DynamicFontDropsStoredEntriesAndWritesNone)
{
    Font& font = StaticFont({Entry('A', 8.0F), Entry('B', 9.0F)});
    const dynamic_array<uint8_t> staticBytes = WrittenBytes(font);
    font.SetConvertCase(Font::kDynamicConvertCase);
    const dynamic_array<uint8_t> dynamicBytes = WrittenBytes(font);
    EXPECT_EQ(dynamicBytes.size(), staticBytes.size() - 2 * 44) << "an empty array in place of the two entries";

    // The stored entries of a file that says dynamic are read and dropped.
    dynamic_array<uint8_t> bytes = staticBytes;
    const int32_t dynamic = Font::kDynamicConvertCase;
    // The font has no name, so the name takes just the 4 bytes of its length. Five 4-byte fields
    // follow, which puts m_ConvertCase at byte 24.
    std::memcpy(bytes.data() + 4 + 5 * 4, &dynamic, 4);
    Font& read = NewFont();
    // The target starts with an entry of its own, so the empty table below shows that old entries
    // go as well as the stored ones.
    read.GetCharacterRects().push_back(Entry('Z', 1.0F));
    ReadObjectFromVector(&read, bytes);
    EXPECT_TRUE(read.GetCharacterRects().empty());
    EXPECT_TRUE(read.IsDynamic());
    EXPECT_EQ(read.GetFontSize(), 16) << "the fields after the table are read in step";
}

// ---- Look-ups ------------------------------------------------------------------------------------

TEST_F(FontAssetTest, CaseConversionUsesTheLowByteOfTheCode)
{
    Font& font = StaticFont({Entry('A', 8.0F, 0.1F), Entry('z', 8.0F, 0.2F), Entry('a', 8.0F, 0.3F), Entry('Z', 8.0F, 0.4F)});
    const struct
    {
        // 1 converts to upper case, 2 to lower case, and 0 leaves the code whole. The low byte of
        // 0x141 is 0x41, so it becomes 'A' under 1 and 'a' under 2, but under 0 it stays 0x141 and
        // finds no entry.
        int convertCase;
        unsigned ch;
        // Signed, because a converted code is read as a signed byte: 0xE9 gives 233 - 256 = -23,
        // for which there is no entry.
        int glyph;
        float marker;
    } cases[] = {
        {1, 'a', 'A', 0.1F},   {1, 'A', 'A', 0.1F},    {2, 'Z', 'z', 0.2F},   {2, 'z', 'z', 0.2F},
        {0, 'a', 'a', 0.3F},   {0, 'Z', 'Z', 0.4F},    {1, 0x141, 'A', 0.1F}, {2, 0x141, 'a', 0.3F},
        {1, 0xE9, -23, -1.0F}, {2, 0xE9, -23, -1.0F},  {0, 0x141, 0x141, -1.0F},
    };
    for (const auto& c : cases)
    {
        // The tables are not rebuilt between cases: the conversion is applied to the code being
        // looked up, not to the entries.
        font.SetConvertCase(c.convertCase);
        EXPECT_EQ(font.GetGlyphNo(c.ch), c.glyph) << c.convertCase << " " << c.ch;
        EXPECT_FLOAT_EQ(Marker(font, c.ch), c.marker) << c.convertCase << " " << c.ch;
    }
    // The last case left the conversion at 0, so only the offset acts here: 65 - 32 = 33.
    font.SetAsciiStartOffset(32);
    EXPECT_EQ(font.GetGlyphNo('A'), 'A' - 32);
}

TEST_F(FontAssetTest, StaticFontRefusesSizeAndStyleOverridesWithAnError)
{
    Font& font = StaticFont({Entry('A', 8.0F, 0.5F)});
    font.SetKerningFactor(1.5F);
    // The advance is the entry's width times the kerning factor: 8 * 1.5 = 12.
    EXPECT_FLOAT_EQ(font.GetCharacterWidth('A', 16, 0u), 12.0F) << "the font's own size is size 0";
    EXPECT_TRUE(m_Log->Messages().empty());

    // Size 12 is not the font's own 16, so the request is logged, yet the call still answers from
    // the font's only entry. The expected 12 is again 8 * 1.5 and has nothing to do with the
    // requested size.
    EXPECT_FLOAT_EQ(font.GetCharacterWidth('A', 12, 0u), 12.0F);
    EXPECT_FLOAT_EQ(Marker(font, 'A', 0, 1u), 0.5F);
    EXPECT_TRUE(font.HasCharacterInTexture('A', 20, 2u));
    const std::string refusal = "Font size and style overrides are only supported for dynamic fonts.";
    // One message for each of the three refused calls; repeats are not merged.
    EXPECT_THAT(m_Log->Messages(), ::testing::ElementsAre(refusal, refusal, refusal));
    EXPECT_TRUE(m_Log->HasEntry(refusal, kError));
}

TEST_F(FontAssetTest, BlankAsciiEntryIsNotInTheTextureButKeepsItsRectangles)
{
    Font& font = StaticFont({Entry(' ', 0.0F, 0.5F), Entry('A', 8.0F, 0.25F)});
    // The blank entry has no advance and counts as not in the texture, yet the next look-up still
    // finds its rectangles. A false result here does not mean that the entry is absent.
    EXPECT_FALSE(font.HasCharacterInTexture(' ', 0, 0u));
    EXPECT_FLOAT_EQ(Marker(font, ' '), 0.5F);
    EXPECT_FLOAT_EQ(font.GetCharacterWidth(' ', 0, 0u), 0.0F);
    EXPECT_TRUE(font.HasCharacterInTexture('A', 0, 0u));
    // Nothing at all: zero rectangles, no advance, nothing logged.
    Rectf vert(1, 1, 1, 1), uv(1, 1, 1, 1);
    // The outputs start with values other than the expected ones, so a look-up that left them
    // untouched would fail the checks.
    bool flipped = true;
    font.GetCharacterRenderInfo('Q', 0, 0u, vert, uv, flipped);
    EXPECT_EQ(vert, Rectf());
    EXPECT_EQ(uv, Rectf());
    EXPECT_FALSE(flipped);
    EXPECT_FALSE(font.HasCharacterInTexture('Q', 0, 0u));
    EXPECT_TRUE(m_Log->Messages().empty());
}

TEST_F(FontAssetTest, TableRebuildOrdersDuplicatesAndNumbersUnsetEntries)
{
    Font& font = NewFont();
    // Dynamic, so that requests for size 32 are answered rather than refused as overrides.
    font.SetConvertCase(Font::kDynamicConvertCase);
    font.SetFontSize(16);
    // The order matters: it decides which duplicate wins, and the entry with index 0xFFFFFFFF
    // stands at position 7 and so becomes character 7.
    font.GetCharacterRects().assign({Entry('A', 1.0F, 0.1F), Entry('A', 1.0F, 0.2F), Entry('B', 1.0F, 0.3F, 32),
                                     Entry('B', 1.0F, 0.4F, 32), Entry(500, 1.0F, 0.6F), Entry(0, 1.0F),
                                     Entry(0, 1.0F), Entry(0xFFFFFFFFu, 1.0F, 0.7F)});
    font.CacheRects();
    EXPECT_FLOAT_EQ(Marker(font, 'A'), 0.2F) << "the later ASCII entry wins";
    EXPECT_FLOAT_EQ(Marker(font, 'B', 32), 0.3F) << "the earlier entry of another size wins";
    // The request for 16 is looked up as size 0, and both 'B' entries are of size 32, so nothing
    // matches.
    EXPECT_FLOAT_EQ(Marker(font, 'B', 16), -1.0F) << "size 16 is the font's own: size 0";
    EXPECT_FLOAT_EQ(Marker(font, 500), 0.6F);
    EXPECT_EQ(font.GetCharacterRects()[7].index, 7u) << "an unset entry takes its position";
    EXPECT_FLOAT_EQ(Marker(font, 7), 0.7F);

    // Entries used are stamped with the frame.
    Font::s_FrameCount = 9;
    EXPECT_TRUE(font.HasCharacterInTexture(500, 0, 0u));
    font.AddCharacterInfoEntry(Rectf(), Rectf(), 5.0F, 'C', false, 16, 1u);
    EXPECT_EQ(font.GetCharacterRects().back().size, 0) << "the font's own size is stored as 0";
    EXPECT_EQ(font.GetCharacterRects().back().lastUsedInFrame, 9);
    // Found without another CacheRects call, so AddCharacterInfoEntry also makes the new entry
    // known to the look-ups.
    EXPECT_FLOAT_EQ(font.GetCharacterWidth('C', 0, 1u), 5.0F);
}

TEST_F(FontAssetTest, KerningIsFoundInTheStoredOrderOfLowBytes)
{
    Font& font = NewFont();
    // Sorted by low byte as a signed byte: 0xE9 (-23) before 'A'.
    for (const auto& pair : std::vector<std::pair<Font::KerningPair, float>>{
             {{0xE9, 'V'}, -3.0F}, {{'A', 'T'}, -1.0F}, {{'A', 'V'}, -2.0F}, {{'T', 'o'}, -4.0F}})
        font.GetKerningValues().insert(font.GetKerningValues().end(), pair);
    const struct
    {
        // The order within a pair counts: ('A', 'V') is stored, so ('V', 'A') is not found.
        unsigned first, second;
        bool found;
        float kerning;
    } cases[] = {
        {'A', 'V', true, -2.0F}, {'T', 'o', true, -4.0F}, {0xE9, 'V', true, -3.0F}, {'V', 'A', false, 0.0F},
        {0x141, 'V', true, -2.0F}, // only the low bytes are compared
    };
    for (const auto& c : cases)
    {
        float kerning = 0.0F;
        EXPECT_EQ(font.GetKerning(c.first, c.second, kerning), c.found) << c.first << " " << c.second;
        EXPECT_FLOAT_EQ(kerning, c.kerning) << c.first << " " << c.second;
    }
    EXPECT_TRUE(font.HasKerning());
}

TEST_F(FontAssetTest, LineSpacingScalesWithTheRequestedSize)
{
    Font& font = NewFont();
    font.SetLineSpacing(20.0F);
    // With a font size of 0 there is no ratio to scale by, so the stored spacing comes back
    // whatever size is requested.
    EXPECT_FLOAT_EQ(font.GetLineSpacing(32), 20.0F) << "font size 0";
    font.SetFontSize(16);
    EXPECT_FLOAT_EQ(font.GetLineSpacing(0), 20.0F);
    // 20 * 32 / 16 = 40. A request for size 0, as above, means the font's own size and leaves the
    // spacing at 20.
    EXPECT_FLOAT_EQ(font.GetLineSpacing(32), 40.0F);
    // The inverse of the line above: 40 / 20 * 16 = 32.
    EXPECT_FLOAT_EQ(font.GetFontSizeFromSpacing(40.0F), 32.0F);
}

// ---- Loading -------------------------------------------------------------------------------------

TEST_F(FontAssetTest, NegativePixelScaleIsMeasuredAgainstTheTexture)
{
    Texture2D& texture = New<Texture2D>();
    ASSERT_TRUE(texture.InitTexture(64, 32, kTexFormatAlpha8, 0, 1));
    const struct
    {
        // With the 64 × 32 texture the scale of -32 becomes 32 / 64 = 0.5, so it is the width that
        // counts; the height would give 1. Without a texture the scale falls back to 1.
        bool withTexture;
        float scale;
    } cases[] = {{true, 0.5F}, {false, 1.0F}};
    for (const auto& c : cases)
    {
        Font& font = StaticFont({Entry('A', 8.0F)});
        font.SetLineSpacing(12.0F);
        font.SetPixelScale(-32.0F);
        if (c.withTexture)
            font.SetTexture(&texture);
        font.AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_FLOAT_EQ(font.GetPixelScale(), c.scale);
        // The entry's own vert is replaced, not scaled: at 0.5 the result is (0, 0, 2, -2), with
        // nothing left of 8 and -10. The width and line spacing are divided instead, giving 16 and
        // 24.
        EXPECT_EQ(font.GetCharacterRects()[0].vert, Rectf(0, 0, 1.0F / c.scale, -1.0F / c.scale));
        EXPECT_FLOAT_EQ(font.GetCharacterRects()[0].width, 8.0F / c.scale);
        EXPECT_FLOAT_EQ(font.GetLineSpacingValue(), 12.0F / c.scale);
        // StaticFont had already built the table with a width of 8, so the 16 expected at scale
        // 0.5 needs a table built from the converted entries.
        EXPECT_FLOAT_EQ(font.GetCharacterWidth('A', 0, 0u), 8.0F / c.scale) << "the table is built after";
    }
}

// At namespace scope because the hook's lambda captures nothing and so cannot use a local counter.
int gAwakeMeshRebuilds = 0;

TEST_F(FontAssetTest, AwakeningNamesUnnamedDynamicFontsAndRefreshesMeshesUnlessLoaded)
{
    SetApplyToMeshesHook([] { ++gAwakeMeshRebuilds; });
    gAwakeMeshRebuilds = 0;
    Font& font = NewFont();
    font.SetConvertCase(Font::kDynamicConvertCase);
    font.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_THAT(m_Log->Messages(), ::testing::ElementsAre("Font does not contain font names!"));
    ASSERT_EQ(font.GetFontNames().size(), 1u);
    EXPECT_STREQ(font.GetFontNames()[0].c_str(), "Arial");
    // Loading from disk leaves the meshes alone; only the default awakening below runs the hook.
    EXPECT_EQ(gAwakeMeshRebuilds, 0);

    font.AwakeFromLoad(kDefaultAwakeFromLoad);
    // The log is not cleared in between, so the one entry is still the message from the first
    // awakening.
    EXPECT_EQ(m_Log->EntryCount(), 1u) << "named now";
    EXPECT_EQ(gAwakeMeshRebuilds, 1);
}
} // namespace
