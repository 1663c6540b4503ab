/*
 * Runs each mesh test on a live engine with a recording graphics device, and logs the messages
 * that probe users of a mesh are sent. SetUp hooks one handler to three mesh messages on the Light
 * class; NewUser links such a component to a mesh through a list node, and the handler adds
 * receiver and message name to a log. The log and the node to unlink are static, so SetUp resets
 * both before a test starts.
 */
#include "Tests/Runtime/Filters/Mesh/MeshTestSupport.h"

#include "Runtime/BaseClasses/GameObject.h"

std::vector<MeshMessage>& MeshMessages()
{
    static std::vector<MeshMessage> messages;
    return messages;
}

ListNode<Object>*& NodeToUnlinkOnMessage()
{
    static ListNode<Object>* node = nullptr;
    return node;
}

static void RecordMeshMessage(Object* receiver, int messageID, MessageData&)
{
    if (NodeToUnlinkOnMessage() != nullptr && NodeToUnlinkOnMessage()->GetData() == receiver)
    {
        // Unlinks from inside the notification itself, before logging, so the message still
        // appears; clearing the pointer limits this to one unlink per request.
        NodeToUnlinkOnMessage()->RemoveFromList();
        NodeToUnlinkOnMessage() = nullptr;
    }
    MeshMessages().push_back({receiver->GetInstanceID(), Quarn::GameObject::GetMessageHandler().MessageIDToName(messageID)});
}

static void RegisterMeshUserMessages()
{
    Quarn::GameObject::RegisterMessageHandler(ClassID_Light, kDidModifyMesh, &RecordMeshMessage, 0);
    Quarn::GameObject::RegisterMessageHandler(ClassID_Light, kDidModifyBounds, &RecordMeshMessage, 0);
    Quarn::GameObject::RegisterMessageHandler(ClassID_Light, kDidDeleteMesh, &RecordMeshMessage, ClassID_Mesh);
}

void MeshFixture::SetUp()
{
    m_SavedCaps = gGraphicsCaps;
    LeaveProbeClass<ClassID_Light>(ClassID_Behaviour, &RegisterMeshUserMessages);
    m_Engine = new ScopedEngine(ProbeEngineOptions({ClassID_Light}));
    SetGfxDevice(&m_Device);
    MeshMessages().clear();
    NodeToUnlinkOnMessage() = nullptr;
}

void MeshFixture::TearDown()
{
    // The engine goes while the recording device is still current; the device is a fixture member
    // and outlives it.
    delete m_Engine;
    SetGfxDevice(nullptr);
    gGraphicsCaps = m_SavedCaps;
}

Mesh& MeshFixture::NewMesh()
{
    return *CreateObjectFromCode<Mesh>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
}

Object& MeshFixture::NewUser(Mesh& mesh, ListNode<Object>& node)
{
    Quarn::GameObject& gameObject = NewGameObject("User");
    Object& user = AddComponentOfClass(gameObject, ClassID_Light);
    node.SetData(&user);
    mesh.AddObjectUser(node);
    return user;
}

Mesh& MeshFixture::NewMeshWithVertices(int count, bool withIndices)
{
    Mesh& mesh = NewMesh();
    std::vector<Vector3f> positions;
    for (int i = 0; i < count; ++i)
        positions.push_back(Vector3f(float(i), 0, 0));
    mesh.SetVertices(positions.data(), count);
    if (withIndices && count >= 3)
    {
        std::vector<uint32_t> indices;
        // Five vertices give just triangle 0, 1, 2: at i = 3 the test 5 < 5 fails.
        for (int i = 0; i + 2 < count; i += 3)
            indices.insert(indices.end(), {uint32_t(i), uint32_t(i + 1), uint32_t(i + 2)});
        mesh.SetIndices(indices.data(), int(indices.size()), 0, kPrimitiveTriangles);
    }
    return mesh;
}
