// Script strings: creation from UTF-8 and UTF-16, conversion back, operations and formatting.
#include <cstring>

#include "Platform/Oxbind/Array.h"
#include "Platform/Oxbind/StringBuilder.h"
#include "Tests/Platform/Oxbind/OxbindTestSupport.h"

namespace OxbindTests
{
namespace
{
using StringTest = OxbindTest;

// Copies the text before oxbind_free releases the buffer, which belongs to the caller once
// oxbind_string_to_utf8 has returned it. strlen stops at the first zero, so a string with a zero
// inside has to be read with ToUTF8 instead.
std::string Utf8(OxbindString* s)
{
    char* text = oxbind_string_to_utf8(s);
    std::string result(text, std::strlen(text));
    oxbind_free(text);
    return result;
}
} // namespace

TEST_F(StringTest, LengthCountsTheBytesGivenIncludingZeros)
{
    // The literal has a zero in the middle, so its size must be passed; a count up to the first
    // zero would give 1, not 3.
    OxbindString* s = oxbind_string_new_len("a\0b", 3);
    ASSERT_EQ(3, oxbind_string_length(s));
    EXPECT_EQ(u'a', oxbind_string_chars(s)[0]);
    EXPECT_EQ(u'\0', oxbind_string_chars(s)[1]);
    EXPECT_EQ(u'b', oxbind_string_chars(s)[2]);
    EXPECT_EQ(std::string("a\0b", 3), s->ToUTF8());
    EXPECT_EQ(0, oxbind_string_length(oxbind_string_new_len("", 0)));
    EXPECT_EQ(0, oxbind_string_length(oxbind_string_new("")));
    // A null pointer gives a null string, while empty text gives a real string of length 0.
    EXPECT_EQ(nullptr, oxbind_string_new_wrapper(nullptr));
}

TEST_F(StringTest, Utf8AndUtf16RoundTrip)
{
    struct Case
    {
        const char* utf8;
        std::u16string utf16;
    };
    // Byte and unit counts differ on purpose: the second row is 5 bytes but 3 UTF-16 units, the
    // fourth 4 bytes but 2 units.
    const Case cases[] = {
        {"Ball", u"Ball"},
        {"\xC3\xA9t\xC3\xA9", u"\u00e9t\u00e9"},
        {"\xE2\x82\xAC 5", u"\u20ac 5"},
        {"\xF0\x9F\x8E\xB1", u"\U0001F3B1"}, // a surrogate pair
        {"", u""},
    };
    for (const Case& c : cases)
    {
        OxbindString* fromUtf8 = oxbind_string_new(c.utf8);
        EXPECT_EQ(c.utf16, std::u16string(oxbind_string_chars(fromUtf8), static_cast<size_t>(oxbind_string_length(fromUtf8))));
        EXPECT_EQ(c.utf8, Utf8(fromUtf8));
        // Built from the expected units rather than from the first string, so an error in one
        // direction cannot cancel an error in the other.
        OxbindString* fromUtf16 = oxbind_string_new_utf16(c.utf16.data(), static_cast<int32_t>(c.utf16.size()));
        EXPECT_EQ(c.utf8, Utf8(fromUtf16));
    }
}

TEST_F(StringTest, MalformedTextIsReplacedOrWrittenLeniently)
{
    // A high surrogate with no low one after it is still written, as the three bytes its value
    // would take: 0xD800 becomes ED A0 80.
    const char16_t loneHigh[] = {u'a', 0xD800, u'b'};
    // The literal is split because a hex escape takes every hex digit that follows, so the b would
    // become part of \x80.
    EXPECT_EQ("a\xED\xA0\x80"
              "b",
              Utf8(oxbind_string_new_utf16(loneHigh, 3)));
    struct Case
    {
        const char* utf8;
        std::u16string utf16;
    };
    // A byte that cannot be decoded becomes one U+FFFD and reading goes on at the next byte. In E2
    // 28 A1 the 28 does not continue E2, so it survives as '(' between two replacements. ED A0 80
    // gives three, so a lone surrogate written leniently does not read back.
    const Case cases[] = {
        {"\xFF", u"\uFFFD"},
        {"a\xC3", u"a\uFFFD"},
        {"\xE2\x28\xA1", u"\uFFFD(\uFFFD"},
        {"\xC0\xAF", u"\uFFFD\uFFFD"}, // overlong
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.utf16, String::New(c.utf8)->View()) << c.utf8;
}

TEST_F(StringTest, ComparisonsAndOperations)
{
    Ref<String> a = "Ball"_s;
    EXPECT_TRUE(a == "Ball"_s) << "== compares contents";
    EXPECT_TRUE(a == "Ball");
    // A null reference may stand on either side of ==: it equals another null and no real string.
    EXPECT_FALSE(a == Ref<String>());
    EXPECT_TRUE(Ref<String>() == Ref<String>());
    EXPECT_EQ(a->GetHashCode(), "Ball"_s->GetHashCode());
    EXPECT_TRUE(a->Equals(Ref<System::Object>("Ball"_s)));

    EXPECT_TRUE("  bar \t"_s->Trim() == "bar");
    // Index 7 is the '1': "Score" takes 0 to 4, the colon 5 and the space 6.
    EXPECT_TRUE("Score: 12"_s->Substring(7) == "12");
    EXPECT_TRUE("Score: 12"_s->Substring(0, 5) == "Score");
    EXPECT_EQ(2, "a,b,c"_s->IndexOf(u'b'));
    EXPECT_EQ(-1, "abc"_s->IndexOf("x"_s));
    // The replacement is longer than the match, so the result grows from 5 units to 7.
    EXPECT_TRUE("a-b-c"_s->Replace("-"_s, "+="_s) == "a+=b+=c");
    EXPECT_TRUE("\xC3\x89t\xC3\xA9 Ok"_s->ToUpper() == "\xC3\x89T\xC3\x89 OK");
    // The invariant pairs beyond Latin-1, both ways; letters without a simple pair stay.
    const struct
    {
        const char* lower;
        const char* upper;
    } pairs[] = {
        {"\xC3\xBF", "\xC5\xB8"},                                   // ÿ Ÿ
        {"\xC4\x85\xC4\x87\xC5\x82\xC5\x84\xC5\xBC\xC5\xBA", "\xC4\x84\xC4\x86\xC5\x81\xC5\x83\xC5\xBB\xC5\xB9"}, // ąćłńżź
        {"\xCE\xB1\xCF\x89\xCE\xAC\xCF\x8E\xCF\x8A", "\xCE\x91\xCE\xA9\xCE\x86\xCE\x8F\xCE\xAA"}, // αωάώϊ
        {"\xD0\xB0\xD1\x8F\xD1\x91\xD1\x97\xD2\x91", "\xD0\x90\xD0\xAF\xD0\x81\xD0\x87\xD2\x90"}, // аяёїґ
    };
    // Some pairs cross blocks, such as U+00FF to U+0178, so adding or subtracting one fixed offset
    // would fail here.
    for (const auto& pair : pairs)
    {
        EXPECT_EQ(String::New(pair.lower)->ToUpper()->ToUTF8(), pair.upper);
        EXPECT_EQ(String::New(pair.upper)->ToLower()->ToUTF8(), pair.lower);
    }
    // Checked one way only: the capital sigma lowers to the ordinary small sigma, so this letter
    // cannot join the two-way table.
    EXPECT_EQ("\xCF\x82"_s->ToUpper()->ToUTF8(), "\xCE\xA3") << "final sigma";
    EXPECT_EQ("\xC4\xB1\xC4\xB0\xC5\x89"_s->ToUpper()->ToUTF8(), "\xC4\xB1\xC4\xB0\xC5\x89") << "dotless i, dotted I, n apostrophe";
    EXPECT_TRUE("Hi"_s + " " + "there"_s == "Hi there");
    // Split keeps the empty piece between two commas, which lets Join rebuild the same layout with
    // another separator.
    Ref<Oxbind::Array<String>> parts = "a,,b"_s->Split(u',');
    ASSERT_EQ(3, parts->get_Length());
    EXPECT_TRUE((*parts)[1] == "");
    EXPECT_TRUE(String::Join("|"_s, parts) == "a||b");
    // Start 2 plus count 5 reaches 7, past the length of 3; below, index 3 is already one past the
    // last unit.
    EXPECT_THROW("abc"_s->Substring(2, 5), ScriptException);
    EXPECT_THROW("abc"_s->get_Chars(3), ScriptException);
}

TEST_F(StringTest, CompositeAndNumberFormatting)
{
    struct Case
    {
        Ref<String> result;
        const char* expected;
    };
    // Rounding works on the decimal digits, halves away from zero: 2.675 is stored slightly below
    // its decimal value and still gives 2.68. A positive width pads on the left, a negative one on
    // the right, and the precision of x4 is a minimum, so -1 keeps its eight digits. A null
    // argument prints nothing, hence the two spaces after True.
    const Case cases[] = {
        {String::Format("{0} + {1} = {2}", 1, 2, 3), "1 + 2 = 3"},
        {String::Format("[{0,5}|{1,-4}]", 42, "ab"_s), "[   42|ab  ]"},
        {String::Format("{{{0}}}", "x"_s), "{x}"},
        {String::Format("{0:D5} {0:X} {1:x4}", 255, -1), "00255 FF ffffffff"},
        {String::Format("{0:F2} {1:F2} {2:F0}", 2.675, 1.005f, 2.5), "2.68 1.01 3"},
        {String::Format("{0:N0} {1:N2} {2:P1}", 1234567, -1234.5, 0.256), "1,234,567 -1,234.50 25.6 %"},
        {String::Format("{0:0.00} {1:#,##0} {2:0%} {3:00.#}", 3.14159, 1234, 0.5, 7.25), "3.14 1,234 50% 07.3"},
        {String::Format("{0:E2}", 12345.678), "1.23E+004"},
        {String::Format("{0} {1} {2} {3}", 0.1f, 1.0 / 3.0, 1e20f, 100.0f), "0.1 0.333333333333333 1E+20 100"},
        {String::Format("{0} {1} {2}", 3.14159274f, -2.5, 1e-5), "3.141593 -2.5 1E-05"},
        {String::Format("{0} {1} {2}", true, Ref<System::Object>(), u'Q'), "True  Q"},
        {String::Format("{0:R}", 0.1f), "0.1"},
        // float.ToString(format): a single's digits; null and empty are the general format.
        {Oxbind::ToString(2.5f, "F3"_s), "2.500"},
        {Oxbind::ToString(3.14159274f, nullptr), "3.141593"},
        {Oxbind::ToString(-0.5f, ""_s), "-0.5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, c.result->ToUTF8());
    // These three are an index with no argument, a brace left open and a closing brace on its own.
    EXPECT_THROW(String::Format("{1}", 1), ScriptException);
    EXPECT_THROW(String::Format("{0", 1), ScriptException);
    EXPECT_THROW(String::Format("}", 1), ScriptException);
}

TEST_F(StringTest, AStringBuilderGrowsAndKeepsEverythingAppended)
{
    using System::Text::StringBuilder;
    // Starts with room for one unit, so the appends below have to grow the buffer.
    Oxbind::Ref<StringBuilder> text = Oxbind::New<StringBuilder>(1);
    std::string expected;
    for (int i = 0; i < 40; ++i)
    {
        // Append returns the builder, which allows the chain; i - 20 runs from -20 to 19 and so
        // covers negative numbers and zero.
        text->Append(System::String::New("caf\xC3\xA9"))->Append(u'|')->Append(i - 20);
        expected += "caf\xC3\xA9|" + std::to_string(i - 20);
    }
    // A null string adds nothing. INT32_MIN has no positive counterpart in 32 bits, so formatting
    // it by negating first would overflow.
    text->Append(Oxbind::Ref<System::String>())->Append(INT32_MIN);
    expected += std::to_string(INT32_MIN);
    EXPECT_EQ(text->ToString()->ToUTF8(), expected);
    EXPECT_GE(text->get_Capacity(), text->get_Length());
    EXPECT_EQ(Oxbind::New<StringBuilder>(0)->ToString()->get_Length(), 0);
}
} // namespace OxbindTests
