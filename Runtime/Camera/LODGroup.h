#pragma once

// A level-of-detail group: the renderers of each level (by instance id) and the group's index into
// the LOD group manager's selection entries. Culling draws the levels the camera's mask selects.

#include <cstdint>
#include <vector>

class Renderer;

class LODGroup
{
public:
    struct LOD
    {
        std::vector<int> renderers;
    };

    void SetLODs(const std::vector<LOD>& lods) { m_LODs = lods; }
    const std::vector<LOD>& GetLODs() const { return m_LODs; }
    void SetLODGroupIndex(uint32_t index) { m_LODGroupIndex = index; }
    uint32_t GetLODGroupIndex() const { return m_LODGroupIndex; }
    std::vector<Renderer*>& GetCachedRenderers() { return m_CachedRenderers; }

    // The group's index, and a mask with bit i set for every level i (below 32) that lists the renderer.
    void GetLODGroupIndexAndMask(Renderer* renderer, uint32_t* outLODGroupIndex, uint32_t* outLODMask) const;
    // Drops the first occurrence of the renderer from the cached list (the last entry takes its place).
    void RemoveFromCachedRenderers(Renderer* renderer);

private:
    std::vector<LOD> m_LODs;
    uint32_t m_LODGroupIndex = 0;
    std::vector<Renderer*> m_CachedRenderers;
};
