#pragma once

// Scene culling: tests the five renderer lists against one camera (planes, layer mask, removal
// state, LOD and per-layer cull distance) and records the surviving indices per list.

#include <cstdint>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/dynamic_array.h"

struct SceneNode;
struct CullResults;
class AABB;
namespace Umbra
{
class CameraTransform;
class QueryExt;
class Tome;
class Visibility;
}

enum RendererList
{
    kStaticRenderers = 0,
    kDynamicRenderers,
    kSceneIntermediateRenderers,
    kCameraIntermediateRenderers,
    kTerrainRenderers,
    kRendererListCount
};

enum { kMaxCullingPlanes = 10, kCullingLayerCount = 32 };

enum LayerCullMode
{
    kLayerCullNone = 0,
    kLayerCullFarPlane = 1,
    kLayerCullSpherical = 2,
};

// What collection reads of a renderer whose one material and sorting are fixed once it is listed
// (the one-frame renderers): with these at hand, collection does not reach into the renderer.
struct RendererSortInputs
{
    PPtr<Quarn::Material> material;
    float sortingFudge;
    int staticBatchIndex;
    uint32_t sortingKey;
    int16_t subsetIndex;
    int16_t lightmapIndex;
    int16_t distanceSortPriority;
};

struct RendererCullData
{
    const AABB* bounds = nullptr;
    const SceneNode* nodes = nullptr;
    int count = 0;
    // Per node, same index; null for lists whose renderers may change their materials or sorting.
    const RendererSortInputs* sortInputs = nullptr;
};

struct IndexList
{
    int* indices = nullptr;
    int size = 0;
    int reserved = 0;
};

void InitIndexList(IndexList& list, int capacity);
void DestroyIndexList(IndexList& list);

struct CullingOutput
{
    IndexList visible[kRendererListCount];
    // The kit's visibility object when the scene has occlusion data, else null.
    Umbra::Visibility* umbraVisibility = nullptr;
};

void CreateCullingOutput(const RendererCullData* lists, CullingOutput& output);
void DestroyCullingOutput(CullingOutput& output);

struct CullingParameters
{
    // The sixth plane is the far plane; planes after it are user clip planes.
    Plane cullingPlanes[kMaxCullingPlanes];
    int cullingPlaneCount = 0;
    uint32_t cullingMask = 0;
    // Per layer: the sphere radius (spherical mode) or the far plane's distance (far-plane mode).
    float layerFarCullDistances[kCullingLayerCount] = {};
    int layerCull = kLayerCullNone;
    Matrix4x4f worldToClipMatrix;
    Vector3f position;
    Vector3f lightDir;
    // LOD selection.
    Vector3f lodPosition;
    bool isOrthographic = false;
    float orthoSize = 0.0F;
    float fieldOfView = 60.0F;
    int cameraPixelHeight = 1;
};

struct SceneCullingParameters : CullingParameters
{
    RendererCullData renderers[kRendererListCount];
    const uint8_t* lodMasks = nullptr;
    int lodGroupCount = 0;
    bool useOcclusionCulling = false;
    bool useShadowCasterCulling = false;
    bool useLightOcclusionCulling = false;
    bool excludeLightmappedShadowCasters = false;
    bool cullPerObjectLights = false;
    bool cullLights = false;
    int renderPath = 1;
    // Occlusion data in use and its query.
    const Umbra::Tome* umbraTome = nullptr;
    Umbra::QueryExt* umbraQuery = nullptr;
    // The camera's query result (its occlusion buffer and visible clusters), read by light culling.
    const Umbra::Visibility* umbraVisibility = nullptr;
    void* umbraDebugRenderer = nullptr;
    uint32_t umbraQueryFlags = 0;
};

struct VisibleNode : TransformInfo
{
    BaseRenderer* renderer;
    float lodFade;
};

// True when the box lies completely on the negative side of the plane.
bool IsAABBOutsidePlane(const AABB& box, const Plane& plane);

bool IsNodeVisible(const SceneNode& node, const AABB& bounds, const SceneCullingParameters& parameters);
// Keeps, in order, the indices whose node passes IsNodeVisible.
void ProcessIndexListIsNodeVisible(IndexList& list, const SceneNode* nodes, const AABB* bounds,
                                   const SceneCullingParameters& parameters);
// `anyWillRender`, when given, tells whether a visible node wants "OnWillRenderObject".
void CullSceneWithoutUmbra(const SceneCullingParameters& parameters, CullingOutput& output,
                           bool* anyWillRender = nullptr);
// False keeps plane culling on the four-box SSE2 loop, so that tests can check both; true takes
// sixteen boxes a step where the processor has AVX-512.
void UseAVX512Culling(bool use);
// Static nodes from the kit's portal query, the other lists through its occlusion buffer; a failed
// query (5) culls by planes instead and turns occlusion off for this camera's shadow casters too.
void CullSceneWithUmbra(SceneCullingParameters& parameters, CullingOutput& output);
// The shadow casters of a directional light (towards it: the parameters' light direction) from the
// kit's caster queries over the camera's visibility, then through the per-node tests; without the
// kit's query or the camera's visibility, by the parameters' planes instead.
void CullShadowCastersWithUmbra(const SceneCullingParameters& parameters, const CullingOutput& sceneVisibility,
                                CullingOutput& output);
void ExtractUmbraCameraTransformFromCullingParameters(const CullingParameters& parameters,
                                                      Umbra::CameraTransform& transform);

// Culls into the results, builds their visible nodes, tells the scene what was seen and sends
// "OnWillRenderObject" to the renderers that ask for it.
void CullScene(SceneCullingParameters& parameters, CullResults& results);
// Light culling arrives with the lights; until then the forward light lists stay empty.
void CullLights(const SceneCullingParameters& parameters, CullResults& results);
void CacheTransformInfo(dynamic_array<VisibleNode>& nodes);
