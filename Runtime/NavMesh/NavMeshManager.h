#pragma once

// The one navigation manager: the crowd over the bound mesh, the carving system, the registries of
// agents, obstacles and off-mesh links, and the per-frame step in player-loop hook slot 11. It lives from the settings
// class's initialisation to its clean-up.

#include "External/Recast/Detour/Source/DetourContext.h"
#include "Runtime/Utilities/dynamic_array.h"

class dtCrowd;
class dtNavMesh;
class dtNavMeshQuery;
class HeightMeshQuery;
class NavMeshAgent;
class NavMeshCarving;
class NavMeshObstacle;
class OffMeshLink;
struct dtMeshHeader;

// The context of every crowd update: logs and timers that go nowhere.
class CrowdProfiler : public dtContext
{
public:
    CrowdProfiler();
    ~CrowdProfiler() override {}

protected:
    void doResetLog() override {}
    void doLog(int, const char*, int) override {}
    void doResetTimers() override {}
    void doStartTimer(int) override {}
    void doStopTimer(int) override {}
    int doGetAccumulatedTime(int) const override { return -1; }
};

class NavMeshManager
{
public:
    // The crowd's first capacity and its path-search budget per update.
    static constexpr int kInitialAgentCapacity = 4;
    static constexpr int kPathQueueIterations = 100;
    // The crowd's search extents are this many times the tile's agent radius.
    static constexpr float kCrowdScale = 10.0F;

    NavMeshManager();
    virtual ~NavMeshManager();
    NavMeshManager(const NavMeshManager&) = delete;
    NavMeshManager& operator=(const NavMeshManager&) = delete;

    virtual void Update();

    // Registries: an entry leaves by moving the last one into its index.
    void RegisterAgent(NavMeshAgent& agent, int& handle);
    void UnregisterAgent(int& handle);
    void RegisterObstacle(NavMeshObstacle& obstacle, int& handle);
    void UnregisterObstacle(int& handle);
    void RegisterOffMeshLink(OffMeshLink& link, int& handle);
    void UnregisterOffMeshLink(int& handle);
    const dynamic_array<NavMeshAgent*>& GetAgents() const { return m_Agents; }
    int GetAgentCount() const { return int(m_Agents.size()); }
    NavMeshAgent* GetAgent(int index) const { return m_Agents[size_t(index)]; }
    int GetObstacleCount() const { return int(m_Obstacles.size()); }
    NavMeshObstacle* GetObstacle(int index) const { return m_Obstacles[size_t(index)]; }
    int GetOffMeshLinkCount() const { return int(m_OffMeshLinks.size()); }
    OffMeshLink* GetOffMeshLink(int index) const { return m_OffMeshLinks[size_t(index)]; }

    void Initialize(const dtNavMesh* mesh, const HeightMeshQuery* heightQuery);
    void CleanupMeshDependencies();
    // Only when the crowd works on this mesh.
    void CleanupMeshDependencies(const dtNavMesh* mesh);
    void NotifyNavMeshChanged();
    void NotifyNavMeshCleanup();

    const dtNavMesh* GetInternalNavMesh() const;
    const dtNavMeshQuery* GetInternalNavMeshQuery() const;
    dtCrowd* GetCrowdSystem() const { return m_CrowdSystem; }
    NavMeshCarving* GetCarvingSystem() const { return m_CarvingSystem; }

    void UpdateCarving();
    void InvalidateDynamicLinks();
    void UpdateDynamicLinks();

private:
    bool InitializeCrowdSystem(const dtNavMesh* mesh, const HeightMeshQuery* heightQuery, const dtMeshHeader& header);
    void InitializeObstacleSamplingQuality();

    dynamic_array<NavMeshAgent*> m_Agents;
    dynamic_array<NavMeshObstacle*> m_Obstacles;
    dynamic_array<OffMeshLink*> m_OffMeshLinks;
    NavMeshCarving* m_CarvingSystem = nullptr;
    dtCrowd* m_CrowdSystem = nullptr;
    CrowdProfiler* m_Profiler = nullptr;
};

void InitializeNavMeshManager();
void CleanupNavMeshManager();
NavMeshManager* GetNavMeshManager();
