/*
 * Draws meshes in layers, from a transform down to one ranged draw call. Both DrawMesh overloads
 * go to DrawWithMatrix, which sets the matrices, calls DrawMeshRaw for one or all sub-meshes and
 * puts the matrices back. DrawMeshRaw finds the buffer for the channels, and DrawVBOMeshRaw turns
 * the sub-mesh into index and vertex ranges. The raw functions do not touch the matrices, so their
 * callers must have set them.
 */
#include "Runtime/Graphics/DrawUtil.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/VBO.h"

namespace
{
void DrawWithMatrix(const ChannelAssigns& channels, Mesh& mesh, const Matrix4x4f& matrix, TransformType type,
                    int subMesh)
{
    GfxDevice& device = GetGfxDevice();
    // Copied by value, because the device's matrices are replaced below.
    float savedView[16], savedWorld[16];
    std::memcpy(savedView, device.GetViewMatrix(), sizeof(savedView));
    std::memcpy(savedWorld, device.GetWorldMatrix(), sizeof(savedWorld));
    RenderManager* renderManager = GetRenderManagerPtr();
    // With no render manager or current camera, the device keeps the view it has.
    if (Camera* camera = renderManager ? renderManager->GetCurrentCameraPtr() : nullptr)
        device.SetViewMatrix(camera->GetWorldToCameraMatrix().GetPtr());
    SetupObjectMatrix(matrix, type);
    // Only -1 means all; another negative index goes on to DrawVBOMeshRaw and is clamped to the
    // last sub-mesh.
    if (subMesh == -1)
    {
        for (int i = 0; i < mesh.GetSubMeshCount(); ++i)
            DrawUtil::DrawMeshRaw(channels, mesh, i);
    }
    else
    {
        DrawUtil::DrawMeshRaw(channels, mesh, subMesh);
    }
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}
} // namespace

void DrawUtil::DrawVBOMeshRaw(VBO& vbo, Mesh& mesh, const ChannelAssigns& channels, int subMesh, unsigned)
{
    // With 3 sub-meshes, indices 3 and -1 both become 2.
    const int last = std::max(mesh.GetSubMeshCount() - 1, 0);
    if (subMesh < 0 || subMesh > last)
        subMesh = last;
    if (mesh.GetSubMeshCount() == 0)
        return;
    const SubMesh& range = mesh.GetSubMesh(subMesh);
    vbo.DrawVBO(channels, range.firstByte, range.indexCount, GfxPrimitiveType(range.topology), range.firstVertex,
                range.vertexCount);
}

void DrawUtil::DrawMeshRaw(const ChannelAssigns& channels, Mesh& mesh, int subMesh)
{
    if (VBO* vbo = mesh.GetSharedVBO(channels.GetSourceMap()))
        DrawVBOMeshRaw(*vbo, mesh, channels, subMesh, 0);
}

void DrawUtil::DrawMesh(const ChannelAssigns& channels, Mesh& mesh, const Vector3f& position,
                        const Quaternionf& rotation, int subMesh)
{
    Matrix4x4f matrix;
    matrix.SetTR(position, rotation);
    DrawWithMatrix(channels, mesh, matrix, kNoScaleTransform, subMesh);
}

void DrawUtil::DrawMesh(const ChannelAssigns& channels, Mesh& mesh, const Matrix4x4f& matrix, int subMesh)
{
    DrawWithMatrix(channels, mesh, matrix, kUniformScaleTransform, subMesh);
}
