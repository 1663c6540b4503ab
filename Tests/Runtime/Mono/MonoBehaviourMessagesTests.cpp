// Messages to script components, calls of script methods by name, and engine objects seen from
// scripts.

#include <algorithm>
#include <limits>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Platform/Oxbind/OxbindApi.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingEngineObjects.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Tests/Runtime/Mono/MonoTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tests/Support/TestScripting.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Quarn::GameObject;
using namespace MonoTests;

namespace
{
// Both aliases name one fixture class, so the message tests and the engine object tests share
// their set-up while the runner lists them as two suites. Script calls are read from the log
// behind Calls(), which collects them since the last clear, so a test clears it once its
// components are set up.
typedef MonoTest MonoBehaviourMessagesTest;
typedef MonoTest EngineObjectsTest;

MonoBehaviour& AddScript(GameObject& gameObject, ScriptingClass* klass)
{
    return *static_cast<MonoBehaviour*>(AddComponent(gameObject, ClassID_MonoBehaviour, klass));
}

// Gives the call-by-name test one argument object. It is a system double whatever the parameter
// is, so a parameter of another type forces a conversion or a failure.
ScriptingObject* BoxedDouble(double value)
{
    return oxbind_value_box(GetScriptingManager().GetCommonClasses().system_Double, &value);
}

// The component gets four messages while disabled, and three arrive: the render message is held
// back, while contact, pause and particle messages go through. Disabling comes before the clear,
// so calls made by the switch itself do not count.
TEST_F(MonoBehaviourMessagesTest, MessagesReachEnabledComponentsAndSkipDisabledOnesWhenMarked)
{
    GameObject& go = NewGameObject("M");
    MonoBehaviour& messenger = AddScript(go, Messenger::StaticClass());
    messenger.SetEnabled(false);
    Calls().clear();
    MessageData none;
    go.SendMessageAny(kOnWillRenderObject, none);
    go.SendMessageAny(kEnterContact, none);
    MessageData paused;
    paused.SetBool(true);
    go.SendMessageAny(kPlayerPause, paused);
    MessageData particle;
    particle.SetPointer(&go, ClassID_GameObject);
    go.SendMessageAny(kParticleCollisionEvent, particle);
    EXPECT_THAT(Calls(), ElementsAre("M.OnCollisionEnter", "M.OnApplicationPause(true)", "M.OnParticleCollision(object)"));

    messenger.SetEnabled(true);
    Calls().clear();
    go.SendMessageAny(kOnWillRenderObject, none);
    EXPECT_THAT(Calls(), ElementsAre("M.OnWillRenderObject"));
}

TEST_F(MonoBehaviourMessagesTest, SupportedMessagesComeFromTheMethodTable)
{
    GameObject& go = NewGameObject("M");
    MonoBehaviour& messenger = AddScript(go, Messenger::StaticClass());
    EXPECT_EQ(messenger.CalculateSupportedMessages(), Quarn::kSupportsWillRenderObject | Quarn::kSupportsCollisionEnterExit);
    // Exit alone sets the enter/exit flag, any one of the 2D three the 2D flag.
    MonoBehaviour& flags = AddScript(go, FlagMessages::StaticClass());
    // The sum is 451. Plain numbers pin the bits themselves: a renumbered flag fails here, while
    // the named flags used for Messenger would follow the change.
    EXPECT_EQ(flags.CalculateSupportedMessages(), 1 | 2 | 64 | 128 | 256);
    MonoBehaviour& unbound = AddComponentOfClass<MonoBehaviour>(go, ClassID_MonoBehaviour);
    EXPECT_EQ(unbound.CalculateSupportedMessages(), 0);
    MessageData data;
    // Enter and exit share one flag in the mask, but this query looks at the single message:
    // Messenger accepts enter and refuses exit. A component without a script refuses enter as
    // well.
    EXPECT_TRUE(MonoBehaviour::CanHandleNotifications(&messenger, kEnterContact.messageID, data));
    EXPECT_FALSE(MonoBehaviour::CanHandleNotifications(&messenger, kExitContact.messageID, data));
    EXPECT_FALSE(MonoBehaviour::CanHandleNotifications(&unbound, kEnterContact.messageID, data));
}

TEST_F(MonoBehaviourMessagesTest, CallByNameConvertsTheArgumentToTheParameter)
{
    GameObject& go = NewGameObject("M");
    MonoBehaviour& messenger = AddScript(go, Messenger::StaticClass());
    Calls().clear();
    LogCapture capture;
    // The boxed 3.5 reaches the int parameter as 3, its fraction cut off, and the double parameter
    // unchanged. TakeString adds no call, just one captured log entry.
    for (const char* name : {"TakeInt", "TakeDouble", "TakeString"})
        messenger.InvokeMethodOrCoroutineChecked(messenger.FindMethod(name), BoxedDouble(3.5));
    EXPECT_THAT(Calls(), ElementsAre("M.TakeInt(3)", "M.TakeDouble(3.5)"));
    // A string parameter gets no direct argument: the call goes through reflection, which finds no
    // method of that name that takes a number.
    ASSERT_EQ(capture.EntryCount(), 1u);
    EXPECT_THAT(capture.Entries()[0].message, HasSubstr("MissingMethodException: Method 'MonoTests.Messenger.TakeString' not found."));
    capture.Clear();

    EXPECT_EQ(messenger.InvokeMethodOrCoroutineChecked(messenger.FindMethod("TakeTwo"), BoxedDouble(1.0)), nullptr);
    ASSERT_EQ(capture.EntryCount(), 1u);
    EXPECT_EQ(capture.Entries()[0].message,
              "Failed to call function TakeTwo of class Messenger\nCalling function TakeTwo with 1 parameter but the function requires 2.");
    EXPECT_EQ(capture.Entries()[0].objectInstanceID, messenger.GetInstanceID());
    capture.Clear();
    // A null argument means that no argument is given, not that null is passed on: the message
    // speaks of no parameters where TakeInt needs one.
    messenger.InvokeMethodOrCoroutineChecked(messenger.FindMethod("TakeInt"), nullptr);
    EXPECT_THAT(capture.Messages(),
                ElementsAre("Failed to call function TakeInt of class Messenger\nCalling function TakeInt with no parameters but the function requires 1."));
    EXPECT_THAT(Calls(), ElementsAre("M.TakeInt(3)", "M.TakeDouble(3.5)"));

    // An exception is logged against the component.
    capture.Clear();
    messenger.InvokeMethodOrCoroutineChecked(messenger.FindMethod("Boom"), nullptr);
    ASSERT_EQ(capture.EntryCount(), 1u);
    EXPECT_EQ(capture.Entries()[0].mode, kScriptingException);
    EXPECT_EQ(capture.Entries()[0].objectInstanceID, messenger.GetInstanceID());
}

// The result tells whether a component received the message. A missing method and an inactive game
// object both give false; with two receivers, a single send runs the method on both.
TEST_F(MonoBehaviourMessagesTest, SendScriptingMessageStopsWhenTheGameObjectGoes)
{
    GameObject& go = NewGameObject("M");
    AddScript(go, Messenger::StaticClass());
    AddScript(go, Messenger::StaticClass());
    Calls().clear();
    EXPECT_FALSE(Scripting::SendScriptingMessage(go, "Missing", nullptr));

    go.SetSelfActive(false);
    EXPECT_FALSE(Scripting::SendScriptingMessage(go, "OnCollisionEnter", nullptr));
    go.SetSelfActive(true);
    EXPECT_TRUE(Scripting::SendScriptingMessage(go, "OnCollisionEnter", nullptr));
    EXPECT_THAT(Calls(), ElementsAre("M.OnCollisionEnter", "M.OnCollisionEnter"));

    Calls().clear();
    // The hook runs inside the first receiver's method and destroys the game object with both
    // components. The sender has to notice this before it goes on to the second receiver, which no
    // longer exists.
    g_During = [](MonoBehaviour& self, const std::string&) { DestroyObjectHighLevel(self.GetGameObjectPtr()); };
    EXPECT_TRUE(Scripting::SendScriptingMessage(go, "OnCollisionEnter", nullptr));
    EXPECT_EQ(Calls().size(), 1u);
}

// An audio module that records what script filters ask of it.
class RecordingAudio : public IAudio
{
public:
    // Logs its own deletion, which makes visible when the component gives up its filter. It writes
    // to the module's log through a reference, so the module must outlive the filters it made.
    struct Filter : AudioCustomFilter
    {
        explicit Filter(std::vector<std::string>& log) : log(log) {}
        ~Filter() override { log.push_back("deleted"); }
        std::vector<std::string>& log;
    };
    // Hands over a new filter and keeps no pointer to it, so the caller owns it and has to delete
    // it.
    AudioCustomFilter* CreateAudioCustomFilter(MonoBehaviour* behaviour) override
    {
        log.push_back(std::string("create ") + behaviour->GetName());
        return new Filter(log);
    }
    // The filter's own address serves as the DSP handle: non-null, the same from both getters, and
    // not dereferenced in this class.
    FMOD::DSP* GetOrCreateDSPFromCustomFilter(AudioCustomFilter* filter) override { return reinterpret_cast<FMOD::DSP*>(filter); }
    FMOD::DSP* GetDSPFromAudioCustomFilter(AudioCustomFilter* filter) override { return reinterpret_cast<FMOD::DSP*>(filter); }
    void SetBypassOnDSP(FMOD::DSP*, bool bypass) override { log.push_back(bypass ? "bypass on" : "bypass off"); }
    void SetPause(bool) override {}
    void FixedUpdate() override {}
    void Update() override {}
    void UpdateVideoTextures() override {}
    void PauseVideoTextures() override {}
    void StopVideoTextures() override {}
    AudioClip* CreateAudioClipFromWWW(WWW&, bool, bool, bool, AudioKit::SoundType) override { return nullptr; }
    AudioClip* CreateAudioClipOGGFromWWW(WWW&) override { return nullptr; }
    bool IsFormatSupportedByPlatform(const char*) override { return false; }
    void AudioManagerAwakeFromLoad(AwakeFromLoadMode) override {}
    std::vector<std::string> log;
};

TEST_F(MonoBehaviourMessagesTest, AudioFilterIsMadeWhenEnabledOnAnActiveGameObject)
{
    RecordingAudio audio;
    // The module is a local, so it has to be taken out again before the test returns, but after
    // the game object is destroyed, since deleting the filter still writes to its log.
    SetIAudio(&audio);
    GameObject& go = NewGameObject("F", nullptr, false);
    MonoBehaviour& filter = AddScript(go, MonoTests::Filter::StaticClass());
    // The class does have the audio callback, so the inactive game object is what holds the filter
    // back. Both getters give null, and even the one that may create a filter leaves the log
    // empty.
    EXPECT_FALSE(filter.GetMethod(MonoScriptCache::kAudioFilterRead).IsNull());
    EXPECT_EQ(filter.GetOrCreateDSP(), nullptr);
    EXPECT_EQ(filter.GetDSP(), nullptr);
    EXPECT_THAT(audio.log, ElementsAre());
    go.SetSelfActive(true);
    EXPECT_NE(filter.GetDSP(), nullptr);
    filter.SetEnabled(false);
    DestroyObjectHighLevel(&go);
    // There is one creation for the whole life of the component: it goes through bypass on the way
    // out, and the filter is deleted last.
    EXPECT_THAT(audio.log, ElementsAre("create F", "bypass off", "bypass on", "deleted"));
    SetIAudio(nullptr);
}

// ---- Engine objects --------------------------------------------------------------------------------

TEST_F(MonoBehaviourMessagesTest, RenderCallbacksRunAfterTheStartStepOnlyWhileTheComponentLives)
{
    // Two entry points with the same duty: each has to run a pending Start first and then find out
    // whether the component survived it. The image arguments can be null here because the checks
    // look at the logged method names alone.
    const std::function<void(MonoBehaviour&)> callbacks[] = {
        [](MonoBehaviour& script) { script.InvokeOnRenderObject(); },
        [](MonoBehaviour& script) { MonoBehaviour::RenderImageFilter(&script, nullptr, nullptr); },
    };
    for (const auto& callback : callbacks)
    {
        // New components for each callback, because Start runs once per component: a reused one
        // would have no pending Start in the second round.
        MonoBehaviour& kept = AddScript(NewGameObject("K"), RenderCallbacks::StaticClass());
        MonoBehaviour& destroyed = AddScript(NewGameObject("D"), RenderCallbacks::StaticClass());
        const int destroyedID = destroyed.GetInstanceID();
        g_During = [&](MonoBehaviour& self, const std::string& message) {
            if (message == "Start" && self.GetInstanceID() == destroyedID)
                DestroyObjectHighLevel(&self);
        };
        Calls().clear();
        callback(kept);
        callback(destroyed);
        // The hook holds references to locals of this round, so it is removed before they go out
        // of scope.
        g_During = nullptr;
        ASSERT_EQ(Calls().size(), 3u);
        EXPECT_EQ(Calls()[0], "K.Start");
        EXPECT_THAT(Calls()[1], ::testing::AnyOf("K.OnRenderObject", "K.OnRenderImage"));
        EXPECT_EQ(Calls()[2], "D.Start") << "a component its Start destroyed gets no render callback";
    }
}

TEST_F(EngineObjectsTest, OneWrapperPerObject)
{
    GameObject& go = NewGameObject("W");
    ScriptingObject* wrapper = Scripting::ScriptingWrapperFor(&go);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(Scripting::ScriptingWrapperFor(&go), wrapper);
    EXPECT_EQ(Scripting::GetInstanceIDFromScriptingWrapper(wrapper), go.GetInstanceID());
    EXPECT_EQ(Scripting::GetScriptingWrapperForInstanceID(go.GetInstanceID()), wrapper);
    EXPECT_EQ(Scripting::GetScriptingWrapperForInstanceID(0), nullptr);
    // A second wrapper made elsewhere is dropped in favour of the connected one.
    ScriptingObject* late = Scripting::InstantiateScriptingWrapperForClassID(ClassID_GameObject);
    EXPECT_EQ(Scripting::ConnectScriptingWrapperToObject(late, &go), wrapper);
    // The dropped wrapper has no native pointer, so a script that still holds it does not reach
    // the game object through it.
    EXPECT_EQ(Scripting::GetCachedPtrFromScriptingWrapper(late), nullptr);
    // Script components have only their script instance.
    MonoBehaviour& unbound = AddComponentOfClass<MonoBehaviour>(go, ClassID_MonoBehaviour);
    EXPECT_EQ(Scripting::ScriptingWrapperFor(&unbound), nullptr);
}

// Both kinds of script, components and ScriptableObjects, share one native class, so Life and
// Settings give the same ID. Engine classes give their own, while unrelated classes and null give
// -1.
TEST_F(EngineObjectsTest, ClassIDsOfScriptClasses)
{
    struct Case
    {
        ScriptingClass* klass;
        int classID;
    };
    const Case cases[] = {
        {Life::StaticClass(), ClassID_MonoBehaviour},
        {Settings::StaticClass(), ClassID_MonoBehaviour},
        {EngineScriptClass(ClassID_Transform), ClassID_Transform},
        {EngineScriptClass(ClassID_GameObject), ClassID_GameObject},
        {NotAScript::StaticClass(), -1},
        {GetScriptingManager().GetCommonClasses().system_String, -1},
        {nullptr, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Scripting::GetClassIDFromScriptingClass(c.klass), c.classID) << (c.klass ? scripting_class_get_name(c.klass) : "null");
}

TEST_F(EngineObjectsTest, ScriptableObjectsByNameByTypeAndByConstructor)
{
    // Lookup by name works on script assets. Life gets one too, so that its failure below is due
    // to its base class and not to an unknown name.
    CreateScriptAsset(Settings::StaticClass());
    CreateScriptAsset(Life::StaticClass());
    LogCapture capture;
    ScriptingObject* made = Scripting::CreateScriptableObject("Settings");
    ASSERT_NE(made, nullptr);
    MonoBehaviour* native = static_cast<MonoBehaviour*>(Scripting::GetCachedPtrFromScriptingWrapper(made));
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(native->GetGameObjectPtr(), nullptr);
    EXPECT_EQ(native->GetScriptType(), kScriptTypeScriptableObjectDerived);

    EXPECT_EQ(Scripting::CreateScriptableObject("Life"), nullptr);
    EXPECT_EQ(Scripting::CreateScriptableObject("Nothing"), nullptr);
    EXPECT_THAT(capture.Messages(),
                ElementsAre("Instance of Life couldn't be created. The the script class needs to derive from ScriptableObject.",
                            "Instance of Nothing couldn't be created because there is no script with that name."));

    capture.Clear();
    ScriptingObject* byType = Scripting::CreateScriptableObjectWithType(scripting_class_get_object(Game::Options::StaticClass()));
    ASSERT_NE(byType, nullptr);
    EXPECT_NE(Scripting::GetInstanceIDFromScriptingWrapper(byType), 0);

    // `new` in a script: one warning, and the object works.
    ScriptingObject* constructed = scripting_object_new(Game::Options::StaticClass());
    Scripting::CreateEngineScriptableObject(constructed);
    EXPECT_THAT(capture.Messages(),
                ElementsAre("MonoTests.Game.Options must be instantiated using the ScriptableObject.CreateInstance method instead of new Options."));
    EXPECT_EQ(capture.Entries()[0].mode, kWarning);
    EXPECT_NE(Scripting::GetCachedPtrFromScriptingWrapper(constructed), nullptr);
    capture.Clear();
    // The object has its native half by now, so a second call leaves it alone and gives no second
    // warning.
    Scripting::CreateEngineScriptableObject(constructed);
    EXPECT_EQ(capture.EntryCount(), 0u);
}

TEST_F(EngineObjectsTest, FindObjectsOfTypeFiltersByModeInIdOrder)
{
    GameObject& active = NewGameObject("Active");
    GameObject& inactive = NewGameObject("Inactive", nullptr, false);
    GameObject& hidden = NewGameObject("Hidden");
    // The flag is set on the game object, yet the search is for transforms, so it has to count for
    // the transform too.
    hidden.SetHideFlags(Object::kDontSave);
    GameObject& stored = NewGameObject("Stored");
    stored.GetComponentTransform().SetIsPersistent(true);
    ScriptingObject* transformType = scripting_class_get_object(EngineScriptClass(ClassID_Transform));
    auto found = [&](Scripting::FindMode mode) {
        std::vector<int> ids;
        ScriptingArray* array = Scripting::FindObjectsOfType(transformType, mode);
        for (int i = 0; i < GetScriptingArraySize(array); ++i)
            ids.push_back(Scripting::GetInstanceIDFromScriptingWrapper(Scripting::GetScriptingArrayObjectElementNoRefImpl(array, i)));
        return ids;
    };
    auto id = [](GameObject& go) { return go.GetComponentTransform().GetInstanceID(); };
    std::vector<int> all = {id(active), id(inactive), id(hidden), id(stored)};
    std::sort(all.begin(), all.end());
    // Only this test's transforms.
    auto ours = [&](std::vector<int> ids) {
        // Dropping strangers keeps the order of the rest, so a result out of ID order still fails.
        ids.erase(std::remove_if(ids.begin(), ids.end(), [&](int i) { return std::find(all.begin(), all.end(), i) == all.end(); }),
                  ids.end());
        return ids;
    };
    // Of the four transforms, the active mode finds one, the full mode all four, and the last mode
    // three: being inactive or persistent does not exclude a transform there.
    EXPECT_THAT(ours(found(Scripting::kFindActiveSceneObjects)), ElementsAre(id(active)));
    EXPECT_EQ(ours(found(Scripting::kFindAll)), all);
    std::vector<int> notHidden = all;
    notHidden.erase(std::find(notHidden.begin(), notHidden.end(), id(hidden)));
    EXPECT_EQ(ours(found(Scripting::kFindAllButDontSave)), notHidden);
    stored.GetComponentTransform().SetIsPersistent(false);

    LogCapture capture;
    // An unsuitable type and a missing one are told apart in the log, but both return null and not
    // an empty array, so callers have to test for it.
    EXPECT_EQ(Scripting::FindObjectsOfType(scripting_class_get_object(GetScriptingManager().GetCommonClasses().system_String),
                                           Scripting::kFindActiveSceneObjects),
              nullptr);
    EXPECT_EQ(Scripting::FindObjectsOfType(nullptr, Scripting::kFindAll), nullptr);
    EXPECT_THAT(capture.Messages(),
                ElementsAre("FindAllObjectsOfType: The type has to be derived from QuarnEngine.Object. Type is String.",
                            "FindAllObjectsOfType: Invalid Type"));
}

TEST_F(EngineObjectsTest, DestroyWithoutDelayDisablesBehavioursOfChildrenButNotGrandchildren)
{
    GameObject& root = NewGameObject("Root");
    GameObject& child = NewGameObject("Child", &root.GetComponentTransform());
    GameObject& grandchild = NewGameObject("Grandchild", &child.GetComponentTransform());
    MonoBehaviour& r = AddScript(root, Life::StaticClass());
    MonoBehaviour& c = AddScript(child, Life::StaticClass());
    MonoBehaviour& g = AddScript(grandchild, Life::StaticClass());

    Scripting::DestroyObjectFromScripting(&root, 2.0F);
    EXPECT_TRUE(r.GetEnabled() && c.GetEnabled() && g.GetEnabled());
    // The disabling goes one level down: root and child are switched off, while the grandchild
    // stays enabled until the destruction itself.
    Scripting::DestroyObjectFromScripting(&root, 0.0F);
    EXPECT_FALSE(r.GetEnabled());
    EXPECT_FALSE(c.GetEnabled());
    EXPECT_TRUE(g.GetEnabled());
    // Destroyed at the next delayed-call pass.
    const int rootID = root.GetInstanceID();
    RunFrame();
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(rootID), nullptr);
}

// Only a delay not greater than 0 disables at once, and a NaN counts as greater; a delay that never
// passes (NaN, +infinity) leaves the object in place.
TEST_F(EngineObjectsTest, DestroyDelaysAtTheEdgesOfTheFloats)
{
    // A NaN compares false both ways: a check for delay <= 0 skips it, while one for !(delay > 0)
    // would let it through, so the two forms cannot be exchanged here.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float delay;
        bool disabledAtOnce, destroyedNextFrame;
    } const cases[] = {
        {-inf, true, true}, {-1.0F, true, true}, {0.0F, true, true}, {nan, false, false}, {inf, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.delay);
        // The object of the NaN case is still there under the same name when the infinity case
        // runs, so each round follows its own object by ID.
        GameObject& root = NewGameObject("Root");
        MonoBehaviour& behaviour = AddScript(root, Life::StaticClass());
        const int rootID = root.GetInstanceID();
        Scripting::DestroyObjectFromScripting(&root, c.delay);
        EXPECT_EQ(behaviour.GetEnabled(), !c.disabledAtOnce);
        RunFrame();
        EXPECT_EQ(Object::IDToPointerNoThreadCheck(rootID) == nullptr, c.destroyedNextFrame);
    }
}

TEST_F(EngineObjectsTest, DestroyOutsidePlayLogsAndLeavesTheObject)
{
    GameObject& root = NewGameObject("Root");
    MonoBehaviour& behaviour = AddScript(root, Life::StaticClass());
    const int rootID = root.GetInstanceID();
    LogCapture capture;
    SetIsWorldPlaying(false);
    Scripting::DestroyObjectFromScripting(&root, 0.0F);
    // Play is switched back on before the frame, so a destruction queued in spite of the message
    // would be carried out there and fail the last check.
    SetIsWorldPlaying(true);
    EXPECT_THAT(capture.Messages(),
                ElementsAre("Destroy may not be called from edit mode! Use DestroyImmediate instead.\nAlso think twice if you "
                            "really want to destroy something in edit mode. Since this will destroy objects permanently."));
    EXPECT_TRUE(behaviour.GetEnabled());
    RunFrame();
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(rootID), &root);
}

TEST_F(EngineObjectsTest, TrackedRecordKeepsItsScriptObject)
{
    TrackedReferenceBase record;
    // The first request makes the script object; a later one gets the same object back, held by
    // the handle stored in the record, and a null record gives null.
    ScriptingObject* first = Scripting::TrackedReferenceBaseToScriptingObjectImpl(&record, Life::StaticClass());
    ASSERT_NE(first, nullptr);
    // The record's address is the first thing after the object header, so the script class needs
    // its pointer field in that place.
    EXPECT_EQ(*reinterpret_cast<void**>(reinterpret_cast<char*>(first) + oxbind_object_header_size()), &record);
    EXPECT_EQ(Scripting::TrackedReferenceBaseToScriptingObjectImpl(&record, Life::StaticClass()), first);
    EXPECT_EQ(Scripting::TrackedReferenceBaseToScriptingObjectImpl(nullptr, Life::StaticClass()), nullptr);
    scripting_gchandle_free(record.m_GCHandle);
}
} // namespace
