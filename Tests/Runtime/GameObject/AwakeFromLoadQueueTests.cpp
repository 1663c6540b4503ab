/*
 * Checks the order in which a queue awakens the objects added to it, and which of them it leaves
 * out. Objects are produced with chosen instance ids, added in a deliberate order and then
 * awakened, and the recorded ids are compared with the expected sequence. The class of an object
 * selects one of several sub-queues that run in ascending index; within the script queue the order
 * depends on whether activation or loading awakens it. One test stops before any awakening and
 * checks the registration of ids alone.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Tests/Support/ProbeComponent.h"
#include "Tests/Support/EngineFixture.h"
#include "Tests/Support/TestScripting.h"
#include "Tests/Support/TestScripts.h"
#include "Tests/Support/SceneBuilder.h"

namespace
{
class AwakeQueue : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The probe classes are set up before the engine is created, and the engine options name
        // the same four classes.
        LeaveProbeClass<ClassID_MonoBehaviour>(ClassID_Behaviour);
        LeaveProbeClass<ClassID_Rigidbody>(ClassID_Component);
        LeaveProbeClass<ClassID_Canvas>(ClassID_Behaviour);
        LeaveProbeClass<ClassID_Light>(ClassID_Behaviour);
        m_Engine = new ScopedEngine(
            ProbeEngineOptions({ClassID_MonoBehaviour, ClassID_Rigidbody, ClassID_Canvas, ClassID_Light}));
        // Drops events from engine start-up, since the tests compare the complete list of
        // awakenings.
        ProbeLog().clear();
    }
    void TearDown() override { delete m_Engine; }

    // A probe made with a chosen instance id, outside any game object.
    Object& MakeWithID(int classID, int instanceID)
    {
        return *Object::Produce(classID, instanceID, kMemBaseObject, kObjectCreateLocked);
    }

    ScopedEngine* m_Engine = nullptr;
};
}

TEST_F(AwakeQueue, QueueIndexByClass)
{
    // A lower index awakens earlier: managers are at 0, assets such as meshes and materials at 1,
    // bodies at 2, and scripts come last at 7.
    const struct
    {
        int classID;
        int queue;
    } cases[] = {
        {ClassID_Animator, 5},     {ClassID_MonoBehaviour, 7}, {ClassID_TerrainData, 6}, {ClassID_Rigidbody2D, 2},
        {ClassID_Rigidbody, 2},    {ClassID_GameObject, 4},    {ClassID_Canvas, 3},      {ClassID_Transform, 4},
        {ClassID_Camera, 4},       {ClassID_TimeManager, 0},   {ClassID_RenderSettings, 0}, {ClassID_Mesh, 1},
        {ClassID_Material, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AwakeFromLoadQueue::DetermineQueueIndex(c.classID), c.queue) << "class " << c.classID;
}

namespace
{
QUARN_TEST_SCRIPT_CLASS(Early, QuarnEngine::MonoBehaviour)
QUARN_TEST_SCRIPT_CLASS(Plain, QuarnEngine::MonoBehaviour)
QUARN_DEFINE_TEST_SCRIPT_CLASS(Early, "", "Early", kTestAwake)
QUARN_DEFINE_TEST_SCRIPT_CLASS(Plain, "", "Plain", kTestAwake)

typedef EngineFixture AwakeQueueScripts;
}

// Activation honours script execution order, while loading goes by instance id and disregards it.
TEST_F(AwakeQueueScripts, ScriptsByExecutionOrderForActivationAndByIdAfterLoading)
{
    std::vector<int> awakened;
    // The hook is static but captures a local vector by reference, so it has to be reset before
    // the test returns.
    Early::s_Hooks.awake = [&](MonoBehaviour& self) { awakened.push_back(self.GetInstanceID()); };
    Plain::s_Hooks.awake = Early::s_Hooks.awake;
    // Order -100 is below that of the plain script, which puts Early first on activation.
    MonoScript& early = CreateScriptAsset(Early::StaticClass(), -100);
    MonoScript& plain = CreateScriptAsset(Plain::StaticClass());
    // Script components on active game objects get Awake when they are first awakened; the one of
    // id `earlyID` runs the early script.
    auto make = [&](std::vector<int> ids, int earlyID) {
        std::vector<MonoBehaviour*> made;
        for (int id : ids)
        {
            made.push_back(static_cast<MonoBehaviour*>(Object::Produce(ClassID_MonoBehaviour, id, kMemBaseObject, kObjectCreateLocked)));
            // Each script gets a game object of its own and is attached before SetScript is
            // called. Nothing is recorded at this stage, as the first expectation holds just the
            // three ids from the queue.
            Quarn::GameObject::AddComponentInternal(NewGameObject("Go"), *made.back());
            made.back()->SetScript(id == earlyID ? &early : &plain);
        }
        return made;
    };

    std::vector<MonoBehaviour*> scripts = make({10, 20, 30}, 20);
    AwakeFromLoadQueue activation(kMemTempAlloc);
    for (MonoBehaviour* script : scripts)
        activation.Add(*script);
    activation.AwakeFromLoad(kActivateAwakeFromLoad);
    // The early script 20 comes first. The two plain ones share an execution order and come out as
    // 30, 10, the reverse of how they were added.
    EXPECT_THAT(awakened, ::testing::ElementsAre(20, 30, 10));

    awakened.clear();
    // New ids are needed because the first three objects still exist, and new components because
    // Awake runs on the first awakening.
    scripts = make({11, 21, 31}, 21);
    AwakeFromLoadQueue loaded(kMemTempAlloc);
    // Added as 31, 11, 21 so that neither insertion order nor its reverse can pass for id order.
    for (MonoBehaviour* script : {scripts[2], scripts[0], scripts[1]})
        loaded.Add(*script);
    // Combining two enumerators yields an int, hence the cast back to the mode type.
    loaded.PersistentManagerAwakeFromLoad(AwakeFromLoadMode(kDidLoadFromDisk | kDidLoadThreaded), nullptr);
    EXPECT_THAT(awakened, ::testing::ElementsAre(11, 21, 31));
    Early::s_Hooks = TestScriptHooks();
    Plain::s_Hooks = TestScriptHooks();
}

TEST_F(AwakeQueue, QueuesAwakenInClassOrderWhateverTheIds)
{
    // Ids rise in the opposite direction to the queue order, so sorting by id alone would give 2,
    // 4, 6, 8 instead of 8, 6, 4, 2.
    Object& script = MakeWithID(ClassID_MonoBehaviour, 2);
    Object& component = MakeWithID(ClassID_Light, 4);
    Object& canvas = MakeWithID(ClassID_Canvas, 6);
    Object& body = MakeWithID(ClassID_Rigidbody, 8);
    AwakeFromLoadQueue queue(kMemTempAlloc);
    for (Object* object : {&script, &component, &canvas, &body})
        queue.Add(*object);
    queue.PersistentManagerAwakeFromLoad(kDidLoadFromDisk, nullptr);
    EXPECT_THAT(ProbeEventIDs("awake"), ::testing::ElementsAre(8, 6, 4, 2));
}

TEST_F(AwakeQueue, ObjectDestroyedByAnEarlierAwakeningIsSkipped)
{
    ProbeComponentBase& first = static_cast<ProbeComponentBase&>(MakeWithID(ClassID_Light, 4));
    Object& second = MakeWithID(ClassID_Light, 6);
    // The second object is destroyed while its entry is still waiting in the queue, so the queue
    // has to notice this before it awakens that entry.
    first.onAwake = [&second](ProbeComponentBase&, int) { DestroySingleObject(&second); };
    AwakeFromLoadQueue queue(kMemTempAlloc);
    queue.Add(first);
    queue.Add(second);
    queue.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    EXPECT_THAT(ProbeEventIDs("awake"), ::testing::ElementsAre(4));
}

TEST_F(AwakeQueue, RegisteringMakesLoadingThreadObjectsVisible)
{
    // An object made on the loading thread exists but cannot be found by its id until the queue
    // registers it. No awakening is needed for that.
    Object* object = Object::Produce(ClassID_Light, 5000, kMemBaseObject, kObjectCreateOnLoadingThread);
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(5000), nullptr);
    AwakeFromLoadQueue queue(kMemTempAlloc);
    queue.Add(*object);
    queue.RegisterObjectInstanceIDs();
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(5000), object);
}
