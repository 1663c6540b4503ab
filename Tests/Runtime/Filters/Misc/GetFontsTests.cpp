// System fonts over font folders of the test's own: which files are read, which face wins a key,
// the system font table's variants and rows, files FreeType cannot read (under ASan), and the
// failed open a font remembers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "Classes/SystemVersion.h"
#include "Runtime/Filters/Misc/GetFonts.h"
#include "Tests/Runtime/File/TempFolder.h"
#include "Tests/Runtime/Filters/Misc/FontTestSupport.h"
#include "Tests/Support/FontDirsSeam.h"

namespace
{
using QuarnTest::DejaVuPath;

void WriteFile(const std::string& path, const std::vector<char>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

class SystemFontsTest : public QuarnTest::FontFixture
{
protected:
    void SetUp() override
    {
        FontFixture::SetUp();
        SetFlags(false, false, false, false, false, false);
        SetTestFontDirs({m_Fonts.Path(), m_More.Path()});
    }
    void TearDown() override
    {
        SetFlags(false, false, false, false, false, false);
        SetTestFontDirs({});
        FontFixture::TearDown();
    }
    static void SetFlags(bool v50, bool v60, bool v70, bool v80, bool v81, bool v82)
    {
        _ios50orNewer = v50;
        _ios60orNewer = v60;
        _ios70orNewer = v70;
        _ios80orNewer = v80;
        _ios81orNewer = v81;
        _ios82orNewer = v82;
    }
    void Copy(const char* dejaVuFile, const std::string& as) const
    {
        std::filesystem::copy_file(DejaVuPath(dejaVuFile), m_Fonts / as);
    }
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
    for (const char* name : {"b.ttf", "a.TTF", "c.otf", "d.ttc", "e.dfont", "f.pfb", "g.fon", "h.ttf.bak"})
        WriteFile(m_Fonts / name, {'x'});
    WriteFile(m_More / "0.ttf", {'x'});
    std::vector<std::string> paths;
    GetFontPaths(paths);
    EXPECT_THAT(paths, ::testing::ElementsAre(m_Fonts / "a.TTF", m_Fonts / "b.ttf", m_Fonts / "c.otf", m_Fonts / "d.ttc",
                                              m_Fonts / "e.dfont", m_More / "0.ttf"));
    SetTestFontDirs({m_Fonts.Path() + "/missing", m_More.Path()});
    GetFontPaths(paths);
    EXPECT_THAT(paths, ::testing::ElementsAre(m_More / "0.ttf")) << "a folder that cannot be listed adds nothing";
}

TEST_F(SystemFontsTest, FirstFaceOfAKeyWinsUnlessALaterOneHasTheCanonicalStyleName)
{
    Copy("DejaVuSansCondensed.ttf", "DejaVuSansCondensed.ttf");
    Copy("DejaVuSans.ttf", "DejaVuSans.ttf");
    Copy("DejaVuSans-ExtraLight.ttf", "DejaVuSans-ExtraLight.ttf");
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
    EXPECT_EQ(plain->path, m_Fonts / "DejaVuSansCondensed.ttf");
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
    EXPECT_TRUE(GetFontMetadata(m_Fonts / "_H_Helvetica.ttc", family, style, styleFlags, faceFlags, 5, &numFaces));
    EXPECT_EQ(numFaces, 8);
    EXPECT_EQ(style, "Light Oblique");
    EXPECT_FALSE(GetFontMetadata(m_Fonts / "_H_Helvetica.ttc", family, style, styleFlags, faceFlags, 8, &numFaces))
        << "a face the table does not list";
}

TEST_F(SystemFontsTest, VariantsFollowTheVersionFlags)
{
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
        FontMetadataTable table;
        SetFlags(c.flags[0], c.flags[1], c.flags[2], c.flags[3], c.flags[4], c.flags[5]);
        InitFontMetadataPreset(table);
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
    Copy("DejaVuSans.ttf", "Arial.ttf");
    std::string family, style;
    unsigned styleFlags = 0, faceFlags = 0;
    int numFaces = 0;
    ASSERT_TRUE(GetFontMetadata(m_Fonts / "Arial.ttf", family, style, styleFlags, faceFlags, 0, &numFaces));
    EXPECT_EQ(family, "DejaVu Sans");
    EXPECT_EQ(numFaces, 1);
    EXPECT_TRUE(GetFontsManager::GetFontMetadataTable().empty());
    SetFlags(true, false, false, false, false, false);
    ASSERT_TRUE(GetFontMetadata(m_Fonts / "Arial.ttf", family, style, styleFlags, faceFlags, 0, &numFaces));
    EXPECT_EQ(family, "Arial") << "filled on the next look-up";
}

TEST_F(SystemFontsTest, UnreadableFilesAreSkipped)
{
    const std::vector<char> good = QuarnTest::ReadFileBytes(DejaVuPath("DejaVuSans.ttf"));
    WriteFile(m_Fonts / "empty.ttf", {});
    WriteFile(m_Fonts / "noise.ttf", std::vector<char>(3000, char(0xA5)));
    WriteFile(m_Fonts / "truncated.ttf", std::vector<char>(good.begin(), good.begin() + 600));
    // A collection claiming 2^31 faces whose first face is a whole font.
    std::vector<char> collection = {'t', 't', 'c', 'f', 0, 1, 0, 0, char(0x80), 0, 0, 0, 0, 0, 0, 20, 0, 0, 0, 0};
    std::vector<char> shifted = good;
    collection.insert(collection.end(), shifted.begin(), shifted.end());
    WriteFile(m_Fonts / "many.ttc", collection);
    // FreeType itself opens this one: its last table is cut short.
    const std::vector<char> italic = QuarnTest::ReadFileBytes(DejaVuPath("DejaVuSans-Oblique.ttf"));
    WriteFile(m_Fonts / "cut.ttf", std::vector<char>(italic.begin(), italic.end() - 100));
    // A collection whose second face lies past the end: the first is read, then the file ends.
    const std::vector<char> bold = QuarnTest::ReadFileBytes(DejaVuPath("DejaVuSans-Bold.ttf"));
    WriteFile(m_Fonts / "pair.ttc", QuarnTest::Collection(bold, 2, 0x7FFFFFF0u));
    Copy("DejaVuSans.ttf", "z.ttf");

    ReadFontFiles();
    ASSERT_NE(DynamicFontMap::Get(), nullptr);
    EXPECT_EQ(DynamicFontMap::Get()->size(), 2u);
    ASSERT_NE(Lookup("DejaVu Sans", 0), nullptr);
    EXPECT_EQ(Lookup("DejaVu Sans", 0)->path, m_Fonts / "z.ttf");
    ASSERT_NE(Lookup("DejaVu Sans", 1), nullptr);
    EXPECT_EQ(Lookup("DejaVu Sans", 1)->path, m_Fonts / "pair.ttc");
    EXPECT_EQ(Lookup("DejaVu Sans", 2), nullptr) << "the cut file is skipped";
    std::string family, style;
    unsigned styleFlags = 0, faceFlags = 0;
    int numFaces = 0;
    EXPECT_TRUE(GetFontMetadata(m_Fonts / "pair.ttc", family, style, styleFlags, faceFlags, 0, &numFaces));
    EXPECT_EQ(numFaces, 2);
    EXPECT_FALSE(GetFontMetadata(m_Fonts / "pair.ttc", family, style, styleFlags, faceFlags, 1, &numFaces));
}

TEST_F(SystemFontsTest, FailedOpenIsRememberedAndNeverRetried)
{
    // The table says the file holds the family; FreeType cannot open it.
    WriteFile(m_Fonts / "Arial.ttf", {'n', 'o'});
    SetFlags(true, false, false, false, false, false);
    Font& font = NewDynamicFont(16);
    font.GetFontNames().assign({QuarnStr("Arial")});
    unsigned w = 0, h = 0, pitch = 0;
    Rectf rect;
    float advance = 0.0F;
    EXPECT_EQ(font.GetCharacterBitmap(w, h, pitch, rect, advance, 'A', 0, 0), nullptr);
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
    EXPECT_EQ(GetFallbacks().size(), 11u);
    EXPECT_EQ(GetFallbacks().size(), 11u);
    EXPECT_STREQ(GetFallbacks().front().c_str(), "Arial");
    EXPECT_STREQ(GetFallbacks().back().c_str(), "LastResort");
}
} // namespace
