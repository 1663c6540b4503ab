#pragma once

// Meshes made from code on a running engine with the recording device current, and mesh users:
// probe components (registered as Light) that log the three mesh messages and may unlink
// themselves while they are told.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Support/ProbeComponent.h"
#include "Tests/Support/RecordingGfxDevice.h"
#include "Tests/Support/SceneBuilder.h"

struct MeshMessage
{
    int receiver;
    std::string name;
    bool operator==(const MeshMessage&) const = default;
};

// Every mesh message received, in order.
std::vector<MeshMessage>& MeshMessages();
// While set, the user owning this node unlinks it when it is told something.
ListNode<Object>*& NodeToUnlinkOnMessage();

class MeshFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    Mesh& NewMesh();
    // A user of the mesh: a probe component on a new game object, with its own list node.
    Object& NewUser(Mesh& mesh, ListNode<Object>& node);
    // A mesh of `count` vertices (x = index) with one triangle sub-mesh over them when count >= 3.
    Mesh& NewMeshWithVertices(int count, bool withIndices = true);

    RecordingGfxDevice m_Device;
    GraphicsCaps m_SavedCaps;
    ScopedEngine* m_Engine = nullptr;
};
