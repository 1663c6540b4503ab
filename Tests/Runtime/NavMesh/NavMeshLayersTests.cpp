// The area table: its reset values, the stored form with entry-dependent meta flags, and the cost
// look-up's bounds.

#include "Tests/Runtime/NavMesh/NavMeshTestFixture.h"

#include <gmock/gmock.h>

#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Support/StoredBytes.h"

namespace
{
// Checks the area table by editing the fixture's m_Layers and looking at what comes out: after a
// reset, through cost look-ups around the last entry, and in the stored form. The stored form is
// checked twice, as a type tree with its flags and as bytes that are read back into a second
// object. The table has 32 entries, of which the first three are built in.
typedef NavMeshFixture NavMeshLayersTest;

// Does no bounds check, so callers assert the number of children first.
const TypeTree& LayerChild(const TypeTree& tree, size_t index)
{
    return *std::next(tree.m_Children.begin(), std::ptrdiff_t(index));
}
} // namespace

TEST_F(NavMeshLayersTest, ResetFillsTheBuiltInAreasAndKeepsUserNames)
{
    // Entry 5 is a user area and entry 0 a built-in one: Reset keeps the name "Water" but puts its
    // cost back from 7 to 1, while "Renamed" is overwritten.
    m_Layers->GetLayer(5).name = "Water";
    m_Layers->GetLayer(5).cost = 7.0F;
    m_Layers->GetLayer(0).name = "Renamed";
    m_Layers->Reset();
    EXPECT_EQ(m_Layers->GetLayer(0).name, "Default");
    EXPECT_EQ(m_Layers->GetLayer(1).name, "Not Walkable");
    EXPECT_EQ(m_Layers->GetLayer(2).name, "Jump");
    EXPECT_EQ(m_Layers->GetLayer(5).name, "Water");
    EXPECT_EQ(m_Layers->GetLayer(6).name, "");
    // Bit 0 lets the name be edited and bit 1 the cost, so 2 is cost only and 3 is both. Entries
    // from 3 up share the last value, hence the min below.
    const int editTypes[] = {2, 0, 2, 3};
    const float costs[] = {1.0F, 1.0F, 2.0F, 1.0F};
    for (unsigned i = 0; i < 32; ++i)
    {
        EXPECT_EQ(m_Layers->GetLayerCost(i), costs[std::min(i, 3u)]) << i;
        EXPECT_EQ(m_Layers->GetLayer(i).editType, editTypes[std::min(i, 3u)]) << i;
    }
}

TEST_F(NavMeshLayersTest, CostsOutsideTheTableLogAndAreZero)
{
    m_Layers->GetLayer(31).cost = 4.5F;
    // The last entry, the first index past it, and what -1 becomes as unsigned, which a signed
    // comparison would let through.
    for (unsigned index : {31u, 32u, 0xFFFFFFFFu})
    {
        // A new capture for each index, so that ElementsAre sees just the one message of this
        // look-up.
        LogCapture log;
        const float cost = m_Layers->GetLayerCost(index);
        if (index == 31)
        {
            EXPECT_EQ(cost, 4.5F);
            EXPECT_TRUE(log.Messages().empty());
        }
        else
        {
            EXPECT_EQ(cost, 0.0F);
            EXPECT_THAT(log.Messages(), testing::ElementsAre("Index out of bounds"));
            EXPECT_TRUE(log.HasEntry("Index out of bounds", kError));
        }
    }
}

TEST_F(NavMeshLayersTest, TheStoredFormNamesEntriesAndFlagsWhatMayNotBeEdited)
{
    // Reset gives no entry this type, so it is set here to cover the fourth combination.
    m_Layers->GetLayer(4).editType = 1; // name only
    TypeTree tree;
    GenerateTypeTree(*m_Layers, &tree);
    ASSERT_EQ(tree.m_Children.size(), 32u);
    EXPECT_STREQ(LayerChild(tree, 2).m_Name.c_str(), "Built-in Layer 2");
    // User layers count from 0 starting at entry 3, so entry 31 is 31 - 3 = 28.
    EXPECT_STREQ(LayerChild(tree, 3).m_Name.c_str(), "User Layer 0");
    EXPECT_STREQ(LayerChild(tree, 31).m_Name.c_str(), "User Layer 28");
    EXPECT_STREQ(LayerChild(tree, 3).m_Type.c_str(), "NavMeshLayerData");

    struct Case
    {
        size_t entry;
        int nameFlags;
        int costFlags;
    };
    // Not editable (0x10) unless the entry's edit type allows it; "editType" is always 0x11.
    const Case cases[] = {{0, 0x10, 0}, {1, 0x10, 0x10}, {3, 0, 0}, {4, 0, 0x10}};
    for (const Case& c : cases)
    {
        const TypeTree& entry = LayerChild(tree, c.entry);
        ASSERT_EQ(entry.m_Children.size(), 3u);
        EXPECT_STREQ(LayerChild(entry, 0).m_Name.c_str(), "name");
        // Only the low byte is compared; higher flag bits do not matter here.
        EXPECT_EQ(LayerChild(entry, 0).m_MetaFlag & 0xFF, c.nameFlags) << c.entry;
        EXPECT_STREQ(LayerChild(entry, 1).m_Type.c_str(), "float");
        EXPECT_EQ(LayerChild(entry, 1).m_MetaFlag & 0xFF, c.costFlags) << c.entry;
        EXPECT_STREQ(LayerChild(entry, 2).m_Name.c_str(), "editType");
        EXPECT_EQ(LayerChild(entry, 2).m_MetaFlag & 0xFF, 0x11) << c.entry;
    }

    // Values that differ from the reset ones, so that a read which drops them shows up in the
    // comparison.
    m_Layers->GetLayer(9).name = "Mud";
    m_Layers->GetLayer(9).cost = 3.25F;
    const dynamic_array<uint8_t> bytes = WrittenBytes(*m_Layers);
    // The entries follow one another in index order with no count in front, each as name, cost,
    // edit type.
    StoredBytes expected;
    for (unsigned i = 0; i < 32; ++i)
        expected.String(m_Layers->GetLayer(i).name).Float(m_Layers->GetLayer(i).cost).Int32(m_Layers->GetLayer(i).editType);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()),
              std::vector<uint8_t>(expected.Bytes().begin(), expected.Bytes().end()));

    // Not reset before reading, and destroyed by hand at the end because the test produced it
    // itself.
    NavMeshLayers& copy = *static_cast<NavMeshLayers*>(Object::Produce(ClassID_NavMeshLayers, 0, kMemBaseObject, kObjectCreateLocked));
    ReadObjectFromVector(&copy, bytes);
    for (unsigned i = 0; i < 32; ++i)
    {
        EXPECT_EQ(copy.GetLayer(i).name, m_Layers->GetLayer(i).name) << i;
        EXPECT_EQ(copy.GetLayerCost(i), m_Layers->GetLayerCost(i)) << i;
        EXPECT_EQ(copy.GetLayer(i).editType, m_Layers->GetLayer(i).editType) << i;
    }
    DestroySingleObject(&copy);
}
