/*
 * Pins the type trees that ProxyTransfer builds when an object's Transfer method is run against
 * it: node order, types, sizes, indices, meta flags, versions and byte offsets. Small structures
 * declare the fields, a helper runs the proxy over one of them, and a recursive walk flattens the
 * resulting tree to text lines that are compared with literal expectations. Later tests look at
 * flags alone, or read nodes directly for what the text omits, such as versions. The last one
 * copies a finished tree and compares both.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Runtime/Serialize/SerializeMathTypes.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Runtime/Serialize/SerializeTestTypes.h"

namespace
{
// Where a member lies inside its structure (offsetof is not defined for these types).
template<class S, class M>
size_t OffsetOf(M S::*member)
{
    // A real object is needed because the member's address is taken from it, so S must be
    // default-constructible. Being static, it is built once for each pair of S and M.
    static S object;
    return size_t(reinterpret_cast<const char*>(&(object.*member)) - reinterpret_cast<const char*>(&object));
}

// Flattens a tree into "depth name type size index meta offset" lines for whole-tree comparisons.
void Describe(const TypeTree& node, int depth, std::vector<std::string>& out)
{
    char line[256];
    // The %*s with an empty string prints depth * 2 spaces, so a node at depth 2 is indented by
    // four. Text beyond 255 characters would be cut.
    snprintf(line, sizeof(line), "%*s%s %s size=%d index=%d array=%d meta=0x%x offset=%d", depth * 2, "",
             node.m_Name.c_str(), node.m_Type.c_str(), node.m_ByteSize, node.m_Index, node.m_IsArray, unsigned(node.m_MetaFlag),
             node.m_ByteOffset);
    out.push_back(line);
    for (const TypeTree& child : node.m_Children)
    {
        // Checked during the walk, so a test that uses Describe also proves the parent links,
        // including those of a copied tree.
        EXPECT_EQ(&node, child.m_Father) << child.m_Name;
        Describe(child, depth + 1, out);
    }
}

template<class T>
std::vector<std::string> TreeOf(T& object, int flags = 0, int version = 1)
{
    TypeTree tree;
    ProxyTransfer proxy(tree, flags, &object, int(sizeof(T)));
    // The root is opened by hand instead of through proxy.Transfer because SetVersion acts on the
    // node that is open: it has to fall between BeginTransfer and EndTransfer. The object's own
    // Transfer then adds the fields under that root.
    proxy.BeginTransfer("Base", T::GetTypeString(), reinterpret_cast<char*>(&object), kNoTransferFlags);
    if (version != 1)
        proxy.SetVersion(version);
    object.Transfer(proxy);
    proxy.EndTransfer();
    std::vector<std::string> lines;
    Describe(tree, 0, lines);
    return lines;
}

// Holds only fixed-size members, one of them nested, so the root gets a definite size.
struct FixedFields
{
    static const char* GetTypeString() { return "FixedFields"; }
    static constexpr bool kMightContainPPtr = false;
    int32_t a = 0;
    float b = 0;
    Vector3 position;
    double d = 0;
    template<class T> void Transfer(T& transfer)
    {
        transfer.Transfer(a, "a");
        transfer.Transfer(b, "b");
        transfer.Transfer(position, "position");
        transfer.Transfer(d, "d");
    }
};

// A string between two ints: the one variable member turns the whole structure's size into -1,
// while numbering and offsets carry on after it.
struct WithString
{
    static const char* GetTypeString() { return "WithString"; }
    static constexpr bool kMightContainPPtr = false;
    int32_t a = 0;
    std::string m_Name;
    int32_t b = 0;
    template<class T> void Transfer(T& transfer)
    {
        transfer.Transfer(a, "a");
        transfer.Transfer(m_Name, "m_Name", kHideInEditorMask);
        transfer.Transfer(b, "b");
    }
};

// The order of the fields matters here: the second Align must directly follow m_Layer, since it
// marks the field transferred last.
struct FlagsAndAlign
{
    static const char* GetTypeString() { return "FlagsAndAlign"; }
    static constexpr bool kMightContainPPtr = false;
    bool enabled = false;
    uint8_t layer = 0;
    Vector3 inner;
    int32_t debugValue = 0;
    int32_t last = 0;
    template<class T> void Transfer(T& transfer)
    {
        transfer.Align(); // before any field: marks nothing
        transfer.Transfer(enabled, "m_Enabled", kHideInEditorMask | kDisplaysCheckBoxMask);
        transfer.Transfer(layer, "m_Layer");
        transfer.Align();
        transfer.Transfer(inner, "m_Inner", kNotEditableMask);
        transfer.Transfer(debugValue, "m_Debug", kDebugPropertyMask);
        transfer.Transfer(last, "m_Last");
    }
};

// Covers a vector of fixed-size elements, a map whose pairs contain a string, and a raw block, so
// that arrays nest inside arrays.
struct Containers
{
    static const char* GetTypeString() { return "Containers"; }
    static constexpr bool kMightContainPPtr = false;
    std::vector<float> values;
    std::map<int32_t, std::string> table;
    Typeless raw;
    template<class T> void Transfer(T& transfer)
    {
        transfer.Transfer(values, "values");
        transfer.Transfer(table, "table");
        transfer.Transfer(raw, "raw");
    }
};
}

TEST(ProxyTransfer, FixedSizeFieldsSumAndCarryTheirOffsets)
{
    FixedFields object;
    // Stored sizes add up to 4 + 4 + 12 + 8 = 28, whatever padding the compiler puts in front of
    // the double. The offsets, by contrast, describe the object in memory, which is why they are
    // computed here and not written down.
    EXPECT_THAT(TreeOf(object), testing::ElementsAre(
        "Base FixedFields size=28 index=0 array=0 meta=0x0 offset=0",
        "  a int size=4 index=1 array=0 meta=0x0 offset=" + std::to_string(OffsetOf(&FixedFields::a)),
        "  b float size=4 index=2 array=0 meta=0x0 offset=" + std::to_string(OffsetOf(&FixedFields::b)),
        "  position Vector3f size=12 index=3 array=0 meta=0x0 offset=" + std::to_string(OffsetOf(&FixedFields::position)),
        "    x float size=4 index=4 array=0 meta=0x0 offset=" + std::to_string(OffsetOf(&FixedFields::position) + OffsetOf(&Vector3::x)),
        "    y float size=4 index=5 array=0 meta=0x0 offset=" + std::to_string(OffsetOf(&FixedFields::position) + OffsetOf(&Vector3::y)),
        "    z float size=4 index=6 array=0 meta=0x0 offset=" + std::to_string(OffsetOf(&FixedFields::position) + OffsetOf(&Vector3::z)),
        "  d double size=8 index=7 array=0 meta=0x0 offset=" + std::to_string(OffsetOf(&FixedFields::d))));
}

TEST(ProxyTransfer, HiddenNameStringMakesTheClassVariable)
{
    WithString object;
    std::vector<std::string> tree = TreeOf(object);
    // The 0x8001 on m_Name is its own hide flag 0x1 plus 0x8000, which says that something below
    // it is aligned. The Array node carries the alignment mark 0x4000 itself, and the root gets
    // only 0x8000. The hide flag goes down to size and data; 0x4000 and 0x8000 do not. Nodes from
    // Array downward have offset -1, as they have no fixed place in the object.
    EXPECT_THAT(tree, testing::ElementsAre(
        "Base WithString size=-1 index=0 array=0 meta=0x8000 offset=0",
        "  a int size=4 index=1 array=0 meta=0x0 offset=" + std::to_string(OffsetOf(&WithString::a)),
        "  m_Name string size=-1 index=2 array=0 meta=0x8001 offset=" + std::to_string(OffsetOf(&WithString::m_Name)),
        "    Array Array size=-1 index=3 array=1 meta=0x4001 offset=-1",
        "      size int size=4 index=4 array=0 meta=0x1 offset=-1",
        "      data char size=1 index=5 array=0 meta=0x1 offset=-1",
        "  b int size=4 index=6 array=0 meta=0x0 offset=" + std::to_string(OffsetOf(&WithString::b))));
}

TEST(ProxyTransfer, MetaFlagsInheritDownwardAndAlignmentMarksPropagateUpward)
{
    FlagsAndAlign object;
    // Sizes add up to 1 + 1 + 12 + 4 + 4 = 22: the Align after m_Layer sets 0x4000 on that node
    // but adds no bytes to the total. The 0x101 on m_Enabled is its two flags together. m_Inner
    // passes 0x10 down to x, y and z, whereas the 0x8000 on the root reports the aligned m_Layer
    // and reaches no other field.
    EXPECT_THAT(TreeOf(object), testing::ElementsAre(
        "Base FlagsAndAlign size=22 index=0 array=0 meta=0x8000 offset=0",
        "  m_Enabled bool size=1 index=1 array=0 meta=0x101 offset=" + std::to_string(OffsetOf(&FlagsAndAlign::enabled)),
        "  m_Layer UInt8 size=1 index=2 array=0 meta=0x4000 offset=" + std::to_string(OffsetOf(&FlagsAndAlign::layer)),
        "  m_Inner Vector3f size=12 index=3 array=0 meta=0x10 offset=" + std::to_string(OffsetOf(&FlagsAndAlign::inner)),
        "    x float size=4 index=4 array=0 meta=0x10 offset=" + std::to_string(OffsetOf(&FlagsAndAlign::inner)),
        "    y float size=4 index=5 array=0 meta=0x10 offset=" + std::to_string(OffsetOf(&FlagsAndAlign::inner) + 4),
        "    z float size=4 index=6 array=0 meta=0x10 offset=" + std::to_string(OffsetOf(&FlagsAndAlign::inner) + 8),
        "  m_Debug int size=4 index=7 array=0 meta=0x1000 offset=" + std::to_string(OffsetOf(&FlagsAndAlign::debugValue)),
        "  m_Last int size=4 index=8 array=0 meta=0x0 offset=" + std::to_string(OffsetOf(&FlagsAndAlign::last))));
}

TEST(ProxyTransfer, DebugFieldsAreLeftUnnumberedOnRequest)
{
    FlagsAndAlign object;
    std::vector<std::string> tree = TreeOf(object, kIgnoreDebugPropertiesForIndex);
    // The debug node stays in the tree at position 7 but gets index -1 and uses up no number, so
    // m_Last has index 7 instead of 8. From there on, position and index differ.
    EXPECT_EQ("  m_Debug int size=4 index=-1 array=0 meta=0x1000 offset=" + std::to_string(OffsetOf(&FlagsAndAlign::debugValue)), tree[7]);
    EXPECT_EQ("  m_Last int size=4 index=7 array=0 meta=0x0 offset=" + std::to_string(OffsetOf(&FlagsAndAlign::last)), tree[8]);
}

TEST(ProxyTransfer, ArraysMapsAndTypelessData)
{
    Containers object;
    // The vector and the map each hold one Array node, whose children are a size and a data node.
    // Both containers are empty here, so data describes the element type, not a stored element.
    // The string in the map's pair puts 0x8000 on the nodes above it up to the root, while values
    // has nothing aligned below it and stays 0x0. In raw, the bytes have offset -1, but after has
    // a real one: that of raw plus its own place in Typeless.
    EXPECT_THAT(TreeOf(object, 0, 3), testing::ElementsAre(
        "Base Containers size=-1 index=0 array=0 meta=0x8000 offset=0",
        "  values vector size=-1 index=1 array=0 meta=0x0 offset=" + std::to_string(OffsetOf(&Containers::values)),
        "    Array Array size=-1 index=2 array=1 meta=0x0 offset=-1",
        "      size int size=4 index=3 array=0 meta=0x0 offset=-1",
        "      data float size=4 index=4 array=0 meta=0x0 offset=-1",
        "  table map size=-1 index=5 array=0 meta=0x8000 offset=" + std::to_string(OffsetOf(&Containers::table)),
        "    Array Array size=-1 index=6 array=1 meta=0x8000 offset=-1",
        "      size int size=4 index=7 array=0 meta=0x0 offset=-1",
        "      data pair size=-1 index=8 array=0 meta=0x8000 offset=-1",
        "        first int size=4 index=9 array=0 meta=0x0 offset=-1",
        "        second string size=-1 index=10 array=0 meta=0x8000 offset=-1",
        "          Array Array size=-1 index=11 array=1 meta=0x4001 offset=-1",
        "            size int size=4 index=12 array=0 meta=0x1 offset=-1",
        "            data char size=1 index=13 array=0 meta=0x1 offset=-1",
        "  raw Typeless size=-1 index=14 array=0 meta=0x8000 offset=" + std::to_string(OffsetOf(&Containers::raw)),
        "    data TypelessData size=-1 index=15 array=1 meta=0x4000 offset=-1",
        "      size int size=4 index=16 array=0 meta=0x0 offset=-1",
        "      data UInt8 size=1 index=17 array=0 meta=0x0 offset=-1",
        "    after int size=4 index=18 array=0 meta=0x0 offset=" + std::to_string(OffsetOf(&Containers::raw) + OffsetOf(&Typeless::after))));
}

namespace
{
struct ColourField
{
    static const char* GetTypeString() { return "ColourField"; }
    static constexpr bool kMightContainPPtr = false;
    ColorRGBA32 color;
    template<class T> void Transfer(T& transfer) { transfer.Transfer(color, "m_Color"); }
};
} // namespace

// The 32-bit colour is one hidden word under a node of version 2, wherever it is stored.
TEST(ProxyTransfer, ThirtyTwoBitColourIsOneHiddenWordOfVersionTwo)
{
    ColourField object;
    EXPECT_THAT(TreeOf(object), ::testing::ElementsAre("Base ColourField size=4 index=0 array=0 meta=0x0 offset=0",
                                                       "  m_Color ColorRGBA size=4 index=1 array=0 meta=0x0 offset=0",
                                                       "    rgba unsigned int size=4 index=2 array=0 meta=0x1 offset=0"));
    // Describe leaves versions out, so the tree is built a second time and kept, to read m_Version
    // from the colour node.
    TypeTree tree;
    ProxyTransfer proxy(tree, 0, &object, int(sizeof(object)));
    proxy.BeginTransfer("Base", "ColourField", reinterpret_cast<char*>(&object), kNoTransferFlags);
    object.Transfer(proxy);
    proxy.EndTransfer();
    EXPECT_EQ(2, tree.m_Children.front().m_Version);
}

namespace
{
// Wraps a type in a structure with one field flagged 0x10, so the expected flags show what comes
// from the field and what the type adds.
template<class T>
struct OneField
{
    static const char* GetTypeString() { return "OneField"; }
    static constexpr bool kMightContainPPtr = false;
    T value{};
    template<class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.Transfer(value, "m_Value", kNotEditableMask); }
};

// Every node below the root as "path type meta".
void DescribeFlags(const TypeTree& node, const std::string& parent, std::vector<std::string>& out)
{
    // The root itself is skipped and paths start at its children, so parent is empty on the outer
    // call and the first name gets no leading slash. A deeper node comes out as, for example,
    // m_Value/m_Center/x.
    for (const TypeTree& child : node.m_Children)
    {
        const std::string path = parent.empty() ? child.m_Name.c_str() : parent + "/" + child.m_Name.c_str();
        char flags[16];
        snprintf(flags, sizeof(flags), "0x%x", unsigned(child.m_MetaFlag));
        out.push_back(path + " " + child.m_Type.c_str() + " " + flags);
        DescribeFlags(child, path, out);
    }
}

template<class T>
std::vector<std::string> FieldFlags()
{
    OneField<T> object;
    TypeTree tree;
    ProxyTransfer proxy(tree, 0, &object, int(sizeof(object)));
    // There is no version to set here, so proxy.Transfer can open and close the root on its own.
    // The local tree is turned into strings before it goes out of scope.
    proxy.Transfer(object, "Base");
    std::vector<std::string> lines;
    DescribeFlags(tree, "", lines);
    return lines;
}
} // namespace

// The vector, rotation and float colour types mark their own node as a small value type (0x200000)
// wherever they are stored, on top of the field's flags; their members inherit it. A box marks its
// two vectors, not itself; rectangles, matrices and the 32-bit colour carry no mark.
TEST(ProxyTransfer, SmallValueTypesMarkTheirOwnNode)
{
    // The lines are computed while the table is built; the loop below compares them and prints the
    // label on a mismatch. 0x200010 is the type's mark 0x200000 with the field's 0x10, and the
    // extra 0x1 in 0x200011 is the hide flag on the colour's components. In the array case the
    // mark first appears at data, since it belongs to the element type and not to the vector.
    const struct
    {
        const char* label;
        std::vector<std::string> lines;
        std::vector<std::string> expected;
    } cases[] = {
        {"Vector2f", FieldFlags<Vector2f>(), {"m_Value Vector2f 0x200010", "m_Value/x float 0x200010", "m_Value/y float 0x200010"}},
        {"Vector3f", FieldFlags<Vector3f>(),
         {"m_Value Vector3f 0x200010", "m_Value/x float 0x200010", "m_Value/y float 0x200010", "m_Value/z float 0x200010"}},
        {"Vector4f", FieldFlags<Vector4f>(),
         {"m_Value Vector4f 0x200010", "m_Value/x float 0x200010", "m_Value/y float 0x200010", "m_Value/z float 0x200010",
          "m_Value/w float 0x200010"}},
        {"Quaternionf", FieldFlags<Quaternionf>(),
         {"m_Value Quaternionf 0x200010", "m_Value/x float 0x200010", "m_Value/y float 0x200010", "m_Value/z float 0x200010",
          "m_Value/w float 0x200010"}},
        {"AABB", FieldFlags<AABB>(),
         {"m_Value AABB 0x10", "m_Value/m_Center Vector3f 0x200010", "m_Value/m_Center/x float 0x200010",
          "m_Value/m_Center/y float 0x200010", "m_Value/m_Center/z float 0x200010", "m_Value/m_Extent Vector3f 0x200010",
          "m_Value/m_Extent/x float 0x200010", "m_Value/m_Extent/y float 0x200010", "m_Value/m_Extent/z float 0x200010"}},
        {"ColorRGBAf", FieldFlags<ColorRGBAf>(),
         {"m_Value ColorRGBA 0x200010", "m_Value/r float 0x200011", "m_Value/g float 0x200011", "m_Value/b float 0x200011",
          "m_Value/a float 0x200011"}},
        {"array element", FieldFlags<std::vector<Vector2f> >(),
         {"m_Value vector 0x10", "m_Value/Array Array 0x10", "m_Value/Array/size int 0x10", "m_Value/Array/data Vector2f 0x200010",
          "m_Value/Array/data/x float 0x200010", "m_Value/Array/data/y float 0x200010"}},
        {"Rectf", FieldFlags<Rectf>(),
         {"m_Value Rectf 0x10", "m_Value/x float 0x10", "m_Value/y float 0x10", "m_Value/width float 0x10", "m_Value/height float 0x10"}},
        {"ColorRGBA32", FieldFlags<ColorRGBA32>(), {"m_Value ColorRGBA 0x10", "m_Value/rgba unsigned int 0x11"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, c.lines) << c.label;

    // One node for the matrix plus 16 elements make 17. The space in the pattern forces the whole
    // flag value to be 0x10, so a mark on any node would fail the test.
    const std::vector<std::string> matrix = FieldFlags<Matrix4x4f>();
    ASSERT_EQ(17u, matrix.size());
    for (const std::string& line : matrix)
        EXPECT_THAT(line, ::testing::EndsWith(" 0x10"));
}

namespace
{
struct MatrixField
{
    static const char* GetTypeString() { return "MatrixField"; }
    static constexpr bool kMightContainPPtr = false;
    Matrix4x4f matrix;
    template<class T> void Transfer(T& transfer) { transfer.Transfer(matrix, "m_Matrix"); }
};
} // namespace

// The matrix is described row by row ("e00", "e01", ...), each element at its column-major offset.
TEST(ProxyTransfer, MatrixElementsComeRowByRowAtTheirStorageOffsets)
{
    MatrixField object;
    // The element in row R and column C lies at (C * 4 + R) * 4 bytes: e01 at 16, e10 at 4, e33 at
    // (12 + 3) * 4 = 60. Its line is 2 + R * 4 + C, after the root and the matrix node, so e10 is
    // tree[6]. Mixing up rows and columns would keep the names and swap these offsets.
    std::vector<std::string> tree = TreeOf(object);
    ASSERT_EQ(18u, tree.size());
    EXPECT_EQ("  m_Matrix Matrix4x4f size=64 index=1 array=0 meta=0x0 offset=0", tree[1]);
    EXPECT_EQ("    e00 float size=4 index=2 array=0 meta=0x0 offset=0", tree[2]);
    EXPECT_EQ("    e01 float size=4 index=3 array=0 meta=0x0 offset=16", tree[3]);
    EXPECT_EQ("    e03 float size=4 index=5 array=0 meta=0x0 offset=48", tree[5]);
    EXPECT_EQ("    e10 float size=4 index=6 array=0 meta=0x0 offset=4", tree[6]);
    EXPECT_EQ("    e33 float size=4 index=17 array=0 meta=0x0 offset=60", tree[17]);
}

TEST(ProxyTransfer, VersionIsRecordedOnTheOpenNode)
{
    TypeTree tree;
    FixedFields object;
    ProxyTransfer proxy(tree, 0, &object, int(sizeof(object)));
    proxy.BeginTransfer("Base", "FixedFields", reinterpret_cast<char*>(&object), kNoTransferFlags);
    // Applies to the root because that is the only node open; the children are opened later and
    // keep version 1.
    proxy.SetVersion(4);
    object.Transfer(proxy);
    proxy.EndTransfer();
    EXPECT_EQ(4, tree.m_Version);
    EXPECT_EQ(1, tree.m_Children.front().m_Version);
    EXPECT_EQ(nullptr, tree.m_Father);
    EXPECT_EQ(&object, tree.m_DirectPtr);
}

TEST(TypeTree, AssignmentCopiesChildrenAndReparentsThem)
{
    WithString object;
    TypeTree source;
    ProxyTransfer proxy(source, 0, &object, int(sizeof(object)));
    proxy.Transfer(object, "Base");

    TypeTree target;
    // The target starts with an offset and five children so that the assignment has something to
    // keep and something to discard: the offset stays 12, while the five children give way to the
    // source's three.
    target.m_ByteOffset = 12;
    target.m_Children.resize(5);
    target = source;
    EXPECT_EQ(12, target.m_ByteOffset);
    EXPECT_EQ(source.m_Children.size(), target.m_Children.size());
    std::vector<std::string> a, b;
    Describe(source, 0, a);
    // This walk also checks that the copied children name the target's nodes as their father, not
    // the source's.
    Describe(target, 0, b);
    EXPECT_EQ(a.size(), b.size());
    // Offsets are the one thing not copied: the target's nodes keep their own.
    for (size_t i = 0; i < a.size(); i++)
        EXPECT_EQ(a[i].substr(0, a[i].find(" offset=")), b[i].substr(0, b[i].find(" offset=")));
    // The target's children were given no offset by the copy, so the first one shows -1. The trees
    // still count as compatible, which shows that the comparison does not depend on offsets.
    EXPECT_NE(std::string::npos, b[1].find("offset=-1"));
    EXPECT_TRUE(IsStreamedBinaryCompatbile(source, target));
}
