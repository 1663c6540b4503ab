// Script components: binding, the life cycle of loaded and added components, manager membership.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Tests/Runtime/Mono/MonoTestSupport.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Utilities/File.h"
#include "Tests/Runtime/File/TempFolder.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/SerializedFileScenarios.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tests/Support/TestScripting.h"
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Tests/Runtime/Mono/ScriptFieldTestClasses.h"
#include <thread>
#include "Runtime/Scripting/ScriptingThreadAttach.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Tests/Support/RenderingSeams.h"

using ::testing::ElementsAre;
using Quarn::GameObject;
using namespace MonoTests;

namespace
{
// Adds a component together with its script class, so Awake has run by the time this returns, and
// OnEnable too unless Awake threw. Tests that need a certain script asset use AddComponentOfClass
// and SetScript instead. A failed add is reported in the calling test.
MonoBehaviour& Add(GameObject& gameObject, ScriptingClass* klass)
{
    Quarn::Component* added = AddComponent(gameObject, ClassID_MonoBehaviour, klass);
    EXPECT_NE(added, nullptr);
    return *static_cast<MonoBehaviour*>(added);
}

typedef MonoTest MonoBehaviourTest;

// A scene and its script assets written with the engine's writer into a data folder, then loaded.
class LoadedSceneTest : public MonoTest
{
protected:
    // The tests load "level0" by its bare name, so the data folder has to be the current directory
    // before a test body runs.
    void SetUp() override
    {
        MonoTest::SetUp();
        File::SetCurrentDirectory(m_DataFolder.Path());
    }
    // Undoes SetUp in reverse: the base class takes its objects down while the data folder is
    // still current, and the directory changes after that.
    void TearDown() override
    {
        MonoTest::TearDown();
        File::SetCurrentDirectory(std::string());
    }

    // Returns the objects of "level0" in the order in which they were written, which is what lets
    // the tests pick a loaded object by its place.
    std::vector<Object*> WriteAndLoad(const std::vector<Object*>& scene, const std::vector<Object*>& assets)
    {
        WriteScene(scene, assets);
        return LoadWholeSerializedFile("level0", true);
    }

    // Writes the scene and its assets and destroys the scene's game objects.
    void WriteScene(const std::vector<Object*>& scene, const std::vector<Object*>& assets)
    {
        SerializedFileWriter writer;
        const int assetFile = writer.AddFile("sharedassets0.assets");
        for (Object* asset : assets)
            writer.AddObject(assetFile, *asset);
        const int sceneFile = writer.AddFile("level0");
        for (Object* object : scene)
            writer.AddObject(sceneFile, *object);
        EXPECT_TRUE(writer.WriteFiles(m_DataFolder.Path()));
        std::vector<Object*> gameObjects;
        // Game objects are picked out in a pass of their own, before any is destroyed. Destroying
        // one takes its components along, and these stand in the same list, so asking for the
        // class of a later entry while destroying would read a dead object.
        for (Object* object : scene)
            if (object->IsDerivedFrom(ClassID_GameObject))
                gameObjects.push_back(object);
        for (Object* go : gameObjects)
            DestroyObjectHighLevel(go);
        Calls().clear();
    }

    // Constructed before SetUp and destroyed after TearDown, so the current directory has been
    // moved away by the time the folder object goes.
    TempFolder m_DataFolder;
};

// Objects of one game object in path-id order: the game object, then its components.
std::vector<Object*> WithComponents(GameObject& go)
{
    // The game object comes first, then the component it starts with, then its script. That makes
    // three places for a game object with one script, so when several are written one after
    // another, the script of game object n, counted from 0, is at 3n + 2: places 2, 5, 8 and 11
    // for four of them.
    std::vector<Object*> objects{&go};
    for (int i = 0; i < go.GetComponentCount(); ++i)
        objects.push_back(go.GetComponentPtrAtIndex(i));
    return objects;
}

// Makes a script asset bound to a class and named after it. It lives in memory until a test hands
// it to WriteScene; other tests use it directly, which lets several components of one class have
// assets with different settings. The caller gets a reference and nothing here destroys the asset.
MonoScript& PersistentScriptAsset(ScriptingClass* klass)
{
    MonoScript& script = *static_cast<MonoScript*>(Object::Produce(ClassID_MonoScript, 0, kMemBaseObject, kObjectCreateLocked));
    script.Init(klass);
    script.SetName(scripting_class_get_name(klass));
    script.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return script;
}

TEST_F(LoadedSceneTest, LifeCycleOfComponentsLoadedWithTheScene)
{
    MonoScript& life = PersistentScriptAsset(Life::StaticClass());
    MonoScript& thrower = PersistentScriptAsset(ThrowingAwake::StaticClass());
    MonoScript& gone = PersistentScriptAsset(Life::StaticClass());
    // A second Init replaces the bound class with the name of one that the test scripts lack, so
    // the component that uses this asset has to load without an instance.
    gone.Init("", "Gone", "MonoTests", "Assembly-CSharp.dll", false);

    GameObject& a = NewGameObject("A");
    GameObject& b = NewGameObject("B");
    GameObject& c = NewGameObject("C");
    GameObject& d = NewGameObject("D");
    AddComponentOfClass<MonoBehaviour>(a, ClassID_MonoBehaviour).SetScript(&life);
    MonoBehaviour& disabled = AddComponentOfClass<MonoBehaviour>(b, ClassID_MonoBehaviour);
    disabled.SetScript(&life);
    disabled.SetEnabled(false);
    AddComponentOfClass<MonoBehaviour>(c, ClassID_MonoBehaviour).SetScript(&thrower);
    AddComponentOfClass<MonoBehaviour>(d, ClassID_MonoBehaviour).SetScript(&gone);
    std::vector<Object*> scene;
    for (GameObject* go : {&a, &b, &c, &d})
        for (Object* object : WithComponents(*go))
            scene.push_back(object);

    LogCapture capture;
    std::vector<Object*> loaded = WriteAndLoad(scene, {&life, &thrower, &gone});
    ASSERT_EQ(loaded.size(), scene.size());
    // Awake and OnEnable at registration; the disabled component gets Awake only; a throwing Awake
    // leaves its component disabled.
    EXPECT_THAT(Calls(), ElementsAre("A.Awake", "A.OnEnable", "B.Awake", "C.Awake"));
    MonoBehaviour& loadedThrower = *static_cast<MonoBehaviour*>(loaded[8]);
    EXPECT_EQ(loadedThrower.GetScriptClassName(), "ThrowingAwake");
    EXPECT_FALSE(loadedThrower.GetEnabled());
    MonoBehaviour& missing = *static_cast<MonoBehaviour*>(loaded[11]);
    EXPECT_EQ(missing.GetScriptType(), kScriptTypeScriptMissing);
    EXPECT_EQ(missing.GetInstance(), nullptr);
    EXPECT_TRUE(capture.HasEntry("The referenced script on this Behaviour is missing!", kWarning));

    // Of the four loaded scripts just A's gets calls in this frame: B's and the throwing one are
    // disabled, and the last has no instance to call.
    Calls().clear();
    RunFrame();
    EXPECT_THAT(Calls(), ElementsAre("A.Start", "A.Update"));
    Calls().clear();
    // Place 5 is B's script. OnEnable runs inside this call, before the frame begins, while Start
    // is left for the frame.
    static_cast<MonoBehaviour*>(loaded[5])->SetEnabled(true);
    RunFrame();
    // Enabled between frames: Start runs in the start-up pass of the next frame.
    EXPECT_THAT(Calls(), ElementsAre("B.OnEnable", "B.Start", "A.Update", "B.Update"));
}

// Awake and OnEnable run inside the add itself, before any frame. Start waits for the first frame
// and is not repeated: two frames give one Start and two Updates.
TEST_F(MonoBehaviourTest, AddedComponentGetsAwakeAndOnEnableThenStartBeforeItsFirstUpdate)
{
    GameObject& go = NewGameObject("A");
    MonoBehaviour& life = Add(go, Life::StaticClass());
    EXPECT_THAT(Calls(), ElementsAre("A.Awake", "A.OnEnable"));
    EXPECT_TRUE(life.IsAddedToManager());
    RunFrame();
    RunFrame();
    EXPECT_THAT(Calls(), ElementsAre("A.Awake", "A.OnEnable", "A.Start", "A.Update", "A.Update"));
}

TEST_F(MonoBehaviourTest, ComponentAddedDuringAnotherUpdateStartsBeforeItsOwnFirstUpdate)
{
    GameObject& a = NewGameObject("A");
    GameObject& b = NewGameObject("B");
    Add(a, Life::StaticClass());
    // Gets A's Start out of the way, so that the watched frame shows A with its Update alone.
    RunFrame();
    Calls().clear();
    g_During = [&](MonoBehaviour& self, const std::string& message) {
        // A game object without scripts has one component, so the count of 1 lets the hook add a
        // script to B once. In the next frame the count is 2, and the hook, though still
        // installed, does nothing.
        if (message == "Update" && self.GetGameObjectPtr() == &a && b.GetComponentCount() == 1)
            Add(b, Life::StaticClass());
    };
    RunFrame();
    // B joins after A's update: its Start runs in the after-update pass, its Update next frame.
    EXPECT_THAT(Calls(), ElementsAre("A.Update", "B.Awake", "B.OnEnable", "B.Start"));
    Calls().clear();
    RunFrame();
    EXPECT_THAT(Calls(), ElementsAre("A.Update", "B.Update"));
}

TEST_F(MonoBehaviourTest, StartWithoutUpdateJoinsNoUpdateList)
{
    GameObject& go = NewGameObject("S");
    Add(go, StartOnly::StaticClass());
    // Having no queue and having an empty one both mean that nothing was added. The order of the
    // two tests matters: begin() may be dereferenced only when the map has an entry.
    EXPECT_TRUE(GetBehaviourManager().GetQueuesInternal().empty() ||
                GetBehaviourManager().GetQueuesInternal().begin()->second.first->empty());
    EXPECT_THAT(Calls(), ElementsAre());
    RunFrame();
    EXPECT_THAT(Calls(), ElementsAre("S.Start"));
}

TEST_F(MonoBehaviourTest, FixedUpdateUpdateAndLateUpdateFollowTheScriptsExecutionOrder)
{
    // Registered latest order first; each pass runs the lower orders first.
    const std::pair<const char*, int> scripts[] = {{"Late", 10}, {"Early", -10}, {"Zero", 0}};
    for (const auto& [name, order] : scripts)
    {
        MonoScript& script = PersistentScriptAsset(Steps::StaticClass());
        // The order belongs to the script asset, not to the class or the component, so three
        // assets of one class are needed. It is set before SetScript, so the component registers
        // with its final order.
        script.SetExecutionOrder(order);
        AddComponentOfClass<MonoBehaviour>(NewGameObject(name), ClassID_MonoBehaviour).SetScript(&script);
    }
    RunFrame();
    EXPECT_THAT(Calls(), ElementsAre("Early.FixedUpdate", "Zero.FixedUpdate", "Late.FixedUpdate", "Early.Update", "Zero.Update",
                                     "Late.Update", "Early.LateUpdate", "Zero.LateUpdate", "Late.LateUpdate"));
}

// Start is owed until it has run once. The first disable comes before any frame, so the frame runs
// nothing; enabling again brings OnEnable at once and Start with the next frame. The second switch
// off and on repeats OnDisable and OnEnable but not Start.
TEST_F(MonoBehaviourTest, DisablingBeforeStartCancelsItAndReEnablingRunsItOnce)
{
    GameObject& go = NewGameObject("A");
    MonoBehaviour& life = Add(go, Life::StaticClass());
    life.SetEnabled(false);
    RunFrame();
    EXPECT_THAT(Calls(), ElementsAre("A.Awake", "A.OnEnable", "A.OnDisable"));
    Calls().clear();
    life.SetEnabled(true);
    RunFrame();
    life.SetEnabled(false);
    life.SetEnabled(true);
    RunFrame();
    EXPECT_THAT(Calls(), ElementsAre("A.OnEnable", "A.Start", "A.Update", "A.OnDisable", "A.OnEnable", "A.Update"));
}

// The exception is logged once, OnEnable does not follow, and the component does not join the
// manager, so it gets no updates. A caller that adds a script cannot assume that it comes back
// enabled.
TEST_F(MonoBehaviourTest, ThrowingAwakeLeavesTheComponentDisabled)
{
    GameObject& go = NewGameObject("T");
    LogCapture capture;
    MonoBehaviour& thrower = Add(go, ThrowingAwake::StaticClass());
    EXPECT_THAT(Calls(), ElementsAre("T.Awake"));
    EXPECT_FALSE(thrower.GetEnabled());
    EXPECT_FALSE(thrower.IsAddedToManager());
    ASSERT_EQ(capture.EntryCount(), 1u);
    EXPECT_EQ(capture.Entries()[0].mode, kScriptingException);
}

TEST_F(MonoBehaviourTest, ThrowingUpdateIsLoggedForItsComponentAndTheOthersStillUpdate)
{
    GameObject& a = NewGameObject("A");
    GameObject& b = NewGameObject("B");
    MonoBehaviour& thrower = Add(a, Life::StaticClass());
    Add(b, Life::StaticClass());
    // The call is recorded before the hook runs, so A's update appears in the list although it
    // throws. What matters is that B's update follows it in both frames.
    g_During = [&](MonoBehaviour& self, const std::string& message) {
        if (message == "Update" && &self == &thrower)
            Oxbind::ThrowNew<System::InvalidOperationException>(System::String::New("no"));
    };
    LogCapture capture;
    // The first frame starts both before their updates; the second takes the started path.
    RunFrame();
    RunFrame();
    std::vector<std::string> updates;
    for (const std::string& call : Calls())
        if (call.find(".Update") != std::string::npos)
            updates.push_back(call);
    EXPECT_THAT(updates, ElementsAre("A.Update", "B.Update", "A.Update", "B.Update"));
    ASSERT_EQ(capture.EntryCount(), 2u);
    for (const CapturedLogEntry& entry : capture.Entries())
    {
        EXPECT_EQ(entry.mode, kScriptingException);
        EXPECT_EQ(entry.objectInstanceID, thrower.GetInstanceID());
    }
}

TEST_F(MonoBehaviourTest, AnUpdateThatDestroysItsComponentAndThrowsIsLoggedForTheComponent)
{
    // On the first frame (the start step first) and on a later one (the started path): neither may
    // read the destroyed component to log the exception.
    MonoBehaviour& first = Add(NewGameObject("A"), Life::StaticClass());
    MonoBehaviour& second = Add(NewGameObject("B"), Life::StaticClass());
    Add(NewGameObject("C"), Life::StaticClass());
    // The IDs are taken now because both components are destroyed later, after which the
    // references must not be used to look them up.
    const int firstID = first.GetInstanceID(), secondID = second.GetInstanceID();
    int frame = 0;
    g_During = [&](MonoBehaviour& self, const std::string& message) {
        if (message != "Update")
            return;
        const int id = self.GetInstanceID();
        if ((frame == 1 && id == firstID) || (frame == 2 && id == secondID))
        {
            // From here on self is a dead object. The ID was read before, and the throw uses
            // nothing of the component; the engine has to log the exception under the same
            // restriction.
            DestroyObjectHighLevel(&self);
            Oxbind::ThrowNew<System::InvalidOperationException>(System::String::New("gone"));
        }
    };
    LogCapture capture;
    for (frame = 1; frame <= 3; ++frame)
        RunFrame();
    g_During = nullptr;
    ASSERT_EQ(capture.EntryCount(), 2u);
    EXPECT_EQ(capture.Entries()[0].objectInstanceID, firstID);
    EXPECT_EQ(capture.Entries()[1].objectInstanceID, secondID);
    std::vector<std::string> updates;
    for (const std::string& call : Calls())
        if (call.find(".Update") != std::string::npos)
            updates.push_back(call);
    // Six updates over three frames: A, B and C in the first, B and C in the second, C alone in
    // the third. A component that destroys itself still has its own update in the list, and the
    // one behind it is not skipped.
    EXPECT_THAT(updates, ElementsAre("A.Update", "B.Update", "C.Update", "B.Update", "C.Update", "C.Update"));
}

TEST_F(MonoBehaviourTest, DestroyingAgainFromOnDestroyIsReported)
{
    GameObject& go = NewGameObject("D");
    MonoBehaviour& life = Add(go, Life::StaticClass());
    // Asks for the destruction again while it is under way. The second request is refused with a
    // message and runs no script method: OnDisable and OnDestroy stay at one call each, where a
    // repeated OnDestroy would enter this hook again and again.
    g_During = [](MonoBehaviour& self, const std::string& message) {
        if (message == "OnDestroy")
            self.WillDestroyComponent();
    };
    LogCapture capture;
    DestroyObjectHighLevel(&life);
    EXPECT_THAT(capture.Messages(), ElementsAre("DestroyImmediate should not be called on the same game object when destroying a MonoBehaviour"));
    EXPECT_THAT(Calls(), ElementsAre("D.Awake", "D.OnEnable", "D.OnDisable", "D.OnDestroy"));
}

TEST_F(MonoBehaviourTest, SameScriptAgainDoesNotRebuildAndAMissingScriptWarnsWhilePlaying)
{
    GameObject& go = NewGameObject("A");
    MonoBehaviour& life = Add(go, Life::StaticClass());
    ScriptingObject* instance = life.GetInstance();
    // Setting the script that is already bound keeps the instance, and with it the values of its
    // fields; a rebuild would lose them.
    life.SetScript(life.GetScriptPPtr());
    EXPECT_EQ(life.GetInstance(), instance);

    MonoBehaviour& orphan = AddComponentOfClass<MonoBehaviour>(go, ClassID_MonoBehaviour);
    LogCapture capture;
    orphan.SetClass(nullptr);
    EXPECT_THAT(capture.Messages(), ElementsAre("The referenced script on this Behaviour is missing!"));
    EXPECT_EQ(capture.Entries()[0].mode, kWarning);
    EXPECT_EQ(capture.Entries()[0].objectInstanceID, orphan.GetInstanceID());
    SetIsWorldPlaying(false);
    capture.Clear();
    orphan.SetClass(nullptr);
    EXPECT_EQ(capture.EntryCount(), 0u);
    SetIsWorldPlaying(true);
}

TEST_F(MonoBehaviourTest, InvalidClassesBindWithoutInstance)
{
    GameObject& go = NewGameObject("A");
    struct Case
    {
        ScriptingClass* klass;
        int type;
        const char* warning;
    };
    const Case cases[] = {
        {Abstract::StaticClass(), kScriptTypeAbstractClass, "The class named 'MonoTests.Abstract' is abstract. The script class can't be abstract!"},
        {NotAScript::StaticClass(), kScriptTypeNothingDerived,
         "The class named 'MonoTests.NotAScript' is not derived from MonoBehaviour or ScriptableObject!"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.warning);
        MonoBehaviour& behaviour = AddComponentOfClass<MonoBehaviour>(go, ClassID_MonoBehaviour);
        LogCapture capture;
        behaviour.SetClass(c.klass);
        EXPECT_EQ(behaviour.GetScriptType(), c.type);
        EXPECT_EQ(behaviour.GetInstance(), nullptr);
        // The script type keeps the reason for the refusal, while instance and method table stay
        // empty, so there is nothing that a frame could call on such a component.
        EXPECT_TRUE(behaviour.GetMethod(MonoScriptCache::kUpdate).IsNull());
        EXPECT_THAT(capture.Messages(), ElementsAre(c.warning));
    }
}

TEST_F(MonoBehaviourTest, ScriptableObjectWithoutGameObjectUsesItsOwnName)
{
    MonoBehaviour& settings = *static_cast<MonoBehaviour*>(Object::Produce(ClassID_MonoBehaviour, 0, kMemBaseObject, kObjectCreateLocked));
    settings.SetClass(Settings::StaticClass());
    // With no game object to take a name from, the object answers with its own. It is set before
    // the next step because that step runs Awake and OnEnable, which log under the name found at
    // that time.
    settings.SetName("Prefs");
    EXPECT_STREQ(settings.GetName(), "Prefs");
    ResetAndApplyDefaultReferencesOnNewMonoBehaviour(settings);
    EXPECT_THAT(Calls(), ElementsAre("Prefs.Awake", "Prefs.OnEnable"));
    Calls().clear();
    DestroyObjectHighLevel(&settings);
    EXPECT_THAT(Calls(), ElementsAre("Prefs.OnDisable", "Prefs.OnDestroy"));
}

TEST_F(MonoBehaviourTest, DerivedUpdateWinsAndBaseMethodsAreInherited)
{
    GameObject& go = NewGameObject("X");
    Add(go, Derived::StaticClass());
    RunFrame();
    EXPECT_THAT(Calls(), ElementsAre("X.FixedUpdate", "X.Derived.Update"));
}

TEST_F(MonoBehaviourTest, ClonedComponentRunsTheSameScript)
{
    GameObject& go = NewGameObject("A");
    MonoBehaviour& life = Add(go, Life::StaticClass());
    MonoBehaviour& copy = AddComponentOfClass<MonoBehaviour>(NewGameObject("B"), ClassID_MonoBehaviour);
    // The copy shares the script and its method cache with the source but gets its own instance,
    // so the two do not share script fields.
    copy.SetScriptingDataFrom(life);
    EXPECT_EQ(copy.GetScript(), life.GetScript());
    EXPECT_EQ(copy.GetScriptCache(), life.GetScriptCache());
    EXPECT_NE(copy.GetInstance(), life.GetInstance());
}

// ---- Serialization of script components -----------------------------------------------------------

std::vector<uint8_t> WriteComponent(MonoBehaviour& component)
{
    dynamic_array<uint8_t> bytes;
    MemoryCacheWriter sink(bytes);
    StreamedBinaryWrite<false> writer;
    writer.Init(0, BuildTargetSelection()).InitWrite(sink);
    component.VirtualRedirectTransfer(writer);
    EXPECT_TRUE(writer.GetCachedWriter().CompleteWriting());
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Reads stored bytes into an existing component, on top of the state it has. The final check
// demands that the read ends exactly at the end of the data, which catches a field that is written
// but not read, or the reverse.
void ReadComponent(MonoBehaviour& component, const std::vector<uint8_t>& bytes)
{
    dynamic_array<uint8_t> data;
    data.assign(bytes.data(), bytes.data() + bytes.size());
    MemoryCacheReader source(data);
    StreamedBinaryRead<false> reader;
    reader.Init(0).InitRead(source, 0, data.size());
    component.VirtualRedirectTransfer(reader);
    EXPECT_EQ(reader.GetCachedReader().End(), data.size());
}

// Views the script instance as its native class. Nothing is checked: the component must be bound
// to Scored and have an instance, or the reference is invalid.
FieldTests::Scored& ScoredOf(MonoBehaviour& component)
{
    return *reinterpret_cast<FieldTests::Scored*>(component.GetInstance());
}

TEST_F(LoadedSceneTest, AComponentLoadedWithoutAScriptWarnsThatItIsMissing)
{
    GameObject& go = NewGameObject("N");
    AddComponentOfClass<MonoBehaviour>(go, ClassID_MonoBehaviour);
    LogCapture capture;
    std::vector<Object*> loaded = WriteAndLoad(WithComponents(go), {});
    ASSERT_EQ(loaded.size(), 3u);
    MonoBehaviour& read = *static_cast<MonoBehaviour*>(loaded[2]);
    EXPECT_EQ(read.GetInstance(), nullptr);
    EXPECT_THAT(capture.Messages(), ElementsAre("The referenced script on this Behaviour is missing!"));
    EXPECT_EQ(capture.Entries()[0].objectInstanceID, read.GetInstanceID());
}

TEST_F(LoadedSceneTest, ScriptFieldsAreReadAfterTheEngineFieldsOnTheLoadingThread)
{
    MonoScript& scored = PersistentScriptAsset(FieldTests::Scored::StaticClass());
    GameObject& go = NewGameObject("S");
    MonoBehaviour& component = AddComponentOfClass<MonoBehaviour>(go, ClassID_MonoBehaviour);
    component.SetScript(&scored);
    ScoredOf(component).score = 9;
    ScoredOf(component).names = Oxbind::Array<Ref<System::String>>::New(1);
    ScoredOf(component).names->Data()[0] = System::String::New("x");
    // The owner field points back at the game object that carries the script, so the file holds a
    // reference between two of its own objects, and the loaded script has to find the new game
    // object, not the destroyed one.
    ScoredOf(component).owner = Ref<QuarnEngine::GameObject>(reinterpret_cast<QuarnEngine::GameObject*>(Scripting::ScriptingWrapperFor(&go)));

    WriteScene(WithComponents(go), {&scored});
    // The scene is read on a loading thread and integrated on the main thread.
    AwakeFromLoadQueue queue(kMemTempAlloc);
    std::thread loading([&queue] {
        // The thread has to be attached before it handles script objects, since the script fields
        // are read here. The token goes back to the detach call, which comes last.
        void* token = AttachScriptingThread(scripting_domain_get());
        PersistentManager& manager = GetPersistentManager();
        manager.Lock();
        EXPECT_EQ(manager.LoadFileCompletelyThreaded("level0", nullptr, nullptr, -1, true, nullptr), 0);
        manager.PrepareAllThreadedObjectsStep1(queue);
        manager.Unlock();
        DetachScriptingThread(token);
    });
    // Joining first means that the queue is not shared while the main thread works through it, so
    // it needs no lock of its own. The first step has filled it by then.
    loading.join();
    GetPersistentManager().IntegrateAllThreadedObjectsStep2(queue);
    std::vector<Object*> loaded;
    Object::FindObjectsOfType(ClassID_MonoBehaviour, &loaded, true);
    ASSERT_EQ(loaded.size(), 1u);
    MonoBehaviour& read = *static_cast<MonoBehaviour*>(loaded[0]);
    Object* readOwner = read.GetGameObjectPtr();
    ASSERT_NE(readOwner, nullptr);
    ASSERT_NE(read.GetInstance(), nullptr);
    EXPECT_EQ(ScoredOf(read).score, 9);
    EXPECT_EQ(ScoredOf(read).names->Data()[0]->ToUTF8(), "x");
    // The reference to the game object was resolved on the loading thread to the object read there.
    EXPECT_EQ(reinterpret_cast<ScriptingObject*>(ScoredOf(read).owner.GetObject()), Scripting::ScriptingWrapperFor(readOwner));
}

TEST_F(MonoBehaviourTest, ScriptFieldsFollowTheEngineFieldsAndReadBackIntoTheSameInstance)
{
    GameObject& go = NewGameObject("S");
    MonoBehaviour& component = Add(go, FieldTests::Scored::StaticClass());
    ScoredOf(component).score = 9;
    const std::vector<uint8_t> bytes = WriteComponent(component);
    const std::vector<uint8_t> fields =
        FieldTests::WriteFields(component.GetInstance(), component.GetClass(), component.GetScriptCache());
    // The component has to store more than the script fields alone. This also keeps the start of
    // the tail compared below inside the buffer.
    ASSERT_GT(bytes.size(), fields.size());
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - std::ptrdiff_t(fields.size()), bytes.end()), fields);

    // The same script reference read again: the instance stays and gets the stored values.
    ScriptingObject* instance = component.GetInstance();
    // Changes the field after it was written, so that finding 9 again proves that the read reached
    // this instance; without the change an ignored read would pass.
    ScoredOf(component).score = 1;
    ReadComponent(component, bytes);
    EXPECT_EQ(component.GetInstance(), instance);
    EXPECT_EQ(ScoredOf(component).score, 9);

    // Without an instance only the Behaviour fields, "m_Script" and "m_Name" are stored.
    MonoBehaviour& bare = AddComponentOfClass<MonoBehaviour>(NewGameObject("B"), ClassID_MonoBehaviour);
    EXPECT_EQ(WriteComponent(bare).size(), 8u + 4u + 8u + 4u);
}

TEST_F(MonoBehaviourTest, EnabledCurvesSwitchTheComponent)
{
    IAnimationBinding* binding = GetGenericAnimationBindingCache()->GetCustomBinding(24);
    ASSERT_NE(binding, nullptr);
    GenericBinding generic;
    // One combination is accepted, the name "m_Enabled" with false as the second argument. The
    // same name with true and another member name are both refused.
    EXPECT_TRUE(binding->GenerateBinding(QuarnStr("m_Enabled"), false, generic));
    EXPECT_FALSE(binding->GenerateBinding(QuarnStr("m_Enabled"), true, generic));
    EXPECT_FALSE(binding->GenerateBinding(QuarnStr("m_Script"), false, generic));

    MonoBehaviour& component = Add(NewGameObject("A"), Life::StaticClass());
    BoundCurve bound;
    bound.target = &component;
    EXPECT_EQ(binding->BindValue(component, generic, bound), 100001);
    struct EnabledCase
    {
        float value;
        bool enabled;
    };
    // The size of the value decides, not its sign: 0.0005 switches off and -0.002 switches on, so
    // the limit lies between those sizes. The component starts enabled and the cases alternate
    // between off and on, so each one has to change the state and a call without effect would
    // fail.
    for (const EnabledCase& c : {EnabledCase{0.0005f, false}, EnabledCase{-0.002f, true}, EnabledCase{0.0f, false}, EnabledCase{1.0f, true}})
    {
        SCOPED_TRACE(c.value);
        binding->SetFloatValue(bound, c.value);
        EXPECT_EQ(component.GetEnabled(), c.enabled);
        // Reading gives the state and not the value that was set: after -0.002 the result is 1.
        EXPECT_EQ(binding->GetFloatValue(bound), c.enabled ? 1.0f : 0.0f);
    }
    binding->SetPPtrValue(bound, 5);
    EXPECT_EQ(binding->GetPPtrValue(bound), 0);
}
} // namespace
