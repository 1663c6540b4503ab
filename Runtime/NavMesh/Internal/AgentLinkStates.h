#pragma once

// Agents crossing an off-mesh link, recorded before carving and link rebuilds replace the link's
// polygon and re-attached to the link's new reference afterwards.

#include <cstdint>

#include "Runtime/Utilities/dynamic_array.h"

class NavMeshAgent;

struct AgentLinkState
{
    int32_t agentIndex;
    uint32_t tileIndex;
    // Index among the tile's static connections; -1 for a dynamic link.
    int32_t staticLinkIndex;
    // Owner of a dynamic link; 0 for a static one.
    int32_t instanceID;
};

void ExtractAgentLinkStates(const dynamic_array<NavMeshAgent*>& agents, dynamic_array<AgentLinkState>& states);
void UpdateAgentLinkStates(const dynamic_array<AgentLinkState>& states, const dynamic_array<NavMeshAgent*>& agents);
