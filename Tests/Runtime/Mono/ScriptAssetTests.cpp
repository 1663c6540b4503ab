// Text assets and script assets: stored forms, finding the class, run-time script lookups.

#include <cstring>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Runtime/Misc/BatchDelete.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Tests/Support/SceneBuilder.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingThreadAttach.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Runtime/Mono/MonoTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/StoredBytes.h"
#include "Tests/Support/TestScripting.h"

using ::testing::ElementsAre;
using namespace MonoTests;

namespace
{
// Checks the stored form of text and script assets, how a script asset finds its class and cache,
// and how run-time scripts are searched. The storage tests write an object, compare the bytes with
// a sequence built by hand, and read them into a second, fresh object. The class tests rely on the
// test assembly "Assembly-CSharp.dll" that the fixture provides, and follow a script from Init,
// which only names the class, to AwakeFromLoad, which looks it up.
typedef MonoTest ScriptAssetTest;

template<class T>
T& Make(int classID)
{
    // The cast is unchecked, so classID must be the id of T's own class.
    return *static_cast<T*>(Object::Produce(classID, 0, kMemBaseObject, kObjectCreateLocked));
}

// Flattens the tree depth first, each parent before its children, into one line per node with two
// spaces of indent per level. The "size" node under Base, m_ClassName and Array is at depth 3 and
// so starts with six spaces.
std::vector<std::string> Describe(const TypeTree& node, int depth = 0)
{
    std::vector<std::string> out;
    char line[160];
    // The "%*s" with an empty string prints only the indent. The mask clears bits 0x4000 and
    // 0x8000 of the meta flag, so the expected lines do not depend on them.
    snprintf(line, sizeof(line), "%*s%s %s v%d meta=0x%x", depth * 2, "", node.m_Name.c_str(), node.m_Type.c_str(),
             node.m_Version, unsigned(node.m_MetaFlag) & ~0xC000u);
    out.push_back(line);
    for (const TypeTree& child : node.m_Children)
        for (const std::string& l : Describe(child, depth + 1))
            out.push_back(l);
    return out;
}

TEST_F(ScriptAssetTest, TextAssetKeepsArbitraryBytesAndPadsToFour)
{
    struct Case
    {
        std::string content;
    };
    // The explicit length 5 keeps the embedded zeros, as a plain literal would end at the first
    // one. Five bytes need three of padding, eight need none, and the empty string checks a length
    // of zero.
    const Case cases[] = {{std::string("a\0b\0c", 5)}, {std::string("12345678")}, {std::string()}};
    for (const Case& c : cases)
    {
        // The size names the case, because the content itself may hold zero bytes.
        SCOPED_TRACE(c.content.size());
        TextAsset& text = Make<TextAsset>(ClassID_TextAsset);
        text.SetName("Notes");
        EXPECT_TRUE(text.SetScript(c.content));
        text.SetPathName("Assets/notes.txt");
        const dynamic_array<uint8_t> bytes = WrittenBytes(text);
        StoredBytes expected;
        expected.String("Notes").String(c.content).String("Assets/notes.txt");
        ASSERT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()),
                  std::vector<uint8_t>(expected.Bytes().begin(), expected.Bytes().end()));

        TextAsset& read = Make<TextAsset>(ClassID_TextAsset);
        ReadObjectFromVector(&read, bytes);
        EXPECT_EQ(read.GetScript(), c.content);
        EXPECT_EQ(read.GetScript().size(), c.content.size());
        EXPECT_EQ(read.GetPathName(), "Assets/notes.txt");
        EXPECT_EQ(read.GetScriptClassName(), "");
    }
}

TEST_F(ScriptAssetTest, ScriptAssetStoredFormLeavesTheTextOut)
{
    MonoScript& script = Make<MonoScript>(ClassID_MonoScript);
    script.SetName("Life");
    // The source text is passed in here but has no place in the expected bytes below, and the
    // object read back returns an empty script.
    script.Init("source text", "Life", "MonoTests", "Assembly-CSharp.dll", false);
    script.SetExecutionOrder(-5);
    const dynamic_array<uint8_t> bytes = WrittenBytes(script);
    StoredBytes expected;
    expected.String("Life").Int32(-5).UInt32(0).String("Life").String("MonoTests").String("Assembly-CSharp.dll").Byte(0);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), std::vector<uint8_t>(expected.Bytes().begin(), expected.Bytes().end()));

    TypeTree tree;
    GenerateTypeTree(script, &tree);
    // The nodes must come in the same order as the bytes above: name, execution order, properties
    // hash, class, namespace, assembly, editor flag.
    EXPECT_THAT(Describe(tree), ElementsAre("Base MonoScript v4 meta=0x0", "  m_Name string v1 meta=0x1", "    Array Array v1 meta=0x1",
                                            "      size int v1 meta=0x1", "      data char v1 meta=0x1",
                                            "  m_ExecutionOrder int v1 meta=0x10", "  m_PropertiesHash unsigned int v1 meta=0x10",
                                            "  m_ClassName string v1 meta=0x10", "    Array Array v1 meta=0x11",
                                            "      size int v1 meta=0x11", "      data char v1 meta=0x11",
                                            "  m_Namespace string v1 meta=0x10", "    Array Array v1 meta=0x11",
                                            "      size int v1 meta=0x11", "      data char v1 meta=0x11",
                                            "  m_AssemblyName string v1 meta=0x10", "    Array Array v1 meta=0x11",
                                            "      size int v1 meta=0x11", "      data char v1 meta=0x11",
                                            "  m_IsEditorScript bool v1 meta=0x1"));

    MonoScript& read = Make<MonoScript>(ClassID_MonoScript);
    ReadObjectFromVector(&read, bytes);
    // The stream carries only names. The class is looked up here, from the assembly, namespace and
    // class name just read.
    read.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(read.GetExecutionOrder(), -5);
    EXPECT_EQ(read.GetClass(), Life::StaticClass());
    EXPECT_EQ(read.GetScriptFullClassName(), "MonoTests.Life");
    EXPECT_EQ(read.GetScript(), "");
}

TEST_F(ScriptAssetTest, MissingClassIsReportedOnlyByItsUsers)
{
    MonoScript& script = Make<MonoScript>(ClassID_MonoScript);
    script.Init("", "Gone", "", "Assembly-CSharp.dll", false);
    // Init alone does not search for the class, so the type is still "no class information"; only
    // after the awake does it become "script missing".
    EXPECT_EQ(script.GetScriptType(), kScriptTypeNoClassInformation);
    LogCapture capture;
    script.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(script.GetClass(), nullptr);
    EXPECT_EQ(script.GetScriptType(), kScriptTypeScriptMissing);
    EXPECT_EQ(script.GetScriptFullClassName(), "Gone");
    // The same capture stays open for the component below, so the single message expected at the
    // end must come from the user of the script and not from the script's own awake.
    EXPECT_EQ(capture.EntryCount(), 0u);

    Quarn::GameObject& go = *CreateGameObject("Go", "Transform", nullptr);
    MonoBehaviour& user = AddComponentOfClass<MonoBehaviour>(go, ClassID_MonoBehaviour);
    user.SetScript(&script);
    EXPECT_EQ(user.GetScriptType(), kScriptTypeScriptMissing);
    EXPECT_EQ(user.GetInstance(), nullptr);
    EXPECT_THAT(capture.Messages(), ElementsAre("The referenced script on this Behaviour is missing!"));
}

TEST_F(ScriptAssetTest, ThreadedAwakeThenMainAwakeBuildsTheCacheOnce)
{
    MonoScript& script = Make<MonoScript>(ClassID_MonoScript);
    script.Init("", "Life", "MonoTests", "Assembly-CSharp.dll", false);
    std::thread loading([&] {
        // The loading thread must be attached to the scripting domain for as long as it works with
        // script classes.
        ScopedThreadAttach attach(scripting_domain_get());
        script.AwakeFromLoadThreaded();
    });
    // The join ensures that the threaded awake has finished before this thread reads the cache it
    // built.
    loading.join();
    MonoScriptCache* cache = script.GetScriptCache();
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->RefCount(), 2);
    script.AwakeFromLoad(AwakeFromLoadMode(kDidLoadFromDisk | kDidLoadThreaded));
    EXPECT_EQ(script.GetScriptCache(), cache);
    // The count must stay at 2 through both main-thread awakes; a higher value would mean that a
    // repeated awake kept an extra reference.
    EXPECT_EQ(cache->RefCount(), 2);
    // Without the flag the class is looked up again and finds the filed cache.
    script.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(script.GetScriptCache(), cache);
    EXPECT_EQ(cache->RefCount(), 2);
}

TEST_F(ScriptAssetTest, RunTimeScriptsAreFoundByClassAndByBareClassName)
{
    MonoScriptManager& scripts = GetScriptingManager().GetMonoScriptManager();
    MonoScript& options = CreateScriptAsset(Game::Options::StaticClass());
    EXPECT_EQ(options.GetScriptFullClassName(), "MonoTests.Game.Options");
    EXPECT_EQ(options.GetAssemblyName(), "Assembly-CSharp.dll");
    EXPECT_EQ(scripts.FindRuntimeScript("Options"), &options);
    // The search by name compares the bare class name only, so the full name finds nothing.
    EXPECT_EQ(scripts.FindRuntimeScript("MonoTests.Game.Options"), nullptr);
    EXPECT_EQ(scripts.FindRuntimeScript(Game::Options::StaticClass()), &options);
    // The cast selects the overload that takes a class; a null class gives a null result.
    EXPECT_EQ(scripts.FindRuntimeScript(static_cast<ScriptingClass*>(nullptr)), nullptr);

    // Two scripts of one class name: the lower instance id wins (run-time ids count down).
    MonoScript& later = Make<MonoScript>(ClassID_MonoScript);
    // The namespace differs, but the bare name "Options" is the same, so both scripts match the
    // search. The new one is found without an awake.
    later.Init("", "Options", "Other", "Assembly-CSharp.dll", false);
    // The next check depends on this order of ids, so a change in how ids are handed out stops the
    // test here.
    ASSERT_LT(later.GetInstanceID(), options.GetInstanceID());
    EXPECT_EQ(scripts.FindRuntimeScript("Options"), &later);

    // A destroyed script's entry goes at the next search that passes it.
    const size_t entries = scripts.GetRuntimeScripts().size();
    DestroySingleObject(&later);
    // The destroyed script had the lower id, so this search meets its entry before it reaches the
    // remaining one. The size can only be compared after the search, which is what removes the
    // entry.
    EXPECT_EQ(scripts.FindRuntimeScript("Options"), &options);
    EXPECT_EQ(scripts.GetRuntimeScripts().size(), entries - 1);
}
} // namespace
