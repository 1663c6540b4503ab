// The per-class script cache: signature reports, the slot table, sharing and reference counting.

#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Tests/Runtime/Mono/MonoTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/SceneBuilder.h"

using ::testing::ElementsAre;
using Quarn::GameObject;
using namespace MonoTests;

namespace
{
// TEST_F takes both the suite name and the fixture class from this one name, so the alias lets the
// tests run on MonoTest's SetUp and TearDown while being listed as MonoScriptCacheTest.
typedef MonoTest MonoScriptCacheTest;

// The slot table holds the fixed methods first and then one slot per engine message in messageID
// order. With 21 fixed slots, a message with ID 5 sits in slot 26.
int MessageSlot(const MessageIdentifier& message)
{
    return MonoScriptCache::kMessageSlotBase + message.messageID;
}

// Signatures mixes methods the cache must refuse with methods it must keep. Building the cache has
// to report each refused one a single time, leave its slot empty and still file the others.
TEST_F(MonoScriptCacheTest, SignatureProblemsAreReportedOnceAndLeftOut)
{
    GameObject& go = NewGameObject("Go");
    MonoBehaviour& first = AddComponentOfClass<MonoBehaviour>(go, ClassID_MonoBehaviour);
    // The capture has to exist before SetClass, because the reports are written while the cache is
    // being built.
    LogCapture capture;
    first.SetClass(Signatures::StaticClass());
    // ElementsAre fixes the number and the order of the reports: fixed slots first, engine
    // messages after them. For the bool message OnApplicationPause nothing follows "of type: ",
    // and the blank after the colon is part of the match; OnTriggerEnter, which takes an object,
    // does name its type.
    EXPECT_THAT(capture.Messages(),
                ElementsAre("Script error (Signatures): Update() can not take parameters.",
                            "Script error (Signatures): LateUpdate() can not be a coroutine.",
                            "Script error (Signatures): OnRenderImage.\nThe function must have exactly 2 parameters.\nThe function will be ignored.",
                            "Script error: OnApplicationPause\nThis message parameter has to be of type: \nThe message will be ignored.",
                            "Script error: OnBecameVisible\nThe message may not have any parameters.\nThe message will be ignored.",
                            "Script error: OnCollisionEnter\nThe message must have 0 or 1 parameters.\nThe message will be ignored.",
                            "Script error: OnTriggerEnter\nThis message parameter has to be of type: Collider\nThe message will be ignored."));
    for (const CapturedLogEntry& entry : capture.Entries())
    {
        EXPECT_EQ(entry.mode, 2052);
        // Each report points at the component whose SetClass caused the build, while its
        // identifier is that of the scripting manager, whichever component came first.
        EXPECT_EQ(entry.objectInstanceID, first.GetInstanceID());
        EXPECT_EQ(entry.identifier, GetScriptingManager().GetInstanceID());
    }

    // The reference stays valid because `first` keeps its use of the cache for the whole test. Its
    // address is compared further down to prove that the second component shares the cache.
    const MonoScriptCache& cache = *first.GetScriptCache();
    struct Slot
    {
        int slot;
        bool filled;
    };
    // Start is a coroutine here, so it lands in kCoroutineStart and kStart stays empty without any
    // report. The other filled slots belong to methods that sit beside refused ones, which shows
    // that one bad signature does not cost the class its good methods.
    const Slot slots[] = {
        {MonoScriptCache::kUpdate, false},           {MonoScriptCache::kLateUpdate, false},
        {MonoScriptCache::kStart, false},            {MonoScriptCache::kCoroutineStart, true},
        {MonoScriptCache::kRenderImageFilter, false}, {MessageSlot(kPlayerPause), false},
        {MessageSlot(kPlayerFocus), true},           {MessageSlot(kBecameVisible), false},
        {MessageSlot(kEnterContact), false},         {MessageSlot(kEnterTrigger), false},
        {MessageSlot(kExitTrigger), true},           {MessageSlot(kPlayerConnected), true},
    };
    for (const Slot& s : slots)
        EXPECT_EQ(!cache.GetMethod(s.slot).IsNull(), s.filled) << "slot " << s.slot;

    // The second user of the class finds the filed cache: no new reports.
    capture.Clear();
    MonoBehaviour& second = AddComponentOfClass<MonoBehaviour>(go, ClassID_MonoBehaviour);
    second.SetClass(Signatures::StaticClass());
    EXPECT_EQ(second.GetScriptCache(), &cache);
    EXPECT_EQ(capture.EntryCount(), 0u);
}

// A coroutine Main is filed like a coroutine Start; parameters of a base class of the expected
// one, or of System.Object, are accepted without a report.
TEST_F(MonoScriptCacheTest, LenientSignaturesAreFiledWithoutAReport)
{
    GameObject& go = NewGameObject("Go");
    MonoBehaviour& behaviour = AddComponentOfClass<MonoBehaviour>(go, ClassID_MonoBehaviour);
    LogCapture capture;
    behaviour.SetClass(Accepted::StaticClass());
    EXPECT_EQ(capture.EntryCount(), 0u);
    const MonoScriptCache& cache = *behaviour.GetScriptCache();
    // The plain slot stays empty, so code that looks only at kMain does not see a Main that is a
    // coroutine.
    EXPECT_TRUE(cache.GetMethod(MonoScriptCache::kMain).IsNull());
    EXPECT_FALSE(cache.GetMethod(MonoScriptCache::kCoroutineMain).IsNull());
    EXPECT_FALSE(cache.GetMethod(MonoScriptCache::kRenderImageFilter).IsNull());
    EXPECT_FALSE(cache.GetMethod(MessageSlot(kStayTrigger)).IsNull());
}

// The fixed slots' names, and which of them may be coroutines: Start and Main only, in their
// coroutine slots.
TEST_F(MonoScriptCacheTest, FixedSlotsNameTheirMethodsAndTakeCoroutinesOnlyForStartAndMain)
{
    // The position in this array is the slot number, so the order matters as much as the spelling.
    // Start and Main appear twice, at 4 and 5 and again at 10 and 11, because each has a plain
    // slot and a coroutine slot under the same method name.
    const char* const names[] = {"Update", "LateUpdate", "FixedUpdate", "Awake", "Start", "Main", "OnRenderObject",
                                 "OnEnable", "OnDisable", "OnDisableINTERNAL", "Start", "Main", "OnRenderImage",
                                 "OnDrawGizmos", "OnGUI", "OnValidate", "OnSerializeNetworkView", "OnNetworkInstantiate",
                                 "OnDestroy", "OnAudioFilterRead", "OnDidApplyAnimationProperties"};
    // This is an ASSERT because the loops below index names by slot: if the table grew past 21
    // fixed slots, going on would read beyond the end of the array.
    ASSERT_EQ(std::size(names), size_t(MonoScriptCache::kMessageSlotBase));
    for (int slot = 0; slot < MonoScriptCache::kMessageSlotBase; ++slot)
        EXPECT_STREQ(MonoScriptCacheSlotName(slot), names[slot]) << slot;

    GameObject& go = NewGameObject("Go");
    MonoBehaviour& behaviour = AddComponentOfClass<MonoBehaviour>(go, ClassID_MonoBehaviour);
    LogCapture capture;
    behaviour.SetClass(AllCoroutines::StaticClass());
    // The expected reports follow slot order. Of the 21 slots, four belong to Start and Main, and
    // four more name methods that AllCoroutines does not bind (OnRenderImage,
    // OnSerializeNetworkView, OnNetworkInstantiate, OnAudioFilterRead), which leaves 13 reports.
    std::vector<std::string> expected;
    for (const char* name : {"Update", "LateUpdate", "FixedUpdate", "Awake", "OnRenderObject", "OnEnable", "OnDisable",
                             "OnDisableINTERNAL", "OnDrawGizmos", "OnGUI", "OnValidate", "OnDestroy",
                             "OnDidApplyAnimationProperties"})
        expected.push_back(std::string("Script error (AllCoroutines): ") + name + "() can not be a coroutine.");
    EXPECT_EQ(capture.Messages(), expected);
    const MonoScriptCache& cache = *behaviour.GetScriptCache();
    // Two slots may be filled and the other 19 must be empty, whether their method was refused or
    // never bound.
    for (int slot = 0; slot < MonoScriptCache::kMessageSlotBase; ++slot)
        EXPECT_EQ(!cache.GetMethod(slot).IsNull(), slot == MonoScriptCache::kCoroutineStart || slot == MonoScriptCache::kCoroutineMain)
            << names[slot];
}

// Int, bool and float messages take System.Int32, System.Boolean and System.Single, and no other.
TEST_F(MonoScriptCacheTest, ValueMessagesTakeTheirOwnParameterKindOnly)
{
    GameObject& go = NewGameObject("V");
    LogCapture capture;
    MonoBehaviour& crossed = AddComponentOfClass<MonoBehaviour>(go, ClassID_MonoBehaviour);
    crossed.SetClass(CrossedValueMessages::StaticClass());
    EXPECT_THAT(capture.Messages(),
                ElementsAre("Script error: OnApplicationFocus\nThis message parameter has to be of type: \nThe message will be ignored.",
                            "Script error: OnJointBreak\nThis message parameter has to be of type: \nThe message will be ignored.",
                            "Script error: OnLevelWasLoaded\nThis message parameter has to be of type: \nThe message will be ignored."));
    // Drops the three reports of the first class, so that the zero below speaks for ValueMessages
    // alone.
    capture.Clear();
    MonoBehaviour& right = AddComponentOfClass<MonoBehaviour>(go, ClassID_MonoBehaviour);
    right.SetClass(ValueMessages::StaticClass());
    EXPECT_EQ(capture.EntryCount(), 0u);

    const MessageIdentifier* messages[] = {&kLevelWasLoaded, &kPlayerFocus, &kJointBreak};
    for (const MessageIdentifier* message : messages)
    {
        EXPECT_TRUE(crossed.GetScriptCache()->GetMethod(MessageSlot(*message)).IsNull()) << message->messageName;
        EXPECT_FALSE(right.GetScriptCache()->GetMethod(MessageSlot(*message)).IsNull()) << message->messageName;
    }

    // The second half sends real values through the filed methods. Both components sit on the
    // object "V", yet the list must hold one entry per message, since the methods left out of the
    // first component's cache are not called.
    Calls().clear();
    MessageData level, focus, force;
    level.SetInt(3);
    focus.SetBool(true);
    // 2.5 is exact in binary and the record prints it with %g, so the text compares reliably as
    // "2.5".
    force.SetFloat(2.5f);
    go.SendMessageAny(kLevelWasLoaded, level);
    go.SendMessageAny(kPlayerFocus, focus);
    go.SendMessageAny(kJointBreak, force);
    EXPECT_THAT(Calls(), ElementsAre("V.OnLevelWasLoaded(3)", "V.OnApplicationFocus(true)", "V.OnJointBreak(2.5)"));
}

// Works on the cache directly, without a component, so the test itself owns the reference it gets
// and has to give it back at the end.
TEST_F(MonoScriptCacheTest, MessageSlotsFollowTheMessageIdentifiers)
{
    MonoScriptCache* cache = FindOrCreateMonoScriptCache(Messenger::StaticClass(), nullptr);
    const int messages = GameObject::GetMessageHandler().GetMessageCount();
    // The table is sized by the registered messages, not by what the class implements: 21 fixed
    // slots and 60 messages make 81. A new engine message changes that sum and the literal below
    // with it.
    EXPECT_EQ(cache->methods.size(), size_t(MonoScriptCache::kMessageSlotBase + messages));
    // The engine's identifiers give 81 entries.
    EXPECT_EQ(cache->methods.size(), 81u);
    for (int id = 0; id < messages; ++id)
    {
        const std::string name = GameObject::GetMessageHandler().MessageIDToName(id);
        // These are the four engine messages that Messenger binds. Binding another one there means
        // adding its name here.
        const bool expected = name == "OnWillRenderObject" || name == "OnCollisionEnter" || name == "OnApplicationPause" ||
                              name == "OnParticleCollision";
        EXPECT_EQ(!cache->GetMethod(MonoScriptCache::kMessageSlotBase + id).IsNull(), expected) << name;
    }
    EXPECT_FALSE(cache->methodCache.empty());
    // TakeInt is no engine message and has no slot; it is found by name through methodCache
    // instead.
    EXPECT_EQ(cache->methodCache.count("TakeInt"), 1u);
    cache->Release();
}

// A class that cannot be a component still gets a cache, which records why in scriptType. Its key
// comes from the identity text, built as assembly, namespace and class joined by colons, or a
// fixed word when there is no class.
TEST_F(MonoScriptCacheTest, ScriptTypesOfClassesThatCannotBeScripts)
{
    struct Case
    {
        ScriptingClass* klass;
        int type;
        const char* identity;
    };
    const Case cases[] = {
        {nullptr, kScriptTypeScriptMissing, "ClassNotFound"},
        {Abstract::StaticClass(), kScriptTypeAbstractClass, "Assembly-CSharp.dll:MonoTests:Abstract"},
        {NotAScript::StaticClass(), kScriptTypeNothingDerived, "Assembly-CSharp.dll:MonoTests:NotAScript"},
        {Settings::StaticClass(), kScriptTypeScriptableObjectDerived, "Assembly-CSharp.dll:MonoTests:Settings"},
        {Life::StaticClass(), kScriptTypeMonoBehaviourDerived, "Assembly-CSharp.dll:MonoTests:Life"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.identity);
        EXPECT_EQ(BuildScriptClassId(c.klass), c.identity);
        MonoScriptCache* cache = FindOrCreateMonoScriptCache(c.klass, nullptr);
        EXPECT_EQ(cache->scriptType, c.type);
        EXPECT_EQ(cache->key, ScriptClassKey(c.identity));
        // The method table is built only for valid script types; for the others it must stay
        // empty, so a slot may not be read before the type is checked.
        EXPECT_EQ(cache->methods.empty(), !IsValidScriptType(c.type));
        // Every missing class shares one cache.
        MonoScriptCache* again = FindOrCreateMonoScriptCache(c.klass, nullptr);
        // The first reference is still held while the second lookup runs. Had it been released
        // before, the cache could have been freed and a new one could have turned up at the same
        // address.
        EXPECT_EQ(again, cache);
        again->Release();
        cache->Release();
    }
    // An empty class name is replaced by 'Unknown' in the text. A type with nothing to complain
    // about gives an empty string, and so does the bare number 17.
    EXPECT_EQ(FormatScriptTypeError(kScriptTypeGenericClass, ""), "The class named 'Unknown' is generic. Generic MonoBehaviours are not supported!");
    EXPECT_EQ(FormatScriptTypeError(kScriptTypeMonoBehaviourDerived, "A"), "");
    EXPECT_EQ(FormatScriptTypeError(17, "A"), "");
}

TEST_F(MonoScriptCacheTest, TheLastUserReleaseTakesTheCacheOutOfTheTable)
{
    // Counting from the current value keeps the test independent of caches that are already filed.
    const int filedBefore = GetScriptingManager().GetScriptCacheCount();
    GameObject& go = NewGameObject("Go");
    std::vector<MonoBehaviour*> users;
    for (int i = 0; i < 3; ++i)
    {
        users.push_back(&AddComponentOfClass<MonoBehaviour>(go, ClassID_MonoBehaviour));
        users.back()->SetClass(Base::StaticClass());
    }
    // A plain pointer that takes no reference: it may be read only while at least one of the three
    // components lives.
    MonoScriptCache* cache = users[0]->GetScriptCache();
    // The table's reference and one per user.
    EXPECT_EQ(cache->RefCount(), 4);
    EXPECT_EQ(GetScriptingManager().GetScriptCacheCount(), filedBefore + 1);
    DestroyObjectHighLevel(users[0]);
    DestroyObjectHighLevel(users[1]);
    // Two of the three users are gone, so 4 has become 2: the table and users[2].
    EXPECT_EQ(cache->RefCount(), 2);
    // The last release frees it (LeakSanitizer sees any leak).
    DestroyObjectHighLevel(users[2]);
    // From here on the cache pointer is dangling, so the checks ask the manager by count and by
    // key.
    EXPECT_EQ(GetScriptingManager().GetScriptCacheCount(), filedBefore);
    EXPECT_EQ(GetScriptingManager().GetMonoScriptCache(ScriptClassKey(BuildScriptClassId(Base::StaticClass()))), nullptr);
}

// A loading thread binds components of a class while the main thread binds and releases its own:
// a cache is never freed between being found and being retained.
TEST_F(MonoScriptCacheTest, BindingOnTheLoadingThreadWhileTheMainThreadReleases)
{
    const int kRounds = 200;
    // Only the loading thread touches this vector until join returns, so it needs no lock.
    std::vector<MonoBehaviour*> loaded;
    std::thread loading([&] {
        for (int i = 0; i < kRounds; ++i)
        {
            MonoBehaviour* behaviour =
                static_cast<MonoBehaviour*>(Object::Produce(ClassID_MonoBehaviour, 0, kMemBaseObject, kObjectCreateOnLoadingThread));
            // Each component keeps its use of the cache until it is destroyed after the join.
            // Before the first one binds, a Release on the main thread can be the last and take
            // the cache out of the table; afterwards the cache stays the same to the end.
            behaviour->RebuildMonoInstanceFromScriptChange(Base::StaticClass(), nullptr);
            loaded.push_back(behaviour);
        }
    });
    for (int i = 0; i < kRounds; ++i)
    {
        MonoScriptCache* cache = FindOrCreateMonoScriptCache(Base::StaticClass(), nullptr);
        // An EXPECT, because an ASSERT that failed here would leave the function with the thread
        // still joinable, and destroying such a std::thread terminates the process.
        EXPECT_EQ(cache->scriptType, kScriptTypeMonoBehaviourDerived);
        cache->Release();
    }
    loading.join();
    // Guards loaded[0] on the next line as well as the number of rounds.
    ASSERT_EQ(loaded.size(), size_t(kRounds));
    MonoScriptCache* shared = loaded[0]->GetScriptCache();
    for (MonoBehaviour* behaviour : loaded)
    {
        // Compared before this component is destroyed. The last destruction frees the cache, after
        // which only the lookup by key remains.
        EXPECT_EQ(behaviour->GetScriptCache(), shared);
        EXPECT_NE(behaviour->GetInstance(), nullptr);
        DestroySingleObject(behaviour);
    }
    EXPECT_EQ(GetScriptingManager().GetMonoScriptCache(ScriptClassKey(BuildScriptClassId(Base::StaticClass()))), nullptr);
}
} // namespace
