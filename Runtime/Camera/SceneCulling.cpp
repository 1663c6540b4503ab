/*
 * Fills an index list per renderer list with the renderers that survive culling, either by planes
 * alone or with the kit's occlusion queries. An output goes through CreateCullingOutput first,
 * since the cull functions write into its preallocated arrays, and through DestroyCullingOutput
 * last. The plane path hands each list to the kernels in sixteen-box and four-box steps. The kit
 * paths take candidates from a query, drop indices outside the renderer list and then run the
 * per-node tests in place. Shadow caster culling reads the camera's finished output, so the
 * camera's cull has to run before it, and both kit paths fall back to planes when they lack a
 * query or visibility object.
 */
#include "Runtime/Camera/SceneCulling.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Camera/SceneCullingKernels.h"
#include "Platform/OcclusionKit/OcclusionKit.h"
#include "Runtime/Geometry/AABB.h"

using namespace CullingKernels;

void InitIndexList(IndexList& list, int capacity)
{
    // One spare entry keeps the allocation non-empty for lists without renderers.
    list.indices = static_cast<int*>(QUARN_MALLOC_ALIGNED(kMemTempAlloc, sizeof(int) * size_t(capacity + 1), 16));
    list.size = 0;
    // The spare entry is left out of the capacity, so code that stops at `reserved` never writes
    // to it.
    list.reserved = capacity;
}

void DestroyIndexList(IndexList& list)
{
    if (list.indices != nullptr)
        QUARN_FREE(kMemTempAlloc, list.indices);
    // Clearing the pointer and both counts makes a second destroy do nothing, and a cull into the
    // cleared list finds no room.
    list = IndexList();
}

// Each list gets room for every renderer of its input list, enough for each index once. The old
// pointers are overwritten without being freed, so an output already in use must be destroyed
// first.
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

bool IsAABBOutsidePlane(const AABB& box, const Plane& plane)
{
    return OutsidePlane(box, plane);
}

bool IsNodeVisible(const SceneNode& node, const AABB& bounds, const SceneCullingParameters& parameters)
{
    // The full mask stands where CullList passes the layers found by LayersWithDistanceTest, so no
    // layer is ruled out of the distance test beforehand.
    return NodeVisible(node, bounds, parameters, ~0U);
}

void ProcessIndexListIsNodeVisible(IndexList& list, const SceneNode* nodes, const AABB* bounds,
                                   const SceneCullingParameters& parameters)
{
    // Compacts in place: `kept` never passes `i`, so a write cannot destroy an index still to be
    // read. With indices 4, 7, 9 and node 7 failing, the array starts 4, 9 and the size becomes 2.
    int kept = 0;
    for (int i = 0; i < list.size; ++i)
    {
        const int index = list.indices[i];
        if (NodeVisible(nodes[index], bounds[index], parameters, ~0U))
            list.indices[kept++] = index;
    }
    list.size = kept;
}

namespace
{
bool s_UseSixteenLanes = CullingKernels::HasSixteenLanes();

// Writes, in order, the indices of the boxes outside none of the planes whose node passes the node
// tests, up to `room` of them; returns their count. `willRender` tells whether a node kept wants
// "OnWillRenderObject".
int CullList(const RendererCullData& data, const SceneCullingParameters& parameters, int* out, int room,
             bool& willRender)
{
    const uint32_t distanceLayers = LayersWithDistanceTest(parameters);
    // Plain layers are in the culling mask and need no distance test, which lets the kernels
    // accept simple nodes there without calling NodeVisible. A mask of 0111 with distance layers
    // 0010 leaves 0101.
    const ListCull cull{data, parameters, distanceLayers, parameters.cullingMask & ~distanceLayers, out, room};
    bool wanting = false;
    int next = 0;
    int size = 0;
    // The wide step handles whole groups of sixteen and reports in `next` where it stopped; the
    // four-box loop continues from there. Of 37 boxes, with enough room, the first takes 0 to 31
    // and the second 32 to 36. When the wide step is skipped, both counters are still 0 and the
    // four-box loop does the whole list.
    if (s_UseSixteenLanes && data.count >= 16)
        size = CullSixteenLanes(cull, next, wanting);
    size = CullFourLanes(cull, next, size, wanting);
    willRender = wanting;
    return size;
}
} // namespace

void UseAVX512Culling(bool use)
{
    // Asking for the wide path on a processor without it leaves the flag false.
    s_UseSixteenLanes = use && CullingKernels::HasSixteenLanes();
}

void CullSceneWithoutUmbra(const SceneCullingParameters& parameters, CullingOutput& output, bool* anyWillRender)
{
    bool any = false;
    for (int l = 0; l < kRendererListCount; ++l)
    {
        const RendererCullData& data = parameters.renderers[l];
        IndexList& list = output.visible[l];
        bool willRender = false;
        // The size is replaced, not added to, so earlier contents of the list are dropped.
        // `reserved` bounds the writes.
        list.size = CullList(data, parameters, list.indices, list.reserved, willRender);
        any = any || willRender;
    }
    if (anyWillRender != nullptr)
        *anyWillRender = any;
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
        // Each start is the sum of the counts before it. Counts 3, 0, 2, 4 for lists 1 to 4 give
        // starts 0, 3, 3, 5 and a total of 9, so entry 1 of list 4 has global index 6.
        starts[l] = dynamicCount;
        dynamicCount += parameters.renderers[l].count;
        visibleCount += sceneVisibility.visible[l].size;
    }
    dynamic_array<int> visibleDynamic(kMemTempAlloc);
    visibleDynamic.reserve(size_t(visibleCount));
    dynamic_array<float> boxes(kMemTempAlloc);
    // Left uninitialised because the loop below writes all six floats of every box, minimum corner
    // first, at six times its global index.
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

    // 496 entries when an int has four bytes; a larger total takes a temporary allocation, which
    // is freed after the results are distributed.
    enum { kStackCasterInts = 124 * 16 / sizeof(int) };
    alignas(16) int onStack[kStackCasterInts];
    int* casters = dynamicCount <= int(kStackCasterInts)
                       ? onStack
                       : static_cast<int*>(QUARN_MALLOC_ALIGNED(kMemTempAlloc, sizeof(int) * size_t(dynamicCount), 16));
    IndexList& statics = output.visible[kStaticRenderers];
    // Wraps the output list's own array, so the query's answers are read back from
    // `statics.indices` and only their number comes from the wrapper.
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
    // The sizes must be zero before the loop below, which appends to these lists and uses the size
    // as its write position.
    for (int l = kDynamicRenderers; l < kRendererListCount; ++l)
        output.visible[l].size = 0;
    for (int i = 0; i < dynamicList.getSize(); ++i)
    {
        const int global = casters[i];
        if (global < 0 || global >= dynamicCount)
            continue;
        // Searches from the last list down for the first start not above the global index. With
        // starts 0, 3, 3, 5, index 3 stops at list 3 as its entry 0; an upward search could stop
        // at the empty list 2, which shares that start.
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
    // Only planes from the seventh on are passed as user clip planes: a count of 8 hands over
    // planes 6 and 7. The local array has room for four, so the count must not exceed
    // kMaxCullingPlanes.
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
        // These writes are why the parameters come by non-const reference: the caller sees
        // occlusion switched off after the fallback.
        parameters.useOcclusionCulling = false;
        parameters.useShadowCasterCulling = false;
        CullSceneWithoutUmbra(parameters, output);
        return;
    }

    Umbra::IndexList& kitObjects = *visibility->getOutputObjects();
    IndexList& statics = output.visible[kStaticRenderers];
    // Only the count is taken from the kit's object list while the indices are read from the
    // static list, so the visibility object must have been set up to write into that same array.
    statics.size = kitObjects.getSize();
    const RendererCullData& staticData = parameters.renderers[kStaticRenderers];
    // The kit answers tome object indices; one beyond the static nodes is not a node.
    int kept = 0;
    for (int i = 0; i < statics.size; ++i)
        if (statics.indices[i] >= 0 && statics.indices[i] < staticData.count)
            statics.indices[kept++] = statics.indices[i];
    statics.size = kept;
    ProcessIndexListIsNodeVisible(statics, staticData.nodes, staticData.bounds, parameters);
    // Passes the reduced count back, so the kit's list agrees with the filtered static list.
    kitObjects.setSize(statics.size);

    // The buffer holds the result of the query above, so the remaining lists can be tested only
    // after it has succeeded.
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
        // The occlusion test looks at boxes alone; layer mask, removal state, LOD and cull
        // distance are applied here to what it let through.
        ProcessIndexListIsNodeVisible(list, data.nodes, data.bounds, parameters);
    }
}
