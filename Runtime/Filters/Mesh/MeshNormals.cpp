/*
 * Computes a smooth normal per vertex by adding up the cross products of the triangles around it
 * and bringing each sum to unit length. RecalculateNormals feeds it the mesh's own channels: it
 * first makes room for normals, then fetches the triangles as a 32-bit list, and finally marks the
 * vertex data for a new buffer fill and tells the mesh's users.
 */
#include "Runtime/Filters/Mesh/MeshNormals.h"

#include <cmath>

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Filters/Mesh/LodMesh.h"

void CalculateNormals(StrideIterator<Vector3f> positions, const uint32_t* triangles, int vertexCount, int triangleCount,
                      StrideIterator<Vector3f> normals)
{
    for (int v = 0; v < vertexCount; ++v)
        normals[size_t(v)] = Vector3f(0.0f, 0.0f, 0.0f);
    for (int t = 0; t < triangleCount; ++t)
    {
        const uint32_t i0 = triangles[3 * t], i1 = triangles[3 * t + 1], i2 = triangles[3 * t + 2];
        if (i0 >= uint32_t(vertexCount) || i1 >= uint32_t(vertexCount) || i2 >= uint32_t(vertexCount))
            continue;
        const Vector3f p0 = positions[i0];
        // Not normalised: each face counts in proportion to its area.
        const Vector3f n = Cross(positions[i1] - p0, positions[i2] - p0);
        normals[i0] += n;
        normals[i1] += n;
        normals[i2] += n;
    }
    for (int v = 0; v < vertexCount; ++v)
    {
        Vector3f& n = normals[size_t(v)];
        const float squared = n.x * n.x + n.y * n.y + n.z * n.z;
        // A zero sum, from no triangles or from faces that cancel out, stays zero instead of being
        // divided by its length.
        if (squared != 0.0f)
            n *= 1.0f / std::sqrt(squared);
    }
}

void Mesh::RecalculateNormals()
{
    if (m_StreamCompression != 0)
        return;
    WaitOnRenderThreadUse();
    const uint32_t vertexCount = m_VertexData.GetVertexCount();
    if (vertexCount != 0)
    {
        // Comes before the iterators are made, since adding the channel can move the storage.
        ResizeVertices(vertexCount, m_VertexData.GetChannelMask() | (1u << kShaderChannelNormal));
        dynamic_array<uint32_t> triangles(kMemTempAlloc);
        GetTriangles(triangles);
        StrideIterator<Vector3f> positions = m_VertexData.MakeStrideIterator<Vector3f>(kShaderChannelVertex);
        StrideIterator<Vector3f> normals = m_VertexData.MakeStrideIterator<Vector3f>(kShaderChannelNormal);
        if (positions.GetPointer() && normals.GetPointer())
            CalculateNormals(positions, triangles.data(), int(vertexCount), int(triangles.size() / 3), normals);
    }
    m_VerticesDirty = true;
    NotifyObjectUsers(kDidModifyMesh);
}
