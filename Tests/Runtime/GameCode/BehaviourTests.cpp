// Behaviours and their update managers: membership follows the enabled flag and the game object's
// activity, walks go in key order and survive members that join and leave during the walk.

#include <algorithm>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/CachedWriter.h"
#include "Runtime/Serialize/MemoryCache.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Runtime/GameCode/GameCodeTestSupport.h"
#include "Tests/Support/TestScripting.h"
#include "Tests/Support/TestScripts.h"
#include "Tests/Support/SceneBuilder.h"

using ::testing::ElementsAre;
using Quarn::GameObject;

namespace
{
// Script classes "A" to "L" whose Update reports their letter.
std::function<void(char, MonoBehaviour&)> g_LetterUpdate;

template<char N>
class Letter : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(Letter, QuarnEngine::MonoBehaviour)
public:
    void Update()
    {
        if (g_LetterUpdate && GetCachedPtr() != nullptr)
            g_LetterUpdate(N, *static_cast< ::MonoBehaviour*>(GetCachedPtr()));
    }
};

template<char N>
::Oxbind::TypeInfo* Letter<N>::StaticClass()
{
    static const char name[2] = {N, '\0'};
    static ::Oxbind::TypeInfo* const s_Class = ::Oxbind::Internal::DeclareClass<Letter<N> >("", name);
    return s_Class;
}

template<char N>
void Letter<N>::Bind(::Oxbind::ClassBuilder<Letter<N> >& c)
{
    c.Method("Update", &Letter<N>::Update, Oxbind::Access::Private);
}

template<size_t... I>
ScriptingClass* LetterClassOf(char name, std::index_sequence<I...>)
{
    ScriptingClass* klass = nullptr;
    ((name == char('A' + I) ? (klass = Letter<char('A' + I)>::StaticClass(), 0) : 0), ...);
    return klass;
}

ScriptingClass* LetterClass(char name)
{
    return LetterClassOf(name, std::make_index_sequence<12>());
}

QUARN_TEST_SCRIPT_CLASS(Mover, QuarnEngine::MonoBehaviour)
QUARN_TEST_SCRIPT_CLASS(UpdateOnly, QuarnEngine::MonoBehaviour)
QUARN_DEFINE_TEST_SCRIPT_CLASS(Mover, "", "Mover", kTestUpdate | kTestFixedUpdate | kTestLateUpdate)
QUARN_DEFINE_TEST_SCRIPT_CLASS(UpdateOnly, "", "UpdateOnly", kTestUpdate)

// Script components that write their name into a fixed log when called (no allocation).
class BehaviourManagerTest : public GameCodeTest
{
protected:
    void SetUp() override
    {
        GameCodeTest::SetUp();
        g_LetterUpdate = [this](char name, MonoBehaviour& self) {
            if (m_CallCount < kMaxCalls)
                m_Calls[m_CallCount++] = Call{name, m_Walk};
            if (m_During[size_t(name)])
                m_During[size_t(name)](self);
        };
    }
    void TearDown() override
    {
        g_LetterUpdate = nullptr;
        GameCodeTest::TearDown();
    }

    struct Call
    {
        char name;
        int walk;
    };

    // A script class whose Update logs `name`, then runs `during` (if any).
    ScriptingClass* LoggingClass(char name, int order)
    {
        ScriptingClass* klass = LetterClass(name);
        CreateScriptAsset(klass, order);
        return klass;
    }

    MonoBehaviour& Add(GameObject& gameObject, ScriptingClass* klass)
    {
        return *static_cast<MonoBehaviour*>(AddComponent(gameObject, ClassID_MonoBehaviour, klass));
    }

    // Runs one walk of the update manager and returns the names called in it.
    std::string Walk()
    {
        const int first = m_CallCount;
        GetBehaviourManager().Update();
        std::string names;
        for (int i = first; i < m_CallCount; ++i)
            names += m_Calls[i].name;
        ++m_Walk;
        return names;
    }

    static const int kMaxCalls = 256;
    Call m_Calls[kMaxCalls] = {};
    int m_CallCount = 0;
    int m_Walk = 0;
    std::function<void(MonoBehaviour&)> m_During[128];
};
}

TEST_F(BehaviourManagerTest, WalksKeysInAscendingOrderAndMembersInJoiningOrder)
{
    GameObject& gameObject = NewGameObject("Walker");
    Add(gameObject, LoggingClass('A', 0));
    Add(gameObject, LoggingClass('B', 0));
    Add(gameObject, LoggingClass('C', -1));
    Add(gameObject, LoggingClass('D', 100));

    EXPECT_EQ(Walk(), "CABD");
    // A full walk leaves every list in the same order.
    EXPECT_EQ(Walk(), "CABD");
}

TEST_F(BehaviourManagerTest, MembersJoiningAndLeavingDuringAWalk)
{
    GameObject& gameObject = NewGameObject("Walker");
    MonoBehaviour& a = Add(gameObject, LoggingClass('A', 0));
    MonoBehaviour& b = Add(gameObject, LoggingClass('B', 0));
    MonoBehaviour& d = Add(gameObject, LoggingClass('D', 0));
    MonoBehaviour& e = Add(gameObject, LoggingClass('E', -5));
    d.SetEnabled(false);
    EXPECT_EQ(Walk(), "EAB");

    // A removes B (later in the same list) and adds D: B is skipped, D waits for the next walk.
    m_During['A'] = [&](MonoBehaviour&) {
        b.SetEnabled(false);
        d.SetEnabled(true);
    };
    EXPECT_EQ(Walk(), "EA");
    m_During['A'] = nullptr;
    EXPECT_EQ(Walk(), "EAD");

    // A member that leaves after its turn is gone from the next walk; E (another key) adds B back.
    m_During['E'] = [&](MonoBehaviour& self) {
        self.SetEnabled(false);
        b.SetEnabled(true);
    };
    EXPECT_EQ(Walk(), "EAD");
    m_During['E'] = nullptr;
    EXPECT_EQ(Walk(), "ADB");

    // Leaving and rejoining during its own call: called once now and once in the next walk, now at
    // the end of its list.
    m_During['A'] = [](MonoBehaviour& self) {
        self.SetEnabled(false);
        self.SetEnabled(true);
    };
    EXPECT_EQ(Walk(), "ADB");
    m_During['A'] = nullptr;
    EXPECT_EQ(Walk(), "DBA");
    (void)a;
    (void)e;
}

TEST_F(BehaviourManagerTest, MemberJoiningUnderANewKeyDuringAWalkWaitsForTheNextWalk)
{
    GameObject& gameObject = NewGameObject("Walker");
    Add(gameObject, LoggingClass('A', 0));
    ScriptingClass* late = LoggingClass('L', 50);
    m_During['A'] = [&](MonoBehaviour& self) { Add(self.GetGameObject(), late); };
    EXPECT_EQ(Walk(), "A");
    m_During['A'] = nullptr;
    EXPECT_EQ(Walk(), "AL");
}

TEST_F(BehaviourManagerTest, AWalkAllocatesNothing)
{
    GameObject& gameObject = NewGameObject("Walker");
    for (char name = 'A'; name < 'A' + 12; ++name)
        Add(gameObject, LoggingClass(name, (name % 3) * 10 - 10));
    // The first walk moves the pending members into the live lists; keys and heads exist from the start.
    Walk();

    const AllocationCounters before = ReadAllocationCounters();
    AllocationCounters during[kMaxCalls];
    int samples = 0;
    for (char name = 'A'; name < 'A' + 12; ++name)
        m_During[size_t(name)] = [&](MonoBehaviour&) {
            if (samples < kMaxCalls)
                during[samples++] = ReadAllocationCounters();
        };
    Walk();
    const AllocationCounters after = ReadAllocationCounters();

    ASSERT_EQ(samples, 12);
    for (int i = 0; i < samples; ++i)
        EXPECT_TRUE(during[i] == before) << "call " << i;
    EXPECT_TRUE(after == before);
}

TEST_F(BehaviourManagerTest, EmptyManagersWalkWithoutCalls)
{
    EXPECT_EQ(Walk(), "");
    GetFixedBehaviourManager().Update();
    GetLateBehaviourManager().Update();
    GetUpdateManager().Update();

    // A key whose only member left keeps its (empty) lists.
    GameObject& gameObject = NewGameObject("Walker");
    MonoBehaviour& a = Add(gameObject, LoggingClass('A', 7));
    a.SetEnabled(false);
    EXPECT_EQ(Walk(), "");
    EXPECT_EQ(GetBehaviourManager().GetQueuesInternal().count(7), 1u);
}

TEST_F(BehaviourManagerTest, EachManagerCallsItsOwnOperation)
{
    std::string calls;
    Mover::s_Hooks.update = [&](MonoBehaviour&) { calls += "U"; };
    Mover::s_Hooks.fixedUpdate = [&](MonoBehaviour&) { calls += "F"; };
    Mover::s_Hooks.lateUpdate = [&](MonoBehaviour&) { calls += "L"; };
    CreateScriptAsset(Mover::StaticClass());
    UpdateOnly::s_Hooks.update = [&](MonoBehaviour&) { calls += "u"; };
    CreateScriptAsset(UpdateOnly::StaticClass());
    GameObject& gameObject = NewGameObject("Walker");
    Add(gameObject, Mover::StaticClass());
    Add(gameObject, UpdateOnly::StaticClass());

    GetFixedBehaviourManager().Update();
    GetBehaviourManager().Update();
    GetLateBehaviourManager().Update();
    GetUpdateManager().Update();
    EXPECT_EQ(calls, "FUuL");
    Mover::s_Hooks = TestScriptHooks();
    UpdateOnly::s_Hooks = TestScriptHooks();
}

TEST_F(BehaviourManagerTest, MembershipFollowsEnabledFlagAndActivity)
{
    ScriptingClass* klass = LoggingClass('A', 0);
    GameObject& inactive = NewGameObject("Inactive", nullptr, false);
    MonoBehaviour& a = Add(inactive, klass);
    EXPECT_TRUE(a.GetEnabled());
    EXPECT_FALSE(a.IsAddedToManager());
    EXPECT_EQ(Walk(), "");

    // Activation awakens the behaviour, which joins.
    inactive.Activate();
    EXPECT_TRUE(a.IsAddedToManager());
    EXPECT_EQ(Walk(), "A");

    // Deactivation leaves; the flag stays and the behaviour rejoins with its game object.
    inactive.Deactivate(Quarn::kDeactivateNormal);
    EXPECT_FALSE(a.IsAddedToManager());
    EXPECT_TRUE(a.GetEnabled());
    EXPECT_EQ(Walk(), "");
    inactive.Activate();
    EXPECT_EQ(Walk(), "A");

    // Enabling an already enabled behaviour changes nothing, even when Deactivate removed it.
    a.Deactivate(Quarn::kDeactivateNormal);
    a.SetEnabled(true);
    EXPECT_FALSE(a.IsAddedToManager());
    EXPECT_EQ(Walk(), "");

    // Disabled on an inactive game object: activation leaves it out.
    a.SetEnabled(false);
    inactive.Deactivate(Quarn::kDeactivateNormal);
    a.SetEnabled(true);
    EXPECT_FALSE(a.IsAddedToManager());
    inactive.Activate();
    EXPECT_TRUE(a.IsAddedToManager());
}

TEST_F(BehaviourManagerTest, AwakeningRederivesMembershipFromTheStoredFlag)
{
    GameObject& gameObject = NewGameObject("Loaded");
    MonoBehaviour& a = Add(gameObject, LoggingClass('A', 0));
    a.SetEnabled(false);
    a.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_FALSE(a.IsAddedToManager());
    EXPECT_EQ(Walk(), "");

    // A behaviour without a game object only records the flag.
    MonoBehaviour* loose = static_cast<MonoBehaviour*>(Object::Produce(ClassID_MonoBehaviour, 0, kMemBaseObject, kObjectCreateLocked));
    loose->SetEnabled(false);
    loose->SetEnabled(true);
    EXPECT_FALSE(loose->IsAddedToManager());
}

TEST_F(BehaviourManagerTest, DestroyedBehaviourLeavesItsLists)
{
    GameObject& gameObject = NewGameObject("Walker");
    MonoBehaviour& a = Add(gameObject, LoggingClass('A', 0));
    Add(gameObject, LoggingClass('B', 0));
    EXPECT_EQ(Walk(), "AB");
    DestroyObjectHighLevel(&a);
    EXPECT_EQ(Walk(), "B");
}

TEST_F(BehaviourManagerTest, MembersDestroyedAheadAndRejoiningOftenKeepTheWalkInOrder)
{
    // More members than the walk reads ahead, so destroyed ones sit inside that window.
    GameObject& gameObject = NewGameObject("Walker");
    std::vector<MonoBehaviour*> members;
    std::vector<size_t> order;
    for (size_t i = 0; i < 36; ++i)
    {
        members.push_back(&Add(gameObject, LoggingClass(char('A' + i % 12), 0)));
        order.push_back(i);
    }
    auto expected = [&] {
        std::string names;
        for (size_t i : order)
            names += char('A' + i % 12);
        return names;
    };
    // Walks first, since a walk may change `order`.
    auto walkMatches = [&] {
        const std::string walked = Walk();
        EXPECT_EQ(walked, expected());
    };
    walkMatches();

    // The first member destroys members near and far ahead of it (freed at once): they are skipped
    // and the rest keep their order.
    m_During['A'] = [&](MonoBehaviour& self) {
        if (&self != members[0])
            return;
        for (size_t gone : {3, 9, 30, 35})
        {
            DestroyObjectHighLevel(members[gone]);
            order.erase(std::find(order.begin(), order.end(), gone));
        }
    };
    walkMatches();
    m_During['A'] = nullptr;

    // Leaving and rejoining many times between walks lists a member once, where it last joined.
    for (int i = 0; i < 500; ++i)
    {
        members[1]->SetEnabled(false);
        members[1]->SetEnabled(true);
    }
    order.erase(std::find(order.begin(), order.end(), size_t(1)));
    order.push_back(1);
    walkMatches();
    walkMatches();
}

TEST_F(GameCodeTest, BehaviourStoresItsFlagAsOneAlignedByte)
{
    GameObject& gameObject = NewGameObject("Lamp");
    Behaviour& light = static_cast<Behaviour&>(*AddComponent(gameObject, "Light"));
    light.SetEnabled(false);

    dynamic_array<uint8_t> bytes;
    MemoryCacheWriter sink(bytes);
    StreamedBinaryWrite<false> write;
    CachedWriter& writer = write.Init(0, BuildTargetSelection());
    writer.InitWrite(sink);
    light.VirtualRedirectTransfer(write);
    writer.CompleteWriting();

    // m_GameObject (instance id, 0), then m_Enabled and three bytes of alignment.
    const int owner = gameObject.GetInstanceID();
    const uint8_t expected[] = {uint8_t(owner), uint8_t(owner >> 8), uint8_t(owner >> 16), uint8_t(owner >> 24),
                                0, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(bytes.size(), sizeof(expected));
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), expected));

    // Subclasses without fields of their own keep the behaviour's root type name.
    TypeTree tree;
    ProxyTransfer proxy(tree, 0, &light, int(sizeof(Behaviour)));
    light.VirtualRedirectTransfer(proxy);
    EXPECT_EQ(tree.m_Name, "Base");
    EXPECT_EQ(tree.m_Type, "Behaviour");
    ASSERT_EQ(tree.m_Children.size(), 2u);
    const TypeTree& enabled = tree.m_Children.back();
    EXPECT_EQ(enabled.m_Name, "m_Enabled");
    EXPECT_EQ(enabled.m_Type, "UInt8");
    EXPECT_EQ(enabled.m_MetaFlag & 0x101, 0x101);
}
