/*
 * Builds detail patch meshes on demand and queues the visible ones for drawing. Render is the
 * per-frame path: it picks the patches to look at, gets each from GrabCachedPatch for every usable
 * mode, marks it visible after distance and frustum tests, queues what is marked and finally drops
 * entries it did not touch. m_RenderCount links these steps: a patch is stamped with it when
 * grabbed and compared with it when evicted. The cache entries own their meshes, so erasing one
 * from the map, here or in the two reload methods, also destroys its mesh.
 */
#include "Runtime/Terrain/DetailRenderer.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/Internal/TerrainShaders.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Indexed by render mode, so a name's place must match its mode value. Render also relies on the
// billboard mode being first: it starts at mode 1 when that shader is unsupported.
const char* const kDetailShaderNames[kDetailRenderModeCount] = {"Hidden/TerrainEngine/Details/BillboardWavingDoublePass",
                                                                "Hidden/TerrainEngine/Details/Vertexlit",
                                                                "Hidden/TerrainEngine/Details/WavingDoublePass"};

struct DetailPropertyNames
{
    Lumaform::FastPropertyName cutoff, mainTex, maxDistanceSqr, cameraPosition, waveAndDistance, wavingTint, cameraRight, cameraUp;
    DetailPropertyNames()
    {
        cutoff.Init("_Cutoff");
        mainTex.Init("_MainTex");
        maxDistanceSqr.Init("_maxDistanceSqr");
        cameraPosition.Init("_CameraPosition");
        waveAndDistance.Init("_WaveAndDistance");
        wavingTint.Init("_WavingTint");
        cameraRight.Init("_CameraRight");
        cameraUp.Init("_CameraUp");
    }
};

const DetailPropertyNames& Names()
{
    // A function-local static is built on the first call, so no property name is initialised
    // during static start-up.
    static const DetailPropertyNames names;
    return names;
}

Vector3f NormalizeOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    // A vector too short to have a usable direction gives zero instead of a huge or undefined
    // quotient; a NaN length fails the comparison and gives zero too.
    return length > 0.00001f ? v / length : Vector3f(0, 0, 0);
}

void DestroyMesh(DetailPatchRender& entry)
{
    if (entry.meshID != 0)
        if (Object* mesh = Object::IDToPointerThreadSafe(entry.meshID))
            DestroySingleObject(mesh);
    // With both fields reset a second call does nothing, which matters because Cleanup destroys
    // the mesh and the entry's destructor runs this again later.
    entry.mesh = nullptr;
    entry.meshID = 0;
}

// The patch window clamped in floating point: a far camera must not overflow the int conversion.
// A NaN window (a NaN view distance or camera place) gives patch 0.
int ClampedIndex(double value, int patchCount)
{
    if (!(value >= 0.0))
        return 0;
    // With 16 patches, 7.0 gives 7 and 1e12 gives 15. patchCount must be at least 1, which Render
    // ensures by returning early at 0.
    return int(std::min(value, double(patchCount - 1)));
}
} // namespace

DetailPatchRender::~DetailPatchRender()
{
    DestroyMesh(*this);
}

DetailRenderer::DetailRenderer(PPtr<TerrainData> terrainData, const Vector3f& position, int lightmapIndex)
    : m_TerrainData(terrainData), m_TerrainSize(0, 0, 0), m_LightmapIndex(uint8_t(lightmapIndex)), m_Position(position)
{
    bool missing = false;
    for (int mode = 0; mode < kDetailRenderModeCount; ++mode)
    {
        Shader* shader = TerrainShaders::Find(kDetailShaderNames[mode]);
        if (shader == nullptr)
        {
            // Only noted here, so that several missing shaders give one error after the loop.
            missing = true;
            shader = TerrainShaders::Find("Diffuse");
        }
        // Without even the fallback the mode draws nothing.
        if (shader == nullptr)
            continue;
        m_Materials[mode] = Quarn::Material::CreateMaterial(*shader, Object::kHideAndDontSave);
        m_Materials[mode]->SetFloat(Names().cutoff, 0.375f);
    }
    if (missing)
        ErrorString(TerrainShaders::kMissingShaders);
}

DetailRenderer::~DetailRenderer()
{
    Cleanup();
}

// Entries stay in the map but lose their mesh and initialised mark, so a later GrabCachedPatch
// would rebuild them. The materials become null, which makes Render queue nothing for that mode. A
// second call finds nothing left to destroy.
void DetailRenderer::Cleanup()
{
    for (int mode = 0; mode < kDetailRenderModeCount; ++mode)
    {
        if (m_Materials[mode] != nullptr)
            DestroySingleObject(m_Materials[mode]);
        m_Materials[mode] = nullptr;
        for (auto& entry : m_PatchCache[mode])
        {
            entry.second.isInitialized = false;
            DestroyMesh(entry.second);
        }
    }
}

// Clearing runs each entry's destructor and so destroys the meshes. The next Render builds them
// anew, which is also how a changed density reaches patches already cached.
void DetailRenderer::ReloadAllDetails()
{
    for (PatchCache& cache : m_PatchCache)
        cache.clear();
}

// Stale entries are erased, not rebuilt; GrabCachedPatch rebuilds them when they are next wanted.
// The dirty marks are only read, so this has to run before they are reset.
void DetailRenderer::ReloadDirtyDetails()
{
    TerrainData* data = m_TerrainData;
    if (data == nullptr)
        return;
    const DetailDatabase& details = data->GetDetailDatabase();
    const int pc = details.GetPatchCount();
    for (PatchCache& cache : m_PatchCache)
        for (auto it = cache.begin(); it != cache.end();)
        {
            // A patch the map no longer has is as stale as a dirty one.
            const DetailPatchRender& entry = it->second;
            if (entry.x >= pc || entry.y >= pc || details.IsPatchDirty(entry.x, entry.y))
                it = cache.erase(it);
            else
                ++it;
        }
}

// Needs live terrain data and an m_TerrainSize already set by Render. The density counts only when
// the mesh is built: a cached patch keeps the one it was built with.
DetailPatchRender& DetailRenderer::GrabCachedPatch(int x, int y, int renderMode, float density)
{
    DetailDatabase& details = static_cast<TerrainData*>(m_TerrainData)->GetDetailDatabase();
    // With 16 patches a side, patch (3, 2) has key 3 + 2 * 16 = 35.
    const unsigned key = unsigned(x) + unsigned(y) * unsigned(details.GetPatchCount());
    DetailPatchRender& entry = m_PatchCache[renderMode][key];
    if (!entry.isInitialized)
    {
        entry.mesh = details.BuildMesh(x, y, m_TerrainSize, renderMode, density);
        entry.meshID = entry.mesh != nullptr ? entry.mesh->GetInstanceID() : 0;
        entry.isMeshNull = entry.mesh == nullptr;
        entry.x = x;
        entry.y = y;
        // Set even when no mesh came back, so a patch without geometry in this mode is not built
        // again every frame.
        entry.isInitialized = true;
    }
    entry.lastUsed = m_RenderCount;
    return entry;
}

void DetailRenderer::Render(Camera* camera, float viewDistance, int layer, float density, bool collectDetailPatches)
{
    TerrainData* data = m_TerrainData;
    if (data == nullptr || camera == nullptr)
        return;
    // NaN gives 0, like a negative density: the instance count truncates density times the cell's count.
    density = density > 0.0f ? std::min(density, 1.0f) : 0.0f;
    DetailDatabase& details = data->GetDetailDatabase();
    TimeManager* time = GetTimeManagerPtr();
    // The wave clock stands still outside play mode.
    if (IsWorldPlaying() && time != nullptr)
        m_WaveTime += time->GetDeltaTime() * details.GetWavingGrassStrength() * 0.05f;
    // Counted up before any patch is grabbed, so that entries used by this call carry a stamp that
    // no older entry has.
    ++m_RenderCount;
    m_TerrainSize = data->GetHeightmap().GetSize();
    const int pc = details.GetPatchCount();
    if (pc == 0)
        return;
    // Runs before the atlas is read and before meshes are built, since both depend on the
    // prototypes.
    details.UpdateDetailPrototypesIfDirty();
    const DetailPropertyNames& names = Names();
    for (Quarn::Material* material : m_Materials)
        if (material != nullptr && material->HasProperty(names.mainTex))
            material->SetTexture(names.mainTex, details.GetAtlasTexture());

    Transform& cameraTransform = camera->GetTransform();
    // The camera in terrain space. Mesh bounds are in that space too, so the distance test uses
    // them directly while the frustum test first adds m_Position.
    const Vector3f rel = cameraTransform.GetPosition() - m_Position;
    const Vector3f& size = m_TerrainSize;
    const float vd = viewDistance;
    const float vdSqr = vd * vd;
    // The window is centred on the nearest patch border, and the extra patch in the radius makes
    // up for that rounding. With 16 patches over 160 units, a camera at 47 and a distance of 25,
    // the centre is floor(4.7 + 0.5) = 5, the radius ceil(2.5) + 1 = 4, and the window 1 to 9.
    const double cx = std::floor(double(float(pc) * rel.x / size.x + 0.5f));
    const double cz = std::floor(double(float(pc) * rel.z / size.z + 0.5f));
    const double rx = std::ceil(double(float(pc) * vd / size.x)) + 1.0;
    const double rz = std::ceil(double(float(pc) * vd / size.z)) + 1.0;
    const int minX = ClampedIndex(cx - rx, pc), maxX = ClampedIndex(cx + rx, pc);
    const int minZ = ClampedIndex(cz - rz, pc), maxZ = ClampedIndex(cz + rz, pc);

    Plane planes[6];
    ExtractProjectionPlanes(camera->GetWorldToClipMatrix(), planes);
    const bool billboards = m_Materials[kDetailBillboard] != nullptr && m_Materials[kDetailBillboard]->GetShader() != nullptr &&
                            m_Materials[kDetailBillboard]->GetShader()->IsSupported();

    auto examine = [&](int x, int y) {
        // Leaving before the grab creates no entry, and an entry left from earlier goes unstamped
        // and can be evicted below.
        if (details.IsPatchEmpty(x, y))
            return;
        const bool inWindow = x >= minX && x <= maxX && y >= minZ && y <= maxZ;
        for (int mode = billboards ? 0 : 1; mode < kDetailRenderModeCount; ++mode)
        {
            DetailPatchRender& entry = GrabCachedPatch(x, y, mode, density);
            // The entry still holds the result of an earlier frame, so it is cleared before any
            // test can skip the patch.
            entry.isVisible = false;
            if (!inWindow || entry.isMeshNull || entry.mesh == nullptr)
                continue;
            const AABB bounds = entry.mesh->GetBounds();
            if (CalculateSqrDistance(rel, bounds) > vdSqr)
                continue;
            entry.isVisible = IntersectAABBFrustumFull(AABB(bounds.GetCenter() + m_Position, bounds.GetExtent()), planes);
        }
    };
    // Collecting visits the window alone and evicts the rest at the end. Otherwise every non-empty
    // patch is grabbed, so the whole terrain's meshes are built at once and kept, and those
    // outside the window are just marked invisible.
    if (collectDetailPatches)
    {
        for (int y = minZ; y <= maxZ; ++y)
            for (int x = minX; x <= maxX; ++x)
                examine(x, y);
    }
    else
    {
        for (int y = 0; y < pc; ++y)
            for (int x = 0; x < pc; ++x)
                examine(x, y);
    }

    // Up is the world's up projected onto the camera's screen plane; straight along it there is none.
    Vector3f localUp = cameraTransform.InverseTransformDirection(Vector3f(0, 1, 0));
    localUp.z = 0;
    const Vector3f up = NormalizeOrZero(cameraTransform.TransformDirection(localUp));
    const Vector3f back = cameraTransform.TransformDirection(Vector3f(0, 0, -1));
    // For an unrotated camera, back (0, 0, -1) cross up (0, 1, 0) gives (1, 0, 0). When up is
    // zero, right is zero as well.
    const Vector3f right = NormalizeOrZero(Cross(back, up));

    Matrix4x4f matrix;
    matrix.SetTranslate(m_Position);
    for (int mode = 0; mode < kDetailRenderModeCount; ++mode)
    {
        // One block per mode, because the wave amount differs: vertex-lit details get 0 and do not
        // bend.
        MaterialPropertyBlock properties(kMemTempAlloc);
        properties.AddPropertyFloat(names.maxDistanceSqr, vdSqr);
        properties.AddPropertyVector(names.cameraPosition, Vector4f(rel.x, rel.y, rel.z, 1.0f / vdSqr));
        properties.AddPropertyVector(names.waveAndDistance,
                                     Vector4f(m_WaveTime, details.GetWavingGrassSpeed() * 0.4f,
                                              mode == kDetailVertexLit ? 0.0f : details.GetWavingGrassAmount() * 6.0f, vdSqr));
        properties.AddPropertyColor(names.wavingTint, details.GetWavingGrassTint());
        properties.AddPropertyVector(names.cameraRight, Vector4f(right.x, right.y, right.z, 0));
        properties.AddPropertyVector(names.cameraUp, Vector4f(up.x, up.y, up.z, 0));
        for (auto& cached : m_PatchCache[mode])
        {
            DetailPatchRender& entry = cached.second;
            // After Cleanup, or when no shader was found, the mode has no material and its patches
            // are passed over.
            if (!entry.isVisible || m_Materials[mode] == nullptr)
                continue;
            MeshIntermediateRenderer* renderer = new MeshIntermediateRenderer();
            renderer->Initialize(matrix, entry.mesh, entry.mesh->GetBounds(), PPtr<Quarn::Material>(m_Materials[mode]), layer, false,
                                 true, 0);
            // The list reads the properties, their hash and the lightmap index once, as it adds the renderer.
            renderer->SetOwnPropertiesAndSortingKey(&properties, renderer->GetSortingKey());
            renderer->SetLightmapIndexIntNoDirty(m_LightmapIndex);
            AddToIntermediateRenderers(renderer, layer, camera);
        }
    }

    if (collectDetailPatches)
        for (PatchCache& cache : m_PatchCache)
            for (auto it = cache.begin(); it != cache.end();)
            {
                // Patches grabbed in this call have lastUsed equal to m_RenderCount and stay;
                // erasing the others destroys their meshes.
                if (it->second.lastUsed < m_RenderCount)
                    it = cache.erase(it);
                else
                    ++it;
            }
}
