#include "Runtime/Camera/Scene.h"

#include <algorithm>

#include "Runtime/Camera/IntermediateRenderer.h"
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
    if (m_PreventAddRemove != 0)
        return kInvalidSceneHandle;
    AABB bounds;
    renderer->GetWorldAABB(bounds);
    return AddRendererInternal(renderer, renderer->GetLayer(), bounds);
}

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
        node.boundsDirty = false;
        node.removalPending = false;
        m_Visibility[size_t(handle)] = 0;
        return removed;
    }
    const size_t last = m_Nodes.size() - 1;
    if (size_t(handle) != last)
    {
        m_Nodes[size_t(handle)] = m_Nodes[last];
        m_BoundingBoxes[size_t(handle)] = m_BoundingBoxes[last];
        // The whole byte moves: the moved renderer was already told it became visible this frame.
        m_Visibility[size_t(handle)] = m_Visibility[last];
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

void Scene::NotifyVisible(const CullingOutput& output)
{
    const IndexList& statics = output.visible[kStaticRenderers];
    for (int i = 0; i < statics.size; ++i)
        m_Visibility[size_t(statics.indices[i])] |= kVisibleThisFrame;
    const IndexList& dynamics = output.visible[kDynamicRenderers];
    for (int i = 0; i < dynamics.size; ++i)
        m_Visibility[size_t(m_StaticCount + dynamics.indices[i])] |= kVisibleThisFrame;

    SetPreventAddRemoveRenderer(true);
    for (size_t i = 0; i < m_Nodes.size(); ++i)
    {
        if (m_Visibility[i] != kVisibleThisFrame)
            continue;
        m_Visibility[i] |= kBecameVisibleSent;
        if (m_Nodes[i].renderer != nullptr)
            m_Nodes[i].renderer->RendererBecameVisible();
    }
    SetPreventAddRemoveRenderer(false);
}

void Scene::NotifyInvisible()
{
    for (size_t i = 0; i < m_Nodes.size(); ++i)
    {
        const uint8_t byte = m_Visibility[i];
        m_Visibility[i] = uint8_t((byte & kVisibleThisFrame) << 1);
        if (byte == kVisibleLastFrame && m_Nodes[i].renderer != nullptr)
            m_Nodes[i].renderer->RendererBecameInvisible();
    }
}

void Scene::BeginCameraRender()
{
}

void Scene::EndCameraRender()
{
    if (m_PendingRemovals.empty())
        return;
    dynamic_array<int> pending;
    pending.swap(m_PendingRemovals);
    std::sort(pending.begin(), pending.end());
    // Highest first: each removal moves a node from the end, which is never still pending below.
    for (size_t i = pending.size(); i-- > 0;)
        RemoveRenderer(pending[i]);
}
} // namespace Quarn
