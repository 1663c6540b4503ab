// The collision-mesh cache inside a mesh, against a physics module that counts its cooking,
// stream and release calls and hands out numbered handles.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Runtime/Interfaces/IPhysics.h"
#include "Tests/Runtime/Filters/Mesh/MeshTestSupport.h"

namespace
{
// Stands in for the physics module. A handle is a number cast to a pointer and must never be
// dereferenced. Meshes and streams share one numbering, so "convex 2" is the second object created
// of any kind. Tests compare the whole call log, which checks order and missing or extra calls at
// once.
class CookingPhysics : public IPhysics
{
public:
    void SetRigidBodyState(Rigidbody&, const RigidBodyState&) override {}
    void GetRigidBodyState(const Rigidbody&, RigidBodyState*) override {}
    Vector3f GetRigidBodyVelocity(const Rigidbody&) override { return Vector3f::zero; }
    Vector3f GetGravity() override { return Vector3f::zero; }
    int GetColliderMaterialInstanceID(Quarn::Component&) override { return 0; }

    void* CreateNxMeshFromQuarnMesh(Mesh*, bool convex, const Matrix4x4f&, int) override
    {
        return Make(convex ? "cook convex" : "cook triangles", convex ? "convex" : "triangles");
    }
    void* CreateNxStreamFromQuarnMesh(Mesh*, bool convex) override
    {
        return Make(convex ? "stream convex" : "stream triangles", convex ? "convex stream" : "triangle stream");
    }
    void* CreateNxMeshFromNxStream(bool convex, void* stream) override
    {
        // Looking up the stream's name puts into the log which stream was consumed, not only that
        // one was.
        return Make(std::string(convex ? "from stream convex " : "from stream triangles ") + Name(stream),
                    convex ? "convex" : "triangles");
    }
    void DeleteMemoryStream(void* stream) override { calls.push_back("delete " + Name(stream)); }
    void ReleaseNxTriangleMesh(void* mesh) override { calls.push_back("release triangles " + Name(mesh)); }
    void ReleaseNxConvexMesh(void* mesh) override { calls.push_back("release convex " + Name(mesh)); }

    std::vector<std::string> calls;
    // The next creations that fail.
    int failures = 0;

private:
    void* Make(const std::string& call, const std::string& kind)
    {
        calls.push_back(call);
        if (failures > 0)
        {
            // A failed creation is logged but takes no number, so the next success gets the number
            // this one would have had.
            --failures;
            return nullptr;
        }
        m_Names.push_back(kind + " " + std::to_string(m_Names.size() + 1));
        // The size is read after the push, so the first handle is 1 and null is left to mean
        // failure.
        return reinterpret_cast<void*>(m_Names.size());
    }
    // Names are never removed, so a handle can still be named after its release. A null handle
    // wraps to a huge index and at() throws, so releasing null cannot pass unnoticed.
    std::string Name(void* handle) const { return m_Names.at(reinterpret_cast<size_t>(handle) - 1); }

    std::vector<std::string> m_Names;
};

class CollisionMeshDataTest : public MeshFixture
{
protected:
    void SetUp() override
    {
        MeshFixture::SetUp();
        m_Saved = GetIPhysics();
        SetIPhysics(&m_Physics);
    }
    void TearDown() override
    {
        // The base tear-down runs while m_Physics is still installed, so release calls made during
        // it reach this object. The saved module must be back before the fixture, and m_Physics
        // with it, is destroyed.
        MeshFixture::TearDown();
        SetIPhysics(m_Saved);
    }

    CookingPhysics m_Physics;
    IPhysics* m_Saved = nullptr;
};

TEST_F(CollisionMeshDataTest, ShapesAreBuiltLazilyOnceRetriedAfterNullAndReleasedOnceEach)
{
    Mesh& mesh = NewMeshWithVertices(3);
    m_Physics.failures = 1;
    EXPECT_EQ(mesh.GetSharedNxMesh(), nullptr);
    // The null from the failed attempt is not kept, so this call cooks again. The next one returns
    // the same pointer and adds nothing to the log, which therefore holds "cook triangles" twice,
    // not three times.
    void* triangles = mesh.GetSharedNxMesh();
    EXPECT_NE(triangles, nullptr);
    EXPECT_EQ(mesh.GetSharedNxMesh(), triangles);
    void* convex = mesh.GetSharedNxConvexMesh();
    EXPECT_EQ(mesh.GetSharedNxConvexMesh(), convex);
    DestroySingleObject(&mesh);
    EXPECT_EQ(m_Physics.calls, (std::vector<std::string>{"cook triangles", "cook triangles", "cook convex",
                                                          "release triangles triangles 1", "release convex convex 2"}));
}

TEST_F(CollisionMeshDataTest, UsageFlagsCookStreamsOnTheLoadingThreadThatBecomeShapesAtAwakening)
{
    Mesh& mesh = NewMeshWithVertices(3);
    // Flag 2 adds the convex mesh to the triangle mesh that flag 4 asks for.
    mesh.SetMeshUsageFlags(4 | 2);
    std::thread loading([&mesh] { mesh.AwakeFromLoadThreaded(); });
    // The log has no lock, so it may be read only after the loading thread has been joined.
    loading.join();
    EXPECT_EQ(m_Physics.calls, (std::vector<std::string>{"stream triangles", "stream convex"}));
    // Clears the log but not the numbering: the streams were 1 and 2, so the shapes made from them
    // are 3 and 4.
    m_Physics.calls.clear();
    mesh.AwakeFromLoad(AwakeFromLoadMode(kDidLoadFromDisk | kDidLoadThreaded));
    // Each stream is deleted as soon as its own shape exists, before the next stream is used.
    EXPECT_EQ(m_Physics.calls, (std::vector<std::string>{"from stream triangles triangle stream 1", "delete triangle stream 1",
                                                          "from stream convex convex stream 2", "delete convex stream 2"}));
    EXPECT_NE(mesh.GetSharedNxMesh(), nullptr);
    EXPECT_NE(mesh.GetSharedNxConvexMesh(), nullptr);
    m_Physics.calls.clear();
    DestroySingleObject(&mesh);
    // Numbers 3 and 4 show that the getters returned the shapes made from the streams. Shapes
    // cooked anew would have been 5 and 6.
    EXPECT_EQ(m_Physics.calls, (std::vector<std::string>{"release triangles triangles 3", "release convex convex 4"}));

    // Flag 4 alone cooks the triangle mesh only.
    Mesh& other = NewMeshWithVertices(3);
    other.SetMeshUsageFlags(4);
    m_Physics.calls.clear();
    other.AwakeFromLoadThreaded();
    EXPECT_EQ(m_Physics.calls, (std::vector<std::string>{"stream triangles"}));
}

TEST_F(CollisionMeshDataTest, AStreamNeverAwokenIsDeletedAsAStreamNeverReleasedAsAMesh)
{
    Mesh& mesh = NewMeshWithVertices(3);
    mesh.SetMeshUsageFlags(4);
    mesh.AwakeFromLoadThreaded();
    // Drops the "stream triangles" entry, so the expectation below covers destruction alone.
    m_Physics.calls.clear();
    DestroySingleObject(&mesh);
    EXPECT_EQ(m_Physics.calls, (std::vector<std::string>{"delete triangle stream 1"}));
}

TEST_F(CollisionMeshDataTest, TheChangedFlagIsSetOnlyWhileAShapeIsCached)
{
    Mesh& mesh = NewMeshWithVertices(3);
    const Vector3f moved[3] = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    mesh.SetVertices(moved, 3);
    // No shape has been built yet, so there is nothing the new vertices could make out of date.
    EXPECT_FALSE(mesh.GetCollisionMeshData().HasVertexDataChanged());
    mesh.GetSharedNxMesh();
    const Vector2f uv[3] = {};
    // A shape is cached now, but texture coordinates play no part in collision, so the flag must
    // stay clear.
    mesh.SetUv(0, uv, 3);
    EXPECT_FALSE(mesh.GetCollisionMeshData().HasVertexDataChanged());
    mesh.SetVertices(moved, 3);
    EXPECT_TRUE(mesh.GetCollisionMeshData().HasVertexDataChanged());

    // Indices changed with a shape cached, and a reload that is not from disk.
    Mesh& other = NewMeshWithVertices(3);
    other.GetSharedNxConvexMesh();
    const uint32_t indices[3] = {2, 1, 0};
    // Only the convex shape is cached here, which shows that either kind is enough for a change to
    // be recorded.
    other.SetIndices(indices, 3, 0, kPrimitiveTriangles);
    EXPECT_TRUE(other.GetCollisionMeshData().HasVertexDataChanged());
    Mesh& third = NewMeshWithVertices(3);
    third.GetSharedNxMesh();
    third.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    EXPECT_TRUE(third.GetCollisionMeshData().HasVertexDataChanged());
    // Cleanup must clear the flag too, which returns the cache to the state where no change is
    // recorded.
    third.GetCollisionMeshData().Cleanup();
    EXPECT_FALSE(third.GetCollisionMeshData().HasVertexDataChanged());
}
} // namespace
