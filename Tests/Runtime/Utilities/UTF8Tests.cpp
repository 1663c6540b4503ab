/*
 * Checks the conversions between UTF-8 and UTF-16 at two levels. The pointer-based functions are
 * run through ToUTF16 and ToUTF8, which record the result code, the output and how far the source
 * was read, and watch for writes past the target's end. The wrappers that take a length or a
 * container are tested for what they report on illegal and cut-short input. At the end, random
 * valid texts are converted both ways and compared with iconv.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <iconv.h>
#include <random>
#include <string>
#include <vector>
#include "Runtime/Utilities/UTF8.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace
{
typedef std::vector<UTF16> Units;
typedef std::vector<UTF8> Bytes;

struct Utf8Result
{
    ConversionResult result;
    Units units;
    size_t consumed;
};

Utf8Result ToUTF16(const Bytes& bytes, ConversionFlags flags, size_t room)
{
    // One element more than the converter is told about; it keeps its marker value unless
    // something is written past the end.
    Units out(room + 1, 0xABCD);
    const UTF8* source = bytes.data();
    UTF16* target = out.data();
    ConversionResult result = ConvertUTF8toUTF16(source, bytes.data() + bytes.size(), target, out.data() + room, flags);
    EXPECT_EQ(0xABCD, out[room]) << "wrote past the target end";
    // The converter moves source and target forward, so both lengths come from the pointers. For
    // 41 E2 82 the target ends one unit in and the source one byte in, at the E2.
    return {result, Units(out.data(), target), size_t(source - bytes.data())};
}

struct Utf16Result
{
    ConversionResult result;
    Bytes bytes;
    size_t consumed;
};

Utf16Result ToUTF8(const Units& units, ConversionFlags flags, size_t room)
{
    // The same guard element as in ToUTF16.
    Bytes out(room + 1, 0xEE);
    const UTF16* source = units.data();
    UTF8* target = out.data();
    ConversionResult result = ConvertUTF16toUTF8(source, units.data() + units.size(), target, out.data() + room, flags);
    EXPECT_EQ(0xEE, out[room]) << "wrote past the target end";
    return {result, Bytes(out.data(), target), size_t(source - units.data())};
}
}

TEST(UTF8, Utf8ToUtf16Cases)
{
    struct Case
    {
        const char* name;
        Bytes input;
        ConversionFlags flags;
        size_t room;
        ConversionResult result;
        Units output;
        // Source bytes passed when the conversion stops. After an error this is the start of the
        // character that failed, never a place inside it.
        size_t consumed;
    };
    // U+1F600 shows the pair arithmetic: less 0x10000 it is 0xF600, whose upper ten bits 0x3D give
    // D83D and lower ten bits 0x200 give DE00. Overlong forms, encoded surrogates and F4 90 80 80,
    // which would be U+110000, are illegal even under the lenient flag. With room for two units,
    // "A" leaves one, so no half of the pair is written.
    const Case cases[] = {
        {"ascii", {0x41, 0x42}, strictConversion, 8, conversionOK, {0x41, 0x42}, 2},
        {"A e-acute", {0x41, 0xC3, 0xA9}, strictConversion, 8, conversionOK, {0x0041, 0x00E9}, 3},
        {"U+1F600 pair", {0xF0, 0x9F, 0x98, 0x80}, strictConversion, 8, conversionOK, {0xD83D, 0xDE00}, 4},
        {"U+FFFF", {0xEF, 0xBF, 0xBF}, strictConversion, 8, conversionOK, {0xFFFF}, 3},
        {"U+10FFFF", {0xF4, 0x8F, 0xBF, 0xBF}, strictConversion, 8, conversionOK, {0xDBFF, 0xDFFF}, 4},
        {"overlong C0 80", {0x41, 0xC0, 0x80}, lenientConversion, 8, sourceIllegal, {0x41}, 1},
        {"overlong E0 80 80", {0xE0, 0x80, 0x80}, lenientConversion, 8, sourceIllegal, {}, 0},
        {"encoded surrogate", {0xED, 0xA0, 0x80}, lenientConversion, 8, sourceIllegal, {}, 0},
        {"above 10FFFF", {0xF4, 0x90, 0x80, 0x80}, lenientConversion, 8, sourceIllegal, {}, 0},
        {"lone trailing byte", {0x80}, strictConversion, 8, sourceIllegal, {}, 0},
        {"bad trailing byte", {0xC3, 0x41}, strictConversion, 8, sourceIllegal, {}, 0},
        {"five-byte form", {0xF8, 0x88, 0x80, 0x80, 0x80}, lenientConversion, 8, sourceIllegal, {}, 0},
        {"truncated tail", {0x41, 0xE2, 0x82}, strictConversion, 8, sourceExhausted, {0x41}, 1},
        {"truncated lead only", {0x41, 0xE2}, strictConversion, 8, sourceExhausted, {0x41}, 1},
        // An ending whose bytes are already wrong is no cut-short character.
        // A sequence that would run past the end stops the conversion as cut short, before its
        // bytes are looked at: an ill-formed tail or lead byte there is not reported.
        {"ill-formed tail at the end", {0x41, 0xE2, 0x41}, lenientConversion, 8, sourceExhausted, {0x41}, 1},
        {"ill-formed second tail byte", {0x41, 0xE2, 0x82, 0x41}, lenientConversion, 8, sourceIllegal, {0x41}, 1},
        {"surrogate prefix at the end", {0x41, 0xED, 0xA0}, lenientConversion, 8, sourceExhausted, {0x41}, 1},
        {"lone C0 at the end", {0x41, 0xC0}, strictConversion, 8, sourceExhausted, {0x41}, 1},
        {"lone F5 at the end", {0x41, 0xF5}, lenientConversion, 8, sourceExhausted, {0x41}, 1},
        {"lone F8 at the end", {0x41, 0xF8}, lenientConversion, 8, sourceExhausted, {0x41}, 1},
        {"C0 not at the end", {0x41, 0xC0, 0x41}, lenientConversion, 8, sourceIllegal, {0x41}, 1},
        {"cut-short pair", {0x41, 0xF0, 0x9F, 0x98}, lenientConversion, 8, sourceExhausted, {0x41}, 1},
        {"no room for pair", {0x41, 0xF0, 0x9F, 0x98, 0x80}, strictConversion, 2, targetExhausted, {0x41}, 1},
        {"no room for unit", {0x41, 0x42}, strictConversion, 1, targetExhausted, {0x41}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Utf8Result r = ToUTF16(c.input, c.flags, c.room);
        EXPECT_EQ(c.result, r.result);
        EXPECT_EQ(c.output, r.units);
        EXPECT_EQ(c.consumed, r.consumed);
    }
}

TEST(UTF8, Utf16ToUtf8Cases)
{
    struct Case
    {
        const char* name;
        Units input;
        ConversionFlags flags;
        size_t room;
        ConversionResult result;
        Bytes output;
        size_t consumed;
    };
    // The flag matters for a high surrogate followed by another unit and for a lone low one:
    // strict stops there, lenient writes the surrogate as three bytes, D83D becoming ED A0 BD. A
    // high surrogate as the last unit is written that way under both flags. In the row without
    // room for 4 bytes, "A" takes one of four, and the remaining three are left unused.
    const Case cases[] = {
        {"ascii and 2 bytes", {0x41, 0xE9}, strictConversion, 8, conversionOK, {0x41, 0xC3, 0xA9}, 2},
        {"3 bytes", {0x20AC}, strictConversion, 8, conversionOK, {0xE2, 0x82, 0xAC}, 1},
        {"pair", {0xD83D, 0xDE00}, strictConversion, 8, conversionOK, {0xF0, 0x9F, 0x98, 0x80}, 2},
        {"high surrogate at end, strict", {0x41, 0xD83D}, strictConversion, 8, conversionOK, {0x41, 0xED, 0xA0, 0xBD}, 2},
        {"high surrogate at end, lenient", {0xD83D}, lenientConversion, 8, conversionOK, {0xED, 0xA0, 0xBD}, 1},
        {"high then other, strict", {0x41, 0xD83D, 0x41}, strictConversion, 8, sourceIllegal, {0x41}, 1},
        {"high then other, lenient", {0xD83D, 0x41}, lenientConversion, 8, conversionOK, {0xED, 0xA0, 0xBD, 0x41}, 2},
        {"lone low, strict", {0xDE00}, strictConversion, 8, sourceIllegal, {}, 0},
        {"lone low, lenient", {0xDE00, 0x42}, lenientConversion, 8, conversionOK, {0xED, 0xB8, 0x80, 0x42}, 2},
        {"no room for 4 bytes", {0x41, 0xD83D, 0xDE00}, strictConversion, 4, targetExhausted, {0x41}, 1},
        {"no room for 2 bytes", {0xE9}, strictConversion, 1, targetExhausted, {}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Utf16Result r = ToUTF8(c.input, c.flags, c.room);
        EXPECT_EQ(c.result, r.result);
        EXPECT_EQ(c.output, r.bytes);
        EXPECT_EQ(c.consumed, r.consumed);
    }
}

TEST(UTF8, WrappersReportIllegalInputAsFalse)
{
    UTF16 units[8];
    // Starts at a value no conversion yields, so a call that leaves it alone is noticed.
    int length = -1;
    EXPECT_TRUE(ConvertUTF8toUTF16("A\xC3\xA9", 3, units, length));
    EXPECT_EQ(2, length);
    // C3 A9 carries the bits 3 and 0x29, and 3 * 64 + 0x29 is 0xE9.
    EXPECT_EQ(0xE9, units[1]);

    // The "A" before the illegal bytes does not count: on failure the length is 0, not 1.
    EXPECT_FALSE(ConvertUTF8toUTF16("A\xC0\x80", 3, units, length));
    EXPECT_EQ(0, length);

    // An incomplete sequence at the end is dropped, whatever its bytes.
    for (const char* text : {"ab\xE2", "ab\xE2" "A", "ab\xC0", "ab\xF5", "ab\xF8"})
    {
        SCOPED_TRACE(text);
        // Set again for each text, so the length of the round before cannot pass for this one's.
        length = -1;
        EXPECT_TRUE(ConvertUTF8toUTF16(text, int(strlen(text)), units, length));
        EXPECT_EQ(2, length);
        EXPECT_EQ(0x62, units[1]);
    }
    // Here E2 has two bytes after it, so they are examined and the first is no trailing byte,
    // which makes the text illegal instead of cut short. The literal is split because a hex escape
    // would take in the letters A and B as digits.
    EXPECT_FALSE(ConvertUTF8toUTF16("ab\xE2" "AB", 5, units, length));
    EXPECT_EQ(0, length);

    char bytes[16];
    // The third unit is a high surrogate without a partner. As the last unit it is accepted,
    // giving 4 + 3 = 7 bytes.
    const UTF16 pair[] = {0xD83D, 0xDE00, 0xD83D};
    EXPECT_TRUE(ConvertUTF16toUTF8(pair, 3, bytes, length));
    EXPECT_EQ(std::string("\xF0\x9F\x98\x80\xED\xA0\xBD"), std::string(bytes, size_t(length)));

    std::vector<UTF16> array;
    EXPECT_TRUE(ConvertUTF8toUTF16(std::string("\xF0\x9F\x98\x80z"), array));
    EXPECT_EQ((std::vector<UTF16>{0xD83D, 0xDE00, 'z'}), array);
    EXPECT_FALSE(ConvertUTF8toUTF16(std::string("ab\x80"), array));
    // Neither the converted "ab" nor the three units of the call before may remain.
    EXPECT_TRUE(array.empty());

    // The container the conversion is made for.
    dynamic_array<UTF16> dynamicArray(kMemDynamicArray);
    EXPECT_TRUE(ConvertUTF8toUTF16(std::string("a\xC3\xA9"), dynamicArray));
    EXPECT_EQ((std::vector<UTF16>{'a', 0xE9}), std::vector<UTF16>(dynamicArray.begin(), dynamicArray.end()));
    EXPECT_FALSE(ConvertUTF8toUTF16(std::string("ab\xE2" "AB"), dynamicArray));
    EXPECT_EQ(0u, dynamicArray.size());
    EXPECT_TRUE(ConvertUTF8toUTF16(std::string("ab\xF8"), dynamicArray));
    EXPECT_EQ((std::vector<UTF16>{'a', 'b'}), std::vector<UTF16>(dynamicArray.begin(), dynamicArray.end()));
}

namespace
{
std::string Iconv(const char* to, const std::u32string& text)
{
    // Naming the byte order means the input needs no byte order mark. It matches char32_t in
    // memory on a little-endian machine.
    iconv_t cd = iconv_open(to, "UTF-32LE");
    EXPECT_NE(iconv_t(-1), cd);
    std::string in(reinterpret_cast<const char*>(text.data()), text.size() * 4);
    // Neither UTF-8 nor UTF-16 needs more than four bytes for a code point; the extra 16 keep the
    // buffer non-empty for an empty text.
    std::string out(text.size() * 4 + 16, '\0');
    char* inPtr = &in[0];
    size_t inLeft = in.size();
    char* outPtr = &out[0];
    size_t outLeft = out.size();
    size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    EXPECT_NE(size_t(-1), r);
    iconv_close(cd);
    // iconv lowers outLeft by what it writes. One e-acute has 20 bytes of room, UTF-8 uses 2, and
    // 20 - 18 leaves a string of 2.
    out.resize(out.size() - outLeft);
    return out;
}
}

// Random valid texts, converted by iconv as the reference, in both directions.
TEST(UTF8, AgreesWithIconvOnRandomValidText)
{
    // With a fixed seed and plain remainders every run makes the same texts, so the round number
    // printed on failure is enough to find the text again.
    std::mt19937 random(20240611);
    for (int round = 0; round < 3000; ++round)
    {
        std::u32string text;
        int length = int(random() % 24);
        for (int i = 0; i < length; ++i)
        {
            char32_t cp;
            // Picks the UTF-8 length first, so forms of one to four bytes are about equally
            // frequent. A uniform choice among all code points would give four bytes in roughly 94
            // of 100 cases.
            switch (random() % 4)
            {
                case 0: cp = random() % 0x80; break;
                case 1: cp = 0x80 + random() % (0x800 - 0x80); break;
                case 2: cp = 0x800 + random() % (0x10000 - 0x800); break;
                default: cp = 0x10000 + random() % (0x110000 - 0x10000); break;
            }
            // Surrogates are no characters and iconv would refuse them as input; U+FFFD has three
            // bytes in UTF-8 as well.
            if (cp >= 0xD800 && cp <= 0xDFFF)
                cp = 0xFFFD;
            text.push_back(cp);
        }
        std::string utf8 = Iconv("UTF-8", text);
        std::string utf16Bytes = Iconv("UTF-16LE", text);
        Units utf16(utf16Bytes.size() / 2);
        // Joins the bytes low one first, so AC 20 becomes 0x20AC. The casts keep bytes from 0x80
        // up from being sign-extended into the upper half.
        for (size_t i = 0; i < utf16.size(); ++i)
            utf16[i] = UTF16(uint8_t(utf16Bytes[2 * i]) | uint8_t(utf16Bytes[2 * i + 1]) << 8);

        // No sequence yields more units than it has bytes, four bytes giving two, so this is
        // enough; the extra unit covers the empty text.
        Units units(utf8.size() + 1);
        int unitCount = 0;
        ASSERT_TRUE(ConvertUTF8toUTF16(utf8.data(), int(utf8.size()), units.data(), unitCount)) << round;
        units.resize(size_t(unitCount));
        ASSERT_EQ(utf16, units) << round;

        // A unit yields at most three bytes, so four for each is ample.
        std::string bytes(utf16.size() * 4 + 1, '\0');
        int byteCount = 0;
        ASSERT_TRUE(ConvertUTF16toUTF8(utf16.data(), int(utf16.size()), &bytes[0], byteCount)) << round;
        bytes.resize(size_t(byteCount));
        ASSERT_EQ(utf8, bytes) << round;
    }
}
