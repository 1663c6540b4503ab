/*
 * Runs navigation once per frame and owns the crowd and the carving system. The player-loop hook
 * calls Update, which carves, refreshes the off-mesh links, steps the crowd and then lets the
 * agents read the result back. Initialize binds a mesh and tells the registered components, while
 * CleanupMeshDependencies takes them out of the crowd before freeing it. Registration outlasts
 * both, so components can rejoin when the next mesh arrives.
 */
#include "Runtime/NavMesh/NavMeshManager.h"

#include "External/Recast/DetourCrowd/Source/DetourCrowd.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/NavMesh/Carving/NavMeshCarving.h"
#include "Runtime/NavMesh/HeightMeshQuery.h"
#include "Runtime/NavMesh/Internal/AgentLinkStates.h"
#include "Runtime/NavMesh/NavMeshAgent.h"
#include "Runtime/NavMesh/NavMeshObstacle.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/NavMesh/OffMeshLink.h"

namespace
{
// Null before InitializeNavMeshManager and after CleanupNavMeshManager, so users of the getter
// have to test for it.
NavMeshManager* gManager = nullptr;

void NavMeshUpdateHook()
{
    if (gManager != nullptr)
        gManager->Update();
}

// The handle is the entry's index in the list. There is no duplicate check: an entry must not be
// registered again while it holds a handle, or its first slot could no longer be found through it.
template<class T>
void RegisterEntry(dynamic_array<T*>& entries, T& entry, int& handle)
{
    handle = int(entries.size());
    entries.push_back(&entry);
}

// Removes in constant time without keeping the order. With four entries and handle 1, entry 3
// moves into slot 1, is told its new handle 1, and the list shrinks to three.
template<class T>
void UnregisterEntry(dynamic_array<T*>& entries, int& handle)
{
    const size_t index = size_t(handle);
    // A handle of -1 is ignored, so unregistering a second time does nothing.
    if (handle < 0 || index >= entries.size())
        return;
    const size_t last = entries.size() - 1;
    if (index != last)
    {
        entries[index] = entries[last];
        entries[index]->SetManagerHandle(handle);
    }
    entries.pop_back();
    // Cleared last, because the moved entry has to receive the old value first.
    handle = -1;
}

// Adaptive sampling counts (divisions, rings, depth) of avoidance sets 1 to 4.
const unsigned char kSamplingQuality[4][3] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
} // namespace

CrowdProfiler::CrowdProfiler()
{
    m_logEnabled = true;
    m_timerEnabled = true;
}

void InitializeNavMeshManager()
{
    // A repeated call keeps the existing manager and its registries and only sets the hook again.
    if (gManager == nullptr)
        gManager = QUARN_NEW(NavMeshManager, kMemNavigation)();
    gPlayerLoopCallbacks[kNavMeshUpdate] = &NavMeshUpdateHook;
}

void CleanupNavMeshManager()
{
    // A later loop must not call into a destroyed manager.
    if (gPlayerLoopCallbacks[kNavMeshUpdate] == &NavMeshUpdateHook)
        gPlayerLoopCallbacks[kNavMeshUpdate] = nullptr;
    QUARN_DELETE(gManager, kMemNavigation);
    gManager = nullptr;
}

NavMeshManager* GetNavMeshManager()
{
    return gManager;
}

NavMeshManager::NavMeshManager() : m_Agents(kMemNavigation), m_Obstacles(kMemNavigation), m_OffMeshLinks(kMemNavigation)
{
    m_Profiler = QUARN_NEW(CrowdProfiler, kMemNavigation)();
}

// The registries hold plain pointers to components owned elsewhere, so only the crowd, the
// profiler and the carving system are released here.
NavMeshManager::~NavMeshManager()
{
    if (m_CrowdSystem != nullptr)
        dtFreeCrowd(m_CrowdSystem);
    m_CrowdSystem = nullptr;
    QUARN_DELETE(m_Profiler, kMemNavigation);
    QUARN_DELETE(m_CarvingSystem, kMemNavigation);
}

void NavMeshManager::RegisterAgent(NavMeshAgent& agent, int& handle)
{
    RegisterEntry(m_Agents, agent, handle);
}

void NavMeshManager::UnregisterAgent(int& handle)
{
    UnregisterEntry(m_Agents, handle);
}

void NavMeshManager::RegisterObstacle(NavMeshObstacle& obstacle, int& handle)
{
    RegisterEntry(m_Obstacles, obstacle, handle);
}

void NavMeshManager::UnregisterObstacle(int& handle)
{
    UnregisterEntry(m_Obstacles, handle);
}

void NavMeshManager::RegisterOffMeshLink(OffMeshLink& link, int& handle)
{
    RegisterEntry(m_OffMeshLinks, link, handle);
}

void NavMeshManager::UnregisterOffMeshLink(int& handle)
{
    UnregisterEntry(m_OffMeshLinks, handle);
}

void NavMeshManager::Update()
{
    if (m_CrowdSystem == nullptr || m_CrowdSystem->getNavMeshQuery() == nullptr)
        return;

    // The order of these steps matters: carving can clear the mesh's dynamic links, so the agents'
    // link states are taken before it and handed back once the links have been updated.
    dynamic_array<AgentLinkState> states(kMemTempAlloc);
    ExtractAgentLinkStates(m_Agents, states);
    UpdateCarving();
    UpdateDynamicLinks();
    UpdateAgentLinkStates(states, m_Agents);

    const float deltaTime = GetTimeManager().GetDeltaTime();
    // With a zero time step carving and link updates have still run. Only the simulation and the
    // agents' updates are left out.
    if (deltaTime == 0.0F)
        return;
    m_CrowdSystem->update(deltaTime, m_Profiler);
    // An agent's update may change the registry: the count is read on every pass.
    for (size_t i = 0; i < m_Agents.size(); ++i)
        m_Agents[i]->UpdateState();
    for (size_t i = 0; i < m_Agents.size(); ++i)
        m_Agents[i]->UpdateTransform(deltaTime);
}

void NavMeshManager::Initialize(const dtNavMesh* mesh, const HeightMeshQuery* heightQuery)
{
    // Created on the first call, even for a null mesh, and kept until the manager is destroyed.
    if (m_CarvingSystem == nullptr)
        m_CarvingSystem = QUARN_NEW(NavMeshCarving, kMemNavigation)();
    // Tile 0's header supplies the walkable radius, so a mesh whose first tile has no header is
    // treated like no mesh at all.
    if (mesh != nullptr && mesh->getMaxTiles() > 0 && mesh->getTile(0)->header != nullptr
        && InitializeCrowdSystem(mesh, heightQuery, *mesh->getTile(0)->header))
    {
        // The sampling sets come before the notification, so whatever joins the crowd during it
        // finds them filled in.
        InitializeObstacleSamplingQuality();
        NotifyNavMeshChanged();
    }
    else
        CleanupMeshDependencies();
}

// Reuses an existing crowd and only binds it to the new mesh. On false the caller runs
// CleanupMeshDependencies, which also frees a crowd that was created but could not take the mesh.
bool NavMeshManager::InitializeCrowdSystem(const dtNavMesh* mesh, const HeightMeshQuery* heightQuery, const dtMeshHeader& header)
{
    if (m_CrowdSystem == nullptr)
    {
        m_CrowdSystem = dtAllocCrowd();
        if (m_CrowdSystem == nullptr)
            return false;
        if (!m_CrowdSystem->init(kInitialAgentCapacity, kPathQueueIterations))
        {
            // A crowd that failed to initialise is dropped, so the next attempt starts from a new
            // allocation.
            dtFreeCrowd(m_CrowdSystem);
            m_CrowdSystem = nullptr;
            return false;
        }
    }
    // A walkable radius of 0.5 gives 10 * 0.5 = 5.
    if (!m_CrowdSystem->setNavMesh(mesh, kCrowdScale * header.walkableRadius))
        return false;
    m_CrowdSystem->setHeightMeshQuery(heightQuery);
    return true;
}

void NavMeshManager::InitializeObstacleSamplingQuality()
{
    const dtObstacleAvoidanceParams base = *m_CrowdSystem->getObstacleAvoidanceParams(0);
    for (int set = 1; set < DT_CROWD_MAX_OBSTAVOIDANCE_PARAMS; ++set)
    {
        // Starts from set 0 and changes only the three sampling counts: set 2 reads row 1 and gets
        // 5, 2, 2. The table has four rows, so the number of sets must not exceed five.
        dtObstacleAvoidanceParams params = base;
        params.adaptiveDivs = kSamplingQuality[set - 1][0];
        params.adaptiveRings = kSamplingQuality[set - 1][1];
        params.adaptiveDepth = kSamplingQuality[set - 1][2];
        m_CrowdSystem->setObstacleAvoidanceParams(set, &params);
    }
}

void NavMeshManager::CleanupMeshDependencies()
{
    // Must come first: components hand their handles back to the crowd, which therefore still has
    // to exist.
    NotifyNavMeshCleanup();
    if (m_CrowdSystem != nullptr)
    {
        m_CrowdSystem->purge();
        dtFreeCrowd(m_CrowdSystem);
        m_CrowdSystem = nullptr;
    }
}

void NavMeshManager::CleanupMeshDependencies(const dtNavMesh* mesh)
{
    const dtNavMesh* current = GetInternalNavMesh();
    // Without a crowd the current mesh is null, and a null argument must not count as a match.
    if (current != nullptr && current == mesh)
        CleanupMeshDependencies();
}

void NavMeshManager::NotifyNavMeshChanged()
{
    for (size_t i = 0; i < m_Agents.size(); ++i)
        m_Agents[i]->OnNavMeshChanged();
    for (size_t i = 0; i < m_Obstacles.size(); ++i)
        m_Obstacles[i]->OnNavMeshChanged();
    for (size_t i = 0; i < m_OffMeshLinks.size(); ++i)
        m_OffMeshLinks[i]->OnNavMeshChanged();
}

void NavMeshManager::NotifyNavMeshCleanup()
{
    // Components leave the crowd here but stay in the registries, so a later NotifyNavMeshChanged
    // still reaches them.
    for (size_t i = 0; i < m_Agents.size(); ++i)
        m_Agents[i]->RemoveFromCrowdSystem();
    for (size_t i = 0; i < m_Obstacles.size(); ++i)
        m_Obstacles[i]->OnNavMeshCleanup();
    for (size_t i = 0; i < m_OffMeshLinks.size(); ++i)
        m_OffMeshLinks[i]->OnNavMeshCleanup();
}

const dtNavMesh* NavMeshManager::GetInternalNavMesh() const
{
    const dtNavMeshQuery* query = GetInternalNavMeshQuery();
    return query != nullptr ? query->getAttachedNavMesh() : nullptr;
}

const dtNavMeshQuery* NavMeshManager::GetInternalNavMeshQuery() const
{
    return m_CrowdSystem != nullptr ? m_CrowdSystem->getNavMeshQuery() : nullptr;
}

void NavMeshManager::UpdateCarving()
{
    if (m_CarvingSystem == nullptr || !m_CarvingSystem->Carve())
        return;
    // Obstacles are not told about a carve: their OnNavMeshChanged sets kForceRebuild, which would
    // make NeedsRebuild true again straight after it.
    InvalidateDynamicLinks();
    for (size_t i = 0; i < m_Agents.size(); ++i)
        m_Agents[i]->OnNavMeshChanged();
}

void NavMeshManager::InvalidateDynamicLinks()
{
    // The mesh is fetched from the settings because the manager's own access to it is const, and
    // clearing links modifies it.
    NavMeshSettings* settings = GetNavMeshSettings();
    dtNavMesh* mesh = settings != nullptr ? settings->GetInternalNavMesh() : nullptr;
    if (mesh != nullptr)
        mesh->ClearDynamicOffMeshLinks();
    for (size_t i = 0; i < m_OffMeshLinks.size(); ++i)
        m_OffMeshLinks[i]->OnNavMeshChanged();
}

void NavMeshManager::UpdateDynamicLinks()
{
    if (IsWorldPlaying())
    {
        for (size_t i = 0; i < m_OffMeshLinks.size(); ++i)
            m_OffMeshLinks[i]->UpdateMovedPositions();
    }
    else
    {
        for (size_t i = 0; i < m_OffMeshLinks.size(); ++i)
            m_OffMeshLinks[i]->UpdatePositions();
    }
}
