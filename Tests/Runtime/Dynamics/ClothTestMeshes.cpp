/*
 * Builds a flat square grid mesh and, beside it, the tables a test compares welded cloth data
 * with. Vertices go in row by row, seam copies land either next to their originals or after all of
 * them, and the triangles are written twice: once in mesh indices, once in welded ones. The welded
 * tables record originals only, so they describe the mesh with its copies merged.
 */
#include "Tests/Runtime/Dynamics/ClothTestMeshes.h"

#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/Filters/Mesh/LodMesh.h"

ClothGrid BuildClothGrid(const ClothGridOptions& options)
{
    ClothGrid grid;
    const int n = options.quads;
    grid.columns = n + 1;
    std::vector<Vector3f> positions;
    std::vector<uint32_t> original(size_t((n + 1) * (n + 1)));
    std::vector<uint32_t> copy(size_t(n + 1), 0);
    const auto position = [&](int i, int j) {
        return Vector3f(-0.5F * options.size + options.size * float(i) / float(n), 0.0F,
                        -0.5F * options.size + options.size * float(j) / float(n));
    };
    const auto uv = [&](int i, int j) { return Vector2f(float(i) / float(n), float(j) / float(n)); };
    // Must run after the copy's original is in place or at the end, since it takes the next free
    // mesh index. The position is the original's exactly; only the first texture coordinate can
    // differ.
    const auto addCopy = [&](int j) {
        copy[size_t(j)] = uint32_t(positions.size());
        positions.push_back(position(options.seamColumn, j));
        Vector2f shifted = uv(options.seamColumn, j);
        shifted.x += options.seamUVShift;
        grid.meshUV.push_back(shifted);
    };
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
        {
            original[size_t(j * (n + 1) + i)] = uint32_t(positions.size());
            // Read before weldedUV grows, so it is the index this grid point is about to get.
            grid.weldedOfGrid.push_back(uint32_t(grid.weldedUV.size()));
            grid.weldedUV.push_back(uv(i, j));
            grid.weldedRow.push_back(j);
            positions.push_back(position(i, j));
            grid.meshUV.push_back(uv(i, j));
            if (i == options.seamColumn && options.duplicatesInPlace)
                addCopy(j);
        }
    if (options.seamColumn >= 0 && !options.duplicatesInPlace)
        for (int j = 0; j <= n; ++j)
            addCopy(j);
    // The quad, not the column, decides between original and copy. With seamColumn 5, quad 4
    // reaches column 5 by its right corners and gets the original; quad 5 reaches it by its left
    // corners and gets the copy.
    const auto vertex = [&](int i, int j, int quad) {
        return i == options.seamColumn && quad >= options.seamColumn ? copy[size_t(j)] : original[size_t(j * (n + 1) + i)];
    };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
        {
            const uint32_t a = vertex(i, j, i), b = vertex(i + 1, j, i), c = vertex(i + 1, j + 1, i), d = vertex(i, j + 1, i);
            // The order a, d, c makes the cross product of the edges point along +y, in agreement
            // with the normals set below.
            grid.triangles.insert(grid.triangles.end(), {a, d, c, a, c, b});
            const uint32_t wa = grid.WeldedIndex(i, j), wb = grid.WeldedIndex(i + 1, j), wc = grid.WeldedIndex(i + 1, j + 1),
                           wd = grid.WeldedIndex(i, j + 1);
            grid.weldedIndices.insert(grid.weldedIndices.end(), {wa, wd, wc, wa, wc, wb});
        }

    Mesh& mesh = *CreateObjectFromCode<Mesh>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    const int count = int(positions.size());
    mesh.SetVertices(positions.data(), count);
    if (options.normals)
    {
        std::vector<Vector3f> normals(positions.size(), Vector3f(0, 1, 0));
        mesh.SetNormals(normals.data(), count);
    }
    mesh.SetUv(0, grid.meshUV.data(), count);
    mesh.SetSubMeshCount(1);
    mesh.SetIndices(grid.triangles.data(), int(grid.triangles.size()), 0, kPrimitiveTriangles);
    grid.mesh = &mesh;
    return grid;
}
