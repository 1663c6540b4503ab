/*
 * Checks how build settings are read, woken, written and described by their type tree.
 * StoredBuildSettings builds the expected bytes by hand, so the transfer code is compared with
 * data it did not produce itself. The fixture puts a fresh BuildSettings into its manager slot
 * before each test; Load reads hand-built bytes into it and then wakes it. A change to the order,
 * type or padding of a stored field has to be made in Bytes and in the rows of the TypeTree test
 * together.
 */
#include <gtest/gtest.h>

#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Utilities/QuarnVersion.h"
#include "Runtime/Utilities/Word.h"
#include "Tests/Runtime/Settings/SettingsTestSupport.h"
#include "Tests/Support/EngineFixture.h"
#include "Tests/Support/StoredBytes.h"

namespace
{
// The defaults describe a build with no levels, an empty token and no class hashes, so a test sets
// just the parts it looks at.
struct StoredBuildSettings
{
    std::vector<std::string> levels;
    // isEmbedded, hasShadows, hasSoftShadows, hasLocalLightShadows, enableDynamicBatching,
    // isDebugBuild, usesOnMouseEvents, hasOculusPlugin: the stored order.
    std::vector<uint8_t> flags = {0, 1, 1, 1, 1, 1, 1, 0};
    std::string version = "1.0.0f1";
    std::string authToken;
    std::vector<std::pair<int32_t, uint32_t> > classHashes;

    // The order of the calls is the format, as nothing in the bytes names a field. Lists and the
    // hash map start with their element count; a map entry then takes eight bytes, so two entries
    // give the count 2 and 16 bytes.
    dynamic_array<uint8_t> Bytes() const
    {
        StoredBytes bytes;
        bytes.Int32(int32_t(levels.size()));
        for (const std::string& level : levels)
            bytes.String(level);
        for (uint8_t flag : flags)
            bytes.Byte(flag);
        // Padding comes once after the whole run of flags, not after each flag. The type tree says
        // the same with its single true row, hasOculusPlugin.
        bytes.Align().String(version).String(authToken).Int32(int32_t(classHashes.size()));
        for (const std::pair<int32_t, uint32_t>& pair : classHashes)
            bytes.Int32(pair.first).UInt32(pair.second);
        return bytes.Bytes();
    }
};

class BuildSettingsTest : public EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        m_Settings = &NewManagerInSlot<BuildSettings>(kBuildSettings);
    }

    // Goes through both steps of a load from disk: the read fills the stored fields, then waking
    // runs on them.
    void Load(const StoredBuildSettings& stored)
    {
        ReadObjectFromVector(m_Settings, stored.Bytes());
        m_Settings->AwakeFromLoad(kDidLoadFromDisk);
    }

    BuildSettings* m_Settings = nullptr;
};
}

// Level names, indices and data files of loaded build settings.
TEST_F(BuildSettingsTest, LevelNamesIndicesAndFiles)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> levels;
        // Kept apart from levels.size(), because an empty list still counts as one level.
        int count;
        std::vector<std::pair<int, std::string> > pathNames;
        std::vector<std::pair<int, std::string> > names;
        std::vector<std::pair<std::string, int> > indices;
    };
    // The first scene is in mainData and a later scene i in level(i-1), so index 2 gives level1.
    // Name lookup ignores case and wants the bare file name: "game" finds 1, but "Game.scene"
    // gives -1. Of two equal names the lower index wins, so "level" finds 0 and not 1. An index
    // outside the list gives an empty string.
    const std::vector<Case> cases = {
        {"two scenes",
         {"Scenes/Intro.scene", "Scenes/Game.scene"},
         2,
         {{0, "mainData"}, {1, "level0"}, {-1, ""}, {2, ""}},
         {{0, "Intro"}, {1, "Game"}, {-1, ""}, {2, ""}},
         {{"game", 1}, {"INTRO", 0}, {"Game.scene", -1}, {"Other", -1}, {"", -1}}},
        {"one file name in two folders",
         {"A/Level.scene", "B/Level.scene", "C/Third.x"},
         3,
         {{2, "level1"}},
         {{1, "Level"}},
         {{"level", 0}, {"third", 2}}},
        {"no levels: one unnamed level on the main data",
         {},
         1,
         {{0, "mainData"}, {1, ""}},
         {{0, ""}},
         {{"", 0}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        StoredBuildSettings stored;
        stored.levels = c.levels;
        // One object takes the cases in turn, so the last case also shows that an empty list
        // replaces the three levels read before it.
        Load(stored);
        EXPECT_EQ(m_Settings->GetLevelCount(), c.count);
        EXPECT_EQ(m_Settings->levelFileNames.size(), size_t(c.count));
        for (const auto& path : c.pathNames)
            EXPECT_EQ(Str(m_Settings->GetLevelPathName(path.first)), path.second) << path.first;
        for (const auto& name : c.names)
            EXPECT_EQ(Str(m_Settings->GetLevelName(name.first)), name.second) << name.first;
        for (const auto& index : c.indices)
            EXPECT_EQ(m_Settings->GetLevelIndex(index.first.c_str()), index.second) << index.first;
    }
}

// The default version is checked before any load, since loading replaces it with the stored one.
TEST_F(BuildSettingsTest, DefaultsCompareBelowTheFocusThresholdAndLoadedContentAbove)
{
    EXPECT_EQ(m_Settings->m_Version, kBuildSettingsDefaultVersion);
    const int32_t threshold = int32_t(GetNumericVersion(kFocusMessagesThresholdVersion));
    EXPECT_EQ(m_Settings->numericVersion, int32_t(GetNumericVersion(kBuildSettingsDefaultVersion)));
    EXPECT_LT(m_Settings->numericVersion, threshold);
    EXPECT_TRUE(m_Settings->levels.empty());
    EXPECT_TRUE(m_Settings->enableDynamicBatching && m_Settings->hasShadows && m_Settings->hasSoftShadows &&
                m_Settings->hasLocalLightShadows && m_Settings->isDebugBuild && m_Settings->usesOnMouseEvents);
    EXPECT_FALSE(m_Settings->isEmbedded || m_Settings->hasOculusPlugin);

    // Content of the current release passes.
    StoredBuildSettings stored;
    stored.version = kQuarnVersion;
    Load(stored);
    EXPECT_EQ(m_Settings->numericVersion, int32_t(GetNumericVersion(kQuarnVersion)));
    EXPECT_GT(m_Settings->numericVersion, threshold);
    // The global accessor finds the object through the manager slot that SetUp filled.
    EXPECT_EQ(GetBuildSettingsPtr(), m_Settings);
}

TEST_F(BuildSettingsTest, WrittenBytesEqualTheStoredFormAndReadBack)
{
    m_Settings->levels = {"Scenes/Intro.scene", "Scenes/Game.scene"};
    m_Settings->runtimeClassHashes = {{1, 0xDEADBEEFu}, {114, 7u}};
    m_Settings->isEmbedded = true;
    m_Settings->hasOculusPlugin = true;
    m_Settings->usesOnMouseEvents = false;
    m_Settings->m_Version = "1.0.0f1";
    m_Settings->m_AuthToken = "tok";

    StoredBuildSettings expected;
    expected.levels = {"Scenes/Intro.scene", "Scenes/Game.scene"};
    // The one zero stands at the seventh place, for usesOnMouseEvents, so a flag written out of
    // its place there would show.
    expected.flags = {1, 1, 1, 1, 1, 1, 0, 1};
    expected.authToken = "tok";
    expected.classHashes = {{1, 0xDEADBEEFu}, {114, 7u}};
    const dynamic_array<uint8_t> written = WrittenBytes(*m_Settings);
    EXPECT_EQ(AsVector(written), AsVector(expected.Bytes()));
    EXPECT_EQ(written.size() % 4, 0u);

    // The copy takes over the slot, yet m_Settings is still read below, so filling the slot again
    // must leave the first object alive.
    BuildSettings& copy = NewManagerInSlot<BuildSettings>(kBuildSettings);
    ReadObjectFromVector(&copy, written);
    EXPECT_EQ(copy.levels, m_Settings->levels);
    EXPECT_EQ(copy.runtimeClassHashes, m_Settings->runtimeClassHashes);
    EXPECT_TRUE(copy.isEmbedded && copy.hasOculusPlugin);
    EXPECT_FALSE(copy.usesOnMouseEvents);
    EXPECT_EQ(copy.m_Version, "1.0.0f1");
    EXPECT_EQ(copy.m_AuthToken, "tok");
    // Writing the copy again covers the fields that are not compared by name above, such as the
    // shadow flags.
    EXPECT_EQ(AsVector(WrittenBytes(copy)), AsVector(written));
    std::vector<uint8_t> file, expectedFile;
    FileImages(*m_Settings, expected.Bytes(), file, expectedFile);
    EXPECT_EQ(file, expectedFile);
}

TEST_F(BuildSettingsTest, TypeTree)
{
    TypeTree tree;
    GenerateTypeTree(*m_Settings, &tree);
    EXPECT_EQ(tree.m_Name, "Base");
    EXPECT_EQ(tree.m_Type, "BuildSettings");
    EXPECT_EQ(tree.m_Version, 2);
    // The rows follow the stored order. The third value marks a field with padding after it, which
    // is where Bytes calls Align.
    const std::vector<FieldRow> expected = {
        {"levels", "vector", false},
        {"isEmbedded", "bool", false},
        {"hasShadows", "bool", false},
        {"hasSoftShadows", "bool", false},
        {"hasLocalLightShadows", "bool", false},
        {"enableDynamicBatching", "bool", false},
        {"isDebugBuild", "bool", false},
        {"usesOnMouseEvents", "bool", false},
        {"hasOculusPlugin", "bool", true},
        {"m_Version", "string", false},
        {"m_AuthToken", "string", false},
        {"runtimeClassHashes", "map", false},
    };
    EXPECT_EQ(FieldRows(tree), expected);
    // With the two alignment flags masked out, no other flag may be set on a top-level field.
    for (const TypeTree& field : tree.m_Children)
        EXPECT_EQ(field.m_MetaFlag & ~int(kAlignBytesFlag | kAnyChildUsesAlignBytesFlag), 0) << field.m_Name;
    EXPECT_EQ(Child(tree, "isEmbedded").m_ByteSize, 1);

    const TypeTree& level = Child(Child(Child(tree, "levels"), "Array"), "data");
    EXPECT_EQ(level.m_Type, "string");
    const TypeTree& characters = Child(level, "Array");
    // A string is padded after its character array, which is why the string rows themselves are
    // marked false.
    EXPECT_TRUE(AlignsAfter(characters));
    EXPECT_EQ(Child(characters, "data").m_Type, "char");
    EXPECT_EQ(Child(characters, "data").m_ByteSize, 1);

    // A map is laid out like an array of pairs, so its element is reached by the same Array and
    // data steps as a level name.
    const TypeTree& pair = Child(Child(Child(tree, "runtimeClassHashes"), "Array"), "data");
    EXPECT_EQ(pair.m_Type, "pair");
    const std::vector<FieldRow> pairRows = {{"first", "int", false}, {"second", "unsigned int", false}};
    EXPECT_EQ(FieldRows(pair), pairRows);
    EXPECT_EQ(Child(pair, "first").m_ByteSize, 4);
    EXPECT_EQ(Child(pair, "second").m_ByteSize, 4);
}
