/*
 * Builds one quad per tree and reorders the quads by view direction without touching their
 * vertices. GenerateBillboardMesh gives quad q the vertices 4q to 4q + 3, q being a place in the
 * instance list. ViewSector turns a camera position into a sector, SortedQuadOrder turns the
 * sector into a list of quad numbers, and SetQuadIndices writes the triangles in that order. The
 * list passed for sorting must therefore be the one the mesh was generated from.
 */
#include "Runtime/Terrain/TreeBillboards.h"

#include <algorithm>

#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Terrain/TreeDatabase.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace
{
// Indexed by ViewSector's result. Each entry points from the leaf towards the camera, so a larger
// dot product means a nearer tree, which ascending order draws later. Sector 0, for example, is a
// camera at low x and high z, hence (-1, 0, 1).
const Vector3f kSectorDirections[9] = {Vector3f(-1, 0, 1), Vector3f(0, 0, 1),  Vector3f(1, 0, 1),
                                       Vector3f(-1, 0, 0), Vector3f(0, 0, 0),  Vector3f(1, 0, 0),
                                       Vector3f(-1, 0, -1), Vector3f(0, 0, -1), Vector3f(1, 0, -1)};
} // namespace

void TreeBillboards::GenerateBillboardMesh(Mesh& mesh, const TreeDatabase& database, const std::vector<int>& instances,
                                           const Vector3f& position, const Vector3f& size, const std::vector<RectT<float> >& areas,
                                           bool buildIndices)
{
    const size_t n = std::min(instances.size(), size_t(kMaxQuadsPerMesh));
    dynamic_array<Vector3f> positions(kMemTempAlloc);
    dynamic_array<ColorRGBAf> colors(kMemTempAlloc);
    dynamic_array<Vector2f> uvs(kMemTempAlloc), offsets(kMemTempAlloc);
    positions.resize_uninitialized(4 * n);
    colors.resize_uninitialized(4 * n);
    uvs.resize_uninitialized(4 * n);
    offsets.resize_uninitialized(4 * n);
    AABB bounds(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    const std::vector<TreeInstance>& trees = database.GetInstances();
    const std::vector<TreeDatabase::Prototype*>& prototypes = database.GetPrototypes();
    for (size_t q = 0; q < n; ++q)
    {
        const TreeInstance& tree = trees[size_t(instances[q])];
        // The cast turns a negative index into a huge one, so a single comparison rejects both
        // ends. A tree without a prototype still gets a quad, of zero size, which keeps quad
        // numbers in step with the list.
        const TreeDatabase::Prototype* prototype =
            size_t(tree.index) < prototypes.size() ? prototypes[size_t(tree.index)] : nullptr;
        const float ht = prototype != nullptr ? prototype->treeHeight : 0.0f;
        const float hv = prototype != nullptr ? prototype->treeVisibleHeight : 0.0f;
        const float wd = prototype != nullptr ? prototype->treeWidth : 0.0f;
        const RectT<float> area = size_t(tree.index) < areas.size() ? areas[size_t(tree.index)] : RectT<float>(0, 0, 0, 0);
        // The quad is m tall before scaling, so a tree wider than it is high gets equal padding
        // above and below.
        const float m = std::max(ht, wd);
        const float w = tree.widthScale, h = tree.heightScale;
        const Vector3f world(tree.position.x * size.x + position.x, tree.position.y * size.y + position.y,
                             tree.position.z * size.z + position.z);
        const ColorRGBAf color(tree.color.r / 255.0f * (tree.lightmapColor.r / 255.0f), tree.color.g / 255.0f * (tree.lightmapColor.g / 255.0f),
                               tree.color.b / 255.0f * (tree.lightmapColor.b / 255.0f), tree.color.a / 255.0f * (tree.lightmapColor.a / 255.0f));
        // With ht 10, hv 8, wd 14 and h 1, m is 14 and the padding 2: bottom is -(2 + 2) = -4 and
        // top is 8 + 2 = 10, 14 units in all.
        const float bottom = -h * ((ht - hv) + (m - ht) / 2), top = h * (hv + (m - ht) / 2);
        const float halfWidth = 0.5f * wd * w, halfDepth = 0.5f * w * m;
        // Only x is a place in the texture cell. The second value carries half the scaled m,
        // negative for the bottom corners and positive for the top ones.
        const Vector2f uv[4] = {Vector2f(area.x, -halfDepth), Vector2f(area.x + area.width, -halfDepth), Vector2f(area.x, halfDepth),
                                Vector2f(area.x + area.width, halfDepth)};
        const Vector2f offset[4] = {Vector2f(-halfWidth, bottom), Vector2f(halfWidth, bottom), Vector2f(-halfWidth, top),
                                    Vector2f(halfWidth, top)};
        for (size_t v = 0; v < 4; ++v)
        {
            positions[4 * q + v] = world;
            colors[4 * q + v] = color;
            uvs[4 * q + v] = uv[v];
            offsets[4 * q + v] = offset[v];
        }
        // Covers the tree without padding, from h * (ht - hv) below its position to h * hv above
        // it. With ht 10, hv 8 and h 1 the centre is 3 up and the half height 5, giving -2 to 8.
        const AABB box(Vector3f(world.x, world.y + h * (hv - ht / 2), world.z), Vector3f(wd * w / 2, ht * h / 2, wd * w / 2));
        // The first box replaces the initial one, so the origin is not drawn into the bounds. With
        // no instances the bounds stay a point at the origin.
        if (q == 0)
            bounds = box;
        else
        {
            bounds.Encapsulate(box.GetMin());
            bounds.Encapsulate(box.GetMax());
        }
    }
    const uint32_t channels =
        (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0) | (1u << kShaderChannelTexCoord1);
    mesh.ResizeVertices(uint32_t(4 * n), channels, mesh.GetStreamsLayout(), mesh.GetChannelsLayout());
    mesh.SetVertices(positions.data(), int(4 * n));
    mesh.SetColorsConverting(colors.data(), int(4 * n));
    mesh.SetUv(0, uvs.data(), int(4 * n));
    mesh.SetUv(1, offsets.data(), int(4 * n));
    mesh.SetBounds(bounds);
    mesh.SetChannelsDirty(channels, false);
    if (buildIndices)
    {
        std::vector<int> order(n);
        for (size_t q = 0; q < n; ++q)
            order[q] = int(q);
        SetQuadIndices(mesh, order);
    }
}

int TreeBillboards::ViewSector(const Vector3f& camera, const AABB& leafBounds)
{
    const Vector3f low = leafBounds.GetMin(), high = leafBounds.GetMax();
    // Height is ignored. A camera exactly on the maximum counts as over the leaf, one exactly on
    // the minimum as outside it. For a leaf from 0 to 10 on both axes, a camera at x 20, z 5 gives
    // 2 + 3 * 1 = 5.
    const int xi = camera.x > high.x ? 2 : camera.x > low.x ? 1 : 0;
    const int zi = camera.z > high.z ? 0 : camera.z > low.z ? 1 : 2;
    return xi + 3 * zi;
}

std::vector<int> TreeBillboards::SortedQuadOrder(const TreeDatabase& database, const std::vector<int>& instances, int sector)
{
    std::vector<std::pair<float, int> > items(instances.size());
    const Vector3f& direction = kSectorDirections[sector];
    // The pair keeps k, the place in the list, and not the database index, because k is the quad's
    // number in the mesh.
    for (size_t k = 0; k < instances.size(); ++k)
        items[k] = {Dot(direction, database.GetInstances()[size_t(instances[k])].position), int(k)};
    // Over the leaf every key is 0: the stable sort keeps the generated order.
    std::stable_sort(items.begin(), items.end(),
                     [](const std::pair<float, int>& a, const std::pair<float, int>& b) { return a.first < b.first; });
    std::vector<int> order(items.size());
    for (size_t k = 0; k < items.size(); ++k)
        order[k] = items[k].second;
    return order;
}

void TreeBillboards::SetQuadIndices(Mesh& mesh, const std::vector<int>& quadOrder)
{
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    indices.resize_uninitialized(6 * quadOrder.size());
    for (size_t i = 0; i < quadOrder.size(); ++i)
    {
        // Quad 2 starts at vertex 8 and yields 8, 9, 10 and 10, 9, 11, two triangles sharing the
        // diagonal. The highest quad number, 16382, ends at vertex 65531, which still fits 16
        // bits.
        const uint16_t base = uint16_t(4 * quadOrder[i]);
        const uint16_t quad[6] = {base, uint16_t(base + 1), uint16_t(base + 2), uint16_t(base + 2), uint16_t(base + 1),
                                  uint16_t(base + 3)};
        std::copy(quad, quad + 6, indices.begin() + 6 * i);
    }
    mesh.SetIndicesComplex(indices.data(), int(indices.size()), 0, kPrimitiveTriangles, kIndices16Bit | kKeepSubMeshBounds);
}
