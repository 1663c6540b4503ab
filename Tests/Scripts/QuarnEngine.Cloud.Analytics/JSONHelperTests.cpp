/*
 * Compares pairs of JSON documents through `JSONHelper` and checks the text it gives for the first
 * difference, which is empty when the documents match. Most cases go through `Compare`, which
 * takes JSON texts; the last test passes values directly, to reach a null that the text form
 * refuses.
 */
#include "Scripts/QuarnEngine.Cloud.Analytics/JSONHelper.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/Json.h"
#include "Tests/Scripts/QuarnEngine.Cloud.Analytics/AnalyticsTestSupport.h"

using namespace Oxbind;
using namespace AnalyticsTests;
using QuarnEngine::Cloud::Analytics::JSONHelper;
using QuarnEngine::Cloud::Analytics::Json;

namespace
{
class JSONHelperTest : public AnalyticsTest
{
};

// Lets a reader failure through as an exception, which the tests on invalid documents catch with
// `Failure`.
std::string Compare(const char* left, const char* right)
{
    return Utf8(JSONHelper::CompareJSON(String::New(left), String::New(right)));
}

TEST_F(JSONHelperTest, DescribesTheFirstDifference)
{
    // Key order is ignored but list order counts. The type is checked before the value: 1 against
    // 1.0 is a type mismatch though both print as 1. Doubles are compared exactly but printed
    // shorter, so 0.30000000000000004 against 0.3 differs with "0.3" on both sides. A null on the
    // left matches anything, while a null on the right doesn't match a string or a number.
    const struct
    {
        const char* left;
        const char* right;
        const char* expected;
    } cases[] = {
        {"{\"a\":1,\"b\":[true,\"x\"]}", "{\"b\":[true,\"x\"],\"a\":1}", ""},
        {"{\"a\":1}", "{\"a\":1,\"b\":2}", "\nDICTIONARY_KEY_MISMATCH: \nL: {\"a\":1}, \nR: {\"a\":1,\"b\":2}\n"},
        {"{\"a\":1,\"b\":2}", "{\"a\":1,\"c\":2}", "\nDICTIONARY_KEY_MISMATCH: \nL: {\"a\":1,\"b\":2}, \nR: {\"a\":1,\"c\":2}\n"},
        {"{\"a\":1}", "{\"a\":1.0}", "\nTYPE_MISMATCH_LONG: \nL: 1, \nR: 1\n"},
        {"{\"a\":1}", "{\"a\":2}", "\nLONG_MISMATCH: \nL: 1, \nR: 2\n"},
        {"[true]", "[false]", "\nBOOL_MISMATCH: \nL: True, \nR: False\n"},
        {"[true]", "[1]", "\nTYPE_MISMATCH_BOOL: \nL: True, \nR: 1\n"},
        {"[1,2,3]", "[3,2,1]", "\nLONG_MISMATCH: \nL: 1, \nR: 3\n"},
        {"[1,2]", "[1,2,3]", "\nLIST_MISMATCH: \nL: [1,2], \nR: [1,2,3]\n"},
        {"[\"a\"]", "[\"A\"]", "\nSTRING_MISMATCH: \nL: a, \nR: A\n"},
        {"[\"a\"]", "[null]", "\nTYPE_MISMATCH_STRING: \nL: a, \nR: \n"},
        {"[1]", "[null]", "\nTYPE_MISMATCH_LONG: \nL: 1, \nR: \n"},
        {"[0.5]", "[0.25]", "\nDOUBLE_MISMATCH: \nL: 0.5, \nR: 0.25\n"},
        {"[0.1]", "[1]", "\nTYPE_MISMATCH_DOUBLE: \nL: 0.1, \nR: 1\n"},
        {"[0.30000000000000004]", "[0.3]", "\nDOUBLE_MISMATCH: \nL: 0.3, \nR: 0.3\n"},
        {"[null]", "[{\"a\":1}]", ""},
        {"[[1]]", "[2]", "\nTYPE_MISMATCH_LIST: \nL: [1], \nR: 2\n"},
        {"{\"a\":{}}", "{\"a\":[]}",
         "\nTYPE_MISMATCH_DICTIONARY: \nL: {}, \nR: System.Collections.Generic.List`1<System.Object>\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, Compare(c.left, c.right)) << c.left << " against " << c.right;
}

TEST_F(JSONHelperTest, UnreadableOrNullDocumentsAreInvalid)
{
    const char* const invalid = "QuarnEngine.Cloud.Analytics.InvalidJSONException: ";
    // An empty text fails in the reader, and its message is carried over behind the helper's own
    // exception type, whichever side it is on.
    EXPECT_EQ(std::string(invalid) + "The JSON text ends where a character must be read.", Failure([] { Compare("", "{}"); }));
    EXPECT_EQ(std::string(invalid) + "The JSON text ends where a character must be read.", Failure([] { Compare("{}", ""); }));
    // From here on only the start of the text is checked. Blanks or an unknown word make the
    // reader give null and not fail, and a document that is null is refused as well.
    EXPECT_EQ(0u, Failure([] { Compare("   ", "{}"); }).rfind(invalid, 0));
    EXPECT_EQ(0u, Failure([] { Compare("{}", "misspelt"); }).rfind(invalid, 0));
    EXPECT_EQ(0u, Failure([] { JSONHelper::CompareJSON(nullptr, "{}"_s); }).rfind(invalid, 0));
}

TEST_F(JSONHelperTest, ANullLeftValueMatchesAnything)
{
    // Calls `CompareJSONObjects` directly, because `CompareJSON` throws for a null document before
    // it compares anything.
    EXPECT_EQ("", Utf8(JSONHelper::CompareJSONObjects(nullptr, Json::Deserialize("[1]"_s))));
    EXPECT_EQ("", Utf8(JSONHelper::CompareJSONObjects(nullptr, nullptr)));
}
} // namespace
