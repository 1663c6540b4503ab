/*
 * Tests the tree that describes an object's serialized fields: comparing two trees for the same
 * binary layout, finding a node by dotted path and assigning one tree to another. Most tests share
 * a hand-built sample tree, reached by child index, and apply edits or lookups to it. One test
 * instead generates its tree from a real object, to check that a found node leads back to the
 * field in memory.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Math/Color.h"
#include "Runtime/Serialize/SerializeMathTypes.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TypeTree.h"

namespace
{
// Appends the child first and fills it in place, so the returned reference is the node in the tree
// and can take children of its own. The index is computed after the append: under a root with
// index 0 the children get 1, 2, 3 and so on.
TypeTree& AddChild(TypeTree& parent, const char* name, const char* type, int byteSize, int metaFlag = 0)
{
    parent.m_Children.push_back(TypeTree());
    TypeTree& child = parent.m_Children.back();
    child.m_Father = &parent;
    child.m_Name = name;
    child.m_Type = type;
    child.m_ByteSize = byteSize;
    child.m_MetaFlag = metaFlag;
    child.m_Index = int(parent.m_Children.size()) + parent.m_Index;
    return child;
}

// Base { m_Name string { Array { size, data } } aligned, m_Color ColorRGBA { r g b a }, m_Enabled bool
// aligned, m_Items vector { Array { size, data Item { id } } }, m_Dup int, m_Dup float }.
void BuildSample(TypeTree& root)
{
    root.m_Name = "Base";
    root.m_Type = "Sample";
    root.m_Index = 0;
    TypeTree& name = AddChild(root, "m_Name", "string", -1, 0x8000);
    TypeTree& nameArray = AddChild(name, "Array", "Array", -1, 0x4000);
    nameArray.m_IsArray = 1;
    AddChild(nameArray, "size", "int", 4);
    AddChild(nameArray, "data", "char", 1);
    TypeTree& color = AddChild(root, "m_Color", "ColorRGBA", 16);
    // All four channels get the same offset 8, which is no real layout. The comparison ignores
    // offsets, and one case below changes the first channel to 100 to show it.
    for (const char* channel : {"r", "g", "b", "a"})
        AddChild(color, channel, "float", 4).m_ByteOffset = 8;
    AddChild(root, "m_Enabled", "bool", 1, 0x4000);
    TypeTree& items = AddChild(root, "m_Items", "vector", -1);
    TypeTree& itemArray = AddChild(items, "Array", "Array", -1);
    itemArray.m_IsArray = 1;
    AddChild(itemArray, "size", "int", 4);
    AddChild(AddChild(itemArray, "data", "Item", 4), "id", "int", 4);
    AddChild(root, "m_Dup", "int", 4);
    AddChild(root, "m_Dup", "float", 4);
}

// Steps through the children one by one, with no bounds check, so index must be below their
// number. In the sample, Child(Child(root, 1), 3) is the "a" channel of m_Color.
TypeTree& Child(TypeTree& node, size_t index)
{
    auto it = node.m_Children.begin();
    std::advance(it, index);
    return *it;
}
} // namespace

TEST(TypeTree, StreamedBinaryCompatibility)
{
    // One difference to a copy of the sample tree, and whether the two still share a binary layout.
    const struct
    {
        const char* change;
        bool compatible;
        // Edits the copy in place. The indices follow the order in BuildSample: 0 is m_Name, 1
        // m_Color, 2 m_Enabled and 3 m_Items. The cases fall into two groups. Index, offset,
        // direct pointer, array mark and the flag bits 0x1 and 0x8000 may differ. Version, byte
        // size, name, type, bit 0x4000 and the number and order of children must agree at every
        // depth tested.
        std::function<void(TypeTree&)> apply;
    } cases[] = {
        {"nothing", true, [](TypeTree&) {}},
        {"child index", true, [](TypeTree& t) { Child(t, 1).m_Index = 42; }},
        {"child byte offset", true, [](TypeTree& t) { Child(Child(t, 1), 0).m_ByteOffset = 100; }},
        {"root byte offset", true, [](TypeTree& t) { t.m_ByteOffset = 3; }},
        {"is array", true, [](TypeTree& t) { Child(Child(t, 0), 0).m_IsArray = 0; }},
        {"direct pointer", true, [](TypeTree& t) { Child(t, 2).m_DirectPtr = &t; }},
        {"meta flag 0x1 on a leaf", true, [](TypeTree& t) { Child(t, 2).m_MetaFlag |= 0x1; }},
        {"meta flag 0x8000", true, [](TypeTree& t) { Child(t, 0).m_MetaFlag &= ~0x8000; }},
        {"root version", false, [](TypeTree& t) { t.m_Version = 2; }},
        {"nested version", false, [](TypeTree& t) { Child(Child(t, 1), 3).m_Version = 3; }},
        {"0x4000 added on a leaf", false, [](TypeTree& t) { Child(Child(t, 1), 0).m_MetaFlag |= 0x4000; }},
        {"0x4000 removed from a leaf", false, [](TypeTree& t) { Child(t, 2).m_MetaFlag &= ~0x4000; }},
        {"byte size", false, [](TypeTree& t) { Child(t, 2).m_ByteSize = 4; }},
        {"name of equal length", false, [](TypeTree& t) { Child(t, 2).m_Name = "m_Enabler"; }},
        {"name prefix", false, [](TypeTree& t) { Child(t, 2).m_Name = "m_Enable"; }},
        {"type name", false, [](TypeTree& t) { Child(Child(t, 1), 0).m_Type = "double"; }},
        {"extra child", false, [](TypeTree& t) { AddChild(t, "m_More", "int", 4); }},
        {"missing grandchild", false, [](TypeTree& t) { Child(t, 1).m_Children.pop_back(); }},
        {"children swapped", false, [](TypeTree& t) { t.m_Children.splice(t.m_Children.begin(), t.m_Children, std::next(t.m_Children.begin())); }},
    };
    TypeTree sample;
    BuildSample(sample);
    for (const auto& c : cases)
    {
        TypeTree changed;
        // Each case starts from a fresh copy, so edits do not add up and exactly one difference is
        // tested at a time.
        changed = sample;
        c.apply(changed);
        EXPECT_EQ(c.compatible, IsStreamedBinaryCompatbile(sample, changed)) << c.change;
        // The same pair is compared the other way round, because the answer must not depend on
        // which tree comes first. An extra child on one side is a missing child on the other.
        EXPECT_EQ(c.compatible, IsStreamedBinaryCompatbile(changed, sample)) << c.change;
    }
}

TEST(TypeTree, FindAttributeByDottedPath)
{
    TypeTree sample;
    BuildSample(sample);
    const struct
    {
        const char* path;
        // Points into the sample itself, so a lookup must return that very node and not an equal
        // one. This tells the two m_Dup children apart.
        const TypeTree* expected;
    } cases[] = {
        {"m_Color.r", &Child(Child(sample, 1), 0)},
        {"m_Color.a", &Child(Child(sample, 1), 3)},
        {"m_Color", &Child(sample, 1)},
        {"m_Enabled", &Child(sample, 2)},
        {"m_Color.x", nullptr},
        {"m_Col", nullptr},
        {"m_Color.r.z", nullptr},
        {"m_Color.", nullptr},
        {".m_Color", nullptr},
        {"", nullptr},
        {"Base", nullptr},
        {"m_Items.0", nullptr},
        {"m_Items.Array.data.id", &Child(Child(Child(Child(sample, 3), 0), 1), 0)},
        // The first child of a name wins.
        {"m_Dup", &Child(sample, 4)},
    };
    // A path begins below the starting node, so "Base", the root's own name, finds nothing. Each
    // part must match a whole name: "m_Col" does not find m_Color. Array levels are ordinary nodes
    // that have to be spelled out, as in "m_Items.Array.data.id", while an element number such as
    // 0 matches nothing.
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, FindAttributeInTypeTreeNoArrays(sample, c.path)) << '"' << c.path << '"';

    // The search starts at the given node.
    EXPECT_EQ(&Child(Child(sample, 1), 1), FindAttributeInTypeTreeNoArrays(Child(sample, 1), "g"));
    // From m_Color the path must be relative, so naming m_Color again fails.
    EXPECT_EQ(nullptr, FindAttributeInTypeTreeNoArrays(Child(sample, 1), "m_Color.g"));
}

namespace
{
// Lists its fields in stream order through Transfer, which works with whatever transfer type it is
// given. Align follows the bool because that takes a single byte and the colour after it should
// start on an aligned position.
struct Tinted
{
    static const char* GetTypeString() { return "Tinted"; }
    static constexpr bool kMightContainPPtr = false;
    bool m_Enabled = true;
    ColorRGBAf m_Color;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Enabled, "m_Enabled");
        transfer.Align();
        transfer.Transfer(m_Color, "m_Color");
    }
};
} // namespace

TEST(TypeTree, FoundFieldTellsWhereItLivesInTheObject)
{
    Tinted object;
    TypeTree tree;
    // The proxy is given the object's address and size along with the tree, so the nodes can
    // record where each field lives.
    ProxyTransfer proxy(tree, 0, &object, int(sizeof(object)));
    proxy.Transfer(object, "Base");

    const TypeTree* green = FindAttributeInTypeTreeNoArrays(tree, "m_Color.g");
    ASSERT_NE(nullptr, green);
    EXPECT_EQ("float", std::string(green->m_Type.c_str()));
    // The node points straight into the object and is therefore usable only while the object
    // exists. The offset checked next is the same place, counted from the object's start.
    EXPECT_EQ(&object.m_Color.g, green->m_DirectPtr);
    EXPECT_EQ(int(reinterpret_cast<char*>(&object.m_Color.g) - reinterpret_cast<char*>(&object)), green->m_ByteOffset);
    EXPECT_EQ(nullptr, FindAttributeInTypeTreeNoArrays(tree, "m_Color.x"));
}

TEST(TypeTree, CopyReparentsEveryLevelAndKeepsTheTargetsPlace)
{
    TypeTree sample;
    BuildSample(sample);
    TypeTree owner;
    TypeTree& target = AddChild(owner, "slot", "Slot", 8);
    target.m_ByteOffset = 24;
    target.m_DirectPtr = &owner;
    // Gives the target a subtree two levels deep, which the assignment has to replace completely.
    AddChild(AddChild(target, "old", "Old", 4), "gone", "int", 4);

    // Assignment takes over name, type, flags and children, but father, byte offset and direct
    // pointer stay those of the target, since they describe its own place.
    target = sample;
    EXPECT_EQ(&owner, target.m_Father);
    EXPECT_EQ(24, target.m_ByteOffset);
    EXPECT_EQ(&owner, target.m_DirectPtr);
    EXPECT_EQ("Base", std::string(target.m_Name.c_str()));
    // The trees still match although the target kept offset 24, because offsets do not count in
    // the comparison.
    EXPECT_TRUE(IsStreamedBinaryCompatbile(sample, target));

    // A std::function captured by reference lets the lambda call itself. It checks each child
    // against the node that holds it, down to the leaves.
    std::function<void(const TypeTree&)> checkFathers = [&](const TypeTree& node) {
        for (const TypeTree& child : node.m_Children)
        {
            EXPECT_EQ(&node, child.m_Father) << child.m_Name.c_str();
            checkFathers(child);
        }
    };
    checkFathers(target);
    // Nothing points back into the source.
    EXPECT_NE(&Child(sample, 1), Child(Child(target, 1), 0).m_Father);
}
