#pragma once

// The scene: the registry of renderers that culling walks. Each registered renderer has an entry
// (node) and world bounds, both indexed by its handle; a removal moves the last entry into the freed
// place. Part of cameras and culling; declared here with the operations the renderer base calls.
// Programs that use them link its implementation.

#include <cstdint>

#include "Runtime/Geometry/AABB.h"

class BaseRenderer;
class Renderer;

typedef int SceneHandle;
enum { kInvalidSceneHandle = -1 };

struct SceneNode
{
    BaseRenderer* renderer = nullptr;
    int layer = 0;
    uint32_t lodGroup = 0;
    uint32_t lodIndexMask = 0;
    // The renderer's game object wants "OnWillRenderObject".
    uint8_t needsCullCallback = 0;
    // The handle is in the list of entries whose bounds must be refreshed.
    uint8_t dirtyAABB = 0;
};

namespace Quarn
{
class Scene
{
public:
    // Adds an entry with the renderer's world bounds and layer; kInvalidSceneHandle while the scene
    // accepts no additions.
    SceneHandle AddRenderer(Renderer* renderer);
    // Removes the entry; the renderer moved into its place hears its new handle. An invalid handle
    // is reported.
    void RemoveRenderer(SceneHandle handle);

    SceneNode& GetRendererNode(SceneHandle handle);
    AABB& GetRendererAABB(SceneHandle handle);
    // Appends to the list of entries whose bounds must be refreshed.
    void SetDirtyAABB(SceneHandle handle);
};

Scene& GetScene();
}
