/*
 * Keeps a set of terrain, tree and detail renderers for each camera that looks at a terrain, and
 * passes changes in the terrain data and settings on to those sets. GetRenderer finds or builds
 * the current camera's set. Change flags gather through OnTerrainChanged until FlushDirty applies
 * them to the cached sets, while tree edits, the lightmap index and the detail density reach them
 * at once. Renderers are given the terrain's position when they are built, so a moved terrain has
 * to be flushed. The sets are owned here through plain pointers and freed by Flush or
 * GarbageCollectRenderers.
 */
#include "Runtime/Terrain/TerrainInstance.h"

#include <algorithm>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/DetailRenderer.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "Runtime/Terrain/TreeRenderer.h"

namespace
{
// Every live instance, so one being destroyed can clear the neighbour links that point at it.
std::vector<TerrainInstance*>& LiveInstances()
{
    // Built on the first call, so an instance constructed during static initialisation already
    // finds the list.
    static std::vector<TerrainInstance*> instances;
    return instances;
}

// Falls back to frame 0 while there is no time manager.
int CurrentFrame()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFrameCount() : 0;
}

bool SeesLayer(const Camera& camera, const Quarn::GameObject& gameObject)
{
    return (camera.GetCullingMask() & (1U << gameObject.GetLayer())) != 0;
}
} // namespace

TerrainInstance::TerrainInstance(Quarn::GameObject* gameObject) : m_GameObject(gameObject)
{
    LiveInstances().push_back(this);
}

TerrainInstance::~TerrainInstance()
{
    // Frees the renderers, then leaves the live list before the loop, which therefore visits other
    // instances only.
    Flush();
    std::vector<TerrainInstance*>& live = LiveInstances();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    for (TerrainInstance* other : live)
    {
        if (other->m_LeftNeighbor == this)
            other->m_LeftNeighbor = nullptr;
        if (other->m_RightNeighbor == this)
            other->m_RightNeighbor = nullptr;
        if (other->m_BottomNeighbor == this)
            other->m_BottomNeighbor = nullptr;
        if (other->m_TopNeighbor == this)
            other->m_TopNeighbor = nullptr;
    }
}

void TerrainInstance::OnEnable()
{
    if (TerrainData* data = m_TerrainData)
        data->AddUser(m_GameObject);
}

void TerrainInstance::OnDisable()
{
    if (TerrainData* data = m_TerrainData)
        data->RemoveUser(m_GameObject);
}

Vector3f TerrainInstance::GetPosition() const
{
    // Without a transform the terrain counts as standing at the origin.
    Transform* transform = m_GameObject->QueryComponentTransform();
    return transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
}

void TerrainInstance::DestroyRenderers(Renderer& entry)
{
    delete entry.trees;
    delete entry.terrain;
    delete entry.details;
    entry.trees = nullptr;
    entry.terrain = nullptr;
    entry.details = nullptr;
}

void TerrainInstance::Flush()
{
    for (Renderer& entry : m_Renderers)
        DestroyRenderers(entry);
    // The swap also gives back the vector's memory, which clear() would keep.
    std::vector<Renderer>().swap(m_Renderers);
}

void TerrainInstance::GarbageCollectRenderers()
{
    const int frame = CurrentFrame();
    // Erasing moves the next entry into slot i, so i advances only when an entry is kept.
    for (size_t i = 0; i < m_Renderers.size();)
    {
        Renderer& entry = m_Renderers[i];
        // An entry last used in frame 50 survives frame 150 (difference 100) and is dropped in
        // frame 151. The unsigned difference also drops an entry whose frame lies ahead of the
        // current one, since it wraps to a huge value.
        const bool stale = uint32_t(frame) - uint32_t(entry.lastUsedFrame) > 100U;
        if (stale || Object::IDToPointerNoThreadCheck(entry.cameraID) == nullptr)
        {
            DestroyRenderers(entry);
            m_Renderers.erase(m_Renderers.begin() + std::ptrdiff_t(i));
        }
        else
            ++i;
    }
}

// Applies the gathered flags to the sets of all cameras, not just the current one, which is why a
// single reset at the end is enough. With no cached set the flags are simply cleared: a set built
// later reads the data as it is then.
void TerrainInstance::FlushDirty()
{
    const int flags = m_DirtyFlags;
    if ((flags & TerrainData::DelayedHeightmapUpdate) != 0)
        for (Renderer& entry : m_Renderers)
            entry.terrain->ReloadPrecomputedError();
    // Trees are reloaded after a height change too, not only when the tree instances changed.
    if ((flags & (TerrainData::Heightmap | TerrainData::TreeInstances)) != 0)
        for (Renderer& entry : m_Renderers)
            entry.trees->ReloadTrees();
    if ((flags & TerrainData::Heightmap) != 0)
    {
        for (Renderer& entry : m_Renderers)
            entry.details->ReloadAllDetails();
        for (Renderer& entry : m_Renderers)
            entry.terrain->ReloadAll();
    }
    m_DirtyFlags = 0;
}

// Returns the current camera's set, building it on first use, or null without a camera, a visible
// layer or terrain data. The pointer leads into m_Renderers, so it holds only until an entry is
// added or removed.
TerrainInstance::Renderer* TerrainInstance::GetRenderer()
{
    Camera* camera = GetRenderManager().GetCurrentCameraPtr();
    if (camera == nullptr || !SeesLayer(*camera, *m_GameObject))
        return nullptr;
    const int frame = CurrentFrame();
    const int cameraID = camera->GetInstanceID();
    for (Renderer& entry : m_Renderers)
    {
        if (entry.cameraID != cameraID)
            continue;
        if (entry.terrain->GetTerrainData() != nullptr)
        {
            // Restarts the 100 frame count of GarbageCollectRenderers.
            entry.lastUsedFrame = frame;
            return &entry;
        }
        // The data these renderers were built from is gone.
        Flush();
        // Flush has emptied the vector this loop runs over, so the loop must end here; a new set
        // is tried below.
        break;
    }
    TerrainData* data = m_TerrainData;
    if (data == nullptr)
        return nullptr;
    const Vector3f position = GetPosition();
    Renderer entry;
    entry.cameraID = cameraID;
    entry.terrain = new TerrainRenderer(m_TerrainData, position, m_LightmapIndex);
    entry.trees = new TreeRenderer(data->GetTreeDatabase(), position, m_LightmapIndex);
    entry.details = new DetailRenderer(m_TerrainData, position, m_LightmapIndex);
    entry.lastUsedFrame = frame;
    m_Renderers.push_back(entry);
    return &m_Renderers.back();
}

// Only looks the set up and leaves lastUsedFrame alone, so asking for a neighbour's renderer
// neither builds one nor keeps an idle one alive.
TerrainRenderer* TerrainInstance::GetTerrainRendererDontCreate()
{
    Camera* camera = GetRenderManager().GetCurrentCameraPtr();
    if (camera == nullptr || !SeesLayer(*camera, *m_GameObject))
        return nullptr;
    const int cameraID = camera->GetInstanceID();
    for (Renderer& entry : m_Renderers)
        if (entry.cameraID == cameraID)
            return entry.terrain;
    return nullptr;
}

void TerrainInstance::OnTerrainChanged(int flags)
{
    if ((flags & TerrainData::RemoveDirtyDetailsImmediately) != 0)
        for (Renderer& entry : m_Renderers)
            entry.details->ReloadDirtyDetails();
    if ((flags & TerrainData::FlushEverythingImmediately) != 0)
    {
        // Sets built after this read the current data, so these flags need not be remembered.
        Flush();
        return;
    }
    m_DirtyFlags |= flags;
}

void TerrainInstance::ApplyDelayedHeightmapModification()
{
    TerrainData* data = m_TerrainData;
    if (data == nullptr)
        return;
    std::vector<int> recomputed;
    // Collects the patches whose pending height edits were worked out now; with none, trees and
    // renderers stay untouched.
    data->GetHeightmap().RecomputeInvalidPatches(recomputed);
    if (recomputed.empty())
        return;
    data->GetTreeDatabase().RecalculateTreePositions();
    for (Renderer& entry : m_Renderers)
    {
        entry.terrain->ReloadPrecomputedError();
        entry.terrain->ReloadBounds();
        entry.details->ReloadAllDetails();
    }
}

void TerrainInstance::AddTreeInstance(const TreeInstance& tree)
{
    TerrainData* data = m_TerrainData;
    if (data == nullptr)
        return;
    TreeDatabase& database = data->GetTreeDatabase();
    // Must be read before AddTree, which would make the list non-empty.
    const bool wasEmpty = database.GetInstances().empty();
    if (!database.AddTree(tree) || m_Renderers.empty())
        return;
    for (Renderer& entry : m_Renderers)
    {
        if (wasEmpty)
        {
            // The first tree: the renderer is built anew rather than patched.
            delete entry.trees;
            entry.trees = new TreeRenderer(database, GetPosition(), m_LightmapIndex);
        }
        else
        {
            // Relies on AddTree having put the new tree at the end of the list.
            entry.trees->InjectTree(database.GetInstances().back());
        }
    }
}

void TerrainInstance::RemoveTrees(const Vector2f& position, float radius, int prototypeIndex)
{
    TerrainData* data = m_TerrainData;
    if (data == nullptr)
        return;
    // The cached renderers are touched only if the database reports a removal.
    if (data->GetTreeDatabase().RemoveTrees(position, radius, prototypeIndex) == 0)
        return;
    for (Renderer& entry : m_Renderers)
        entry.trees->RemoveTrees(Vector3f(position.x, position.y, 0.0f), radius, prototypeIndex);
}

// Sets this side of the links only; the neighbours must be given theirs by their own call. The
// destructor clears links to a destroyed terrain.
void TerrainInstance::SetNeighbors(TerrainInstance* left, TerrainInstance* top, TerrainInstance* right,
                                   TerrainInstance* bottom)
{
    m_LeftNeighbor = left;
    m_TopNeighbor = top;
    m_RightNeighbor = right;
    m_BottomNeighbor = bottom;
}

float TerrainInstance::SampleHeight(const Vector3f& position) const
{
    TerrainData* data = m_TerrainData;
    if (data == nullptr)
        return 0.0f;
    // Maps the position to 0..1 across the terrain: with the terrain at x = 100 and 500 wide, x =
    // 350 gives 0.5.
    const Vector3f p = GetPosition();
    const Vector3f size = data->GetHeightmap().GetSize();
    return data->GetHeightmap().GetInterpolatedHeight((position.x - p.x) / size.x, (position.z - p.z) / size.z);
}

void TerrainInstance::SetLightmapIndex(int value)
{
    // Stored for renderers built later; the loop updates those already cached.
    m_LightmapIndex = value;
    for (Renderer& entry : m_Renderers)
    {
        entry.terrain->m_LightmapIndex = value;
        entry.trees->SetLightmapIndex(value);
        entry.details->SetLightmapIndex(value);
    }
}

void TerrainInstance::SetDetailObjectDensity(float value)
{
    // A NaN is neither below nor above and is stored as given; the detail renderer reads it as 0.
    value = std::clamp(value, 0.0f, 1.0f);
    // Compared after clamping, so setting 5 when the density is already 1 reloads nothing. A NaN
    // equals nothing, so setting it reloads the details each time.
    if (value == m_DetailObjectDensity)
        return;
    m_DetailObjectDensity = value;
    for (Renderer& entry : m_Renderers)
        entry.details->ReloadAllDetails();
}

Quarn::Material* TerrainInstance::GetMaterialTemplate() const
{
    return m_MaterialTemplate;
}

void TerrainInstance::SetMaterialTemplate(Quarn::Material* material)
{
    m_MaterialTemplate = PPtr<Quarn::Material>(material);
}
