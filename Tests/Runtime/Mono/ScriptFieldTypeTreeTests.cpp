// The type-tree pass over script fields: the whole tree of a script component, addresses of value
// fields, and the type name of references to classes with long names.

#include <sstream>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptFieldSerialization.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Runtime/Mono/MonoTestSupport.h"
#include "Tests/Runtime/Mono/ScriptFieldTestClasses.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tests/Support/TestScripting.h"

namespace
{
using namespace FieldTests;
// The alias adds nothing to MonoTest; TEST_F takes the suite name from it, so these tests are
// listed under their own name.
typedef MonoTest ScriptFieldTypeTreeTest;

// One line per node: depth, type, name, byte size, meta flags (hex), version when not 1, "[]" for
// array nodes.
void DumpTree(const TypeTree& node, int depth, std::ostringstream& out)
{
    // Sizes are printed in decimal and only the flags in hex. The switch back to dec matters
    // because the recursion shares one stream: left in hex, a child's size of -1 would come out as
    // ffffffff.
    out << std::string(size_t(depth) * 2, ' ') << node.m_Type << ' ' << node.m_Name << ' ' << node.m_ByteSize << " 0x" << std::hex
        << node.m_MetaFlag << std::dec;
    if (node.m_Version != 1)
        out << " v" << node.m_Version;
    if (node.m_IsArray)
        out << " []";
    out << '\n';
    // Children follow their parent in stored order, so the dump also checks the order of the
    // fields.
    for (const TypeTree& child : node.m_Children)
        DumpTree(child, depth + 1, out);
}

TEST_F(ScriptFieldTypeTreeTest, TheTreeOfAScriptComponent)
{
    Quarn::GameObject& go = NewGameObject("S");
    LogCapture capture;
    MonoBehaviour& component = *static_cast<MonoBehaviour*>(AddComponent(go, ClassID_MonoBehaviour, ScriptClassOf(Scored::StaticClass())));
    Ref<Scored> instance(reinterpret_cast<Scored*>(component.GetInstance()));
    // The array has no elements, yet the expected tree still describes its element type: the
    // ColorRGBA node comes from the field's declaration and not from a value.
    instance->colors = Array<QuarnEngine::Color32>::New(0);
    TypeTree tree;
    GenerateTypeTree(component, &tree);

    std::ostringstream dump;
    DumpTree(tree, 0, dump);
    // A size of -1 marks a node of variable length and the nodes above it; fixed nodes carry their
    // sum, such as 8 for a reference made of two 4-byte ints. The component's own reference is
    // typed PPtr<GameObject>, the script field's has a dollar sign: PPtr<$GameObject>.
    EXPECT_EQ(dump.str(), "MonoBehaviour Base -1 0x8000\n"
                          "  PPtr<GameObject> m_GameObject 8 0x10041\n"
                          "    int m_FileID 4 0x10041\n"
                          "    int m_PathID 4 0x10041\n"
                          "  UInt8 m_Enabled 1 0x4101\n"
                          "  PPtr<MonoScript> m_Script 8 0x0\n"
                          "    int m_FileID 4 0x1\n"
                          "    int m_PathID 4 0x1\n"
                          "  string m_Name -1 0x8001\n"
                          "    Array Array -1 0x4001 []\n"
                          "      int size 4 0x1\n"
                          "      char data 1 0x1\n"
                          "  UInt8 flag 1 0x4900\n"
                          "  vector longs -1 0x800\n"
                          "    Array Array -1 0x800 []\n"
                          "      int size 4 0x800\n"
                          "      SInt64 data 8 0x800\n"
                          "  BaseData datas -1 0x800\n"
                          "    Array Array -1 0x800 []\n"
                          "      int size 4 0x800\n"
                          "      Generic Mono data 4 0x800\n"
                          "        int a 4 0x800\n"
                          "  vector names -1 0x8800\n"
                          "    Array Array -1 0x8800 []\n"
                          "      int size 4 0x800\n"
                          "      string data -1 0x8800\n"
                          "        Array Array -1 0x4801 []\n"
                          "          int size 4 0x801\n"
                          "          char data 1 0x801\n"
                          "  PPtr<$GameObject> owner 8 0x800\n"
                          "    int m_FileID 4 0x801\n"
                          "    int m_PathID 4 0x801\n"
                          "  vector colors -1 0x800\n"
                          "    Array Array -1 0x800 []\n"
                          "      int size 4 0x800\n"
                          "      ColorRGBA data 4 0x800 v2\n"
                          "        unsigned int rgba 4 0x801\n"
                          "  int score 4 0x800\n");
    // The bool lies in the script object; the long-based enum is left out with its error, reported
    // by each of the four queues the class's cache builds.
    const TypeTree* flag = FindAttributeInTypeTreeNoArrays(tree, "flag");
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(flag->m_DirectPtr, static_cast<void*>(&instance->flag));
    // Each() also passes on an empty list, so the count below is what proves that the error was
    // reported at all.
    EXPECT_THAT(capture.Messages(),
                ::testing::Each("Unsupported enum type 'FieldTests.LongEnum' used for field 'wide' in class 'Scored'"));
    EXPECT_EQ(capture.Messages().size(), 4u);
}

// The tree of a bare script object under a root node of the test's own.
TypeTree DescribeObject(ScriptingObject* object, ScriptingClass* klass)
{
    // The nodes keep raw addresses into `object` in m_DirectPtr, so the returned tree's pointers
    // are good only while the caller keeps the object alive.
    TypeTree tree;
    ProxyTransfer proxy(tree, 0, nullptr, 0);
    // The root has to be open before the fields are transferred, as they become children of the
    // node that is open at that time. It gets a null address because it stands for no field.
    proxy.BeginTransfer("Base", scripting_class_get_name(klass), nullptr, kNoTransferFlags);
    TransferScriptingObject(proxy, object, klass, nullptr);
    proxy.EndTransfer();
    return tree;
}

// Describing is not read-only: a node for a field of the nested object needs an address, so a null
// nested object is created on the way. A null collection has no such need and stays null, as the
// last check shows.
TEST_F(ScriptFieldTypeTreeTest, DescribingALiveObjectFillsItsNullNestedObject)
{
    Ref<AllKinds> object = New<AllKinds>();
    TypeTree tree = DescribeObject(reinterpret_cast<ScriptingObject*>(object.GetObject()), ScriptClassOf(AllKinds::StaticClass()));
    // The path is dotted, one name per level: field b inside field nested.
    const TypeTree* nested = FindAttributeInTypeTreeNoArrays(tree, "nested.b");
    ASSERT_NE(nested, nullptr);
    // Checked before the next line reads through the pointer, so a missing object fails the test
    // and does not crash it.
    ASSERT_NE(object->nested, nullptr);
    EXPECT_EQ(nested->m_DirectPtr, static_cast<void*>(&object->nested->b));
    EXPECT_EQ(object->none, nullptr);
}

TEST_F(ScriptFieldTypeTreeTest, AReferenceTypeNameTakesAClassNameOfAnyLength)
{
    const std::string name = scripting_class_get_name(ScriptClassOf(AScriptComponentClassWhoseNameRunsOnAndOnWellPastTheOneHundredAndTwentyEightBytesThatTheReferenceTypeNameBufferOnceHeldForItsNode::StaticClass()));
    // Guards the test itself: were the class renamed to something of 128 bytes or less, the checks
    // below would pass without trying a long name.
    ASSERT_GT(name.size(), 128u);
    Ref<PointsAtLongName> object = New<PointsAtLongName>();
    TypeTree tree =
        DescribeObject(reinterpret_cast<ScriptingObject*>(object.GetObject()), ScriptClassOf(PointsAtLongName::StaticClass()));
    // front() on an empty list is undefined, so the count must stop the test first.
    ASSERT_EQ(tree.m_Children.size(), 1u);
    EXPECT_EQ(tree.m_Children.front().m_Type, ("PPtr<$" + name + ">").c_str());
    // The length of the type name has no bearing on the data: two ints of 4 bytes.
    EXPECT_EQ(tree.m_Children.front().m_ByteSize, 8);
}
} // namespace
