/*
 * Checks Json::Serialize in two ways: against exact expected text, and by reading the text back
 * with Json::Deserialize. The table tests pair a value with its text, so a change of escaping,
 * number format or entry order shows up as a differing string. The round-trip tests compare
 * Describe forms, whose prefixes such as "i:", "u:", "d:" and "s:" tell the kinds apart, so an
 * integer that comes back as a double fails even when the two are numerically equal. Random trees
 * come from a fixed seed, and a last check drives every UTF-16 unit through a key and a value.
 */
#include <cmath>
#include <limits>
#include <random>

#include "Platform/Oxbind/Decimal.h"
#include "Platform/Oxbind/Dictionary.h"
#include "Platform/Oxbind/Hashtable.h"
#include "Platform/Oxbind/List.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/Json.h"
#include "Tests/Scripts/QuarnEngine.Cloud.Analytics/AnalyticsTestSupport.h"

using namespace Oxbind;
using namespace AnalyticsTests;
using QuarnEngine::Cloud::Analytics::Json;
using System::Object;

namespace AnalyticsTests
{
// An object whose text form is fixed (null included).
class Labelled final : public Object
{
    OXBIND_CLASS(Labelled, Object)
public:
    explicit Labelled(Ref<String> label) : m_Label(label) {}
    // Hands the label back unchecked, so a Labelled built with nullptr is a value that has no
    // text, which is what the failure test needs.
    Ref<String> ToString() override { return m_Label; }

private:
    Ref<String> m_Label;
};
} // namespace AnalyticsTests

OXBIND_DEFINE_CLASS(AnalyticsTests, Labelled)
void AnalyticsTests::Labelled::Bind(ClassBuilder<Labelled>&) {}

namespace
{
class JsonWriterTest : public AnalyticsTest
{
};

using ObjectDictionary = Dictionary<String, Object>;

// Keeps the order of the items and stores a null item as an element instead of skipping it, so the
// expected texts can contain null. An empty brace list gives an empty list.
Ref<List<Object>> ListOf(std::initializer_list<Ref<Object>> items)
{
    Ref<List<Object>> list = New<List<Object>>();
    for (const Ref<Object>& item : items)
        list->Add(item);
    return list;
}

TEST_F(JsonWriterTest, WritesEveryKindOfValueCompactly)
{
    Ref<ObjectDictionary> example = New<ObjectDictionary>();
    example->Add("list"_s, ListOf({Box(int64_t{12}), Box(true), nullptr}));
    example->Add("text"_s, "abc"_s);
    // The key type is Object here, so the key is a boxed number and the writer has to turn it into
    // text: 7 becomes the quoted name "7", since JSON names are strings.
    Ref<Dictionary<Object, Object>> objectKeys = New<Dictionary<Object, Object>>();
    objectKeys->Add(Box(int32_t{7}), "seven"_s);
    Ref<Array<Object>> array = Array<Object>::New(2);
    (*array)[0] = Box(1.5);
    (*array)[1] = "x"_s;
    // The two halves of one surrogate pair. The writer escapes unit by unit, so one code point
    // comes out as two escapes. The array has no terminator, hence the explicit length of 2 where
    // it is used.
    const char16_t pair[] = {0xD83D, 0xDE00};

    // Some rows turn on number precision. A float is written at its own precision, so 0.1f gives
    // 0.1 and not the longer digits of the widened double, while 0.1 + 0.2 needs 17 digits to be
    // told from 0.3. The literal 16777217.0f is already rounded to 16777216 before the writer sees
    // it, because a float has 24 significant bits. The Decimal row is 1999 with scale 2, which is
    // 19.99.
    const struct
    {
        // Held as Object, so the writer must find the kind at run time. That is why int8_t and
        // char16_t both appear: -8 has to stay a number and 'q' has to become a string.
        Ref<Object> value;
        // The C++ literal adds its own layer of escaping: four backslashes in a row here stand for
        // two in the JSON, which stand for one in the value.
        const char* expected;
    } cases[] = {
        {example, "{\"list\":[12,true,null],\"text\":\"abc\"}"},
        {String::New("\"\\\n\u00e9/"), "\"\\\"\\\\\\n\\u00e9/\""},
        {String::NewUtf16(pair, 2), "\"\\ud83d\\ude00\""},
        {String::New("\b\f\r\t\x01\x7f~ "), "\"\\b\\f\\r\\t\\u0001\\u007f~ \""},
        {Box(0.1), "0.1"},
        {Box(1.0), "1"},
        {Box(1e20), "1E+20"},
        {Box(1e-5), "1E-05"},
        {Box(0.1 + 0.2), "0.30000000000000004"},
        {Box(0.1f), "0.1"},
        {Box(16777217.0f), "16777216"},
        // No JSON number holds them: the platform's words, as text.
        {Box(std::numeric_limits<double>::quiet_NaN()), "\"NaN\""},
        {Box(-std::numeric_limits<double>::infinity()), "\"-Infinity\""},
        {Box(std::numeric_limits<float>::infinity()), "\"Infinity\""},
        {Box(u'q'), "\"q\""},
        {Box(u'\n'), "\"\\n\""},
        {Box(System::Decimal(1999, 0, 0, false, 2)), "19.99"},
        {Box(System::Decimal(-5)), "-5"},
        {Box(int8_t{-8}), "-8"},
        {Box(uint16_t{65535}), "65535"},
        {Box(std::numeric_limits<int64_t>::min()), "-9223372036854775808"},
        {Box(std::numeric_limits<uint64_t>::max()), "18446744073709551615"},
        {Box(false), "false"},
        {nullptr, "null"},
        {New<Labelled>("a \"label\""_s), "\"a \\\"label\\\"\""},
        {objectKeys, "{\"7\":\"seven\"}"},
        {array, "[1.5,\"x\"]"},
        {New<ObjectDictionary>(), "{}"},
        {New<List<Object>>(), "[]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, Utf8(Json::Serialize(c.value))) << Describe(c.value);
}

TEST_F(JsonWriterTest, WritesAnyListAndAnyDictionary)
{
    // These collections hold their elements as plain int, double or bool and not as boxed objects,
    // so the writer must handle element types other than Object.
    Ref<List<int32_t>> ints = New<List<int32_t>>();
    ints->Add(1);
    ints->Add(-2);
    Ref<List<double>> doubles = New<List<double>>();
    doubles->Add(0.5);
    doubles->Add(3.0);
    Ref<List<bool>> bools = New<List<bool>>();
    bools->Add(true);
    bools->Add(false);
    Ref<List<String>> strings = New<List<String>>();
    strings->Add("a"_s);
    // A null string inside a typed list is written as the word null and is kept apart from an
    // empty string.
    strings->Add(nullptr);
    Ref<Dictionary<String, List<int32_t>>> nested = New<Dictionary<String, List<int32_t>>>();
    nested->Add("xs"_s, ints);
    nested->Add("none"_s, New<List<int32_t>>());
    // A null value does not drop its entry: the key is still written, followed by null.
    nested->Add("null"_s, nullptr);
    // Keys by their text, in visiting order: -4 takes the entry 2 freed.
    Ref<Dictionary<int32_t, String>> numberKeys = New<Dictionary<int32_t, String>>();
    numberKeys->Add(1, "one"_s);
    numberKeys->Add(2, "two"_s);
    numberKeys->Add(3, "three"_s);
    numberKeys->Remove(2);
    numberKeys->Add(-4, "minus four"_s);
    Ref<Dictionary<String, String>> texts = New<Dictionary<String, String>>();
    texts->Add("k"_s, "v"_s);
    // Keys of different kinds in one table: a string and a boxed double, whose text 2.5 becomes
    // the name. The expected string also fixes the visiting order, "a" first.
    Ref<System::Collections::Hashtable> table = New<System::Collections::Hashtable>();
    table->Add("a"_s, Box(int32_t{1}));
    table->Add(Box(2.5), ListOf({}));
    Ref<List<List<Object>>> lists = New<List<List<Object>>>();
    lists->Add(ListOf({Box(int64_t{7})}));
    lists->Add(New<List<Object>>());

    const struct
    {
        Ref<Object> value;
        const char* expected;
    } cases[] = {
        {ints, "[1,-2]"},
        {doubles, "[0.5,3]"},
        {bools, "[true,false]"},
        {strings, "[\"a\",null]"},
        {Array<int32_t>::New({4, 5, 6}), "[4,5,6]"},
        {Array<String>::New({"s"_s}), "[\"s\"]"},
        {New<List<float>>(), "[]"},
        {nested, "{\"xs\":[1,-2],\"none\":[],\"null\":null}"},
        {numberKeys, "{\"1\":\"one\",\"-4\":\"minus four\",\"3\":\"three\"}"},
        {texts, "{\"k\":\"v\"}"},
        {table, "{\"a\":1,\"2.5\":[]}"},
        {lists, "[[7],[]]"},
        {New<Dictionary<int64_t, bool>>(), "{}"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, Utf8(Json::Serialize(c.value))) << Describe(c.value);
}

TEST_F(JsonWriterTest, AFailingWriteGivesNullInsteadOfPartialText)
{
    Ref<Dictionary<Object, Object>> nullKeyText = New<Dictionary<Object, Object>>();
    // The value beside this key is writable, so the key's missing text alone must make the whole
    // result null.
    nullKeyText->Add(New<Labelled>(nullptr), Box(int64_t{1}));
    EXPECT_EQ(nullptr, Json::Serialize(nullKeyText));
    // An object of another kind whose text form is null, nested in a list.
    EXPECT_EQ(nullptr, Json::Serialize(ListOf({Box(int64_t{1}), New<Labelled>(nullptr)})));
}

// What the writer writes reads back as the value written: a whole double written without "." (zero
// of either sign too) as the equal integer, the other doubles (an exponent) and unsigned integers
// past the signed range as themselves.
TEST_F(JsonWriterTest, NumbersReadBackAsTheValuesWritten)
{
    const struct
    {
        Ref<Object> value;
        // The exact text written. Negative zero loses its sign here, because it is written as 0.
        const char* text;
        // The Describe form of what is read back. The maximum uint64_t, 18446744073709551615, is
        // above the int64_t maximum of 9223372036854775807, so it comes back with "u:", while the
        // int64_t minimum still fits and keeps "i:". A float comes back as a double, as in the
        // 3E+38 row.
        const char* read;
    } cases[] = {
        {Box(0.1), "0.1", "d:0.1"},
        {Box(1.0), "1", "i:1"},
        {Box(1e20), "1E+20", "d:1E+20"},
        {Box(-1e-7), "-1E-07", "d:-1E-07"},
        {Box(-0.0), "0", "i:0"},
        {Box(3e38f), "3E+38", "d:3E+38"},
        {Box(std::numeric_limits<double>::max()), "1.7976931348623157E+308", "d:1.7976931348623157E+308"},
        {Box(std::numeric_limits<int64_t>::min()), "-9223372036854775808", "i:-9223372036854775808"},
        {Box(std::numeric_limits<uint64_t>::max()), "18446744073709551615", "u:18446744073709551615"},
        {ListOf({Box(100000000000000000000.0), Box(-0.0)}), "[1E+20,0]", "[d:1E+20,i:0]"},
        // A value past them is not lost to an unreadable word.
        {ListOf({Box(std::numeric_limits<float>::quiet_NaN()), Box(-std::numeric_limits<double>::infinity()), Box(1.5)}),
         "[\"NaN\",\"-Infinity\",1.5]", "[s:NaN,s:-Infinity,d:1.5]"},
    };
    for (const auto& c : cases)
    {
        const Ref<String> text = Json::Serialize(c.value);
        EXPECT_EQ(c.text, Utf8(text));
        EXPECT_EQ(c.read, Describe(Json::Deserialize(text))) << c.text;
    }
}

// A random tree of the values the reader produces; doubles only with a point in their text.
Ref<Object> RandomTree(std::mt19937_64& random, int depth)
{
    // At depth 0 the draw is limited to 0 through 5, which are the leaf cases. Lists and
    // dictionaries are cases 6 and 7, so the recursion ends once the depth is used up.
    switch (random() % (depth > 0 ? 8 : 6))
    {
    case 0: return nullptr;
    case 1: return Box(random() % 2 == 0);
    // Reinterprets all 64 random bits as signed, so negative and very large integers turn up as
    // well.
    case 2: return Box(static_cast<int64_t>(random()));
    case 3:
    {
        // The first part is a multiple of 1/64 between -15625 and just under 15625, and the added
        // 1/2048 is smaller than one such step, so the sum is never whole. A draw that gives 64/64
        // becomes 1.00048828125. A whole value such as 1.0 would be written as 1 and read back as
        // an integer, and the comparison would fail.
        double d = static_cast<double>(static_cast<int64_t>(random() % 2000000) - 1000000) / 64.0 + 0.5 / 1024.0;
        return Box(d);
    }
    case 4:
    case 5:
    {
        // Zero to 11 units. About a quarter are drawn from the full 16-bit range, lone surrogates
        // included, and the rest from below 0x80, which makes quotes, backslashes and control
        // characters frequent.
        std::u16string units(random() % 12, u' ');
        for (char16_t& u : units)
            u = static_cast<char16_t>(random() % 4 == 0 ? random() % 0x10000 : random() % 0x80);
        return String::NewUtf16(units);
    }
    case 6:
    {
        Ref<List<Object>> list = New<List<Object>>();
        // Zero to four children, so empty lists are part of the test. Each child gets one level
        // less, which keeps the nesting bounded.
        for (int n = static_cast<int>(random() % 5); n > 0; --n)
            list->Add(RandomTree(random, depth - 1));
        return list;
    }
    default:
    {
        Ref<ObjectDictionary> d = New<ObjectDictionary>();
        for (int n = static_cast<int>(random() % 5); n > 0; --n)
        {
            std::u16string key(random() % 6, u' ');
            for (char16_t& u : key)
                u = static_cast<char16_t>(random() % 0x10000);
            // Two random keys can be equal, most easily the empty one, which has a chance of one
            // in six. Setting the item lets the later value replace the earlier one.
            d->set_Item(String::NewUtf16(key), RandomTree(random, depth - 1));
        }
        return d;
    }
    }
}

TEST_F(JsonWriterTest, WrittenTreesReadBackEqual)
{
    // A fixed seed gives the same sequence of trees on every run, so a failing round can be
    // reproduced.
    std::mt19937_64 random(20240101);
    for (int round = 0; round < 300; ++round)
    {
        Ref<Object> tree = RandomTree(random, 4);
        Ref<String> text = Json::Serialize(tree);
        // An assertion and not an expectation, because the loop below dereferences the text.
        ASSERT_NE(nullptr, text);
        // Only ASCII leaves the writer: every other unit is escaped.
        for (char16_t u : text->View())
            ASSERT_TRUE(u >= 32 && u <= 126) << static_cast<int>(u);
        EXPECT_EQ(Describe(tree), Describe(Json::Deserialize(text))) << Utf8(text);
    }

    // Every UTF-16 unit, lone surrogates and both orders of a pair included, as a value and as a key.
    std::u16string units;
    // The counter is wider than a UTF-16 unit on purpose: a char16_t would wrap from 0xFFFF to 0
    // and the loop would never end.
    for (uint32_t u = 0; u <= 0xFFFF; ++u)
        units.push_back(static_cast<char16_t>(u));
    // The ascending run already holds a high surrogate followed by a low one, at 0xDBFF and
    // 0xDC00. This adds the reverse order and leaves a high surrogate as the very last unit, with
    // nothing after it.
    units += u"\xdc00\xd800";
    Ref<ObjectDictionary> d = New<ObjectDictionary>();
    d->Add(String::NewUtf16(units), String::NewUtf16(units));
    Ref<Object> back = Json::Deserialize(Json::Serialize(d));
    Ref<ObjectDictionary> read = As<ObjectDictionary>(back);
    ASSERT_NE(nullptr, read);
    ASSERT_EQ(1, read->get_Count());
    for (KeyValuePair<String, Object> entry : *read)
    {
        // Compares the units themselves, since lone surrogates have no valid UTF-8 form and a
        // comparison through Utf8 could hide a difference.
        EXPECT_TRUE(entry.Key->View() == units);
        Ref<String> value = As<String>(entry.Value);
        ASSERT_NE(nullptr, value);
        EXPECT_TRUE(value->View() == units);
    }
}
} // namespace
