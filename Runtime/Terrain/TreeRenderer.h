#pragma once

// The tree renderer of one terrain for one camera: stand-in until issue 135 (Terrain V), which draws
// mesh trees and billboards. It has the operations the terrain instance and manager call and counts
// the reloads and draws it is asked for.

#include <vector>

#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

class AABB;
class Camera;
class Light;
class TreeDatabase;
struct SceneNode;
struct TreeInstance;

class TreeRenderer
{
public:
    TreeRenderer(TreeDatabase& database, const Vector3f& position, int lightmapIndex)
        : m_LightmapIndex(lightmapIndex), m_Database(&database), m_Position(position)
    {
    }

    void ReloadTrees() { ++m_ReloadCount; }
    void InjectTree(const TreeInstance&) { ++m_InjectCount; }
    // Rebuilds whatever was removed; the arguments are not needed.
    void RemoveTrees(const Vector3f&, float, int) { ReloadTrees(); }
    void Render(Camera&, const std::vector<Light*>&, float, float, float, int, int) { ++m_RenderCount; }
    void CollectTreeRenderers(dynamic_array<SceneNode, alignof(void*)>&, dynamic_array<AABB>&) const {}

    int m_LightmapIndex;
    int m_ReloadCount = 0;
    int m_InjectCount = 0;
    int m_RenderCount = 0;

private:
    TreeDatabase* m_Database;
    Vector3f m_Position;
};
