#include "Runtime/Camera/SceneCulling.h"

#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/Scene.h"
#include "Platform/OcclusionKit/OcclusionKit.h"
#include "Runtime/Geometry/AABB.h"

void InitIndexList(IndexList& list, int capacity)
{
    // One spare entry keeps the allocation non-empty for lists without renderers.
    list.indices = static_cast<int*>(QUARN_MALLOC_ALIGNED(kMemTempAlloc, sizeof(int) * size_t(capacity + 1), 16));
    list.size = 0;
    list.reserved = capacity;
}

void DestroyIndexList(IndexList& list)
{
    if (list.indices != nullptr)
        QUARN_FREE(kMemTempAlloc, list.indices);
    list = IndexList();
}

void CreateCullingOutput(const RendererCullData* lists, CullingOutput& output)
{
    for (int i = 0; i < kRendererListCount; ++i)
        InitIndexList(output.visible[i], lists[i].count);
}

void DestroyCullingOutput(CullingOutput& output)
{
    for (IndexList& list : output.visible)
        DestroyIndexList(list);
}

namespace
{
// Inlined into the per-node tests.
inline bool OutsidePlane(const AABB& box, const Plane& plane)
{
    const Vector3f& c = box.GetCenter();
    const Vector3f& e = box.GetExtent();
    const Vector3f& n = plane.normal;
    return n.x * c.x + n.y * c.y + n.z * c.z + plane.distance + std::fabs(n.x) * e.x + std::fabs(n.y) * e.y +
               std::fabs(n.z) * e.z <
           0.0F;
}
} // namespace

bool IsAABBOutsidePlane(const AABB& box, const Plane& plane)
{
    return OutsidePlane(box, plane);
}

namespace
{
// Inlined into the list filter, which runs it for every surviving node.
inline bool NodeVisible(const SceneNode& node, const AABB& bounds, const SceneCullingParameters& parameters)
{
    if (node.layer >= kCullingLayerCount || (parameters.cullingMask & (1U << node.layer)) == 0)
        return false;
    if (node.renderer == nullptr || node.removalPending)
        return false;
    if (node.lodMask != 0)
    {
        // A group index beyond the masks is a group this camera selected nothing of.
        if (int(node.lodGroupIndex) >= parameters.lodGroupCount ||
            (parameters.lodMasks[node.lodGroupIndex] & node.lodMask) == 0)
            return false;
    }
    const float distance = parameters.layerFarCullDistances[node.layer];
    if (parameters.layerCull == kLayerCullSpherical)
    {
        if (distance != 0.0F && SqrMagnitude(bounds.GetCenter() - parameters.position) > distance * distance)
            return false;
    }
    else if (parameters.layerCull == kLayerCullFarPlane && parameters.cullingPlaneCount >= 6)
    {
        const Plane farPlane(parameters.cullingPlanes[5].normal, distance);
        if (OutsidePlane(bounds, farPlane))
            return false;
    }
    return true;
}
} // namespace

bool IsNodeVisible(const SceneNode& node, const AABB& bounds, const SceneCullingParameters& parameters)
{
    return NodeVisible(node, bounds, parameters);
}

void ProcessIndexListIsNodeVisible(IndexList& list, const SceneNode* nodes, const AABB* bounds,
                                   const SceneCullingParameters& parameters)
{
    int kept = 0;
    for (int i = 0; i < list.size; ++i)
    {
        const int index = list.indices[i];
        if (NodeVisible(nodes[index], bounds[index], parameters))
            list.indices[kept++] = index;
    }
    list.size = kept;
}

namespace
{
// Writes the indices of the boxes outside none of the planes, up to `room` of them; returns their count.
int CullBoxesByPlanes(const AABB* bounds, int count, const Plane* planes, int planeCount, int* out, int room)
{
    int size = 0;
#if defined(__SSE2__)
    // Four planes per register, every box against all of them at once. The sums run in the scalar
    // test's order, so each plane's answer is the same to the bit; spare lanes (all zero) never cull.
    enum { kGroups = (kMaxCullingPlanes + 3) / 4 };
    __m128 nx[kGroups], ny[kGroups], nz[kGroups], d[kGroups], ax[kGroups], ay[kGroups], az[kGroups];
    const int groups = (planeCount + 3) / 4;
    for (int g = 0; g < groups; ++g)
    {
        alignas(16) float lanes[7][4] = {};
        for (int k = 0; k < 4 && g * 4 + k < planeCount; ++k)
        {
            const Plane& plane = planes[g * 4 + k];
            lanes[0][k] = plane.normal.x;
            lanes[1][k] = plane.normal.y;
            lanes[2][k] = plane.normal.z;
            lanes[3][k] = plane.distance;
            lanes[4][k] = std::fabs(plane.normal.x);
            lanes[5][k] = std::fabs(plane.normal.y);
            lanes[6][k] = std::fabs(plane.normal.z);
        }
        nx[g] = _mm_load_ps(lanes[0]);
        ny[g] = _mm_load_ps(lanes[1]);
        nz[g] = _mm_load_ps(lanes[2]);
        d[g] = _mm_load_ps(lanes[3]);
        ax[g] = _mm_load_ps(lanes[4]);
        ay[g] = _mm_load_ps(lanes[5]);
        az[g] = _mm_load_ps(lanes[6]);
    }
    const __m128 zero = _mm_setzero_ps();
    for (int i = 0; i < count && size < room; ++i)
    {
        const Vector3f& c = bounds[i].GetCenter();
        const Vector3f& e = bounds[i].GetExtent();
        const __m128 cx = _mm_set1_ps(c.x), cy = _mm_set1_ps(c.y), cz = _mm_set1_ps(c.z);
        const __m128 ex = _mm_set1_ps(e.x), ey = _mm_set1_ps(e.y), ez = _mm_set1_ps(e.z);
        int outside = 0;
        for (int g = 0; g < groups; ++g)
        {
            __m128 sum = _mm_add_ps(_mm_mul_ps(nx[g], cx), _mm_mul_ps(ny[g], cy));
            sum = _mm_add_ps(sum, _mm_mul_ps(nz[g], cz));
            sum = _mm_add_ps(sum, d[g]);
            sum = _mm_add_ps(sum, _mm_mul_ps(ax[g], ex));
            sum = _mm_add_ps(sum, _mm_mul_ps(ay[g], ey));
            sum = _mm_add_ps(sum, _mm_mul_ps(az[g], ez));
            outside |= _mm_movemask_ps(_mm_cmplt_ps(sum, zero));
        }
        out[size] = i;
        size += outside == 0 ? 1 : 0;
    }
#else
    for (int i = 0; i < count && size < room; ++i)
    {
        bool inside = true;
        for (int p = 0; p < planeCount && inside; ++p)
            inside = !OutsidePlane(bounds[i], planes[p]);
        if (inside)
            out[size++] = i;
    }
#endif
    return size;
}
} // namespace

void CullSceneWithoutUmbra(const SceneCullingParameters& parameters, CullingOutput& output)
{
    for (int l = 0; l < kRendererListCount; ++l)
    {
        const RendererCullData& data = parameters.renderers[l];
        IndexList& list = output.visible[l];
        list.size = CullBoxesByPlanes(data.bounds, data.count, parameters.cullingPlanes, parameters.cullingPlaneCount,
                                      list.indices, list.reserved);
        ProcessIndexListIsNodeVisible(list, data.nodes, data.bounds, parameters);
    }
}

void CullShadowCastersWithUmbra(const SceneCullingParameters& parameters, const CullingOutput& sceneVisibility,
                                CullingOutput& output)
{
    Umbra::Visibility* visibility = sceneVisibility.umbraVisibility;
    if (parameters.umbraQuery == nullptr || parameters.umbraTome == nullptr || visibility == nullptr)
    {
        CullSceneWithoutUmbra(parameters, output);
        return;
    }

    // Lists 1 to 4 as one global index range: the camera-visible entries and every renderer's box.
    int starts[kRendererListCount] = {};
    int dynamicCount = 0, visibleCount = 0;
    for (int l = kDynamicRenderers; l < kRendererListCount; ++l)
    {
        starts[l] = dynamicCount;
        dynamicCount += parameters.renderers[l].count;
        visibleCount += sceneVisibility.visible[l].size;
    }
    dynamic_array<int> visibleDynamic(kMemTempAlloc);
    visibleDynamic.reserve(size_t(visibleCount));
    dynamic_array<float> boxes(kMemTempAlloc);
    boxes.resize_uninitialized(size_t(dynamicCount) * 6);
    for (int l = kDynamicRenderers; l < kRendererListCount; ++l)
    {
        const IndexList& seen = sceneVisibility.visible[l];
        for (int i = 0; i < seen.size; ++i)
            visibleDynamic.push_back(seen.indices[i] + starts[l]);
        const RendererCullData& data = parameters.renderers[l];
        for (int i = 0; i < data.count; ++i)
        {
            const Vector3f min = data.bounds[i].GetMin(), max = data.bounds[i].GetMax();
            float* box = boxes.data() + size_t(starts[l] + i) * 6;
            box[0] = min.x;
            box[1] = min.y;
            box[2] = min.z;
            box[3] = max.x;
            box[4] = max.y;
            box[5] = max.z;
        }
    }

    enum { kStackCasterInts = 124 * 16 / sizeof(int) };
    alignas(16) int onStack[kStackCasterInts];
    int* casters = dynamicCount <= int(kStackCasterInts)
                       ? onStack
                       : static_cast<int*>(QUARN_MALLOC_ALIGNED(kMemTempAlloc, sizeof(int) * size_t(dynamicCount), 16));
    IndexList& statics = output.visible[kStaticRenderers];
    Umbra::IndexList staticList(statics.indices, statics.reserved);
    Umbra::IndexList dynamicList(casters, dynamicCount);
    Umbra::IndexList visibleList(visibleDynamic.data(), visibleCount, visibleCount);
    parameters.umbraQuery->setDebugRenderer(parameters.umbraDebugRenderer);
    const float towardsLight[3] = {parameters.lightDir.x, parameters.lightDir.y, parameters.lightDir.z};
    const Umbra::ShadowCullerExt culler(parameters.umbraTome, visibility, towardsLight, boxes.data(), dynamicCount,
                                       &visibleList, nullptr);
    parameters.umbraQuery->queryStaticShadowCasters(culler, staticList, 0, 1);
    parameters.umbraQuery->queryDynamicShadowCasters(culler, dynamicList, boxes.data(), dynamicCount);

    // The kit answers tome object indices; one beyond the static nodes is not a node.
    const RendererCullData& staticData = parameters.renderers[kStaticRenderers];
    int kept = 0;
    for (int i = 0; i < staticList.getSize(); ++i)
        if (statics.indices[i] >= 0 && statics.indices[i] < staticData.count)
            statics.indices[kept++] = statics.indices[i];
    statics.size = kept;
    for (int l = kDynamicRenderers; l < kRendererListCount; ++l)
        output.visible[l].size = 0;
    for (int i = 0; i < dynamicList.getSize(); ++i)
    {
        const int global = casters[i];
        if (global < 0 || global >= dynamicCount)
            continue;
        int l = kRendererListCount - 1;
        while (l > kDynamicRenderers && starts[l] > global)
            --l;
        IndexList& list = output.visible[l];
        if (list.size < list.reserved)
            list.indices[list.size++] = global - starts[l];
    }
    if (casters != onStack)
        QUARN_FREE(kMemTempAlloc, casters);

    for (int l = 0; l < kRendererListCount; ++l)
    {
        const RendererCullData& data = parameters.renderers[l];
        ProcessIndexListIsNodeVisible(output.visible[l], data.nodes, data.bounds, parameters);
    }
}

void ExtractUmbraCameraTransformFromCullingParameters(const CullingParameters& parameters,
                                                      Umbra::CameraTransform& transform)
{
    if (parameters.cullingPlaneCount > 6)
    {
        float planes[kMaxCullingPlanes - 6][4];
        const int count = parameters.cullingPlaneCount - 6;
        for (int i = 0; i < count; ++i)
        {
            const Plane& plane = parameters.cullingPlanes[6 + i];
            planes[i][0] = plane.normal.x;
            planes[i][1] = plane.normal.y;
            planes[i][2] = plane.normal.z;
            planes[i][3] = plane.distance;
        }
        transform.setUserClipPlanes(&planes[0][0], count);
    }
    const float position[3] = {parameters.position.x, parameters.position.y, parameters.position.z};
    transform.set(parameters.worldToClipMatrix.GetPtr(), position, 0, 0);
}

void CullSceneWithUmbra(SceneCullingParameters& parameters, CullingOutput& output)
{
    Umbra::Visibility* visibility = output.umbraVisibility;
    if (parameters.umbraQuery == nullptr || visibility == nullptr)
    {
        CullSceneWithoutUmbra(parameters, output);
        return;
    }
    Umbra::CameraTransform camera;
    ExtractUmbraCameraTransformFromCullingParameters(parameters, camera);
    parameters.umbraQuery->setDebugRenderer(parameters.umbraDebugRenderer);
    const int result = parameters.umbraQuery->queryPortalVisibility(parameters.umbraQueryFlags | 2, *visibility, camera,
                                                                    0.0F, -1.0F, nullptr, 0, 1);
    if (result == Umbra::Query::ERROR_OUT_OF_MEMORY)
    {
        parameters.useOcclusionCulling = false;
        parameters.useShadowCasterCulling = false;
        CullSceneWithoutUmbra(parameters, output);
        return;
    }

    Umbra::IndexList& kitObjects = *visibility->getOutputObjects();
    IndexList& statics = output.visible[kStaticRenderers];
    statics.size = kitObjects.getSize();
    const RendererCullData& staticData = parameters.renderers[kStaticRenderers];
    // The kit answers tome object indices; one beyond the static nodes is not a node.
    int kept = 0;
    for (int i = 0; i < statics.size; ++i)
        if (statics.indices[i] >= 0 && statics.indices[i] < staticData.count)
            statics.indices[kept++] = statics.indices[i];
    statics.size = kept;
    ProcessIndexListIsNodeVisible(statics, staticData.nodes, staticData.bounds, parameters);
    kitObjects.setSize(statics.size);

    const Umbra::OcclusionBuffer& buffer = *visibility->getOutputBuffer();
    for (int l = kDynamicRenderers; l < kRendererListCount; ++l)
    {
        const RendererCullData& data = parameters.renderers[l];
        IndexList& list = output.visible[l];
        int size = 0;
        for (int i = 0; i < data.count && size < list.reserved; ++i)
        {
            const Vector3f min = data.bounds[i].GetMin();
            const Vector3f max = data.bounds[i].GetMax();
            const float minCorner[3] = {min.x, min.y, min.z};
            const float maxCorner[3] = {max.x, max.y, max.z};
            if (buffer.testAABBVisibility(minCorner, maxCorner, 0))
                list.indices[size++] = i;
        }
        list.size = size;
        ProcessIndexListIsNodeVisible(list, data.nodes, data.bounds, parameters);
    }
}
