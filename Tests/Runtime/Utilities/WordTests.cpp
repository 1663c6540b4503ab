#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include "Runtime/Utilities/Word.h"

TEST(Word, FormatBuildsTextAndCutsLongResults)
{
    EXPECT_EQ("7-x", Format("%d-%s", 7, "x"));
    EXPECT_EQ("", Format("%s", ""));

    std::string exact(kFormatBufferSize - 1, 'a');
    EXPECT_EQ(exact, Format("%s", exact.c_str()));
    std::string longer(kFormatBufferSize + 500, 'b');
    std::string cut = Format("%s", longer.c_str());
    EXPECT_EQ(size_t(kFormatBufferSize - 1), cut.size());
    EXPECT_EQ(longer.substr(0, kFormatBufferSize - 1), cut);

    TempString scratch = FormatString("%s=%i", "n", 4);
    EXPECT_STREQ("n=4", scratch.c_str());
}

TEST(Word, ComparisonsFoldOnlyAsciiLetters)
{
    struct Case { const char* a; const char* b; int icmpSign; int cmpSign; };
    const Case cases[] = {
        {"ABC", "abd", -1, -1},
        {"abc", "ABC", 0, 1},
        {"[", "{", -1, -1}, // 0x5B and 0x7B are not folded onto each other
        {"Zeta", "zETA", 0, -1},
        {"ab", "abc", -1, -1},
        {"", "", 0, 0},
        {"\xC3\xA9", "e", -1, -1}, // bytes above 0x7F compare as negative signed chars
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        int icmp = StrICmp(c.a, c.b);
        int cmp = StrCmp(c.a, c.b);
        EXPECT_EQ(c.icmpSign, (icmp > 0) - (icmp < 0));
        EXPECT_EQ(c.cmpSign, (cmp > 0) - (cmp < 0));
    }
    EXPECT_EQ('c' - 'd', StrICmp("ABC", "abd"));
    EXPECT_TRUE(BeginsWith("Assets/x", "Assets/"));
    EXPECT_TRUE(BeginsWith("abc", ""));
    EXPECT_FALSE(BeginsWith("As", "Assets"));
}

TEST(Word, NumberConversions)
{
    struct FloatCase { const char* text; float value; int consumed; };
    const FloatCase floats[] = {
        {"-12.5e3", -12.5f, 5},
        {"+.5", 0.5f, 3},
        {"42", 42.0f, 2},
        {"abc", 0.0f, 0},
        {"-", 0.0f, 1},
        {"3.25xyz", 3.25f, 4},
    };
    for (const FloatCase& c : floats)
    {
        SCOPED_TRACE(c.text);
        int consumed = -1;
        EXPECT_EQ(c.value, SimpleStringToFloat(c.text, &consumed));
        EXPECT_EQ(c.consumed, consumed);
    }
    EXPECT_EQ(1.5f, SimpleStringToFloat("1.5", nullptr));
    EXPECT_EQ("-17", IntToString(-17));
    EXPECT_EQ(123, StringToInt("123abc"));
    EXPECT_EQ(0, StringToInt("x"));
}

TEST(Word, HexConversionRoundTrips)
{
    unsigned char bytes[2] = {};
    HexStringToBytes("0aFf", 2, bytes);
    EXPECT_EQ(0x0A, bytes[0]);
    EXPECT_EQ(0xFF, bytes[1]);
    EXPECT_EQ("0aff", BytesToHexString(bytes, 2));

    char out[5];
    memset(out, '#', sizeof(out));
    BytesToHexString(bytes, 2, out);
    EXPECT_EQ('#', out[4]); // no terminating zero
    EXPECT_EQ(0, memcmp(out, "0aff", 4));
}

TEST(Word, AppendConcatenates)
{
    EXPECT_EQ("abcdef", Append("abc", "def"));
    EXPECT_EQ("abc", Append(std::string("abc"), ""));
    EXPECT_EQ("xy", Append(std::string("x"), "y"));
}

TEST(Word, GetNumericVersionPacksNibbles)
{
    struct Case { const char* version; unsigned packed; };
    const Case cases[] = {
        {"3.2.1f1", 0x03218001u},
        {"3.2.1", 0x03218000u},
        {"3.2.4p3", 0x0324A003u},
        {"7.0.0b12", 0x07006012u},
        {"12.1.2a3", 0x12124003u},
        {"3", 0x03008000u},
        {"3.2", 0x03208000u},
        {"", 0u},
        {"5.0.1d4", 0x05012004u},
        {"4.6.9R7", 0x04698007u},
        {"4.6.9x123456", 0x04690123u},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        EXPECT_EQ(c.packed, GetNumericVersion(c.version));
    }
}
