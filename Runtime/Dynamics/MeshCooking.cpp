/*
 * Turns an engine mesh into a kit collision mesh in three steps: extract and weld the geometry,
 * cook it into a memory stream, and let the SDK build the mesh from that stream. The steps are
 * layered, so a caller can stop at the cooked bytes or go on to the finished mesh. Scale is
 * applied to the extracted copy after welding, and the engine mesh keeps its own vertices. A
 * failure in extraction or cooking is passed up as false, and no kit mesh is then made.
 */
#include "Runtime/Dynamics/MeshCooking.h"

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Dynamics/MemoryStream.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Graphics/TriStripper.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Misc/VertexWelding.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const uint32_t kMaxShortIndexVertices = 65535;
}

// Appends the sub-meshes' triangles into one list over a common vertex array. A sub-mesh whose
// index range runs past the buffer is skipped whole, while a non-triangle one fails the call. On
// false the output arrays may be partly filled, so the caller must not use them.
bool ExtractDataFromMesh(Mesh& mesh, dynamic_array<Vector3f>& vertices, dynamic_array<uint16_t>& indices, dynamic_array<uint16_t>& remap)
{
    if (mesh.GetVertexCount() == 0)
        return false;
    if (!mesh.IsReadable())
    {
        ErrorStringObject("CollisionMeshData couldn't be created because the mesh has been marked as non-accessible", mesh.GetInstanceID());
        return false;
    }
    vertices.resize_uninitialized(size_t(mesh.GetVertexCount()));
    mesh.ExtractVertexArray(vertices.data());
    indices.clear();
    // Sizes are compared in bytes at 2 per index: a sub-mesh with firstByte 600 and 300 indices
    // needs a buffer of at least 1200 bytes.
    const size_t bufferBytes = mesh.GetIndexBuffer().size();
    for (int i = 0; i < mesh.GetSubMeshCount(); ++i)
    {
        const SubMesh& subMesh = mesh.GetSubMesh(i);
        if (subMesh.topology != kPrimitiveTriangles && subMesh.topology != kPrimitiveTriangleStripDeprecated)
        {
            ErrorString("Failed to extract collision data: non-triangle mesh.");
            return false;
        }
        const uint16_t* buffer = mesh.GetSubMeshBuffer16(i);
        // A sub-mesh reaching past the index buffer gives only what lies inside it.
        if (buffer == nullptr || uint64_t(subMesh.firstByte) + 2 * uint64_t(subMesh.indexCount) > bufferBytes)
            continue;
        const int count = int(subMesh.indexCount);
        if (subMesh.topology == kPrimitiveTriangles)
        {
            for (int j = 0; j < count; ++j)
                indices.push_back(buffer[j]);
            continue;
        }
        const int triangles = CountTrianglesInStrip(buffer, count);
        const size_t start = indices.size();
        // Strips are expanded behind the indices already gathered, with room for 3 per triangle.
        // The write address is taken after the resize, which may move the array.
        indices.resize_uninitialized(start + size_t(triangles) * 3);
        Destripify(buffer, count, indices.data() + start, triangles * 3);
    }
    // Indices naming a vertex the mesh lacks would name another one once welded.
    for (uint16_t index : indices)
        if (index >= vertices.size())
        {
            ErrorString("Failed to extract collision data: an index names a vertex the mesh lacks.");
            return false;
        }
    // The remap names kept vertices in 16 bits: meshes past that are cooked unwelded.
    if (vertices.size() <= kMaxShortIndexVertices + 1)
        WeldVertexArray(vertices, indices, remap);
    return true;
}

bool CreateNxStreamFromQuarnMesh(Mesh* mesh, bool convex, const Matrix4x4f& scaleDelta, int type, MemoryStream& stream)
{
    if (mesh == nullptr)
        return false;
    dynamic_array<Vector3f> vertices(kMemTempAlloc);
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    dynamic_array<uint16_t> remap(kMemTempAlloc);
    if (!ExtractDataFromMesh(*mesh, vertices, indices, remap))
        return false;
    // Type 0 leaves the matrix unused.
    if (type != 0)
        for (Vector3f& vertex : vertices)
            vertex = scaleDelta.MultiplyVector3(vertex);
    // One triangle twice: the kit's cooking wants more than one.
    if (indices.size() == 3)
    {
        // Copied out first, since push_back may move the array while it is being read.
        const uint16_t triangle[3] = {indices[0], indices[1], indices[2]};
        for (uint16_t index : triangle)
            indices.push_back(index);
    }
    // The hull is computed from the points alone, so the indices and the mirroring flag play no
    // part here.
    if (convex)
    {
        PhysicsKit::ConvexMeshDesc desc;
        desc.numVertices = uint32_t(vertices.size());
        desc.pointStrideBytes = sizeof(Vector3f);
        desc.points = vertices.data();
        desc.flags = PhysicsKit::kConvexComputeConvex;
        return PhysicsKit::CookConvexMesh(desc, stream);
    }
    PhysicsKit::TriangleMeshDesc desc;
    desc.numVertices = uint32_t(vertices.size());
    desc.numTriangles = uint32_t(indices.size() / 3);
    desc.pointStrideBytes = sizeof(Vector3f);
    desc.points = vertices.data();
    // Mirroring reverses the winding of the triangles. Scale (-1, 1, 1) needs the flip; (-1, -1,
    // 1) has two negative axes and does not.
    if ((type & kOddNegativeScaleTransform) != 0)
        desc.flags |= PhysicsKit::kMeshFlipNormals;
    // 16-bit indices reach 65535 vertices; a larger vertex array is cooked with 32-bit ones.
    dynamic_array<uint32_t> wide(kMemTempAlloc);
    if (vertices.size() > kMaxShortIndexVertices)
    {
        wide.resize_uninitialized(indices.size());
        for (size_t i = 0; i < indices.size(); ++i)
            wide[i] = indices[i];
        desc.triangleStrideBytes = 3 * sizeof(uint32_t);
        desc.triangles = wide.data();
    }
    else
    {
        desc.flags |= PhysicsKit::kMesh16BitIndices;
        desc.triangleStrideBytes = 3 * sizeof(uint16_t);
        desc.triangles = indices.data();
    }
    return PhysicsKit::CookTriangleMesh(desc, stream);
}

MemoryStream* CreateNxStreamFromQuarnMesh(Mesh& mesh, bool convex)
{
    MemoryStream* stream = new MemoryStream(nullptr, 0);
    Matrix4x4f identity;
    identity.SetIdentity();
    CreateNxStreamFromQuarnMesh(&mesh, convex, identity, 0, *stream);
    return stream;
}

void* CreateNxMeshFromQuarnMesh(Mesh* mesh, bool convex, const Matrix4x4f& scaleDelta, int type)
{
    PhysicsKit::SDK* sdk = GetDynamicsSDK();
    if (sdk == nullptr)
        return nullptr;
    // Reading starts at position 0, so the SDK can take the stream straight after cooking. IsValid
    // is tested as well because a store that was dropped is recorded only in the stream.
    MemoryStream stream(nullptr, 0);
    // A failed cooking leaves an empty or partial stream: no mesh is made from it.
    if (!CreateNxStreamFromQuarnMesh(mesh, convex, scaleDelta, type, stream) || !stream.IsValid())
        return nullptr;
    if (convex)
        return sdk->createConvexMesh(stream);
    return sdk->createTriangleMesh(stream);
}
