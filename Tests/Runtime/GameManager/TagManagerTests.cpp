/*
 * Checks how a tag manager turns serialized bytes into lookups for tags, layers and sorting
 * layers, and what bytes it writes back. A test describes the stored data as a plain struct,
 * flattens it to bytes and reads them into the manager that the fixture created and put in the
 * engine context. The expectations then go through free functions such as StringToTag, which take
 * no manager, so they depend on the last read. Without a read these lookups find nothing, which
 * one test checks on a bare engine.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Support/EngineFixture.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/StoredBytes.h"

namespace
{
// The stored form of a tag manager: user tags, 32 layer names, sorting layers.
struct StoredTagManager
{
    // Order matters: a user tag gets the number 20000 plus its position in this list.
    std::vector<std::string> tags;
    // Keyed by layer index. Indices left out are stored as empty names, and keys outside 0 to 31
    // would not be written.
    std::map<int, std::string> layers;
    // Order matters here too, since a sorting layer's value is its distance from the default
    // entry.
    std::vector<SortingLayerEntry> sortingLayers;

    // Tags and sorting layers are preceded by a 32-bit count, while the layer names have none
    // because their number is fixed. The order of the three blocks has to match what the manager
    // reads, as nothing in the bytes identifies a block.
    dynamic_array<uint8_t> Bytes() const
    {
        StoredBytes bytes;
        bytes.Int32(int32_t(tags.size()));
        for (const std::string& tag : tags)
            bytes.String(tag);
        for (int layer = 0; layer < kNumberOfLayers; ++layer)
        {
            std::map<int, std::string>::const_iterator name = layers.find(layer);
            bytes.String(name != layers.end() ? name->second : std::string());
        }
        bytes.Int32(int32_t(sortingLayers.size()));
        // Align comes after each entry, not once after the list, so the padding is part of the
        // entry format.
        for (const SortingLayerEntry& entry : sortingLayers)
            bytes.String(entry.name).UInt32(entry.userID).UInt32(entry.uniqueID).Align();
        return bytes.Bytes();
    }
};

// Copies into a standard vector so that EXPECT_EQ compares the bytes by value and can print them
// when they differ.
std::vector<uint8_t> AsVector(const dynamic_array<uint8_t>& bytes)
{
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// The names expected whatever was stored. Indices 3, 6 and 7 lie in the built-in range but have no
// name.
std::map<int, std::string> BuiltinLayerNames()
{
    return {{0, "Default"}, {1, "TransparentFX"}, {2, "Ignore Raycast"}, {4, "Water"}, {5, "UI"}};
}

class TagManagerTest : public EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        m_Manager = static_cast<TagManager*>(Object::Produce(ClassID_TagManager, 0, kMemBaseObject, kObjectCreateLocked));
        m_Manager->Reset();
        // The lookup functions receive no manager argument, so the object under test has to be the
        // one registered in the context.
        SetManagerPtrInContext(kTagManager, m_Manager);
    }

    void Read(const StoredTagManager& stored)
    {
        const dynamic_array<uint8_t> bytes = stored.Bytes();
        ReadObjectFromVector(m_Manager, bytes);
    }

    TagManager* m_Manager = nullptr;
};
}

TEST_F(TagManagerTest, BuiltInTagsAndLayersAfterReading)
{
    // Zero tags, 32 empty layer names and zero sorting layers are read, so every name found below
    // comes from the manager itself.
    Read(StoredTagManager());

    // Number 4 is a gap between EditorOnly and MainCamera. Matching is case sensitive, so "player"
    // gives -1 just like an unknown name.
    const std::vector<std::pair<std::string, int> > tags = {
        {"Untagged", 0}, {"Respawn", 1}, {"Finish", 2}, {"EditorOnly", 3}, {"MainCamera", 5},
        {"Player", 6}, {"GameController", 7}, {"player", -1}, {"Unknown", -1}};
    for (const auto& tag : tags)
        EXPECT_EQ(StringToTag(tag.first), tag.second) << tag.first;

    EXPECT_EQ(StringToLayer("Ignore Raycast"), 2);
    EXPECT_EQ(StringToLayer("UI"), 5);
    for (const auto& layer : BuiltinLayerNames())
        EXPECT_EQ(LayerToString(unsigned(layer.first)), layer.second);
    // Unnamed indices inside the range give an empty string, unlike index 32 in the next test,
    // which also logs an error.
    EXPECT_EQ(LayerToString(3), "");
    EXPECT_EQ(TagToString(4), "");
}

TEST_F(TagManagerTest, LayerIndexOutOfBoundsIsReported)
{
    Read(StoredTagManager());
    LogCapture capture;
    // The valid indices are 0 to 31, so 32 is the first one past the end. The call still returns
    // an empty string after logging.
    EXPECT_EQ(LayerToString(32), "");
    ASSERT_EQ(capture.EntryCount(), 1u);
    EXPECT_TRUE(capture.HasEntry("Layer index out of bounds", kError));
}

// A plain TEST is used so that the fixture's manager is not created. Even built-in names are
// missing then: they enter the tables through a read.
TEST(TagTables, UnreadTagManagerLeavesTheTablesEmpty)
{
    ScopedEngine engine;
    EXPECT_EQ(StringToTag("Player"), -1);
    EXPECT_EQ(StringToLayer("Default"), -1);
    EXPECT_EQ(LayerToString(0), "");
}

// Reading a stored tag manager, the lookups it gives, and the form it writes back.
TEST_F(TagManagerTest, SerializedRoundTrip)
{
    struct Case
    {
        const char* name;
        StoredTagManager stored;
        std::map<std::string, int> tagNumbers;
        std::map<std::string, int> layerIndices;
        // An index left out here is expected to have an empty name, so each case pins down all 32
        // layers.
        std::map<int, std::string> layerNames;
        std::vector<std::string> logs;
        // Differs from the stored form where reading normalizes the data, for example by filling
        // in built-in layer names.
        StoredTagManager written;
        // Position of the default entry in the sorting layer list after reading, not one of its
        // ids.
        int defaultSortingLayer;
    };
    const SortingLayerEntry defaultLayer("Default", 0, 0);
    std::map<int, std::string> builtinAndEnemies = BuiltinLayerNames();
    builtinAndEnemies[9] = "Enemies";
    builtinAndEnemies[12] = "Enemies";

    // Tag numbers follow list position even past a name that is already taken: with "Player" and
    // "" stored, "Player" keeps its built-in 6, yet "" becomes 20001 and not 20000. On writing, a
    // list without a trailing empty name gains one, so {"Enemy"} becomes {"Enemy", ""} and an
    // empty list becomes {""}. Of two layers with one name the lower index wins the lookup, but
    // both keep their names.
    const std::vector<Case> cases = {
        {"three tags, the last one empty",
         {{"Enemy", "Pickup", ""}, {}, {defaultLayer}},
         {{"Enemy", 20000}, {"Pickup", 20001}, {"", 20002}},
         {},
         BuiltinLayerNames(),
         {},
         {{"Enemy", "Pickup", ""}, BuiltinLayerNames(), {defaultLayer}},
         0},
        {"one tag gets an empty name appended",
         {{"Enemy"}, {}, {defaultLayer}},
         {{"Enemy", 20000}},
         {},
         BuiltinLayerNames(),
         {},
         {{"Enemy", ""}, BuiltinLayerNames(), {defaultLayer}},
         0},
        {"no tags at all",
         {{}, {}, {defaultLayer}},
         {{"", -1}},
         {},
         BuiltinLayerNames(),
         {},
         {{""}, BuiltinLayerNames(), {defaultLayer}},
         0},
        {"a user tag named like a built-in one",
         {{"Player", ""}, {}, {defaultLayer}},
         {{"Player", 6}, {"", 20001}},
         {},
         BuiltinLayerNames(),
         {"Default GameObject Tag: Player already registered"},
         {{"Player", ""}, BuiltinLayerNames(), {defaultLayer}},
         0},
        {"stored names of built-in layers are ignored",
         {{""}, {{0, "Renamed"}, {3, "Mine"}, {7, "Seven"}, {8, "Ground"}}, {defaultLayer}},
         {},
         {{"Renamed", -1}, {"Mine", -1}, {"Ground", 8}, {"Default", 0}},
         [] {
             std::map<int, std::string> names = BuiltinLayerNames();
             // Index 8 is the first user layer, so its stored name survives, while those stored
             // for 0, 3 and 7 are dropped.
             names[8] = "Ground";
             return names;
         }(),
         {},
         {{""},
          [] {
              std::map<int, std::string> names = BuiltinLayerNames();
              names[8] = "Ground";
              return names;
          }(),
          {defaultLayer}},
         0},
        {"two user layers with one name",
         {{""}, {{9, "Enemies"}, {12, "Enemies"}}, {defaultLayer}},
         {},
         {{"Enemies", 9}, {"", 8}},
         builtinAndEnemies,
         {"Default GameObject BitMask: Enemies already registered"},
         {{""}, builtinAndEnemies, {defaultLayer}},
         0},
        {"sorting layers with the default in the middle",
         {{""}, {}, {{"Back", 5, 11}, {"Default", 0, 0}, {"Front", 7, 12}}},
         {},
         {},
         BuiltinLayerNames(),
         {},
         {{""}, BuiltinLayerNames(), {{"Back", 5, 11}, {"Default", 0, 0}, {"Front", 7, 12}}},
         1},
        {"sorting layers without a default get one in front",
         {{""}, {}, {{"Back", 5, 11}, {"Front", 7, 12}}},
         {},
         {},
         BuiltinLayerNames(),
         {},
         {{""}, BuiltinLayerNames(), {defaultLayer, {"Back", 5, 11}, {"Front", 7, 12}}},
         0},
    };

    // All cases are read into the same manager, so a read must also clear what the previous one
    // left. The "no tags at all" case shows it: "" was 20002 after the first case and has to be -1
    // again.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture capture;
        Read(c.stored);
        for (const auto& tag : c.tagNumbers)
            EXPECT_EQ(StringToTag(tag.first), tag.second) << "tag '" << tag.first << "'";
        for (const auto& layer : c.layerIndices)
            EXPECT_EQ(StringToLayer(layer.first), layer.second) << "layer '" << layer.first << "'";
        for (int layer = 0; layer < kNumberOfLayers; ++layer)
        {
            std::map<int, std::string>::const_iterator name = c.layerNames.find(layer);
            EXPECT_EQ(LayerToString(unsigned(layer)), name != c.layerNames.end() ? name->second : "") << "layer " << layer;
        }
        EXPECT_EQ(capture.Messages(), c.logs);
        // Duplicate names are reported as plain log entries tied to the manager, not as errors.
        for (const CapturedLogEntry& entry : capture.Entries())
        {
            EXPECT_EQ(entry.mode, kLog);
            EXPECT_EQ(entry.objectInstanceID, m_Manager->GetInstanceID());
        }
        EXPECT_EQ(m_Manager->GetDefaultSortingLayer(), c.defaultSortingLayer);
        // Comparing bytes also covers order, counts and padding, which the lookups cannot show.
        EXPECT_EQ(AsVector(WrittenBytes(*m_Manager)), AsVector(c.written.Bytes()));
    }
}

TEST_F(TagManagerTest, SortingLayerLookups)
{
    StoredTagManager stored;
    // Default is at position 1, so the values are position minus 1: Back gives -1, Default 0 and
    // Front 1. Each entry holds its name, user id and unique id.
    stored.sortingLayers = {{"Back", 5, 11}, {"Default", 0, 0}, {"Front", 7, 12}};
    Read(stored);

    EXPECT_EQ(GetSortingLayerValueFromUniqueID(11), -1);
    EXPECT_EQ(GetSortingLayerValueFromUniqueID(12), 1);
    EXPECT_EQ(GetSortingLayerValueFromUniqueID(0), 0);
    // An unknown id falls back to 0, the value of the default layer.
    EXPECT_EQ(GetSortingLayerValueFromUniqueID(99), 0);
    EXPECT_EQ(GetSortingLayerUserIDFromValue(-1), 5);
    EXPECT_EQ(GetSortingLayerUserIDFromValue(1), 7);
    // Value 2 would be position 3 and value -2 position -1. Both are outside the three entries and
    // give the default's user id 0.
    EXPECT_EQ(GetSortingLayerUserIDFromValue(2), 0);
    EXPECT_EQ(GetSortingLayerUserIDFromValue(-2), 0);
    EXPECT_EQ(GetSortingLayerUniqueIDFromUserID(7), 12);
    EXPECT_EQ(GetSortingLayerUniqueIDFromUserID(8), 0);
    EXPECT_EQ(GetSortingLayerValueFromName(QuarnStr("Front")), 1);
    EXPECT_EQ(GetSortingLayerValueFromName(QuarnStr("Back")), -1);
    // A prefix of a stored name is no match.
    EXPECT_EQ(GetSortingLayerValueFromName(QuarnStr("Fron")), 0);
    EXPECT_EQ(GetSortingLayerValueFromName(QuarnStr("")), 0);
}

TEST_F(TagManagerTest, NameAndTypeTree)
{
    EXPECT_STREQ(m_Manager->GetName(), "TagManager");

    TypeTree tree;
    // The proxy records the fields the manager transfers into the tree instead of reading or
    // writing data.
    ProxyTransfer proxy(tree, 0, m_Manager, int(sizeof(TagManager)));
    m_Manager->VirtualRedirectTransfer(proxy);
    EXPECT_EQ(tree.m_Name, "Base");
    EXPECT_EQ(tree.m_Type, "TagManager");

    std::vector<std::pair<std::string, int> > fields;
    // The alignment flags are masked out so that the comparison sees just the editing flags.
    for (const TypeTree& child : tree.m_Children)
        fields.push_back(std::make_pair(std::string(child.m_Name.c_str()), child.m_MetaFlag & ~int(kAnyChildUsesAlignBytesFlag | kAlignBytesFlag)));
    // One tag list, 32 layers and one sorting layer list make 34. Layer n is therefore field n +
    // 1, and the name prefix changes from Builtin to User between fields 8 and 9.
    ASSERT_EQ(fields.size(), 34u);
    EXPECT_EQ(fields[0], std::make_pair(std::string("tags"), int(kSettingsFieldMask)));
    EXPECT_EQ(fields[1], std::make_pair(std::string("Builtin Layer 0"), int(kNotEditableMask)));
    EXPECT_EQ(fields[8], std::make_pair(std::string("Builtin Layer 7"), int(kNotEditableMask)));
    EXPECT_EQ(fields[9], std::make_pair(std::string("User Layer 8"), 0));
    EXPECT_EQ(fields[32], std::make_pair(std::string("User Layer 31"), 0));
    EXPECT_EQ(fields[33], std::make_pair(std::string("m_SortingLayers"), 0));
}
