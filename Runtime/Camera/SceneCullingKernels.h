#pragma once

// The kernels of a renderer list's culling: which boxes lie inside every plane and whose nodes pass
// the node tests. Three forms that keep the same indices in the same order: one box at a time, four
// boxes per SSE2 register, and sixteen per AVX-512 register (with BMI2 for gathering node bits).
// Culling takes the widest this machine has; the tests call each form directly.

#include <cmath>
#include <cstdint>

#include "Runtime/Camera/Scene.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Geometry/AABB.h"

namespace CullingKernels
{
// The box's whole extent lies on the negative side of the plane.
inline bool OutsidePlane(const AABB& box, const Plane& plane)
{
    const Vector3f& c = box.GetCenter();
    const Vector3f& e = box.GetExtent();
    const Vector3f& n = plane.normal;
    return n.x * c.x + n.y * c.y + n.z * c.z + plane.distance + std::fabs(n.x) * e.x + std::fabs(n.y) * e.y +
               std::fabs(n.z) * e.z <
           0.0F;
}

// A node's own tests, inlined into the list filters, which run it for every surviving node. Layers whose bit is clear in
// `farTestLayers` skip the far-plane test: their far plane is the frustum's own, already passed.
inline bool NodeVisible(const SceneNode& node, const AABB& bounds, const SceneCullingParameters& parameters,
                        uint32_t farTestLayers)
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
    else if (parameters.layerCull == kLayerCullFarPlane && parameters.cullingPlaneCount >= 6 &&
             (farTestLayers & (1U << node.layer)) != 0)
    {
        const Plane farPlane(parameters.cullingPlanes[5].normal, distance);
        if (OutsidePlane(bounds, farPlane))
            return false;
    }
    return true;
}

// Nodes of these layers that have a renderer, no pending removal and no LOD group pass as they are.
inline bool PlainNode(const SceneNode& node, uint32_t plainLayers)
{
    return node.layer < kCullingLayerCount && ((plainLayers >> node.layer) & 1U) != 0 && node.renderer != nullptr &&
           !node.removalPending && node.lodMask == 0;
}

// The layers whose own distance test can cull: in far-plane mode those whose far plane differs from
// the frustum's (plane 5, which every box has passed already), in spherical mode those with a radius.
uint32_t LayersWithDistanceTest(const SceneCullingParameters& parameters);

// One list's cull: the layers with a distance test of their own, those whose nodes pass as they are
// (PlainNode), and room for `room` kept indices at `out`.
struct ListCull
{
    const RendererCullData& data;
    const SceneCullingParameters& parameters;
    uint32_t distanceLayers;
    uint32_t plainLayers;
    int* out;
    int room;
};

// Each appends, in order, the indices from box `first` on of the boxes outside none of the planes
// whose node passes the node tests, at out[size] while size < room, and answers the new size;
// `wanting` becomes true when a kept node wants "OnWillRenderObject".
int CullOneByOne(const ListCull& cull, int first, int size, bool& wanting);
// Four boxes at a time; the sums run in the one-box test's order, so each answer is the same to the
// bit. One by one where SSE2 is missing.
int CullFourLanes(const ListCull& cull, int first, int size, bool& wanting);
// Whether this processor runs CullSixteenLanes.
bool HasSixteenLanes();
// The whole groups of sixteen from box 0 while there is room; `next` is where it stopped. Keeps
// nothing (`next` 0) for lists under sixteen or where HasSixteenLanes() is false.
int CullSixteenLanes(const ListCull& cull, int& next, bool& wanting);
} // namespace CullingKernels
