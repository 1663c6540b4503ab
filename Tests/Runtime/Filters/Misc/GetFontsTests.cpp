// System fonts over font folders of the test's own: which files are read, which face wins a key,
// the system font table's variants and rows, files FreeType cannot read (under ASan), and the
// failed open a font remembers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "Classes/SystemVersion.h"
#include "Runtime/Filters/Misc/GetFonts.h"
#include "Tests/Runtime/File/TempFolder.h"
#include "Tests/Runtime/Filters/Misc/FontTestSupport.h"
#include "Tests/Support/FontDirsSeam.h"

namespace
{
using QuarnTest::DejaVuPath;

// Binary mode keeps the bytes exactly as given, and an existing file is replaced. An empty vector
// still creates the file, with length zero.
void WriteFile(const std::string& path, const std::vector<char>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// Gives each test two empty folders as the only font folders and starts with all version flags
// off. A test first puts its files, flags and table rows in place and only then calls Lookup or
// ReadFontFiles.
class SystemFontsTest : public QuarnTest::FontFixture
{
protected:
    void SetUp() override
    {
        FontFixture::SetUp();
        // The flags are globals shared by the whole process, so they are cleared before and after
        // each test. With none set, the metadata table gets no rows and files are described by
        // FreeType.
        SetFlags(false, false, false, false, false, false);
        // The order matters: m_Fonts is listed before m_More.
        SetTestFontDirs({m_Fonts.Path(), m_More.Path()});
    }
    void TearDown() override
    {
        SetFlags(false, false, false, false, false, false);
        SetTestFontDirs({});
        FontFixture::TearDown();
    }
    // Writes all six flags at once so that no value from an earlier variant stays behind. The
    // flags are cumulative where the tests use them: 7.x is set as true, true, true, false, false,
    // false.
    static void SetFlags(bool v50, bool v60, bool v70, bool v80, bool v81, bool v82)
    {
        _ios50orNewer = v50;
        _ios60orNewer = v60;
        _ios70orNewer = v70;
        _ios80orNewer = v80;
        _ios81orNewer = v81;
        _ios82orNewer = v82;
    }
    // The copy may have a name unrelated to the font inside, which lets a test tell whether a
    // result came from the file's name or from its contents. It throws if the target already
    // exists.
    void Copy(const char* dejaVuFile, const std::string& as) const
    {
        std::filesystem::copy_file(DejaVuPath(dejaVuFile), m_Fonts / as);
    }
    // Reads the folders only while no map exists, so files, flags or rows changed after the first
    // call are not seen through it. The style is 0 plain, 1 bold, 2 italic, 3 both. The result
    // points into the map, and null means the key is absent.
    static const OSFont* Lookup(const std::string& family, int style)
    {
        if (DynamicFontMap::Get() == nullptr)
            ReadFontFiles();
        auto it = DynamicFontMap::Get()->find(FontRef(family, style));
        return it != DynamicFontMap::Get()->end() ? &it->second : nullptr;
    }

    TempFolder m_Fonts;
    TempFolder m_More;
};

TEST_F(SystemFontsTest, FontFilesAreListedFolderByFolderByExtension)
{
    // One byte of content is enough because listing goes by name alone. The upper-case .TTF must
    // be accepted, while .pfb, .fon and .ttf.bak must be left out.
    for (const char* name : {"b.ttf", "a.TTF", "c.otf", "d.ttc", "e.dfont", "f.pfb", "g.fon", "h.ttf.bak"})
        WriteFile(m_Fonts / name, {'x'});
    WriteFile(m_More / "0.ttf", {'x'});
    std::vector<std::string> paths;
    GetFontPaths(paths);
    // ElementsAre also checks the order. Names are sorted within a folder, so a.TTF comes before
    // b.ttf although it was written later, but folders are not merged: 0.ttf stays last.
    EXPECT_THAT(paths, ::testing::ElementsAre(m_Fonts / "a.TTF", m_Fonts / "b.ttf", m_Fonts / "c.otf", m_Fonts / "d.ttc",
                                              m_Fonts / "e.dfont", m_More / "0.ttf"));
    SetTestFontDirs({m_Fonts.Path() + "/missing", m_More.Path()});
    // The vector still holds the six paths of the first call. Expecting a single element proves
    // that GetFontPaths replaces the contents and does not append.
    GetFontPaths(paths);
    EXPECT_THAT(paths, ::testing::ElementsAre(m_More / "0.ttf")) << "a folder that cannot be listed adds nothing";
}

TEST_F(SystemFontsTest, FirstFaceOfAKeyWinsUnlessALaterOneHasTheCanonicalStyleName)
{
    // The files are created out of name order on purpose. By byte value '-' (0x2D) sorts before
    // '.' (0x2E) and 'C' (0x43), so the ExtraLight file is met first, then DejaVuSans.ttf, then
    // the condensed one. All three compete for the plain key of the same family.
    Copy("DejaVuSansCondensed.ttf", "DejaVuSansCondensed.ttf");
    Copy("DejaVuSans.ttf", "DejaVuSans.ttf");
    Copy("DejaVuSans-ExtraLight.ttf", "DejaVuSans-ExtraLight.ttf");
    // The name X.TTF says nothing about the font, so its family and bold style can only come from
    // the file itself. The oblique face is a real font too, and only its .pfb extension keeps it
    // out.
    Copy("DejaVuSans-Bold.ttf", "X.TTF");
    Copy("DejaVuSans-Oblique.ttf", "Oblique.pfb");
    const OSFont* plain = Lookup("DejaVu Sans", 0);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->path, m_Fonts / "DejaVuSans-ExtraLight.ttf") << "first by byte order; none is named Regular";
    EXPECT_EQ(plain->index, 0);
    const OSFont* bold = Lookup("DejaVu Sans", 1);
    ASSERT_NE(bold, nullptr);
    EXPECT_EQ(bold->path, m_Fonts / "X.TTF");
    EXPECT_EQ(Lookup("DejaVu Sans", 2), nullptr) << "a .pfb file is not read";
}

TEST_F(SystemFontsTest, TableRowsDescribeFilesWithoutOpeningThem)
{
    Copy("DejaVuSans.ttf", "DejaVuSans.ttf");
    Copy("DejaVuSansCondensed.ttf", "DejaVuSansCondensed.ttf");
    // Not fonts at all: only the table can make these known.
    WriteFile(m_Fonts / "Arial.ttf", {'n', 'o', 'p', 'e'});
    WriteFile(m_Fonts / "ArialBold.ttf", {'n', 'o'});
    WriteFile(m_Fonts / "_H_Helvetica.ttc", {'n', 'o'});
    SetFlags(true, true, false, false, false, false); // 6.x
    // A row naming a later face "Regular" replaces the first one met (added to the variant's rows).
    InitFontMetadataPreset(GetFontsManager::GetFontMetadataTable());
    AddMetadataItem(GetFontsManager::GetFontMetadataTable(), "DejaVuSansCondensed", 0, "DejaVu Sans", "Regular", 0, 2073);

    const OSFont* plain = Lookup("DejaVu Sans", 0);
    ASSERT_NE(plain, nullptr);
    // DejaVuSans.ttf sorts first and would keep the key under the first-come rule. The added row
    // calls the condensed face "Regular", and that name lets it take the key over.
    EXPECT_EQ(plain->path, m_Fonts / "DejaVuSansCondensed.ttf");
    // Styles here use the look-up numbering, where bold is 1 and italic is 2. The table's
    // styleFlags have these two bits the other way round: ".Helvetica Light" style 2 finds face 7,
    // whose row has styleFlags 1.
    const struct
    {
        const char* family;
        int style;
        const char* file;
        int index;
    } cases[] = {
        {"Arial", 0, "Arial.ttf", 0},
        {"Arial", 1, "ArialBold.ttf", 0},
        {"Helvetica", 0, "_H_Helvetica.ttc", 0},
        {"Helvetica", 3, "_H_Helvetica.ttc", 3},
        {".Helvetica Light", 2, "_H_Helvetica.ttc", 7},
    };
    for (const auto& c : cases)
    {
        const OSFont* found = Lookup(c.family, c.style);
        ASSERT_NE(found, nullptr) << c.family << " " << c.style;
        EXPECT_EQ(found->path, m_Fonts / c.file);
        EXPECT_EQ(found->index, c.index);
    }
    // "Helvetica" Light is plain too: face 0 came first and is named Regular.
    EXPECT_EQ(Lookup("Helvetica", 0)->index, 0);

    std::string family, style;
    unsigned styleFlags = 0, faceFlags = 0;
    int numFaces = 0;
    // The file is two bytes long, so the face count and the style name can come only from the
    // table's rows for _H_Helvetica.
    EXPECT_TRUE(GetFontMetadata(m_Fonts / "_H_Helvetica.ttc", family, style, styleFlags, faceFlags, 5, &numFaces));
    EXPECT_EQ(numFaces, 8);
    EXPECT_EQ(style, "Light Oblique");
    // Valid faces are 0 to 7, so 8 is the first index past the end. The call must fail, even
    // though the file itself has rows.
    EXPECT_FALSE(GetFontMetadata(m_Fonts / "_H_Helvetica.ttc", family, style, styleFlags, faceFlags, 8, &numFaces))
        << "a face the table does not list";
}

TEST_F(SystemFontsTest, VariantsFollowTheVersionFlags)
{
    // A null keycapsFamily means the variant must have no Keycaps row at all. The four cases stand
    // for 5.x, 7.x, 8.0 and 8.2, chosen where the Keycaps or Helvetica rows change.
    const struct
    {
        bool flags[6];
        const char* keycapsFamily;
        unsigned keycapsStyle;
        bool helvetica;
    } cases[] = {
        {{true, false, false, false, false, false}, nullptr, 0, false},
        {{true, true, true, false, false, false}, ".Keycaps", 2, true},
        {{true, true, true, true, false, false}, ".Keycaps", 0, true},
        {{true, true, true, true, true, true}, ".Keycaps", 2, false},
    };
    for (const auto& c : cases)
    {
        // A new table for each case, so that rows of one variant cannot satisfy the checks of the
        // next.
        FontMetadataTable table;
        SetFlags(c.flags[0], c.flags[1], c.flags[2], c.flags[3], c.flags[4], c.flags[5]);
        InitFontMetadataPreset(table);
        // Presence is checked with count before indexing, because operator[] on a map would insert
        // the missing entry.
        ASSERT_EQ(table.count("Arial"), 1u);
        EXPECT_STREQ(table["Arial"][0].family, "Arial");
        EXPECT_EQ(table.count("Keycaps") != 0, c.keycapsFamily != nullptr);
        if (c.keycapsFamily != nullptr)
        {
            EXPECT_EQ(table["Keycaps"][0].styleFlags, c.keycapsStyle);
        }
        EXPECT_EQ(table.count("_H_Helvetica") != 0, c.helvetica);
    }
    // No flag: the table stays empty and every look-up asks FreeType (and tries again).
    SetFlags(false, false, false, false, false, false);
    // A DejaVu font under the name Arial.ttf shows who answered: "DejaVu Sans" means FreeType
    // opened the file, "Arial" means the table's row was used.
    Copy("DejaVuSans.ttf", "Arial.ttf");
    std::string family, style;
    unsigned styleFlags = 0, faceFlags = 0;
    int numFaces = 0;
    ASSERT_TRUE(GetFontMetadata(m_Fonts / "Arial.ttf", family, style, styleFlags, faceFlags, 0, &numFaces));
    EXPECT_EQ(family, "DejaVu Sans");
    EXPECT_EQ(numFaces, 1);
    EXPECT_TRUE(GetFontsManager::GetFontMetadataTable().empty());
    // The look-up above left the table empty, so setting a flag now still takes effect. The same
    // file, unchanged on disk, is then reported with the row's family.
    SetFlags(true, false, false, false, false, false);
    ASSERT_TRUE(GetFontMetadata(m_Fonts / "Arial.ttf", family, style, styleFlags, faceFlags, 0, &numFaces));
    EXPECT_EQ(family, "Arial") << "filled on the next look-up";
}

TEST_F(SystemFontsTest, UnreadableFilesAreSkipped)
{
    const std::vector<char> good = QuarnTest::ReadFileBytes(DejaVuPath("DejaVuSans.ttf"));
    WriteFile(m_Fonts / "empty.ttf", {});
    WriteFile(m_Fonts / "noise.ttf", std::vector<char>(3000, char(0xA5)));
    // Begins like a real font but ends after 600 bytes, so a valid signature alone must not get a
    // file listed.
    WriteFile(m_Fonts / "truncated.ttf", std::vector<char>(good.begin(), good.begin() + 600));
    // A collection claiming 2^31 faces whose first face is a whole font.
    std::vector<char> collection = {'t', 't', 'c', 'f', 0, 1, 0, 0, char(0x80), 0, 0, 0, 0, 0, 0, 20, 0, 0, 0, 0};
    std::vector<char> shifted = good;
    collection.insert(collection.end(), shifted.begin(), shifted.end());
    WriteFile(m_Fonts / "many.ttc", collection);
    // FreeType itself opens this one: its last table is cut short.
    const std::vector<char> italic = QuarnTest::ReadFileBytes(DejaVuPath("DejaVuSans-Oblique.ttf"));
    // Being opened by FreeType is not enough to be listed: the oblique key must still be missing
    // at the end.
    WriteFile(m_Fonts / "cut.ttf", std::vector<char>(italic.begin(), italic.end() - 100));
    // A collection whose second face lies past the end: the first is read, then the file ends.
    const std::vector<char> bold = QuarnTest::ReadFileBytes(DejaVuPath("DejaVuSans-Bold.ttf"));
    WriteFile(m_Fonts / "pair.ttc", QuarnTest::Collection(bold, 2, 0x7FFFFFF0u));
    // This name sorts after the other files, so the font is found only if reading carries on past
    // each bad one.
    Copy("DejaVuSans.ttf", "z.ttf");

    ReadFontFiles();
    ASSERT_NE(DynamicFontMap::Get(), nullptr);
    // One entry is the plain face from z.ttf, the other the bold face from pair.ttc.
    EXPECT_EQ(DynamicFontMap::Get()->size(), 2u);
    ASSERT_NE(Lookup("DejaVu Sans", 0), nullptr);
    // many.ttc and truncated.ttf are made from the same font and sort before z.ttf. Had either
    // been accepted, it would have been met first and kept the key.
    EXPECT_EQ(Lookup("DejaVu Sans", 0)->path, m_Fonts / "z.ttf");
    ASSERT_NE(Lookup("DejaVu Sans", 1), nullptr);
    EXPECT_EQ(Lookup("DejaVu Sans", 1)->path, m_Fonts / "pair.ttc");
    EXPECT_EQ(Lookup("DejaVu Sans", 2), nullptr) << "the cut file is skipped";
    std::string family, style;
    unsigned styleFlags = 0, faceFlags = 0;
    int numFaces = 0;
    EXPECT_TRUE(GetFontMetadata(m_Fonts / "pair.ttc", family, style, styleFlags, faceFlags, 0, &numFaces));
    // The count is what the collection's header claims, although its second face cannot be read.
    // Failing on face 1 does not take back face 0, which is why the bold key exists.
    EXPECT_EQ(numFaces, 2);
    EXPECT_FALSE(GetFontMetadata(m_Fonts / "pair.ttc", family, style, styleFlags, faceFlags, 1, &numFaces));
}

TEST_F(SystemFontsTest, FailedOpenIsRememberedAndNeverRetried)
{
    // The table says the file holds the family; FreeType cannot open it.
    WriteFile(m_Fonts / "Arial.ttf", {'n', 'o'});
    // With this flag the table has a row for Arial.ttf, so the family is known without opening the
    // file. The failure therefore comes later, when a glyph is first asked for.
    SetFlags(true, false, false, false, false, false);
    Font& font = NewDynamicFont(16);
    font.GetFontNames().assign({QuarnStr("Arial")});
    unsigned w = 0, h = 0, pitch = 0;
    Rectf rect;
    float advance = 0.0F;
    EXPECT_EQ(font.GetCharacterBitmap(w, h, pitch, rect, advance, 'A', 0, 0), nullptr);
    // A key that is present with a null face is how the failure is remembered. A missing key would
    // instead mean that the face was not tried yet, so the two checks belong together.
    ASSERT_TRUE(font.GetDynamicFontData().HasFace(FontRef("Arial", 0)));
    EXPECT_EQ(font.GetDynamicFontData().StoredFace(FontRef("Arial", 0)), nullptr);

    // A readable file in its place is not looked at again by this font.
    std::filesystem::remove(m_Fonts / "Arial.ttf");
    Copy("DejaVuSans.ttf", "Arial.ttf");
    EXPECT_EQ(font.GetCharacterBitmap(w, h, pitch, rect, advance, 'A', 0, 0), nullptr);
    // A font asking for the first time opens it.
    Font& other = NewDynamicFont(16);
    other.GetFontNames().assign({QuarnStr("Arial")});
    EXPECT_NE(other.GetCharacterBitmap(w, h, pitch, rect, advance, 'A', 0, 0), nullptr);
}

TEST_F(SystemFontsTest, FallbackFamiliesAreFilledOnce)
{
    // Asked twice in a row: a list that was filled again on every call would have 22 entries the
    // second time.
    EXPECT_EQ(GetFallbacks().size(), 11u);
    EXPECT_EQ(GetFallbacks().size(), 11u);
    const char* expected[] = {"Arial", "Arial Unicode MS", "Microsoft Sans Serif", "Microsoft YaHei", "Gulim", "MS Gothic",
                              "Hiragino Kaku Gothic ProN", "Heiti TC", "AppleGothic", ".LastResort", "LastResort"};
    // Stops the test on a wrong length, before the loop indexes both lists.
    ASSERT_EQ(GetFallbacks().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_STREQ(GetFallbacks()[i].c_str(), expected[i]) << i;
}

TEST_F(SystemFontsTest, EachVariantListsItsFacesAndKnownRows)
{
    // The values index the variants array below and are also what Row::in holds, so the enum and
    // the array must stay in the same order. kVariants is the count, not a variant.
    enum Variant { k5, k6, k7, k80, k81, k82, kVariants };
    // Only the rows below are carried; the variants' other faces come from FreeType on the device.
    const bool variants[][6] = {
        {true, false, false, false, false, false}, {true, true, false, false, false, false},
        {true, true, true, false, false, false},   {true, true, true, true, false, false},
        {true, true, true, true, true, false},     {true, true, true, true, true, true},
    };
    // The face flag values a row may have. A row with a new combination has to be added here too.
    const std::set<unsigned> faceFlagValues = {2073, 2137, 2105, 57, 537, 601, 2075, 2077, 2079, 2107, 2139};
    // File names without folder or extension, gathered over all variants. A table may lack many of
    // them, but it may not hold a name that is missing here.
    const std::set<std::string> allNames = {
        "_H_AmericanTypewriter", "_H_Avenir", "_H_AvenirNext", "_H_AvenirNextCondensed", "_H_Baskerville",
        "_H_Bodoni-Ornaments", "_H_Bodoni72", "_H_Bodoni72-Book-SmallCaps", "_H_Bodoni72-OldStyle",
        "_H_BradleyHand-Bold", "_H_ChalkboardSE", "_H_Cochin", "_H_Courier", "_H_Didot", "_H_Futura", "_H_GillSans",
        "_H_Helvetica", "_H_HelveticaNeue", "_H_HelveticaNeueExtras", "_H_HelveticaNeueInterface",
        "_H_HelveticaNeueLights", "_H_HoeflerText", "_H_Marion", "_H_MarkerFeltThin", "_H_MarkerFeltWide",
        "_H_Menlo", "_H_Noteworthy", "_H_Optima", "_H_Palatino", "_H_PartyLET", "_H_SnellRoundhand",
        "_H_ZapfDingbats", "_UH_AmericanTypewriter", "_UH_Baskerville", "_UH_Bodoni-Ornaments", "_UH_Bodoni72",
        "_UH_Bodoni72-Book-SmallCaps", "_UH_Bodoni72-OldStyle", "_UH_BradleyHand-Bold", "_UH_ChalkboardSE",
        "_UH_Cochin", "_UH_Courier", "_UH_Didot", "_UH_Futura", "_UH_GillSans", "_UH_Helvetica", "_UH_HelveticaNeue",
        "_UH_HelveticaNeueExtras", "_UH_HoeflerText", "_UH_Marion", "_UH_MarkerFeltThin", "_UH_MarkerFeltWide",
        "_UH_Noteworthy", "_UH_Optima", "_UH_Palatino", "_UH_PartyLET", "_UH_SnellRoundhand", "_UH_ZapfDingbats",
        "AcademyEngraved", "AlNile", "AmericanTypewriter", "AppleColorEmoji", "AppleColorEmoji@2x",
        "AppleColorEmoji_1x", "AppleColorEmoji_2x", "AppleGothic", "AppleSDGothicNeo-Bold", "AppleSDGothicNeo-Light",
        "AppleSDGothicNeo-Medium", "AppleSDGothicNeo-Regular", "AppleSDGothicNeo-SemiBold", "AppleSDGothicNeo-Thin",
        "AppleSDGothicNeo-UltraLight", "AppleSDGothicNeoBold", "AppleSDGothicNeoMedium", "Arial", "ArialBold",
        "ArialBoldItalic", "ArialHB", "ArialHBBold", "ArialItalic", "ArialRoundedMTBold", "Avenir", "AvenirNext",
        "AvenirNextCondensed", "BanglaSangamMN", "Baskerville", "Bodoni-Ornaments", "Bodoni72",
        "Bodoni72-Book-SmallCaps", "Bodoni72-OldStyle", "BradleyHand-Bold", "ChalkboardSE", "Chalkduster", "Cochin",
        "Copperplate", "Courier", "CourierNew", "CourierNewBold", "CourierNewBoldItalic", "CourierNewItalic",
        "Damascus", "DB_LCD_Temp-Black", "DevanagariSangamMN", "Didot", "DINAlternate-bold", "DINCondensed-bold",
        "EuphemiaCAS", "Fallback", "Farah", "Futura", "GeezaPro", "GeezaProBold", "GeezaProLight", "Georgia",
        "GeorgiaBold", "GeorgiaBoldItalic", "GeorgiaItalic", "GillSans", "GujaratiSangamMN", "GurmukhiMN",
        "Helvetica", "HelveticaNeue", "HelveticaNeueExtras", "HelveticaNeueInterface", "HelveticaNeueLights",
        "HiraginoKakuGothicProNW3", "HiraginoKakuGothicProNW6", "HiraginoKakuGothicW1", "HiraginoKakuGothicW2",
        "HiraginoKakuGothicW3", "HiraginoKakuGothicW6", "HiraginoMinchoProNW3", "HiraginoMinchoProNW6", "HKGPW3UI",
        "HoeflerText", "IowanOldStyle", "Kailasa", "KannadaSangamMN", "Keycaps", "KeycapsPad", "KhmerSangamMN",
        "Kohinoor", "LaoSangamMN", "LastResort", "LockClock", "MalayalamSangamMN", "Marion", "MarkerFeltThin",
        "MarkerFeltWide", "Menlo", "Mishafi", "Noteworthy", "Optima", "OriyaSangamMN", "Palatino", "Papyrus",
        "PartyLET", "PhoneKeyCaps", "PhoneKeyCapsThree", "PhoneKeyCapsTwo", "PhonepadTwo",
        "SanFranciscoDisplay-Black", "SanFranciscoDisplay-Bold", "SanFranciscoDisplay-Heavy",
        "SanFranciscoDisplay-Light", "SanFranciscoDisplay-Medium", "SanFranciscoDisplay-Regular",
        "SanFranciscoDisplay-Semibold", "SanFranciscoDisplay-Thin", "SanFranciscoDisplay-Ultralight",
        "SanFranciscoRounded-Black", "SanFranciscoRounded-Bold", "SanFranciscoRounded-Heavy",
        "SanFranciscoRounded-Light", "SanFranciscoRounded-Medium", "SanFranciscoRounded-Regular",
        "SanFranciscoRounded-Semibold", "SanFranciscoRounded-Thin", "SanFranciscoRounded-Ultralight",
        "SanFranciscoText-Bold", "SanFranciscoText-BoldG1", "SanFranciscoText-BoldG2", "SanFranciscoText-BoldG3",
        "SanFranciscoText-BoldItalic", "SanFranciscoText-BoldItalicG1", "SanFranciscoText-BoldItalicG2",
        "SanFranciscoText-BoldItalicG3", "SanFranciscoText-Heavy", "SanFranciscoText-HeavyItalic",
        "SanFranciscoText-Light", "SanFranciscoText-LightItalic", "SanFranciscoText-Medium",
        "SanFranciscoText-MediumItalic", "SanFranciscoText-Regular", "SanFranciscoText-RegularG1",
        "SanFranciscoText-RegularG2", "SanFranciscoText-RegularG3", "SanFranciscoText-RegularItalic",
        "SanFranciscoText-RegularItalicG1", "SanFranciscoText-RegularItalicG2", "SanFranciscoText-RegularItalicG3",
        "SanFranciscoText-Semibold", "SanFranciscoText-SemiboldItalic", "SanFranciscoText-Thin",
        "SanFranciscoText-ThinItalic", "Savoye", "SinhalaSangamMN", "SnellRoundhand", "STFangsongCore",
        "STHeiti-Light", "STHeiti-Medium", "STHeiti-Thin", "STHeiti-UltraLight", "STKaitiCore", "STSongCore",
        "SukhumvitSetUI", "SuperClarendon", "Symbol", "TamilSangamMN", "TeluguSangamMN", "Thonburi", "ThonburiBold",
        "TimesNewRoman", "TimesNewRomanBold", "TimesNewRomanBoldItalic", "TimesNewRomanItalic", "TrebuchetMS",
        "TrebuchetMSBold", "TrebuchetMSBoldItalic", "TrebuchetMSItalic", "Verdana", "VerdanaBold",
        "VerdanaBoldItalic", "VerdanaItalic", "ZapfDingbats", "Zapfino"};
    // A set drops repeats, so the size also reveals a name that was typed twice in place of
    // another.
    ASSERT_EQ(allNames.size(), 237u);

    // One expected row, with the variants it applies to. A file may have several rows when its
    // contents differ between variants: Keycaps has styleFlags 0 in 8.0 but 2 in 7.x, 8.1 and 8.2.
    struct Row
    {
        const char* file;
        int face;
        const char* family;
        const char* style;
        unsigned styleFlags;
        unsigned faceFlags;
        std::set<int> in;
    };
    const std::set<int> all = {k5, k6, k7, k80, k81, k82};
    // The flags are compared as listed and are not derived from the style name:
    // AppleSDGothicNeoBold is called "Bold" and still has styleFlags 0.
    std::vector<Row> rows = {
        {"Arial", 0, "Arial", "Regular", 0, 2137, all},
        {"ArialBold", 0, "Arial", "Bold", 2, 2137, all},
        {"ArialItalic", 0, "Arial", "Italic", 1, 2137, all},
        {"ArialBoldItalic", 0, "Arial", "Bold Italic", 3, 2137, all},
        {"CourierNew", 0, "Courier New", "Regular", 0, 2079, all},
        {"AcademyEngraved", 0, "Academy Engraved LET", "Plain", 0, 2073, all},
        {"AppleGothic", 0, "AppleGothic", "Regular", 0, 537, all},
        {"Fallback", 0, ".PhoneFallback", "Regular", 0, 2073, all},
        {"LastResort", 0, ".LastResort", "Regular", 0, 2073, all},
        {"AppleSDGothicNeoBold", 0, "Apple SD Gothic Neo", "Bold", 0, 57, {k5, k6, k7}},
        {"STHeiti-Light", 0, "Heiti TC", "Light", 0, 2105, {k5, k6, k80, k81, k82}},
        {"STHeiti-Light", 0, ".HeitiUI TC", "Light", 0, 2105, {k7}},
        {"Keycaps", 0, ".Keycaps", "Keys", 2, 2137, {k7, k81, k82}},
        {"Keycaps", 0, ".Keycaps", "Keys", 0, 2137, {k80}},
        {"AppleColorEmoji", 0, "Apple Color Emoji", "Regular", 0, 2105, {k5}},
        {"AppleColorEmoji@2x", 0, "Apple Color Emoji", "Regular", 0, 2105, {k6, k7, k80, k81}},
        {"AppleColorEmoji_1x", 0, "Apple Color Emoji", "Regular", 0, 2105, {k82}},
        {"AppleColorEmoji_2x", 0, "Apple Color Emoji", "Regular", 0, 2105, {k82}},
    };
    const char* helveticaStyles[] = {"Regular", "Bold", "Oblique", "Bold Oblique", "Light", "Light Oblique", "Regular", "Oblique"};
    const unsigned helveticaStyleFlags[] = {0, 2, 1, 3, 0, 1, 0, 1};
    // Faces 0 to 5 belong to "Helvetica", 6 and 7 to ".Helvetica Light", while the face flags
    // already change at 4. Face 5 thus becomes "Helvetica", "Light Oblique", 1, 2137, and face 6
    // ".Helvetica Light", "Regular", 0, 2137.
    for (int face = 0; face < 8; ++face)
        rows.push_back({"_H_Helvetica", face, face < 6 ? "Helvetica" : ".Helvetica Light", helveticaStyles[face],
                        helveticaStyleFlags[face], face < 4 ? 2073u : 2137u, {k6, k7, k80, k81}});

    for (int v = 0; v < kVariants; ++v)
    {
        SCOPED_TRACE(v);
        const bool* f = variants[v];
        SetFlags(f[0], f[1], f[2], f[3], f[4], f[5]);
        FontMetadataTable table;
        InitFontMetadataPreset(table);
        for (const auto& [file, byFace] : table)
        {
            EXPECT_EQ(allNames.count(file), 1u) << file;
            // Has to stop the test here, since rbegin of an empty map must not be dereferenced.
            ASSERT_FALSE(byFace.empty()) << file;
            // The map is ordered by face, so the last key plus one equals the size only if no face
            // from 0 up is left out. Keys 0, 1, 3 would give 4 against a size of 3.
            EXPECT_EQ(byFace.rbegin()->first + 1, int(byFace.size())) << file << ": faces run from 0 without gaps";
            EXPECT_LE(byFace.size(), 13u) << file;
            for (const auto& [face, info] : byFace)
            {
                // Two bits are in use, italic 1 and bold 2, so 3 is the largest value.
                EXPECT_LE(info.styleFlags, 3u) << file << " " << face;
                EXPECT_EQ(faceFlagValues.count(info.faceFlags), 1u) << file << " " << face << " " << info.faceFlags;
                EXPECT_NE(info.faceFlags & 1u, 0u) << file << " " << face << " is scalable";
            }
        }

        // Collects the files that have an expected row in this variant. It must be complete before
        // the absence check, because a file can have one row that applies and another that does
        // not: in 7.x STHeiti-Light is present through its ".HeitiUI TC" row only.
        std::set<std::string> listedHere;
        for (const Row& r : rows)
        {
            if (r.in.count(v) == 0)
                continue;
            listedHere.insert(r.file);
            SCOPED_TRACE(std::string(r.file) + " " + std::to_string(r.face));
            // Both presence checks end the test on failure. Otherwise the indexing below would
            // insert an empty entry and compare against that.
            ASSERT_EQ(table.count(r.file), 1u);
            ASSERT_EQ(table[r.file].count(r.face), 1u);
            const QuarnFontInfo& info = table[r.file][r.face];
            EXPECT_STREQ(info.family, r.family);
            EXPECT_STREQ(info.style, r.style);
            EXPECT_EQ(info.styleFlags, r.styleFlags);
            EXPECT_EQ(info.faceFlags, r.faceFlags);
        }
        for (const Row& r : rows)
        {
            // Checks the other direction: a file with no expected row here must be missing from
            // the table, as _H_Helvetica is in 5.x and 8.2.
            if (listedHere.count(r.file) == 0)
            {
                EXPECT_EQ(table.count(r.file), 0u) << r.file << " is not a row of this variant";
            }
        }
    }
}
} // namespace
