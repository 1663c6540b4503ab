/*
 * Fills and empties two slots per mesh, one for the triangle shape and one for the convex shape. A
 * slot goes from empty to shape either directly on request or by way of a stream cooked during
 * loading, and is emptied through the call that fits what it holds. A changed mesh only raises a
 * flag here: a cached shape is still handed out until Cleanup drops it and clears the flag.
 */
#include "Runtime/Dynamics/CollisionMeshData.h"

#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Math/Matrix4x4.h"

namespace
{
enum
{
    kUsageCookConvex = 2,
    kUsageCookTriangles = 4,
};
}

void* CollisionMeshData::GetSharedNxMesh(Mesh& mesh)
{
    return GetShape(m_TriangleMesh, mesh, false);
}

void* CollisionMeshData::GetSharedNxConvexMesh(Mesh& mesh)
{
    return GetShape(m_ConvexMesh, mesh, true);
}

void* CollisionMeshData::GetShape(Slot& slot, Mesh& mesh, bool convex)
{
    // A stream still waiting for the main thread is never handed out as a shape.
    if (slot.kind == Slot::kStream)
        TurnStreamIntoShape(slot, convex);
    // A stream that could not be converted leaves the slot empty, so control falls through and
    // cooks from the mesh itself.
    if (slot.kind == Slot::kShape)
        return slot.pointer;
    IPhysics* physics = GetIPhysics();
    if (physics == nullptr)
        return nullptr;
    void* shape = physics->CreateNxMeshFromQuarnMesh(&mesh, convex, Matrix4x4f::identity, kNoScaleTransform);
    if (shape != nullptr)
        slot = Slot{Slot::kShape, shape};
    return shape;
}

void CollisionMeshData::VertexDataHasChanged()
{
    if (m_TriangleMesh.kind != Slot::kEmpty || m_ConvexMesh.kind != Slot::kEmpty)
        m_VertexDataChanged = true;
}

void CollisionMeshData::AwakeFromLoadThreaded(Mesh& mesh, int usageFlags)
{
    IPhysics* physics = GetIPhysics();
    if (physics == nullptr)
        return;
    // Flags of 6 cook both streams, 2 only the convex one. A slot already in use is left alone, so
    // nothing it holds is overwritten.
    if ((usageFlags & kUsageCookTriangles) != 0 && m_TriangleMesh.kind == Slot::kEmpty)
        if (void* stream = physics->CreateNxStreamFromQuarnMesh(&mesh, false))
            m_TriangleMesh = Slot{Slot::kStream, stream};
    if ((usageFlags & kUsageCookConvex) != 0 && m_ConvexMesh.kind == Slot::kEmpty)
        if (void* stream = physics->CreateNxStreamFromQuarnMesh(&mesh, true))
            m_ConvexMesh = Slot{Slot::kStream, stream};
}

void CollisionMeshData::AwakeFromLoad(int mode)
{
    // Tested before the streams are converted, so shapes made just below do not count as stale.
    if ((mode & 1) == 0 && (m_TriangleMesh.kind == Slot::kShape || m_ConvexMesh.kind == Slot::kShape))
        m_VertexDataChanged = true;
    if ((mode & 2) != 0)
    {
        TurnStreamIntoShape(m_TriangleMesh, false);
        TurnStreamIntoShape(m_ConvexMesh, true);
    }
}

void CollisionMeshData::TurnStreamIntoShape(Slot& slot, bool convex)
{
    if (slot.kind != Slot::kStream)
        return;
    void* stream = slot.pointer;
    slot = Slot();
    IPhysics* physics = GetIPhysics();
    if (physics == nullptr)
        return;
    if (void* shape = physics->CreateNxMeshFromNxStream(convex, stream))
        slot = Slot{Slot::kShape, shape};
    // The stream is given back whether or not a shape came of it.
    physics->DeleteMemoryStream(stream);
}

void CollisionMeshData::Release(Slot& slot, bool convex)
{
    // Emptying the slot first makes a second Cleanup, such as the destructor's, find nothing to
    // give back.
    const Slot old = slot;
    slot = Slot();
    IPhysics* physics = GetIPhysics();
    if (old.kind == Slot::kEmpty || physics == nullptr)
        return;
    if (old.kind == Slot::kStream)
        physics->DeleteMemoryStream(old.pointer);
    else if (convex)
        physics->ReleaseNxConvexMesh(old.pointer);
    else
        physics->ReleaseNxTriangleMesh(old.pointer);
}

void CollisionMeshData::Cleanup()
{
    Release(m_TriangleMesh, false);
    Release(m_ConvexMesh, true);
    m_VertexDataChanged = false;
}
