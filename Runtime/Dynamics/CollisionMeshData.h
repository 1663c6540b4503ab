#pragma once
// The physics shapes mesh colliders build from a mesh, kept inside the mesh: a triangle mesh and a
// convex mesh, made on first request through IPhysics, or cooked into streams on the loading
// thread when the mesh's usage flags ask (4 triangle, 2 convex) and turned into shapes on the
// main thread. Each field says whether it holds a stream or a shape, so that each is given back
// through its own call.

class Mesh;

class CollisionMeshData
{
public:
    CollisionMeshData() = default;
    ~CollisionMeshData() { Cleanup(); }
    CollisionMeshData(const CollisionMeshData&) = delete;
    CollisionMeshData& operator=(const CollisionMeshData&) = delete;

    // Null when the physics module makes none; then the next call tries again.
    void* GetSharedNxMesh(Mesh& mesh);
    void* GetSharedNxConvexMesh(Mesh& mesh);
    // Marks the cached shapes stale; nothing to mark while none is cached.
    void VertexDataHasChanged();
    bool HasVertexDataChanged() const { return m_VertexDataChanged; }

    // Loading thread: cooks the streams the usage flags ask for.
    void AwakeFromLoadThreaded(Mesh& mesh, int usageFlags);
    // Main thread: with load-mode bit 1 the cooked streams become shapes.
    void AwakeFromLoad(int mode);
    // Gives back every shape and stream.
    void Cleanup();

private:
    struct Slot
    {
        enum Kind
        {
            kEmpty,
            kStream,
            kShape
        };
        Kind kind = kEmpty;
        void* pointer = nullptr;
    };

    void* GetShape(Slot& slot, Mesh& mesh, bool convex);
    static void TurnStreamIntoShape(Slot& slot, bool convex);
    static void Release(Slot& slot, bool convex);

    Slot m_ConvexMesh;
    Slot m_TriangleMesh;
    bool m_VertexDataChanged = false;
};
