/*
 * Feeds texts to `Json::Deserialize` and compares a description of the result, or the mere fact of
 * a failure, with what is expected. The reader is lenient: many malformed texts give null or a
 * partial value, and only some are failures, so the tables pin down which is which. Two further
 * tests guard the limit on nesting and run damaged and random texts, where any outcome but a value
 * or a `System.FormatException` is an error.
 */
#include <random>
#include <string>

#include "Platform/Oxbind/Exception.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/Json.h"
#include "Tests/Scripts/QuarnEngine.Cloud.Analytics/AnalyticsTestSupport.h"

using namespace Oxbind;
using namespace AnalyticsTests;
using QuarnEngine::Cloud::Analytics::Json;

namespace
{
class JsonReaderTest : public AnalyticsTest
{
};

struct ReadCase
{
    // UTF-8; converted to UTF-16 before it is read.
    const char* text;
    const char* expected; // Describe() of the result, or "FAIL" for a reader failure
};

// Tells a failure from a null result: a text that reads as null gives "null", and a thrown
// exception of any type gives "FAIL".
std::string Read(const std::u16string& text)
{
    std::string failure;
    std::string result;
    failure = Failure([&] { result = Describe(Json::Deserialize(String::NewUtf16(text))); });
    return failure.empty() ? result : "FAIL";
}

// Goes through a managed string to turn UTF-8 into UTF-16, and copies the characters so that the
// result doesn't depend on that string staying alive.
std::u16string Utf16(const char* utf8)
{
    return std::u16string(String::New(utf8)->View());
}

TEST_F(JsonReaderTest, ReadsValuesForgivingSeparatorsAndRefusesOnlyTruncatedTokens)
{
    // Whole numbers take the first type that holds them: signed 64-bit (i), unsigned 64-bit (u),
    // then double (d), so 18446744073709551616 becomes a double. Numbers that can't be parsed give
    // 0 and not a failure. Commas may be missing, doubled or trailing, and a repeated key keeps
    // its last value. An unknown word makes the list around it null, but as an object's value it
    // only makes that value null.
    const ReadCase cases[] = {
        {"null", "null"},
        {" \t\n\r\u00a0\u2028 ", "null"},
        {"", "FAIL"},
        {"12", "i:12"},
        {"-3", "i:-3"},
        {"1.5", "d:1.5"},
        {"1e3", "d:1000"},
        {"1E+20", "d:1E+20"},
        {"1.5e3", "d:1500"},
        {"-", "i:0"},
        {"1e", "i:0"},
        {"9223372036854775807", "i:9223372036854775807"},
        {"9223372036854775808", "u:9223372036854775808"},
        {"18446744073709551615", "u:18446744073709551615"},
        {"18446744073709551616", "d:1.8446744073709552E+19"},
        {"-9223372036854775808", "i:-9223372036854775808"},
        {"-9223372036854775809", "d:-9.2233720368547758E+18"},
        {"1.2.3", "d:0"},
        {"true false", "true"},
        {"{\"a\":1} trailing words", "{a=i:1}"},
        {"[1 2]", "[i:1,i:2]"},
        {"[,1,2]", "[i:1,i:2]"},
        {"[1,2,]", "[i:1,i:2]"},
        {"[1,,2]", "[i:1,i:2]"},
        {"{\"a\":1,\"b\":2,\"a\":3}", "{a=i:3,b=i:2}"},
        {"{,\"a\":1 \"b\":[true,false,null],}", "{a=i:1,b=[true,false,null]}"},
        {"nul", "null"},
        {"True", "null"},
        {"[1,nul,2]", "null"},
        {"{\"a\":tru}", "{a=null}"},
        {"{\"a\" 1}", "null"},
        {"[1,}]", "[i:1,null]"},
        {"\"a\\qb\"", "s:ab"},
        {"\"\\u0041\\u00e9\"", "s:A\u00e9"},
        {"\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"", "s:\"\\/\b\f\n\r\t"},
        {"\"\\u00", "FAIL"},
        {"\"\\u00g1\"", "FAIL"},
        {"\"unterminated", "s:unterminated"},
        {"\"ends in a backslash\\", "s:ends in a backslash"},
        {"[1:2]", "null"},
        {"[\"a\":1]", "null"},
        {"[1,2", "FAIL"},
        {"{\"a\":1", "FAIL"},
        {"{\"a\"", "FAIL"},
        {"[", "FAIL"},
        {"[ ", "null"},
    };
    for (const ReadCase& c : cases)
        EXPECT_EQ(c.expected, Read(Utf16(c.text))) << "text: " << c.text;
}

TEST_F(JsonReaderTest, AKeyReadsWhateverCharacterOpensIt)
{
    // The key step consumes one character as its quote, whatever token it opened.
    EXPECT_EQ("{a=i:1}", Read(u"{[a\":1}"));
    // The "1" is used up as the opening quote and the real quote closes the key at once, so the
    // key is empty.
    EXPECT_EQ("{=i:2}", Read(u"{1\":2}"));
    // A bare word there is an unrecognised token: the object is malformed.
    EXPECT_EQ("null", Read(u"{abc\":1}"));
}

TEST_F(JsonReaderTest, NestingBeyond512LevelsIsAFailureNotAStackOverflow)
{
    // Depth 2 gives "[[]]": all the opening characters, then as many closing ones.
    const auto nested = [](int depth, char16_t open, char16_t close) {
        return std::u16string(static_cast<size_t>(depth), open) + std::u16string(static_cast<size_t>(depth), close);
    };
    // 512 is the deepest level allowed and 513 the first refused. The depth of 100000 shows that
    // the reader stops at the limit and doesn't recurse through the whole text first.
    EXPECT_NE("FAIL", Read(nested(512, u'[', u']')));
    EXPECT_EQ("FAIL", Read(nested(513, u'[', u']')));
    EXPECT_EQ("FAIL", Read(nested(100000, u'[', u']')));
    std::u16string objects;
    // Objects count towards the same limit as arrays; 600 of them are nested here as values of the
    // key "k".
    for (int i = 0; i < 600; ++i)
        objects += u"{\"k\":";
    EXPECT_EQ("FAIL", Read(objects + u"1" + std::u16string(600, u'}')));
    EXPECT_EQ("System.FormatException: The JSON text nests objects and arrays deeper than 512 levels.",
              Failure([&] { Json::Deserialize(String::NewUtf16(nested(513, u'[', u']'))); }));
    // Levels that closed do not count towards the limit.
    std::u16string siblings = u"[";
    // Opens more than 10000 arrays in all but never goes deeper than 11, so a counter that wasn't
    // lowered at each closing bracket would fail. The comma after the last one is accepted by the
    // reader.
    for (int i = 0; i < 1000; ++i)
        siblings += nested(10, u'[', u']') + u",";
    EXPECT_NE("FAIL", Read(siblings + u"]"));
}

TEST_F(JsonReaderTest, DamagedAndRandomTextsEndWithAValueOrAFormatFailure)
{
    const std::u16string seeds[] = {
        u"{\"header\":{\"appid\":\"abc\",\"ts\":1704067200000,\"ratio\":0.25},\"events\":[{\"type\":\"custom\",\"n\":[1,2,{\"x\":null}]}]}",
        u"[true,false,null,\"\\u0041\\n\",-12.5e-3,{\"a\":[[]]}]",
    };
    // The fixed seed gives the same texts in every run, so a failing round can be repeated.
    std::mt19937 random(1234);
    // Holds JSON punctuation, letters of the keywords and escapes, and also unpaired surrogates
    // and U+FFFF, which a UTF-16 string can contain though they are not valid text by themselves.
    const char16_t alphabet[] = u"{}[],:\"\\u0123456789abcdefnulltrue-.eE \t\xd800\xdc00\xffff";
    // Leaves out the terminating NUL of the literal.
    const size_t alphabetSize = sizeof(alphabet) / sizeof(alphabet[0]) - 1;
    for (int round = 0; round < 4000; ++round)
    {
        // The remainder by 4 also settles the seed: truncation and erasure work on the first text,
        // character changes on the second, and the default branch discards it.
        std::u16string text = seeds[round % 2];
        switch (round % 4)
        {
        // The new length runs from 0 to the full length, so the empty and the uncut text can both
        // occur.
        case 0: text.resize(random() % (text.size() + 1)); break; // truncated
        case 1:
            for (int flips = 0; flips < 4; ++flips)
                text[random() % text.size()] = alphabet[random() % alphabetSize];
            break;
        // Removes up to 8 characters; `erase` stops at the end of the text when fewer are left.
        case 2: text.erase(random() % text.size(), 1 + random() % 8); break;
        default:
            // Builds a text of 0 to 63 characters, each drawn from the alphabet.
            text.assign(random() % 64, u' ');
            for (char16_t& c : text)
                c = alphabet[random() % alphabetSize];
            break;
        }
        const std::string failure = Failure([&] { Json::Deserialize(String::NewUtf16(text)); });
        // A round without a failure passes whatever the value is, as these texts have no single
        // right result.
        if (!failure.empty())
        {
            EXPECT_EQ(0u, failure.rfind("System.FormatException: ", 0)) << failure;
        }
    }
}
} // namespace
