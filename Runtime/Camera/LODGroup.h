#pragma once

// Level-of-detail groups: a group lists renderers per level and culling draws one level at a time.
// Part of cameras and culling; declared here with the operations the renderer base calls. Programs
// that use them link its implementation.

#include <cstdint>

class Renderer;

class LODGroup
{
public:
    // The group's index, and a mask with bit i set for every level i (below 32) that lists the renderer.
    void GetLODGroupIndexAndMask(Renderer* renderer, uint32_t* outLODGroupIndex, uint32_t* outLODMask);
    // Drops the renderer from the group's cached list.
    void RemoveFromCachedRenderers(Renderer* renderer);
};
