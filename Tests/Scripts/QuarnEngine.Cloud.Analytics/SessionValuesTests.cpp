/*
 * Checks how a SessionValues store saves, restores and converts its items, using a real temporary
 * folder. A RecordingFileSystem sits between the FileStore and the disk and counts the writes,
 * while the tests read the file's text straight from the folder, past that counter. Opening a
 * second store on the same item shows what survives in the file. The typed-read test needs no file
 * and builds its store on a parsed dictionary.
 */
#include <limits>
#include <random>

#include "Platform/Oxbind/File.h"
#include "Platform/Oxbind/Handle.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/Json.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/Logger.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/QuarnLogger.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/SessionValues.h"
#include "Tests/Scripts/QuarnEngine.Cloud.Analytics/StorageTestSupport.h"

using namespace Oxbind;
using namespace AnalyticsTests;
using namespace QuarnEngine::Cloud::Analytics;
using System::Object;
using System::String;

namespace
{
class SessionValuesTest : public AnalyticsTest
{
protected:
    void SetUp() override
    {
        AnalyticsTest::SetUp();
        m_FilesHandle = New<RecordingFileSystem>(New<FileSystem>());
        m_StoreHandle = New<FileStore>(m_FilesHandle.Get(), m_Folder.Text());
    }
    // Both handles are emptied before the base tear-down, so the fixture holds no script objects
    // by then. m_Folder is a plain member and goes later, with the fixture itself.
    void TearDown() override
    {
        m_FilesHandle = Handle<RecordingFileSystem>();
        m_StoreHandle = Handle<FileStore>();
        AnalyticsTest::TearDown();
    }
    // Each call builds a new store over the same item: it sees what an earlier store saved, but
    // not what that store still holds unsaved.
    Ref<SessionValues> Open() { return New<SessionValues>(m_StoreHandle.Get(), "values"_s); }
    std::string Stored() { return FileBytes(m_Folder.Path() + "/values"); }
    RecordingFileSystem& Files() { return *m_FilesHandle.Get(); }

    StoreFolder m_Folder;
    // The fixture lives in the C++ heap: its script objects are held by handles.
    Handle<RecordingFileSystem> m_FilesHandle;
    Handle<FileStore> m_StoreHandle;
};

Ref<ValueList> ListOf(std::initializer_list<Ref<Object>> items)
{
    Ref<ValueList> list = New<ValueList>();
    for (const Ref<Object>& item : items)
        list->Add(item);
    return list;
}

TEST_F(SessionValuesTest, WritesTheItemOnlyWhenItsTextChanges)
{
    Ref<SessionValues> values = Open();
    values->Save();
    EXPECT_EQ(1, Files().writes) << "a missing item is written at the first save";
    EXPECT_EQ("{}", Stored());

    // The last argument asks for a save. "a" waits in memory, putting "b" writes both at once, and
    // the Save that follows finds its text already stored, so the count goes from 1 to 2 and not
    // to 3.
    values->PutItem("a"_s, Box(int64_t{1}), false);
    values->PutItem("b"_s, "x"_s, true);
    values->Save();
    EXPECT_EQ(2, Files().writes);
    EXPECT_EQ("{\"a\":1,\"b\":\"x\"}", Stored());

    Files().writes = 0;
    Ref<SessionValues> reopened = Open();
    reopened->Save();
    EXPECT_EQ(0, Files().writes) << "restored from its own text";
    // Each put is compared with the text last written, not with the text at opening: 1 to 2 and
    // back to 1 makes two writes, though the file ends as it began.
    reopened->PutItem("a"_s, Box(int64_t{2}), true);
    reopened->PutItem("a"_s, Box(int64_t{1}), true);
    EXPECT_EQ(2, Files().writes);
    EXPECT_EQ("{\"a\":1,\"b\":\"x\"}", Stored());

    reopened->PutItems(New<ValueDictionary>(), true);
    EXPECT_EQ(2, Files().writes);
    Ref<ValueDictionary> items = New<ValueDictionary>();
    items->Add("c"_s, Box(true));
    // The null replaces the 1 under "a" and does not remove the key. Both items go out in one
    // write, from 2 to 3.
    items->Add("a"_s, nullptr);
    reopened->PutItems(items, true);
    EXPECT_EQ(3, Files().writes);
    EXPECT_EQ("{\"a\":null,\"b\":\"x\",\"c\":true}", Stored()) << "a replaced key keeps its place";

    EXPECT_EQ("x", Utf8(As<String>(reopened->GetItem("b"_s))));
    EXPECT_EQ(nullptr, reopened->GetItem("a"_s, "default"_s)) << "a present null is the value";
    EXPECT_EQ("default", Utf8(As<String>(reopened->GetItem("none"_s, "default"_s))));
}

TEST_F(SessionValuesTest, TypedReadsFollowTheJsonTypes)
{
    Ref<SessionValues> values = New<SessionValues>(As<ValueDictionary>(Json::Deserialize(
        "{\"i\":12,\"d\":1.0,\"s\":\"12\",\"n\":null,\"b\":true,\"l\":[1,\"x\"],\"o\":{\"k\":1}}"_s)));
    int64_t i = -1;
    EXPECT_TRUE(values->GetItemValue("i"_s, i));
    EXPECT_EQ(12, i);
    for (const char* key : {"d", "s", "n", "b"})
    {
        int64_t unchanged = -1;
        // Failure gives the text of what was raised, beginning with the exception's type name.
        // rfind with position 0 can match only at the very start, so comparing its result with 0
        // is a starts-with test.
        const std::string failure = Failure([&] { values->GetItemValue(String::New(key), unchanged); });
        EXPECT_TRUE(failure.rfind("System.InvalidCastException", 0) == 0 || failure.rfind("System.NullReferenceException", 0) == 0)
            << key << ": " << failure;
    }
    EXPECT_FALSE(values->GetItemValue("absent"_s, i));
    EXPECT_EQ(12, i);

    // Starting from a non-null text shows that a null item is really assigned. A reference type
    // accepts the null, while the bool below cannot hold it and raises.
    Ref<String> s = "before"_s;
    EXPECT_TRUE(values->GetItemValue("n"_s, s));
    EXPECT_EQ(nullptr, s);
    EXPECT_EQ(0u, Failure([&] { values->GetItemValue("i"_s, s); }).rfind("System.InvalidCastException", 0));
    bool b = false;
    EXPECT_TRUE(values->GetItemValue("b"_s, b));
    EXPECT_TRUE(b);
    EXPECT_EQ(0u, Failure([&] { values->GetItemValue("n"_s, b); }).rfind("System.NullReferenceException", 0));
    Ref<ValueList> list;
    EXPECT_TRUE(values->GetItemValue("l"_s, list));
    EXPECT_EQ(2, list->get_Count());
    Ref<ValueDictionary> dictionary;
    EXPECT_EQ(0u, Failure([&] { values->GetItemValue("l"_s, dictionary); }).rfind("System.InvalidCastException", 0));

    // One item of the wrong type makes the whole result null, not an array with the 1 alone. An
    // empty list gives null as well, so a caller cannot tell these cases apart.
    EXPECT_EQ(nullptr, values->ConvertToLongArray(ListOf({Box(int64_t{1}), "x"_s})));
    EXPECT_EQ(nullptr, values->ConvertToLongArray(New<ValueList>()));
    EXPECT_EQ(nullptr, values->ConvertToLongArray(nullptr));
    Ref<Array<int64_t>> longs = values->ConvertToLongArray(ListOf({Box(int64_t{1}), Box(int64_t{2})}));
    ASSERT_NE(nullptr, longs);
    EXPECT_EQ(2, longs->get_Length());
    EXPECT_EQ(1, (*longs)[0]);
    EXPECT_EQ(2, (*longs)[1]);
    Ref<Array<String>> strings = values->ConvertToStringArray(ListOf({"a"_s, nullptr}));
    ASSERT_NE(nullptr, strings);
    EXPECT_EQ("a", Utf8((*strings)[0]));
    EXPECT_EQ(nullptr, (*strings)[1]);
    EXPECT_EQ(nullptr, values->ConvertToStringArray(ListOf({Box(int64_t{1})})));
}

TEST_F(SessionValuesTest, ANestedStoreSharesItsParentsDictionary)
{
    Ref<SessionValues> values = Open();
    Ref<ValueDictionary> inner = New<ValueDictionary>();
    inner->Add("k"_s, Box(int64_t{1}));
    values->PutItem("o"_s, inner, true);
    values->PutItem("none"_s, nullptr, false);

    Ref<ISessionValues> nested;
    ASSERT_TRUE(values->GetItemValue("o"_s, nested));
    nested->PutItem("k2"_s, "v"_s, true); // a nested store never saves
    EXPECT_EQ("{\"o\":{\"k\":1}}", Stored());
    values->Save();
    EXPECT_EQ("{\"o\":{\"k\":1,\"k2\":\"v\"},\"none\":null}", Stored());

    Ref<ISessionValues> empty;
    ASSERT_TRUE(values->GetItemValue("none"_s, empty));
    EXPECT_NE("", Failure([&] { empty->GetItem("k"_s); }));
    // An empty Failure text means that nothing was raised. The comma runs both reads: "k" is a key
    // of the inner dictionary and so missing from the parent, and "none" is null; neither is an
    // error.
    EXPECT_EQ(0u, Failure([&] { values->GetItemValue("k"_s, nested), values->GetItemValue("none"_s, nested); }).size());
    EXPECT_EQ(0u, Failure([&] {
                      values->PutItem("t"_s, "text"_s, false);
                      values->GetItemValue("t"_s, nested);
                  }).rfind("System.InvalidCastException", 0));
}

// The stored file holds the numbers as the service receives them (a double's shortest text, often
// without "."), and a store opened on it gives back the values that were put, not 0 (a whole double
// as the equal integer).
TEST_F(SessionValuesTest, StoredNumbersComeBackAsTheValuesPut)
{
    Ref<SessionValues> values = Open();
    values->PutItem("big"_s, Box(1e20), false);
    values->PutItem("negativeZero"_s, Box(-0.0), false);
    values->PutItem("tenth"_s, Box(0.1), false);
    values->PutItem("count"_s, Box(int64_t{-42}), false);
    values->PutItem("unsigned"_s, Box(std::numeric_limits<uint64_t>::max()), false);
    values->PutItem("list"_s, ListOf({Box(100000000000000000000.0), Box(-0.0)}), true);
    EXPECT_EQ("{\"big\":1E+20,\"negativeZero\":0,\"tenth\":0.1,\"count\":-42,\"unsigned\":18446744073709551615,\"list\":[1E+20,0]}",
              Stored());

    Ref<SessionValues> reopened = Open();
    // The prefix tells the type that came back: d for a double, i for a signed and u for an
    // unsigned integer. -0.0 is stored as 0, with neither point nor exponent, and so returns as
    // the integer 0, while 1E+20 stays a double.
    const struct
    {
        const char* key;
        const char* value;
    } expected[] = {{"big", "d:1E+20"}, {"negativeZero", "i:0"}, {"tenth", "d:0.1"}, {"count", "i:-42"},
                    {"unsigned", "u:18446744073709551615"}, {"list", "[d:1E+20,i:0]"}};
    for (const auto& e : expected)
        EXPECT_EQ(e.value, Describe(reopened->GetItem(String::New(e.key)))) << e.key;
    int64_t count = 0;
    EXPECT_TRUE(reopened->GetItemValue("count"_s, count));
    EXPECT_EQ(-42, count);
    Files().writes = 0;
    reopened->Save();
    EXPECT_EQ(0, Files().writes) << "read back as written: nothing changed";
}

TEST_F(SessionValuesTest, DamagedItemsRestoreEmptyWithOneWarningAndAreReplacedAtTheNextSave)
{
    Logger::EnableLogging = true;
    Logger::SetLogLevel(3);
    Logger::set_loggerInstance(New<QuarnLogger>());

    std::mt19937 random(139);
    std::string binary(4096, '\0');
    for (char& c : binary)
        c = static_cast<char>(random());
    // Not all of these are broken syntax: the deep nesting is balanced and only its depth is at
    // issue, and "[1,2]" is valid JSON but not an object.
    const struct
    {
        const char* what;
        std::string bytes;
    } damaged[] = {
        {"cut short", "{\"a\":1,\"b\":[1,2"},
        {"cut inside a text", "{\"a\":\"unfinished"},
        {"binary", binary},
        {"10 MB on one line", "{\"a\":\"" + std::string(10 * 1024 * 1024, 'x')},
        {"nested 100,000 deep", "{\"a\":" + std::string(100000, '[') + std::string(100000, ']') + "}"},
        {"a JSON array", "[1,2]"},
        {"a misspelt word", "nul"},
    };
    for (const auto& d : damaged)
    {
        WriteFileBytes(m_Folder.Path() + "/values", d.bytes);
        EngineLog().clear();
        Files().writes = 0;
        Ref<SessionValues> values = Open();
        EXPECT_EQ(nullptr, values->GetItem("a"_s)) << d.what;
        ASSERT_EQ(1u, EngineLog().size()) << d.what;
        EXPECT_EQ(1, EngineLog()[0].level) << d.what;
        EXPECT_NE(std::string::npos, EngineLog()[0].message.find("\"values\"")) << d.what;

        // Nothing of the damaged text is kept: the first case begins with a readable "a":1 and
        // "b", yet the file ends as {"a":7}.
        values->PutItem("a"_s, Box(int64_t{7}), true);
        EXPECT_EQ(1, Files().writes) << d.what;
        EXPECT_EQ("{\"a\":7}", Stored()) << d.what;
    }
}
} // namespace
