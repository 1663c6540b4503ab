#pragma once

// The render scene: the registry of renderers that culling walks. Each registered renderer owns a
// node, a world bounding box and a visibility byte, all at the index that is its handle. Nodes that
// stand for baked occlusion objects (static) sit at the front; the rest (dynamic) follow, and
// removing one moves the last node into its place.

#include <cstdint>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Utilities/dynamic_array.h"

class BaseRenderer;
class IntermediateRenderers;
namespace Umbra
{
class GateStateVector;
class QueryExt;
class Tome;
}
class Renderer;
struct CullingOutput;

typedef int SceneHandle;
enum { kInvalidSceneHandle = -1 };

struct SceneNode
{
    BaseRenderer* renderer = nullptr;
    uint32_t layer = 0;
    int32_t occlusionIndex = -1;
    uint32_t lodGroupIndex = 0;
    // One bit per LOD level the renderer belongs to; 0 when no LOD group controls it.
    uint32_t lodMask = 0;
    bool wantsWillRenderObject = false;
    // The bounding box is stale and its index is in the dirty-bounds list.
    bool boundsDirty = false;
    // Removal was asked while removals were held back; culling skips the node.
    bool removalPending = false;
};

// Bits of a node's visibility byte.
enum
{
    kVisibleThisFrame = 1,
    kVisibleLastFrame = 2,
    kBecameVisibleSent = 4,
};

namespace Quarn
{
class Scene
{
public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    static void InitializeClass();
    static void CleanupClass();

    // The new handle with the renderer's world bounds and layer; kInvalidSceneHandle while
    // additions are held back.
    SceneHandle AddRenderer(Renderer* renderer);
    SceneHandle AddRendererInternal(Renderer* renderer, int layer, const AABB& bounds);
    // Removes the node (or defers that while removals are held back) and answers its renderer;
    // null, with an error, for an invalid handle.
    Renderer* RemoveRenderer(SceneHandle handle);

    SceneNode& GetRendererNode(SceneHandle handle) { return m_Nodes[size_t(handle)]; }
    AABB& GetRendererAABB(SceneHandle handle) { return m_BoundingBoxes[size_t(handle)]; }
    uint8_t GetVisibilityByte(SceneHandle handle) const { return m_Visibility[size_t(handle)]; }
    // Appends to the list of nodes whose bounds are recomputed before culling.
    void SetDirtyAABB(SceneHandle handle) { m_DirtyBounds.push_back(handle); }
    void RecalculateDirtyBounds();

    int GetNodeCount() const { return int(m_Nodes.size()); }
    int GetStaticObjectCount() const { return m_StaticCount; }
    int GetDynamicObjectCount() const { return int(m_Nodes.size()) - m_StaticCount; }
    const SceneNode* GetStaticSceneNodes() const { return m_Nodes.data(); }
    const SceneNode* GetDynamicSceneNodes() const { return m_Nodes.data() + m_StaticCount; }
    const AABB* GetStaticBoundingBoxes() const { return m_BoundingBoxes.data(); }
    const AABB* GetDynamicBoundingBoxes() const { return m_BoundingBoxes.data() + m_StaticCount; }

    // Calls nest: additions are refused and removals deferred while any holds.
    void SetPreventAddRemoveRenderer(bool prevent) { m_PreventAddRemove += prevent ? 1 : -1; }
    bool IsPreventingAddRemove() const { return m_PreventAddRemove != 0; }

    // Marks the static and dynamic nodes the output lists as seen and tells the newly seen ones;
    // true when it told any.
    bool NotifyVisible(const CullingOutput& output);
    // Once per frame before the frame's updates: tells the nodes no camera saw last frame.
    void NotifyInvisible();

    // The renderers queued for this frame for every camera; the player loop clears them after rendering.
    IntermediateRenderers& GetIntermediateRenderers() { return *m_IntermediateRenderers; }
    void ClearIntermediateRenderers();

    // The baked occlusion data the next set-up uses (the scene settings hand it over when they
    // load): the tome, per tome object user id the instance id of the renderer it stands for, and
    // per gate user id minus the renderer count the instance id of the portal that opens it.
    void SetOcclusionSource(const Umbra::Tome* tome, const dynamic_array<int>& rendererInstanceIDs,
                            const dynamic_array<int>& portalInstanceIDs = dynamic_array<int>());
    const Umbra::Tome* GetOcclusionSourceTome() const { return m_SourceTome; }
    // Puts the static nodes in tome order (placeholders for missing renderers) and makes the query.
    void InitializeUmbra();
    // Forgets the occlusion data and drops emptied and placeholder nodes: every node is dynamic again.
    void CleanupUmbra();
    void CleanupPVSAndRequestRebuild();
    const Umbra::Tome* GetUmbraTome() const { return m_UmbraTome; }
    Umbra::QueryExt* GetUmbraQuery() const { return m_UmbraQuery; }
    // Opens or closes a gate of the tome in use; false (nothing changes) for a gate the tome does
    // not have or when no portal was mapped to the set-up's gates.
    bool SetGateState(int gate, bool open);

    void BeginCameraRender();
    // Carries out the removals deferred during this camera, highest index first.
    void EndCameraRender();

private:
    void SetHandle(int index);
    void InitializeGates();

    IntermediateRenderers* m_IntermediateRenderers;
    dynamic_array<int> m_PendingRemovals;
    dynamic_array<SceneNode> m_Nodes;
    dynamic_array<AABB> m_BoundingBoxes;
    dynamic_array<uint8_t> m_Visibility;
    dynamic_array<int> m_DirtyBounds;
    // Occlusion objects at the front; 0 until baked occlusion data is in use.
    int m_StaticCount = 0;
    int m_PreventAddRemove = 0;
    bool m_RebuildRequested = false;
    const Umbra::Tome* m_SourceTome = nullptr;
    dynamic_array<int> m_SourceRenderers;
    dynamic_array<int> m_SourcePortals;
    const Umbra::Tome* m_UmbraTome = nullptr;
    Umbra::QueryExt* m_UmbraQuery = nullptr;
    dynamic_array<uint8_t> m_GateStateBuffer;
    Umbra::GateStateVector* m_GateStates = nullptr;
    // Instance ids of the portals holding a gate index of this set-up.
    dynamic_array<int> m_MappedPortals;
};

Scene& GetScene();
}
