/*
 * Stores renderers in parallel arrays where one index addresses the node, its box and its
 * visibility byte, so each insert, move and removal has to touch all three and report a moved
 * node's new handle. InitializeUmbra reorders them until a static node's index equals its tome
 * object index, and CleanupUmbra makes everything dynamic again. Around a camera,
 * BeginCameraRender performs a requested rebuild and EndCameraRender the deferred removals.
 * NotifyVisible and NotifyInvisible turn culling results into one call per change of visibility.
 */
#include "Runtime/Camera/Scene.h"

#include <algorithm>
#include <utility>

#include "Platform/OcclusionKit/OcclusionKit.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/OcclusionPortal.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Utilities/LogAssert.h"

namespace Quarn
{
namespace
{
Scene* s_Scene = nullptr;
}

Scene::Scene() : m_IntermediateRenderers(new IntermediateRenderers())
{
}

Scene::~Scene()
{
    m_IntermediateRenderers->Clear(0);
    CleanupUmbra();
    delete m_IntermediateRenderers;
}

void Scene::ClearIntermediateRenderers()
{
    m_IntermediateRenderers->Clear(0);
}

void Scene::InitializeClass()
{
    if (s_Scene == nullptr)
        s_Scene = new Scene();
}

void Scene::CleanupClass()
{
    delete s_Scene;
    // Cleared so that a later GetScene makes a new, empty scene.
    s_Scene = nullptr;
}

Scene& GetScene()
{
    // Made on first use too: the settings class that brackets its life comes with occlusion data.
    if (s_Scene == nullptr)
        Scene::InitializeClass();
    return *s_Scene;
}

SceneHandle Scene::AddRenderer(Renderer* renderer)
{
    // A refused renderer is not queued: the caller has to register it again later.
    if (m_PreventAddRemove != 0)
        return kInvalidSceneHandle;
    AABB bounds;
    renderer->GetWorldAABB(bounds);
    return AddRendererInternal(renderer, renderer->GetLayer(), bounds);
}

// Appends at the end, in the dynamic range, without testing the hold. A null renderer makes a
// placeholder, as InitializeUmbra needs. The visibility byte starts at 0, so the first sighting is
// reported.
SceneHandle Scene::AddRendererInternal(Renderer* renderer, int layer, const AABB& bounds)
{
    SceneNode node;
    node.renderer = renderer;
    node.layer = uint32_t(layer);
    m_Nodes.push_back(node);
    m_BoundingBoxes.push_back(bounds);
    m_Visibility.push_back(0);
    return SceneHandle(m_Nodes.size() - 1);
}

void Scene::SetHandle(int index)
{
    BaseRenderer* renderer = m_Nodes[size_t(index)].renderer;
    if (renderer != nullptr)
        static_cast<Renderer*>(renderer)->NotifySceneHandleChange(index);
}

Renderer* Scene::RemoveRenderer(SceneHandle handle)
{
    if (handle < 0 || size_t(handle) >= m_Nodes.size())
    {
        ErrorString("Invalid SceneHandle");
        return nullptr;
    }
    SceneNode& node = m_Nodes[size_t(handle)];
    Renderer* removed = node.renderer != nullptr ? static_cast<Renderer*>(node.renderer) : nullptr;
    if (m_PreventAddRemove != 0)
    {
        // Culling callbacks hold indices into the arrays: the node stays until the camera ends.
        // Asked twice, it is still removed once.
        if (!node.removalPending)
            m_PendingRemovals.push_back(handle);
        node.removalPending = true;
        return removed;
    }
    if (handle < m_StaticCount)
    {
        // Static nodes keep the occlusion data's index space.
        node.renderer = nullptr;
        // The dirty list may still name this index; with the flag down RecalculateDirtyBounds
        // skips it.
        node.boundsDirty = false;
        node.removalPending = false;
        m_Visibility[size_t(handle)] = 0;
        return removed;
    }
    // The last node fills the gap. Removing handle 2 of 5 moves node 4 to index 2, tells its
    // renderer the new handle and leaves 4 nodes.
    const size_t last = m_Nodes.size() - 1;
    if (size_t(handle) != last)
    {
        m_Nodes[size_t(handle)] = m_Nodes[last];
        m_BoundingBoxes[size_t(handle)] = m_BoundingBoxes[last];
        // The whole byte moves: the moved renderer was already told it became visible this frame.
        m_Visibility[size_t(handle)] = m_Visibility[last];
        // The dirty list knows the moved node only by its old index, so it is listed again under
        // the new one.
        if (m_Nodes[size_t(handle)].boundsDirty)
            m_DirtyBounds.push_back(handle);
        SetHandle(handle);
    }
    m_Nodes.pop_back();
    m_BoundingBoxes.pop_back();
    m_Visibility.pop_back();
    return removed;
}

void Scene::RecalculateDirtyBounds()
{
    for (int index : m_DirtyBounds)
    {
        // Entries go stale when nodes are removed or moved: an index past the end is skipped here,
        // a repeated or reused one by the flag test below. SetDirtyAABB only appends, so its
        // caller must raise boundsDirty as well.
        if (index < 0 || size_t(index) >= m_Nodes.size())
            continue;
        SceneNode& node = m_Nodes[size_t(index)];
        if (!node.boundsDirty)
            continue;
        if (node.renderer != nullptr)
            node.renderer->GetWorldAABB(m_BoundingBoxes[size_t(index)]);
        node.boundsDirty = false;
    }
    m_DirtyBounds.clear();
}

bool Scene::NotifyVisible(const CullingOutput& output)
{
    const IndexList& statics = output.visible[kStaticRenderers];
    for (int i = 0; i < statics.size; ++i)
        m_Visibility[size_t(statics.indices[i])] |= kVisibleThisFrame;
    const IndexList& dynamics = output.visible[kDynamicRenderers];
    // Dynamic indices count from the end of the static range: with 10 static nodes, dynamic index
    // 3 is byte 13.
    for (int i = 0; i < dynamics.size; ++i)
        m_Visibility[size_t(m_StaticCount + dynamics.indices[i])] |= kVisibleThisFrame;

    // Callbacks could otherwise add or remove renderers and shift the arrays under the loop.
    SetPreventAddRemoveRenderer(true);
    bool told = false;
    for (size_t i = 0; i < m_Nodes.size(); ++i)
    {
        // Only a byte of exactly 1 is news. 3 means it was also seen last frame, and 5 that an
        // earlier camera of this frame already reported it.
        if (m_Visibility[i] != kVisibleThisFrame)
            continue;
        m_Visibility[i] |= kBecameVisibleSent;
        if (m_Nodes[i].renderer != nullptr)
        {
            m_Nodes[i].renderer->RendererBecameVisible();
            told = true;
        }
    }
    SetPreventAddRemoveRenderer(false);
    return told;
}

void Scene::NotifyInvisible()
{
    for (size_t i = 0; i < m_Nodes.size(); ++i)
    {
        const uint8_t byte = m_Visibility[i];
        // This frame's bit becomes last frame's and the rest is dropped: 5 and 3 turn into 2, and
        // 2 turns into 0. A byte that is still 2 on entry was not seen again since the previous
        // call, so its renderer is told.
        m_Visibility[i] = uint8_t((byte & kVisibleThisFrame) << 1);
        if (byte == kVisibleLastFrame && m_Nodes[i].renderer != nullptr)
            m_Nodes[i].renderer->RendererBecameInvisible();
    }
}

void Scene::BeginCameraRender()
{
    if (!m_RebuildRequested)
        return;
    m_RebuildRequested = false;
    InitializeUmbra();
}

void Scene::SetOcclusionSource(const Umbra::Tome* tome, const dynamic_array<int>& rendererInstanceIDs,
                               const dynamic_array<int>& portalInstanceIDs)
{
    // The tome is held by bare pointer and must stay alive while it is the source or in use. The
    // scene itself changes only when InitializeUmbra next runs.
    m_SourceTome = tome;
    m_SourceRenderers = rendererInstanceIDs;
    m_SourcePortals = portalInstanceIDs;
}

void Scene::CleanupPVSAndRequestRebuild()
{
    CleanupUmbra();
    m_RebuildRequested = true;
}

void Scene::CleanupUmbra()
{
    m_UmbraTome = nullptr;
    m_StaticCount = 0;
    // Released from the user down: the query refers to the gate states, and these refer to the
    // buffer.
    delete m_UmbraQuery;
    m_UmbraQuery = nullptr;
    delete m_GateStates;
    m_GateStates = nullptr;
    m_GateStateBuffer.clear();
    // Their gate indices name gates of a tome no longer in use.
    for (int instanceID : m_MappedPortals)
        if (OcclusionPortal* portal = dynamic_pptr_cast<OcclusionPortal>(Object::IDToPointerNoThreadCheck(instanceID)))
            portal->SetPortalIndex(-1);
    m_MappedPortals.clear();
    // InitializeUmbra takes any value other than -1 as a node already claimed by a tome object.
    for (SceneNode& node : m_Nodes)
        node.occlusionIndex = -1;
    // With no static range left these take the dynamic path; the node moved in is looked at again.
    for (size_t i = 0; i < m_Nodes.size();)
    {
        // Must not run while removals are held back: RemoveRenderer would then leave an empty node
        // in place and the loop would never get past it.
        if (m_Nodes[i].renderer == nullptr)
            RemoveRenderer(int(i));
        else
            ++i;
    }
}

void Scene::InitializeUmbra()
{
    // Has to come before the reordering, whose swaps do not update the indices in the dirty list.
    RecalculateDirtyBounds();
    CleanupUmbra();
    const Umbra::Tome* tome = m_SourceTome;
    if (tome == nullptr)
        return;
    // All user ids are checked before any node is claimed, so a misfit leaves the scene fully
    // dynamic. The unsigned cast makes a negative id fail too.
    const int objectCount = tome->getObjectCount();
    // A tome whose objects name renderers outside the list does not fit this scene: cull without it.
    for (int i = 0; i < objectCount; ++i)
        if (uint32_t(tome->getObjectUserID(i)) >= m_SourceRenderers.size())
            return;
    for (int i = 0; i < objectCount; ++i)
    {
        const int instanceID = m_SourceRenderers[size_t(tome->getObjectUserID(i))];
        Object* object = Object::IDToPointerNoThreadCheck(instanceID);
        int handle = -1;
        if (object != nullptr && object->IsDerivedFrom(ClassID_Renderer))
            handle = static_cast<Renderer*>(object)->GetSceneHandle();
        // An object gets a placeholder when its renderer is gone, is not registered, or was
        // already claimed by an earlier object. Each object thus has exactly one node, which the
        // sort below relies on.
        if (handle < 0 || handle >= int(m_Nodes.size()) || m_Nodes[size_t(handle)].occlusionIndex != -1)
            handle = AddRendererInternal(nullptr, 0, AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)));
        m_Nodes[size_t(handle)].occlusionIndex = i;
    }
    for (size_t i = 0; i < m_Nodes.size(); ++i)
    {
        // Each swap puts one node in its final place, so the loop ends. Occlusion indices 1, -1, 0
        // become -1, 1, 0 and, at the third position, 0, 1, -1: static nodes in front, dynamic
        // ones behind.
        while (m_Nodes[i].occlusionIndex != -1 && size_t(m_Nodes[i].occlusionIndex) != i)
        {
            const size_t target = size_t(m_Nodes[i].occlusionIndex);
            std::swap(m_Nodes[i], m_Nodes[target]);
            std::swap(m_BoundingBoxes[i], m_BoundingBoxes[target]);
            std::swap(m_Visibility[i], m_Visibility[target]);
            SetHandle(int(i));
            SetHandle(int(target));
        }
    }
    m_UmbraTome = tome;
    m_StaticCount = objectCount;
    m_UmbraQuery = new Umbra::QueryExt(tome);
    InitializeGates();
}

void Scene::InitializeGates()
{
    const int gateCount = m_UmbraTome->getGateCount();
    // Without portals the query gets no gate states, and SetGateState answers false.
    if (gateCount == 0 || m_SourcePortals.empty())
        return;
    // Gates no listed portal opens stay closed.
    m_GateStateBuffer.resize_initialized(size_t(m_UmbraTome->getGateStateSize()), 0);
    // Works on the buffer's memory, so the buffer must not be resized while this object lives.
    m_GateStates = new Umbra::GateStateVector(m_GateStateBuffer.data(), m_GateStateBuffer.size(), true);
    m_UmbraQuery->setGateStates(m_GateStates);
    for (int gate = 0; gate < gateCount; ++gate)
    {
        // Gate ids continue after the renderer ids: with 40 renderers, id 42 is portal 2. A lower
        // id such as 39 wraps round to a huge number and fails the range test.
        const uint32_t listIndex = uint32_t(m_UmbraTome->getGateUserID(gate)) - uint32_t(m_SourceRenderers.size());
        if (listIndex >= m_SourcePortals.size())
            continue;
        OcclusionPortal* portal = dynamic_pptr_cast<OcclusionPortal>(Object::IDToPointerNoThreadCheck(m_SourcePortals[listIndex]));
        if (portal == nullptr)
            continue;
        portal->SetPortalIndex(gate);
        // Kept as an id rather than a pointer, so CleanupUmbra can look the portal up even if it
        // was destroyed meanwhile.
        m_MappedPortals.push_back(portal->GetInstanceID());
        m_GateStates->setState(gate, portal->CalculatePortalEnabled());
    }
}

bool Scene::SetGateState(int gate, bool open)
{
    // Gate states exist only while a tome is in use, so testing them first also guards the tome
    // access.
    if (m_GateStates == nullptr || gate < 0 || gate >= m_UmbraTome->getGateCount())
        return false;
    m_GateStates->setState(gate, open);
    return true;
}

// Call it with no hold in force: RemoveRenderer would defer again, and a node already marked
// pending is not queued a second time.
void Scene::EndCameraRender()
{
    if (m_PendingRemovals.empty())
        return;
    dynamic_array<int> pending;
    pending.swap(m_PendingRemovals);
    // With 6 nodes and removals 2 and 5, taking 2 first would move node 5 to index 2 and leave 5
    // out of range. From the top, 5 is popped and node 4 then fills index 2.
    std::sort(pending.begin(), pending.end());
    // Highest first: each removal moves a node from the end, which is never still pending below.
    for (size_t i = pending.size(); i-- > 0;)
        RemoveRenderer(pending[i]);
}
} // namespace Quarn
