#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ProbeComponent.h"
#include "Tests/Support/SceneBuilder.h"

using Quarn::GameObject;

namespace
{
struct ExpectedID
{
    const MessageIdentifier* identifier;
    const char* name;
    int id;
};

// Every built-in message with the id that byte-wise name order gives it.
const ExpectedID kExpectedIDs[] = {
    {&kEnterTrigger, "OnTriggerEnter", 50}, {&kExitTrigger, "OnTriggerExit", 52}, {&kStayTrigger, "OnTriggerStay", 54},
    {&kEnterContact, "OnCollisionEnter", 12}, {&kExitContact, "OnCollisionExit", 14}, {&kStayContact, "OnCollisionStay", 16},
    {&kCollisionEnter2D, "OnCollisionEnter2D", 13}, {&kCollisionExit2D, "OnCollisionExit2D", 15},
    {&kCollisionStay2D, "OnCollisionStay2D", 17}, {&kTriggerEnter2D, "OnTriggerEnter2D", 51},
    {&kTriggerExit2D, "OnTriggerExit2D", 53}, {&kTriggerStay2D, "OnTriggerStay2D", 55}, {&kJointBreak, "OnJointBreak", 33},
    {&kTransformChanged, "OnTransformChanged", 47}, {&kBeforeTransformParentChanged, "OnBeforeTransformParentChanged", 9},
    {&kTransformParentChanged, "OnTransformParentChanged", 49},
    {&kTransformChildrenChanged, "OnTransformChildrenChanged", 48},
    {&kParticleCollisionEvent, "OnParticleCollision", 37}, {&kDidModifyValidity, "OnDidModifyMeshValidity", 26},
    {&kDidDeleteMesh, "OnDidModifyMeshDelete", 25}, {&kDidModifyBounds, "OnDidModifyMeshBounds", 24},
    {&kDidModifyMesh, "OnDidModifyMesh", 23}, {&kLayerChanged, "OnLayersChanged", 34},
    {&kDestroyedComponentNotification, "OnDestroyedComponent", -1}, {&kDidAddComponent, "OnDidAddComponent", 20},
    {&kBecameVisible, "OnBecameVisible", 8}, {&kBecameInvisible, "OnBecameInvisible", 7},
    {&kOnWillRenderObject, "OnWillRenderObject", 56}, {&kPreCull, "OnPreCull", 41}, {&kPostRender, "OnPostRender", 40},
    {&kPreRender, "OnPreRender", 42}, {&kControllerColliderHit, "OnControllerColliderHit", 19},
    {&kAnimatorMove, "OnAnimatorMove", 2}, {&kAnimatorMoveBuiltin, "OnAnimatorMoveBuiltin", 3},
    {&kAnimatorIK, "OnAnimatorIK", 1}, {&kForceRecreateCollider, "ForceRecreateCollider", 0},
    {&kRecreateRigidBodyDependencies2D, "RecreateRigidBodyDependencies2D", 57},
    {&kServerInitialized, "OnServerInitialized", 45}, {&kPlayerConnected, "OnPlayerConnected", 38},
    {&kConnectedToServer, "OnConnectedToServer", 18}, {&kPlayerDisconnected, "OnPlayerDisconnected", 39},
    {&kDisconnectedFromServer, "OnDisconnectedFromServer", 30}, {&kConnectionAttemptFailed, "OnFailedToConnect", 31},
    {&kMasterServerConnectionAttemptFailed, "OnFailedToConnectToMasterServer", 32},
    {&kDisconnectedFromMasterServer, "OnDisconnectedFromMasterServer", 29},
    {&kMasterServerEvent, "OnMasterServerEvent", 36}, {&kLevelWasLoaded, "OnLevelWasLoaded", 35},
    {&kPlayerPause, "OnApplicationPause", 5}, {&kPlayerFocus, "OnApplicationFocus", 4}, {&kPlayerQuit, "OnApplicationQuit", 6},
    {&kTerrainChanged, "OnTerrainChanged", 46}, {&kSetLightmapIndex, "SetLightmapIndex", 58},
    {&kShiftLightmapIndex, "ShiftLightmapIndex", 59}, {&kDidModifyAnimatorController, "OnDidModifyAnimatorController", 21},
    {&kDidModifyMotion, "OnDidModifyMotion", 27}, {&kDidVelocityChange, "OnDidVelocityChange", 28},
    {&kDidModifyAvatar, "OnDidModifyAvatar", 22}, {&kOnRectTransformRemoved, "OnRectTransformRemoved", 44},
    {&kOnRectTransformDimensionsChange, "OnRectTransformDimensionsChange", 43},
    {&kCanvasGroupChanged, "OnCanvasGroupChanged", 10}, {&kCanvasHierarchyChanged, "OnCanvasHierarchyChanged", 11},
};

int Received(const std::string& message, int instanceID)
{
    int count = 0;
    for (const ProbeEvent& event : ProbeLog())
        if (event.what == "message:" + message && event.instanceID == instanceID)
            ++count;
    return count;
}

// Set by a test: the light's "OnLevelWasLoaded" destroys its own game object.
bool g_LightDestroysItsGameObject = false;

void DestroyingCallback(Object* receiver, int messageID, MessageData& data)
{
    ProbeMessageCallback(receiver, messageID, data);
    if (g_LightDestroysItsGameObject)
        DestroyObjectHighLevel(&static_cast<Quarn::Component*>(receiver)->GetGameObject());
}

// Behaviour (8) handles "OnLayersChanged"; Light (108) derives from it without a callback of its
// own; Camera (20) has its own; the script component class (114) has the catch-all pair; AudioSource
// (82) registers "OnLayersChanged" with a wrong argument kind.
void RegisterTestMessages()
{
    GameObject::RegisterMessageHandler(ClassID_Behaviour, kLayerChanged, &ProbeMessageCallback, 0);
    GameObject::RegisterMessageHandler(ClassID_Camera, kLayerChanged, &ProbeMessageCallback, 0);
    GameObject::RegisterMessageHandler(ClassID_Camera, kTransformChanged, &ProbeMessageCallback, ClassID_int);
    GameObject::RegisterMessageHandler(ClassID_Light, kTransformChanged, &ProbeMessageCallback, ClassID_int);
    GameObject::RegisterAllMessagesHandler(ClassID_MonoBehaviour, &ProbeMessageCallback, &ProbeCanHandleMessage);
    GameObject::RegisterMessageHandler(ClassID_AudioSource, kLayerChanged, &ProbeMessageCallback, ClassID_float);
    GameObject::RegisterMessageHandler(ClassID_Light, kLevelWasLoaded, &DestroyingCallback, ClassID_int);
}

class MessageDispatch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LeaveProbeClass<ClassID_Light>(ClassID_Behaviour, &RegisterTestMessages);
        LeaveProbeClass<ClassID_Camera>(ClassID_Behaviour);
        LeaveProbeClass<ClassID_MonoBehaviour>(ClassID_Behaviour);
        LeaveProbeClass<ClassID_AudioSource>(ClassID_AudioBehaviour);
        m_Capture = new LogCapture();
        m_Engine = new ScopedEngine(
            ProbeEngineOptions({ClassID_Light, ClassID_Camera, ClassID_MonoBehaviour, ClassID_AudioSource}));
    }
    void TearDown() override
    {
        delete m_Engine;
        delete m_Capture;
    }

    LogCapture* m_Capture = nullptr;
    ScopedEngine* m_Engine = nullptr;
};
}

TEST(MessageIdentifier, IdsFollowByteWiseNameOrder)
{
    ScopedEngine engine;
    ASSERT_EQ(MessageIdentifier::GetRegisteredMessages().size(), size_t(61));
    const MessageHandler& handler = GameObject::GetMessageHandler();
    EXPECT_EQ(handler.GetMessageCount(), 60);
    for (const ExpectedID& expected : kExpectedIDs)
    {
        SCOPED_TRACE(expected.name);
        EXPECT_STREQ(expected.identifier->messageName, expected.name);
        EXPECT_EQ(expected.identifier->messageID, expected.id);
        if (expected.id >= 0)
        {
            EXPECT_STREQ(handler.MessageIDToName(expected.id), expected.name);
        }
    }
    EXPECT_EQ(handler.MessageNameToID("OnDestroyedComponent"), -1);
}

TEST(MessageIdentifier, ConflictingDefinitionsAreReportedAndTheFirstWins)
{
    static MessageIdentifier otherParameter("OnJointBreak", MessageIdentifier::kSendToScripts, ClassID_int);
    static MessageIdentifier otherOptions("OnLevelWasLoaded", 0, ClassID_int);
    static MessageIdentifier otherScriptType("OnPlayerConnected", MessageIdentifier::kSendToScripts, ClassID_int, "Other");
    LogCapture capture;
    std::map<std::string, MessageIdentifier> sorted = MessageIdentifier::GetSortedMessages(false);
    EXPECT_THAT(capture.Messages(),
                ::testing::UnorderedElementsAre(
                    "There are conflicting definitions of the message: OnJointBreak. The parameter of one message has to be "
                    "the same across all definitions of that message.",
                    "There are conflicting options of the message: OnLevelWasLoaded",
                    "There are conflicting definitions of the message: OnPlayerConnected. The parameter of one message has to "
                    "be the same across all definitions of that message."));
    EXPECT_EQ(sorted.at("OnJointBreak").parameterClassID, ClassID_float);
    EXPECT_EQ(sorted.at("OnLevelWasLoaded").messageOptions, int(MessageIdentifier::kSendToScripts));
    EXPECT_EQ(sorted.count("OnDestroyedComponent"), 0u);
}

TEST_F(MessageDispatch, BaseCallbacksAreInheritedAndOwnOnesTakePrecedence)
{
    GameObject& go = NewGameObject("Receiver");
    Object& light = AddComponentOfClass(go, ClassID_Light);
    Object& camera = AddComponentOfClass(go, ClassID_Camera);
    Object& script = AddComponentOfClass(go, ClassID_MonoBehaviour);
    Object& audio = AddComponentOfClass(go, ClassID_AudioSource);
    ProbeLog().clear();

    go.SetLayer(3);
    EXPECT_EQ(go.GetLayer(), 3);
    EXPECT_EQ(Received("OnLayersChanged", light.GetInstanceID()), 1);  // through Behaviour's callback
    EXPECT_EQ(Received("OnLayersChanged", camera.GetInstanceID()), 1); // its own, called once
    // The script class inherits Behaviour's own callback, which wins over its catch-all.
    EXPECT_EQ(Received("OnLayersChanged", script.GetInstanceID()), 1);
    // A callback with a different argument kind is refused at start-up.
    EXPECT_EQ(Received("OnLayersChanged", audio.GetInstanceID()), 0);
    EXPECT_TRUE(m_Capture->HasEntry("The message: OnLayersChanged in the class with classID: 82 uses a parameter type that is "
                                    "different from the message's parameter type: 100002 != 0.",
                                    kError));
}

TEST_F(MessageDispatch, CatchAllReceivesOnlyScriptMessagesAndNeverTransformChanges)
{
    GameObject& go = NewGameObject("Receiver");
    Object& script = AddComponentOfClass(go, ClassID_MonoBehaviour);
    AddComponentOfClass(go, ClassID_Light);
    ProbeLog().clear();

    go.GetComponentTransform().SetLocalPosition(Vector3f(1, 2, 3));
    MessageData data;
    data.SetInt(7);
    go.SendMessageAny(kLevelWasLoaded, data);

    EXPECT_EQ(Received("OnTransformChanged", script.GetInstanceID()), 0);
    EXPECT_EQ(Received("OnLevelWasLoaded", script.GetInstanceID()), 1);
    EXPECT_TRUE(go.WillHandleMessage(kTransformChanged));
    EXPECT_FALSE(GameObject::GetMessageHandler().HasMessageCallback(ClassID_MonoBehaviour, kTransformChanged.messageID));
}

TEST_F(MessageDispatch, DisablingAMessageForOneClassSkipsOnlyThatClass)
{
    GameObject& go = NewGameObject("Receiver");
    Object& light = AddComponentOfClass(go, ClassID_Light);
    Object& camera = AddComponentOfClass(go, ClassID_Camera);
    ProbeLog().clear();

    // Camera and Light both derive from Behaviour; switching Behaviour off touches neither.
    MessageHandler& handler = GameObject::GetMessageHandler();
    handler.SetMessageEnabled(ClassID_Behaviour, kLayerChanged.messageID, false);
    handler.SetMessageEnabled(ClassID_Camera, kTransformChanged.messageID, false);
    go.SetLayer(4);
    go.GetComponentTransform().SetLocalPosition(Vector3f(1, 0, 0));
    EXPECT_EQ(Received("OnLayersChanged", light.GetInstanceID()), 1);
    EXPECT_EQ(Received("OnLayersChanged", camera.GetInstanceID()), 1);
    EXPECT_EQ(Received("OnTransformChanged", camera.GetInstanceID()), 0);
    EXPECT_EQ(Received("OnTransformChanged", light.GetInstanceID()), 1);

    handler.SetMessageEnabled(ClassID_Camera, kTransformChanged.messageID, true);
    go.GetComponentTransform().SetLocalPosition(Vector3f(2, 0, 0));
    EXPECT_EQ(Received("OnTransformChanged", camera.GetInstanceID()), 1);
}

TEST_F(MessageDispatch, SendMessageDirectCallsOnlyAHandlingClass)
{
    GameObject& go = NewGameObject("Receiver");
    Object& camera = AddComponentOfClass(go, ClassID_Camera);
    ProbeLog().clear();
    MessageData data;
    Quarn::SendMessageDirect(camera, kLayerChanged, data);
    Quarn::SendMessageDirect(go.GetComponentTransform(), kLayerChanged, data);
    Quarn::SendMessageDirect(camera, kBecameVisible, data);
    EXPECT_EQ(ProbeLog().size(), 1u);
    EXPECT_EQ(Received("OnLayersChanged", camera.GetInstanceID()), 1);
}

// A receiver that destroys the game object mid-walk ends the walk: the components after it are gone
// with it and nothing of the freed object is read.
TEST_F(MessageDispatch, AReceiverDestroyingItsGameObjectEndsTheWalk)
{
    GameObject& go = NewGameObject("Receiver");
    const int id = go.GetInstanceID();
    Object& light = AddComponentOfClass(go, ClassID_Light);
    const int scriptID = AddComponentOfClass(go, ClassID_MonoBehaviour).GetInstanceID();
    ProbeLog().clear();
    g_LightDestroysItsGameObject = true;
    MessageData data;
    data.SetInt(1);
    const int lightID = light.GetInstanceID();
    go.SendMessageAny(kLevelWasLoaded, data);
    g_LightDestroysItsGameObject = false;
    EXPECT_EQ(Received("OnLevelWasLoaded", lightID), 1);
    EXPECT_EQ(Received("OnLevelWasLoaded", scriptID), 0) << "the script after it went with the game object";
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(id), nullptr);
}
