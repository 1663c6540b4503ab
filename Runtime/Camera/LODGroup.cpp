/*
 * Finds renderers in a LOD group, by instance id for the level mask and by pointer in the cached
 * list.
 */
#include "Runtime/Camera/LODGroup.h"

#include <algorithm>

#include "Runtime/Filters/Renderer.h"

void LODGroup::GetLODGroupIndexAndMask(Renderer* renderer, uint32_t* outLODGroupIndex, uint32_t* outLODMask) const
{
    const int instanceID = renderer != nullptr ? renderer->GetInstanceID() : 0;
    uint32_t mask = 0;
    // The mask has 32 bits, so later levels are left out. A renderer listed in levels 0 and 2 gets
    // mask 5.
    for (size_t level = 0; level < m_LODs.size() && level < 32; ++level)
    {
        const std::vector<int>& ids = m_LODs[level].renderers;
        if (std::find(ids.begin(), ids.end(), instanceID) != ids.end())
            mask |= 1U << level;
    }
    *outLODGroupIndex = m_LODGroupIndex;
    *outLODMask = mask;
}

void LODGroup::RemoveFromCachedRenderers(Renderer* renderer)
{
    std::vector<Renderer*>::iterator it = std::find(m_CachedRenderers.begin(), m_CachedRenderers.end(), renderer);
    if (it == m_CachedRenderers.end())
        return;
    *it = m_CachedRenderers.back();
    m_CachedRenderers.pop_back();
}
