#pragma once

// A collider over a mesh asset: the kit's triangle mesh of its triangles, or the convex hull of its
// vertices. Unscaled colliders share the mesh's cooked kit mesh; a collider whose hierarchy scales it
// cooks a private one with the scale baked in and releases it with its shape.

#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Utilities/LinkedList.h"

class Mesh;

class MeshCollider : public Collider
{
    REGISTER_DERIVED_CLASS(MeshCollider, Collider)

    MeshCollider(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass() {}

    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void Create(const Rigidbody* ignoreRigidbody) override;
    void ScaleChanged() override;
    void Cleanup() override;
    void ReCreate() override;
    void TransformChanged(int changeMask) override;

    // Builds the shape over a kit mesh (nothing for null).
    void CreateShape(void* kitMesh, const Rigidbody* ignoreRigidbody);

    void SetSharedMesh(PPtr<Mesh> mesh);
    PPtr<Mesh> GetSharedMesh() const { return m_Mesh; }
    void SetConvex(bool convex);
    bool GetConvex() const { return m_Convex; }
    void SetSmoothSphereCollisions(bool smooth);
    bool GetSmoothSphereCollisions() const { return m_SmoothSphereCollisions; }
    // Whether the current kit mesh is the mesh's shared one rather than this collider's own.
    bool IsUsingSharedPhysicsMesh() const { return m_SharedPhysicsMesh; }

protected:
    ~MeshCollider() override;

private:
    // The live shape's kit mesh (a PhysicsKit::ConvexMesh* or TriangleMesh*), null without a shape.
    void* GetShapeMesh() const;
    bool IsShapeConvex() const;

    bool m_SmoothSphereCollisions;
    bool m_Convex;
    bool m_SharedPhysicsMesh;
    PPtr<Mesh> m_Mesh;
    int m_CachedMeshInstanceID;
    ListNode<Object> m_MeshNode;
};

void RegisterClass_MeshCollider();
