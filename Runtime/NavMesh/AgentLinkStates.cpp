/*
 * Converts the link polygon under each agent into a record that does not depend on the polygon
 * reference, and later looks up a current reference from it. A static link is recorded by tile and
 * index, a dynamic one by instance ID. Agents are recorded by position, so both calls need the
 * same agent order.
 */
#include "Runtime/NavMesh/Internal/AgentLinkStates.h"

#include "External/Recast/Detour/Source/DetourNavMesh.h"
#include "Runtime/NavMesh/NavMeshAgent.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/NavMesh/OffMeshLink.h"

void ExtractAgentLinkStates(const dynamic_array<NavMeshAgent*>& agents, dynamic_array<AgentLinkState>& states)
{
    states.clear();
    const dtNavMesh* mesh = GetNavMeshManager() != nullptr ? GetNavMeshManager()->GetInternalNavMesh() : nullptr;
    if (mesh == nullptr)
        return;
    for (size_t i = 0; i < agents.size(); ++i)
    {
        const dtPolyRef ref = agents[i]->GetInternalAnimationPolyRef();
        if (ref == 0)
            continue;
        const int staticIndex = mesh->GetStaticOffMeshLinkIndexFromPolyRef(ref);
        unsigned int instanceID = 0;
        // An index of -1 means the polygon is no static link, so it must supply a link's instance
        // ID. If that fails or is 0, the agent gets no record.
        if (staticIndex == -1)
        {
            if (dtStatusFailed(mesh->getOffMeshLinkInstanceIDByRef(ref, &instanceID)))
                instanceID = 0;
            if (instanceID == 0)
                continue;
        }
        states.push_back({int32_t(i), mesh->decodePolyIdTile(ref), staticIndex, int32_t(instanceID)});
    }
}

void UpdateAgentLinkStates(const dynamic_array<AgentLinkState>& states, const dynamic_array<NavMeshAgent*>& agents)
{
    const dtNavMesh* mesh = GetNavMeshManager() != nullptr ? GetNavMeshManager()->GetInternalNavMesh() : nullptr;
    if (mesh == nullptr)
        return;
    for (const AgentLinkState& state : states)
    {
        if (state.agentIndex < 0 || size_t(state.agentIndex) >= agents.size())
            continue;
        // A live OffMeshLink found by ID takes precedence; otherwise tile and index are used. If
        // the result is 0, the agent keeps the reference it has.
        dtPolyRef ref = 0;
        if (OffMeshLink* link = dynamic_pptr_cast<OffMeshLink>(Object::IDToPointerNoThreadCheck(state.instanceID)))
            ref = link->GetDynamicLinkRef();
        else
            ref = mesh->GetPolyRefFromStaticOffMeshLinkIndex(int(state.tileIndex), state.staticLinkIndex);
        if (ref != 0)
            agents[size_t(state.agentIndex)]->SetInternalAnimationPolyRef(ref);
    }
}
