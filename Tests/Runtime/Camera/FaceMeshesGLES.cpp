/*
 * Puts simple lit geometry into the scene for camera tests. CubeFaces builds quads, Add turns
 * quads into vertex and index arrays, and AddTriangles uploads those to a vertex buffer and
 * registers a renderer that draws it. FaceMeshes keeps the buffers it created until Clear deletes
 * them, so drawing has to be finished by then.
 */
#include "Tests/Runtime/Camera/FaceMeshesGLES.h"

#include <cstdint>

#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/VBO.h"

namespace
{
class FaceRenderer : public IntermediateRenderer
{
public:
    FaceRenderer(VBO* vbo, int indexCount, int vertexCount)
        : m_VBO(vbo), m_IndexCount(indexCount), m_VertexCount(vertexCount)
    {
    }
    void Render(int, const ChannelAssigns& channels) override
    {
        m_VBO->DrawVBO(channels, 0, m_IndexCount, kPrimitiveTriangles, 0, m_VertexCount);
    }
    void OnAssetDeleted() override {}

private:
    // Borrowed from FaceMeshes, which deletes it in Clear; this class never frees it.
    VBO* m_VBO;
    int m_IndexCount;
    int m_VertexCount;
};
} // namespace

std::vector<Face> CubeFaces(const Vector3f& center)
{
    std::vector<Face> faces;
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {-1.0f, 1.0f})
        {
            // The writes below index from x by axis, which relies on x, y and z lying next to each
            // other as floats.
            Vector3f n(0, 0, 0), u(0, 0, 0), v(0, 0, 0);
            (&n.x)[axis] = sign;
            (&u.x)[(axis + 1) % 3] = 0.5f;
            (&v.x)[(axis + 2) % 3] = 0.5f;
            // Swapping keeps u cross v pointing along n, so all faces wind the same way seen from
            // outside. For +x, y cross z gives +x; for -x, z cross y gives -x.
            if (sign < 0)
                std::swap(u, v);
            const Vector3f c = center + n * 0.5f;
            faces.push_back(Face{{c - u - v, c + u - v, c + u + v, c - u + v}, n});
        }
    return faces;
}

IntermediateRenderer& FaceMeshes::Add(GfxDevice& device, const std::vector<Face>& faces, const Matrix4x4f& world,
                     Quarn::Material& material, int layer, bool receiveShadows, bool castShadows)
{
    std::vector<float> vertices;
    std::vector<uint16_t> indices;
    for (const Face& face : faces)
    {
        // Corners are not shared between faces, so each keeps its flat normal. The second face
        // starts at 24 / 6 = 4 and gets indices 4, 5, 6, 4, 6, 7. Sixteen-bit indices limit one
        // call to 16384 faces.
        const uint16_t base = uint16_t(vertices.size() / 6);
        for (const Vector3f& c : face.corners)
            vertices.insert(vertices.end(), {c.x, c.y, c.z, face.normal.x, face.normal.y, face.normal.z});
        for (uint16_t i : {0, 1, 2, 0, 2, 3})
            indices.push_back(uint16_t(base + i));
    }
    return AddTriangles(device, vertices, indices, world, material, layer, receiveShadows, castShadows);
}

IntermediateRenderer& FaceMeshes::AddTriangles(GfxDevice& device, const std::vector<float>& vertices,
                              const std::vector<uint16_t>& indices, const Matrix4x4f& world,
                              Quarn::Material& material, int layer, bool receiveShadows, bool castShadows)
{
    // Covers the positions as given, before world is applied; the normals in between are skipped.
    MinMaxAABB bounds;
    for (size_t i = 0; i + 2 < vertices.size(); i += 6)
        bounds.Encapsulate(Vector3f(vertices[i], vertices[i + 1], vertices[i + 2]));
    VBO* vbo = device.CreateVBO();
    vbo->SetVertexStreamMode(0, kStreamNoCpuAccess);
    VertexBufferData data;
    data.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    // The normal starts 12 bytes in, after three position floats, and six floats make the stride
    // of 24.
    data.channels[kShaderChannelNormal] = {0, 12, kChannelFormatFloat, 3};
    data.streams[0].channelMask = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal);
    data.streams[0].stride = 24;
    data.buffer = reinterpret_cast<uint8_t*>(const_cast<float*>(vertices.data()));
    data.vertexCount = int(vertices.size() / 6);
    vbo->UpdateVertexData(data);
    IndexBufferData index;
    index.indices = indices.data();
    index.count = int(indices.size());
    vbo->UpdateIndexData(index);
    m_VBOs.push_back(vbo);

    FaceRenderer* renderer = new FaceRenderer(vbo, index.count, data.vertexCount);
    // Initialize takes castShadows before receiveShadows, the reverse of this function's own
    // order. Both are bools, so the compiler would not notice a mix-up.
    renderer->Initialize(world, AABB(bounds), &material, layer, castShadows, receiveShadows);
    Quarn::GetScene().GetIntermediateRenderers().Add(renderer, layer);
    return *renderer;
}

// Frees only the buffers. Renderers already added keep their pointers, so none of them may draw
// afterwards.
void FaceMeshes::Clear(GfxDevice& device)
{
    for (VBO* vbo : m_VBOs)
        device.DeleteVBO(vbo);
    m_VBOs.clear();
}
