/*
 * Checks how shader property names become integer ids and back. Interning gives a built-in name a
 * fixed id whose top two bits tell its family, and gives other names plain numbers in order of
 * first use. GetName goes from id to name, and InitBy28BitHash finds an interned name by its
 * masked CRC-32. The name table is shared by the whole process, so what a test sees depends on
 * what was interned or cleaned up before it; several checks need a process without a table.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Runtime/Shaders/FastPropertyName.h"
#include "Tests/Runtime/Shaders/InternName.h"

using Lumaform::FastPropertyName;


// Runs in a fresh process: no user name was interned before.
TEST(FastPropertyName, InternsBuiltinsByFamilyAndUserNamesInFirstUseOrder)
{
    struct Case
    {
        // The name passed in, its id, and the spelling GetName returns, which differs when the
        // name is an alias of a built-in.
        const char* name;
        uint32_t index;
        const char* spelledAs;
    };
    // Ids are tag plus number: 0x4000000A is vector 10, 0x80000005 matrix 5, 0xC000000D texture
    // environment 13. Row order matters: user names are numbered as they first appear, while
    // repeats and built-ins use up no number, so a new user name in the middle shifts those after
    // it.
    const Case cases[] = {
        {"glstate_light2_position", 0x4000000Au, "quarn_LightPosition2"},
        {"quarn_World2Shadow0", 0x80000005u, "_World2Shadow"},
        {"_World2Shadow", 0x80000005u, "_World2Shadow"},
        {"white", 0xC0000000u, "white"},
        {"quarn_RandomRotation16", 0xC000000Du, "quarn_RandomRotation16"},
        {"_LightColor0", 0x40000022u, "_LightColor0"},
        {"_glesFogParams", 0x40000075u, "_glesFogParams"},
        {"_MainTex", 0, "_MainTex"},
        {"_Color", 1, "_Color"},
        {"", 2, ""},
        {"_MainTex", 0, "_MainTex"},
        // Per-object parameters are not interned as built-ins.
        {"glstate_matrix_mvp", 3, "glstate_matrix_mvp"},
        // Byte-exact: another case is another name.
        {"_maintex", 4, "_maintex"},
        {"glstate_light2_position", 0x4000000Au, "quarn_LightPosition2"},
    };
    for (const Case& c : cases)
    {
        const FastPropertyName property = InternName(c.name);
        // The index is signed and the matrix and texture tags set its top bit, so it is cast
        // before the comparison with unsigned constants.
        EXPECT_EQ(uint32_t(property.index), c.index) << c.name;
        EXPECT_STREQ(property.GetName(), c.spelledAs) << c.name;
    }
}

TEST(FastPropertyName, TagsTellFamiliesApartWhateverTheSign)
{
    const FastPropertyName matrix = InternName("_World2Shadow1");
    const FastPropertyName texEnv = InternName("bump");
    const FastPropertyName vector = InternName("_Time");
    const FastPropertyName user = InternName("_Glossiness");
    // As signed numbers, 0x80000006 and 0xC0000007 are negative, so a negative index may well be a
    // valid id.
    EXPECT_LT(matrix.index, 0);
    EXPECT_LT(texEnv.index, 0);
    EXPECT_TRUE(matrix.IsBuiltinMatrix());
    EXPECT_TRUE(texEnv.IsBuiltinTexEnv());
    EXPECT_TRUE(vector.IsBuiltinVector());
    EXPECT_EQ(matrix.BuiltinIndex(), 6);
    EXPECT_EQ(texEnv.BuiltinIndex(), 7);
    EXPECT_EQ(vector.BuiltinIndex(), 63);
    EXPECT_FALSE(user.IsBuiltin());
    EXPECT_TRUE(user.IsValid());
    // The index -1, used for no name, has both top bits set just like a texture environment id, so
    // the family test has to exclude it.
    EXPECT_FALSE(FastPropertyName().IsValid());
    EXPECT_FALSE(FastPropertyName().IsBuiltin());
}

TEST(FastPropertyName, UnknownIdsHaveNoName)
{
    EXPECT_STREQ(FastPropertyName().GetName(), "<noninit>");
    EXPECT_STREQ(FastPropertyName(5).GetName(), "<noninit>"); // no table yet
    // Creates the table, so the next two lookups test ids that are out of range rather than a
    // missing table.
    InternName("_A");
    EXPECT_STREQ(FastPropertyName(5000).GetName(), "<noninit>");
    EXPECT_STREQ(FastPropertyName(-1).GetName(), "<noninit>");
    FastPropertyName none;
    none.Init(nullptr);
    EXPECT_EQ(none.index, -1);
}

TEST(FastPropertyName, TwentyEightBitHashIsMaskedCrc32)
{
    // The mask drops the top four bits: the CRC-32 of "abc" is 0x352441C2, which leaves
    // 0x052441C2.
    EXPECT_EQ(Lumaform::GenerateFastPropertyName28BitHash("abc"), 0x052441C2u);
    EXPECT_EQ(Lumaform::GenerateFastPropertyName28BitHash(""), 0u);
    // CRC-32 of "123456789" is 0xCBF43926.
    EXPECT_EQ(Lumaform::GenerateFastPropertyName28BitHash("123456789"), 0x0BF43926u);
}

TEST(FastPropertyName, InitBy28BitHashFindsInternedNamesOnly)
{
    // Starts from 7 so that a failed lookup is seen to overwrite the old index with -1.
    FastPropertyName property(7);
    property.InitBy28BitHash(Lumaform::GenerateFastPropertyName28BitHash("_Color"));
    EXPECT_EQ(property.index, -1); // no table

    // One user name and one built-in: the hash lookup has to cover both kinds.
    const FastPropertyName color = InternName("_Color");
    const FastPropertyName bias = InternName("quarn_LightShadowBias");
    property.InitBy28BitHash(Lumaform::GenerateFastPropertyName28BitHash("_Color"));
    EXPECT_EQ(property, color);
    property.InitBy28BitHash(Lumaform::GenerateFastPropertyName28BitHash("quarn_LightShadowBias"));
    EXPECT_EQ(property, bias);
    property.InitBy28BitHash(Lumaform::GenerateFastPropertyName28BitHash("_NeverInterned"));
    EXPECT_EQ(property.index, -1);

    // "_kElaDA" and "_mkajaF" share the hash 0x07FA7C2B: the later one in byte order wins, whatever
    // the interning order.
    ASSERT_EQ(Lumaform::GenerateFastPropertyName28BitHash("_kElaDA"), 0x07FA7C2Bu);
    ASSERT_EQ(Lumaform::GenerateFastPropertyName28BitHash("_mkajaF"), 0x07FA7C2Bu);
    // The expected winner goes in first, so a rule where the last interned name wins would fail
    // here; 'm' sorts after 'k'.
    const FastPropertyName later = InternName("_mkajaF");
    InternName("_kElaDA");
    property.InitBy28BitHash(0x07FA7C2Bu);
    EXPECT_EQ(property, later);
}

TEST(FastPropertyName, CleanupDropsTheTableAndLaterInterningStartsAnew)
{
    const FastPropertyName first = InternName("_First");
    EXPECT_EQ(InternName("glstate_light0_diffuse").index, 0x40000000);
    Lumaform::CleanupFastPropertyNames();
    Lumaform::CleanupFastPropertyNames(); // twice is harmless

    FastPropertyName property;
    property.InitBy28BitHash(Lumaform::GenerateFastPropertyName28BitHash("_First"));
    EXPECT_EQ(property.index, -1);
    // An id kept across the clean-up stays a plain number but no longer leads to a name.
    EXPECT_STREQ(first.GetName(), "<noninit>");

    // Built-ins are found again; user numbers keep counting, so old and new ids never meet.
    EXPECT_EQ(InternName("glstate_light0_diffuse").index, 0x40000000);
    const FastPropertyName again = InternName("_First");
    // Were numbering restarted, the old id could silently name whichever property was interned
    // first afterwards.
    EXPECT_NE(again, first);
    EXPECT_STREQ(again.GetName(), "_First");
}
