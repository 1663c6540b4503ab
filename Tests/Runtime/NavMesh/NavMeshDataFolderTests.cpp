// A data folder the builder writes with the navigation module's classes: a scene whose settings
// name a mesh asset of tiles from the tile builder, and agents on it. The player loads it, the
// crowd takes the agents, and one walks to its destination.

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "External/Recast/DetourCrowd/Source/DetourCrowd.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshAgent.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/NavMesh/NavMeshModule.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Tests/Runtime/Player/PlayerTestSupport.h"
#include "Tests/Support/NavMeshTileBuilder.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tools/DataBuilder/DataBuilder.h"

using Quarn::GameObject;

namespace
{
// Writes a small level, starts the player on it and steps the frames by hand. Content hands back a
// callback that fills the shared assets and main data files; the test then finds the written
// objects by name and compares what the crowd holds with what was stored. It covers the costs, the
// priority and the scaled sizes first, then bounds the walker's turn in each frame and checks
// where it ends up.
class NavMeshDataFolder : public PlayerFixture
{
protected:
    void SetUp() override
    {
        // As the navigation module's entry does in the player and the builder programs.
        AddModuleClassRegistration(&RegisterNavMeshClasses);
        // Comes after the registration, so the navigation classes are already on the list when the
        // base set-up runs.
        PlayerFixture::SetUp();
    }
    DataFolderContent Content() const override
    {
        return [](SerializedFileWriter& writer, const DataFolderFiles& files) {
            AddGlobalManagers(writer, files);
            AddScriptManager(writer, files);
            NavMeshTiles::Grid grid;
            grid.tilesX = grid.tilesZ = 2;
            grid.cellsPerTile = 10;
            const std::vector<unsigned char> tiles = NavMeshTiles::GridTileSet(grid);
            NavMesh& asset = *static_cast<NavMesh*>(Object::Produce(ClassID_NavMesh, 0, kMemBaseObject, kObjectCreateLocked));
            // Reset goes before the setters, so the name and tiles are applied on top of the
            // defaults.
            asset.Reset();
            asset.SetName("Floor");
            asset.SetMeshData(tiles.data(), tiles.size());
            writer.AddObject(files.sharedAssets, asset);
            NavMeshSettings& settings = *static_cast<NavMeshSettings*>(Object::Produce(ClassID_NavMeshSettings, 0, kMemBaseObject, kObjectCreateLocked));
            settings.Reset();
            // The mesh is written to the shared assets and the settings to the main data, so this
            // reference crosses files and loading has to resolve it.
            settings.SetNavMesh(&asset);
            writer.AddObject(files.mainData, settings);
            GameObject& walker = NewBuilderGameObject("Walker", nullptr);
            walker.GetComponentTransform().SetPosition(Vector3f(2.5F, 0, 2.5F));
            NavMeshAgent& agent = AddComponentOfClass<NavMeshAgent>(walker, ClassID_NavMeshAgent);
            // Not passed through as it stands: the crowd's params are expected to hold 99 for a
            // stored 0.
            agent.SetAvoidancePriority(0);
            AddHierarchy(writer, files.mainData, walker);
            GameObject& giant = NewBuilderGameObject("Giant", nullptr);
            giant.GetComponentTransform().SetPosition(Vector3f(15.5F, 0, 15.5F));
            // Three different factors, one of them negative, so the checks can tell which axis
            // feeds the radius and which the height.
            giant.GetComponentTransform().SetLocalScale(Vector3f(2, 3, -4));
            AddComponentOfClass<NavMeshAgent>(giant, ClassID_NavMeshAgent);
            AddHierarchy(writer, files.mainData, giant);
        };
    }
};

// The name must be one that Content gave to an object.
NavMeshAgent& AgentOf(const char* name)
{
    GameObject* gameObject = FindGameObject(name);
    EXPECT_NE(gameObject, nullptr) << name;
    NavMeshAgent* agent = gameObject->QueryComponent<NavMeshAgent>();
    EXPECT_NE(agent, nullptr) << name;
    return *agent;
}
} // namespace

TEST_F(NavMeshDataFolder, AnAgentOfTheLoadedSceneWalksTheBoundMesh)
{
    ASSERT_TRUE(StartPlayer());
    NavMeshSettings* settings = static_cast<NavMeshSettings*>(GetManagerPtrFromContext(kNavMeshSettings));
    ASSERT_NE(settings, nullptr);
    ASSERT_NE(settings->GetInternalNavMesh(), nullptr);
    NavMeshManager& manager = *GetNavMeshManager();
    dtCrowd* crowd = manager.GetCrowdSystem();
    ASSERT_NE(crowd, nullptr);
    // Compares pointers: the manager has to work on the very mesh the settings hold, not on a
    // second one.
    EXPECT_EQ(manager.GetInternalNavMesh(), settings->GetInternalNavMesh());
    // Scale 10 x the tiles' agent radius: extents of twice that across.
    EXPECT_EQ(crowd->getQueryExtents()[0], 2 * (10.0F * 0.3F));

    NavMeshAgent& walker = AgentOf("Walker");
    NavMeshAgent& giant = AgentOf("Giant");
    ASSERT_TRUE(walker.InCrowdSystem());
    ASSERT_TRUE(giant.InCrowdSystem());
    const dtQueryFilter& filter = *crowd->getAgentFilter(walker.GetAgentHandle());
    // The same costs that a reset area table gives: 1, 1, 2, then 1 from entry 3 on.
    EXPECT_EQ(filter.getAreaCost(0), 1.0F);
    EXPECT_EQ(filter.getAreaCost(1), 1.0F);
    EXPECT_EQ(filter.getAreaCost(2), 2.0F);
    EXPECT_EQ(filter.getAreaCost(3), 1.0F);
    EXPECT_EQ(crowd->getAgent(walker.GetAgentHandle())->params.priority, 99);
    // The radius grows by the larger of the x and z scales without sign, max(2, 4) = 4, and the
    // height by the y scale, 3.
    EXPECT_EQ(crowd->getAgent(giant.GetAgentHandle())->params.radius, 4 * giant.GetRadius());
    EXPECT_EQ(crowd->getAgent(giant.GetAgentHandle())->params.height, 3 * giant.GetHeight());

    const Vector3f target(12.5F, 0, 6.5F);
    ASSERT_TRUE(walker.SetDestination(target));
    const float dt = 0.02F;
    // A third of a turn per second: about 0.042 radians, or 2.4 degrees, in a frame of 0.02 s.
    const float cap = 2.0F * 3.14159265358979F / 3.0F * dt;
    float previous = walker.GetAngle();
    // 400 frames are 8 s for about 10.8 units in a straight line, so the walker has to average at
    // least 1.35 units a second, turning and braking included.
    for (int frame = 0; frame < 400; ++frame)
    {
        // The clock moves before the loop runs, by the same dt that the cap is worked out from.
        m_Clock.Advance(dt);
        PlayerLoop();
        // An infinite angle gives no turn to measure: infinity less infinity is NaN, which fails
        // any ASSERT_LE.
        if (!std::isinf(previous) && !std::isinf(walker.GetAngle()))
        {
            float turn = std::fabs(walker.GetAngle() - previous);
            // Takes the short way round: from 3.1 to -3.1 the plain difference is 6.2, but the
            // turn is only about 0.083.
            turn = std::fmin(turn, 2.0F * 3.14159265358979F - turn);
            ASSERT_LE(turn, cap * 1.0001F) << "frame " << frame;
        }
        previous = walker.GetAngle();
    }
    // Read from the Transform and not from the crowd, so the walk must also have reached the game
    // object.
    const Vector3f at = walker.GetGameObject().GetComponentTransform().GetPosition();
    EXPECT_NEAR(at.x, target.x, 0.05F);
    EXPECT_NEAR(at.z, target.z, 0.05F);
}
