/*
 * Brings up the engine with the navigation classes, an area table and scene settings, and gives
 * tests short ways to make meshes and agents and to look them up. SetUp() registers the classes
 * before it produces the two managers by class id. Data then flows from a tile blob into an asset,
 * from the asset into the settings, and from there to the manager, whose crowd Crowd() returns.
 * The static accessors go through the global manager, so they need it alive.
 */
#pragma once

// The player-loop fixture with the navigation classes, the area table and the scene's settings in
// their context slots. Frames run the player loop, whose navigation hook the manager fills.

#include <vector>

#include <gtest/gtest.h>

#include "External/Recast/Detour/Source/DetourNavMesh.h"
#include "External/Recast/DetourCrowd/Source/DetourCrowd.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshAgent.h"
#include "Runtime/NavMesh/NavMeshLayers.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/NavMesh/NavMeshObstacle.h"
#include "Runtime/NavMesh/NavMeshModule.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/NavMesh/OffMeshLink.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/NavMeshTileBuilder.h"
#include "Tests/Support/PlayerLoopFixture.h"
#include "Tests/Support/SceneBuilder.h"

class NavMeshFixture : public PlayerLoopFixture
{
protected:
    void SetUp() override
    {
        ClassRegistrationContext context;
        RegisterNavMeshClasses(context);
        const int own[] = {ClassID_NavMeshLayers, ClassID_NavMesh, ClassID_NavMeshAgent, ClassID_NavMeshSettings, ClassID_OffMeshLink,
            ClassID_NavMeshObstacle};
        StartEngine(own);
        // Reset() runs before the object goes into its slot, so nobody can reach it through the
        // context in an unset state.
        m_Layers = static_cast<NavMeshLayers*>(Object::Produce(ClassID_NavMeshLayers, 0, kMemBaseObject, kObjectCreateLocked));
        m_Layers->Reset();
        SetManagerPtrInContext(kNavMeshLayers, m_Layers);
        m_Settings = static_cast<NavMeshSettings*>(Object::Produce(ClassID_NavMeshSettings, 0, kMemBaseObject, kObjectCreateLocked));
        m_Settings->Reset();
        SetManagerPtrInContext(kNavMeshSettings, m_Settings);
        SettleClock();
    }

    static NavMesh& NewAsset(const std::vector<unsigned char>& blob)
    {
        NavMesh& asset = *static_cast<NavMesh*>(Object::Produce(ClassID_NavMesh, 0, kMemBaseObject, kObjectCreateLocked));
        asset.Reset();
        // Storing the blob binds nothing: the manager learns of the asset when the settings that
        // name it awake.
        asset.SetMeshData(blob.data(), blob.size());
        return asset;
    }
    // Names the asset in the settings and binds it, as loading the scene does.
    NavMesh& Bind(const std::vector<unsigned char>& blob)
    {
        NavMesh& asset = NewAsset(blob);
        m_Settings->SetNavMesh(&asset);
        m_Settings->AwakeFromLoad(kDefaultAwakeFromLoad);
        return asset;
    }
    // 2 x 2 tiles of 10 x 10 open cells at y = 0.
    static NavMeshTiles::Grid OpenGrid()
    {
        NavMeshTiles::Grid grid;
        grid.tilesX = 2;
        grid.tilesZ = 2;
        grid.cellsPerTile = 10;
        return grid;
    }
    static NavMeshManager& Manager() { return *GetNavMeshManager(); }
    // Null while no usable mesh is bound.
    static dtCrowd* Crowd() { return GetNavMeshManager()->GetCrowdSystem(); }

    static NavMeshAgent& AddAgent(const Vector3f& position, const char* name = "Agent")
    {
        Quarn::GameObject& gameObject = NewGameObject(name);
        // The position is set before the component exists, so an agent that joins the crowd on
        // being added starts there.
        gameObject.GetComponentTransform().SetPosition(position);
        return AddComponentOfClass<NavMeshAgent>(gameObject, ClassID_NavMeshAgent);
    }
    static Transform& TransformOf(Object& component)
    {
        // The cast is unchecked, so the object passed must be a component.
        return static_cast<Quarn::Component&>(component).GetGameObject().GetComponentTransform();
    }
    static Vector3f CrowdPosition(const NavMeshAgent& agent)
    {
        // This is the crowd's own position, which is kept apart from the transform's. The agent
        // must be in the crowd for its handle to name a record.
        const float* p = Crowd()->getAgent(agent.GetAgentHandle())->npos;
        return Vector3f(p[0], p[1], p[2]);
    }

    NavMeshLayers* m_Layers = nullptr;
    NavMeshSettings* m_Settings = nullptr;
};
