/*
 * Checks the registry that gives shader keywords their indices by name, and the 64-bit set those
 * indices address. keywords::Create returns the index a name already has or hands out the next
 * free one, so results depend on what the process registered before. ShaderKeywordSet keeps the
 * bits in two 32-bit words.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Shaders/ShaderKeywords.h"

// Runs in a fresh process: the registry is created by the first Create.
TEST(ShaderKeywords, BuiltinsKeepTheirIndicesAndNewNamesFollow)
{
    struct Case
    {
        const char* name;
        int index;
    };
    // Row order matters: the repeated ENABLE_LOD_FADE takes no slot, so "spot" gets 21 and not 22.
    const Case cases[] = {
        {"SPOT", 0},
        {"DIRECTIONAL", 1},
        {"DIRECTIONAL_COOKIE", 2},
        {"POINT", 3},
        {"POINT_COOKIE", 4},
        {"SHADOWS_OFF", 5},
        {"SHADOWS_DEPTH", 6},
        {"SHADOWS_SCREEN", 7},
        {"SHADOWS_CUBE", 8},
        {"SHADOWS_SOFT", 9},
        {"SHADOWS_SPLIT_SPHERES", 10},
        {"SHADOWS_NATIVE", 11},
        {"LIGHTMAP_OFF", 12},
        {"LIGHTMAP_ON", 13},
        {"DIRLIGHTMAP_OFF", 14},
        {"DIRLIGHTMAP_ON", 15},
        {"VERTEXLIGHT_ON", 16},
        {"SOFTPARTICLES_ON", 17},
        {"HDR_LIGHT_PREPASS_ON", 18},
        {"ENABLE_LOD_FADE", 19},
        {"_EMISSION", 20},
        {"ENABLE_LOD_FADE", 19}, // registers nothing
        {"spot", 21}, // names compare byte-wise
        {"", 22},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keywords::Create(c.name), c.index) << c.name;
    EXPECT_EQ(keywords::Create(nullptr), -1);
}

TEST(ShaderKeywords, SixtyFifthKeywordIsNotRegisteredAndNamesNoBit)
{
    // The built-ins hold 0 to 18, so this fills every slot left, 19 to 63.
    for (int i = 19; i < kMaxShaderKeywords; ++i)
        ASSERT_EQ(keywords::Create(("KW_" + std::to_string(i)).c_str()), i);
    // A full registry answers 64 for a new name, while names it knows are still found.
    EXPECT_EQ(keywords::Create("ONE_TOO_MANY"), 64);
    EXPECT_EQ(keywords::Create("ANOTHER"), 64);
    EXPECT_EQ(keywords::Create("KW_63"), 63);

    ShaderKeywordSet set;
    set.Enable(64);
    set.Enable(-1);
    EXPECT_TRUE(set.IsEmpty());
    EXPECT_FALSE(set.IsEnabled(64));
    set.Enable(63);
    set.Disable(64);
    EXPECT_TRUE(set.IsEnabled(63));
    // Keyword 63 is bit 31 of the second word (63 - 32).
    EXPECT_EQ(set.GetWord(1), 0x80000000u);

    // A fresh registry after clean-up starts with the built-ins again.
    keywords::Cleanup();
    EXPECT_EQ(keywords::Create("ONE_TOO_MANY"), 19);
    EXPECT_EQ(keywords::Create("DIRECTIONAL"), 1);
}

TEST(ShaderKeywordSet, WordsUnionEqualityAndTheLightMask)
{
    ShaderKeywordSet set;
    for (int keyword : {0, 1, 2, 3, 4, 5, 13, 31, 32, 40})
        set.Enable(keyword);
    // Keywords 0 to 5 give 0x3F, 13 adds 0x2000 and 31 adds 0x80000000; 32 and 40 are bits 0 and 8
    // of word 1.
    EXPECT_EQ(set.GetWord(0), 0x8000203Fu);
    EXPECT_EQ(set.GetWord(1), 0x00000101u);

    // The light code swaps the light-type keyword: clearing 0x1F removes exactly keywords 0 to 4.
    set.DisableMask(kLightKeywordMask);
    for (int keyword = 0; keyword < kMaxShaderKeywords; ++keyword)
        EXPECT_EQ(set.IsEnabled(keyword), keyword == 5 || keyword == 13 || keyword == 31 || keyword == 32 || keyword == 40) << keyword;

    ShaderKeywordSet material;
    material.Enable(2);
    material.Enable(50);
    const ShaderKeywordSet both = set | material;
    // The mask left 0x80002020, and keyword 2 adds 4. Keyword 50 is bit 18 of word 1.
    EXPECT_EQ(both.GetWord(0), 0x80002024u);
    EXPECT_EQ(both.GetWord(1), 0x00040101u);
    EXPECT_NE(both, set);
    ShaderKeywordSet copy = both;
    EXPECT_EQ(copy, both);
    // Keyword 50 lies in word 1 and keyword 2 in word 0, so the two checks show that equality
    // looks at both words.
    copy.Disable(50);
    EXPECT_NE(copy, both);
    copy = both;
    copy.Disable(2);
    EXPECT_NE(copy, both);
    copy.Reset();
    EXPECT_EQ(copy, ShaderKeywordSet());
}
