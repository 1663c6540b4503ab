// The mesh collider: shapes over the mesh's shared cooked mesh or a private scaled one, the flip of
// mirrored hierarchies, the meshes that cannot be used, and the cooking calls the mesh asset uses.

#include <set>

#include <gmock/gmock.h>

#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/Dynamics/MemoryStream.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/LodMeshFilter.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Tests/Runtime/Dynamics/PhysicsTestFixture.h"
#include "Tests/Support/StoredBytes.h"

using Quarn::GameObject;

namespace
{
// Builds small meshes in code, puts them on mesh colliders in a physics scene and inspects the kit
// shape that results. The helpers go from source mesh to collider to cooked triangles, so a test
// can compare what it put in with what the kit holds. Many tests also read the SDK's counts of
// live cooked meshes to tell sharing from private cooking and to see releases. Those counts are
// absolute, so such a test needs to start with no cooked mesh alive and to account for each one it
// makes.
class MeshColliderTest : public PhysicsFixture
{
protected:
    // Makes a mesh with a single triangle sub-mesh. The vertices go in before the indices that
    // refer to them, and the sub-mesh count is set before sub-mesh 0 is filled. The corner order
    // of each index triple decides which way a face points, which the mirroring test depends on.
    static Mesh& NewMesh(const std::vector<Vector3f>& vertices, const std::vector<uint32_t>& triangles)
    {
        Mesh& mesh = *CreateObjectFromCode<Mesh>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
        mesh.SetVertices(vertices.data(), int(vertices.size()));
        mesh.SetSubMeshCount(1);
        mesh.SetIndices(triangles.data(), int(triangles.size()), 0, kPrimitiveTriangles);
        return mesh;
    }
    // A 2 x 2 quad in the y = 0 plane facing +Y.
    static Mesh& NewQuad() { return NewMesh({{-1, 0, -1}, {-1, 0, 1}, {1, 0, 1}, {1, 0, -1}}, {0, 1, 2, 0, 2, 3}); }
    // A ramp from y = 2 at x = -2 down to y = 0 at x = 2, 4 deep.
    static Mesh& NewRamp() { return NewMesh({{-2, 2, -2}, {-2, 2, 2}, {2, 0, 2}, {2, 0, -2}}, {0, 1, 2, 0, 2, 3}); }

    // The convex flag is set before the mesh, so the mesh is never assigned while the collider is
    // still of the other kind.
    static MeshCollider& AddMeshCollider(GameObject& gameObject, Mesh& mesh, bool convex = false)
    {
        MeshCollider& collider = AddComponentOfClass<MeshCollider>(gameObject, ClassID_MeshCollider);
        collider.SetConvex(convex);
        collider.SetSharedMesh(&mesh);
        return collider;
    }
    // The collider is added and given its mesh while the object is inactive. Activation then finds
    // the finished settings, and callers can look at the shape straight after the return, without
    // running a step.
    static MeshCollider& NewMeshCollider(Mesh& mesh, const Vector3f& position = Vector3f(0, 0, 0), Transform* parent = nullptr)
    {
        GameObject& gameObject = NewInactive("Mesh", position, parent);
        MeshCollider& collider = AddMeshCollider(gameObject, mesh);
        gameObject.Activate();
        return collider;
    }
    // Null here means that the collider has no shape, so tests assert on the result before reading
    // triangles through it.
    static PhysicsKit::TriangleMesh* TrianglesOf(const MeshCollider& collider)
    {
        return collider.GetShape() != nullptr ? collider.GetShape()->getTriangleMesh() : nullptr;
    }
    // The kit's index array holds three entries per triangle: face 1, corner 2 reads entry 1 * 3 +
    // 2 = 5. The face must be below getNbTriangles() and the corner 0 to 2, as nothing is checked
    // here. The point is in the cooked mesh's own frame, which includes a cooked scale but not the
    // collider's position.
    static Vector3f KitVertex(const PhysicsKit::TriangleMesh& mesh, uint32_t face, int corner)
    {
        const PhysicsKit::Vec3& v = mesh.getVertices()[mesh.getTriangles()[face * 3 + uint32_t(corner)]];
        return Vector3f(v.x, v.y, v.z);
    }
};
} // namespace

TEST_F(MeshColliderTest, ABallDroppedOnARampRollsDownAndOffItsEdge)
{
    NewMeshCollider(NewRamp());
    GameObject& ball = NewInactive("Ball", Vector3f(-1.5F, 3.0F, 0));
    AddSphere(ball, 0.25F);
    AddBody(ball);
    ball.Activate();
    Transform& transform = ball.GetComponentTransform();
    float lowest = transform.GetPosition().y;
    bool wasOnRamp = false;
    // Falling below -2 ends the loop early; otherwise it gives up after 400 frames of 0.02. A ball
    // that sticks on the ramp therefore fails the expectations below instead of hanging the test.
    for (int i = 0; i < 400 && transform.GetPosition().y > -2.0F; ++i)
    {
        RunFrame(0.02);
        // The 0.35 leaves room for the radius measured vertically: on a slope of 1/2 that is 0.25
        // * sqrt(1.25), about 0.28. At the start x = -1.5 puts the surface at 1.75 while the
        // centre is at 3, a gap of 1.25, so the drop itself does not count as being on the ramp.
        const Vector3f p = transform.GetPosition();
        // Resting on the slope: its surface under the centre is at 1 - x / 2, the centre a radius
        // (measured along the normal) above it.
        if (p.x < 1.5F && std::fabs(p.y - (1.0F - p.x / 2.0F)) < 0.35F)
            wasOnRamp = true;
        lowest = std::min(lowest, p.y);
    }
    EXPECT_TRUE(wasOnRamp);
    EXPECT_GT(transform.GetPosition().x, 2.0F) << "rolled past the low edge";
    EXPECT_LT(lowest, -2.0F) << "and fell off it";
}

TEST_F(MeshColliderTest, ARayHitOnTheTrianglesGivesTheFaceAndCoordinatesThatRebuildThePoint)
{
    const Vector3f offset(1, 2, 3);
    MeshCollider& collider = NewMeshCollider(NewRamp(), offset);
    const PhysicsKit::TriangleMesh* kitMesh = TrianglesOf(collider);
    ASSERT_NE(kitMesh, nullptr);
    // Seen from above, the two triangles meet along the line x = z. Only the second origin, with z
    // = 1.7 above x = -1.2, lies on one side of it; the other three lie on the other side. Without
    // the second ray the check for two different faces would fail.
    const Vector3f origins[] = {{0.5F, 10, 0.3F}, {-1.2F, 10, 1.7F}, {1.9F, 10, -1.9F}, {-0.3F, 10, -0.6F}};
    std::set<uint32_t> faces;
    for (const Vector3f& origin : origins)
    {
        RaycastHit hit;
        ASSERT_TRUE(m_Manager->Raycast(Ray(origin + offset, Vector3f(0, -1, 0)), 100.0F, hit, -1));
        EXPECT_EQ(hit.m_Collider, &collider);
        // The face is used as an index into the kit's triangles below, so an out-of-range value
        // has to stop the test here.
        ASSERT_LT(hit.m_FaceID, kitMesh->getNbTriangles());
        faces.insert(hit.m_FaceID);
        const float u = hit.m_UV.x, v = hit.m_UV.y;
        // The coordinates are barycentric weights: corner 1 has u, corner 2 has v and corner 0 the
        // remaining 1 - u - v. They only fit the corner order of the cooked triangle, so the
        // corners come from the kit mesh and not from the source indices. The cooked vertices do
        // not contain the collider's position, hence the added offset.
        const Vector3f rebuilt = KitVertex(*kitMesh, hit.m_FaceID, 0) * (1 - u - v) + KitVertex(*kitMesh, hit.m_FaceID, 1) * u +
                                 KitVertex(*kitMesh, hit.m_FaceID, 2) * v + offset;
        EXPECT_NEAR(rebuilt.x, hit.m_Point.x, 1e-4F);
        EXPECT_NEAR(rebuilt.y, hit.m_Point.y, 1e-4F);
        EXPECT_NEAR(rebuilt.z, hit.m_Point.z, 1e-4F);
        // The origin is still without the offset, so the slope is evaluated in the ramp's own
        // frame: x = 0.5 gives a height of 0.75, which is 2.75 in the world.
        EXPECT_NEAR(hit.m_Point.y - offset.y, 1.0F - origin.x / 2.0F, 1e-4F) << "on the slope";
    }
    EXPECT_EQ(faces.size(), 2u) << "both triangles were hit";
}

TEST_F(MeshColliderTest, UnscaledCollidersShareTheCookedMeshAndScaledOnesCookTheirOwnUntilScaledBack)
{
    Mesh& mesh = NewQuad();
    GameObject& parent = NewGameObject("Parent");
    MeshCollider& collider = NewMeshCollider(mesh, Vector3f(0, 0, 0), &parent.GetComponentTransform());
    MeshCollider& other = NewMeshCollider(mesh, Vector3f(5, 0, 0));
    PhysicsKit::SDK& sdk = *GetDynamicsSDK();
    ASSERT_NE(TrianglesOf(collider), nullptr);
    EXPECT_TRUE(collider.IsUsingSharedPhysicsMesh());
    EXPECT_EQ(TrianglesOf(collider), mesh.GetSharedNxMesh());
    EXPECT_EQ(TrianglesOf(other), mesh.GetSharedNxMesh());
    // Two colliders but one cooked mesh: the second reused what the first had caused to be cooked.
    EXPECT_EQ(sdk.getNbTriangleMeshes(), 1u);

    // Only the parent is scaled, so the collider has to react to its scale in the whole hierarchy.
    // The checks follow with no step in between, so the new shape must be there as soon as the
    // scale is set.
    parent.GetComponentTransform().SetLocalScale(Vector3f(2, 2, 2));
    ASSERT_NE(TrianglesOf(collider), nullptr);
    EXPECT_FALSE(collider.IsUsingSharedPhysicsMesh());
    EXPECT_NE(TrianglesOf(collider), mesh.GetSharedNxMesh());
    EXPECT_FLOAT_EQ(KitVertex(*TrianglesOf(collider), 0, 0).x, -2.0F) << "the scale is cooked into the vertices";
    EXPECT_EQ(sdk.getNbTriangleMeshes(), 2u);
    EXPECT_EQ(TrianglesOf(other), mesh.GetSharedNxMesh());

    parent.GetComponentTransform().SetLocalScale(Vector3f(1, 1, 1));
    EXPECT_TRUE(collider.IsUsingSharedPhysicsMesh());
    EXPECT_EQ(TrianglesOf(collider), mesh.GetSharedNxMesh());
    EXPECT_EQ(sdk.getNbTriangleMeshes(), 1u) << "the private mesh was released";

    // Destroying a privately cooked collider gives its mesh back too.
    parent.GetComponentTransform().SetLocalScale(Vector3f(3, 3, 3));
    EXPECT_EQ(sdk.getNbTriangleMeshes(), 2u);
    DestroyObjectHighLevel(&collider.GetGameObject());
    // The one left is the mesh's shared cooking, which the other collider still uses.
    EXPECT_EQ(sdk.getNbTriangleMeshes(), 1u);
}

TEST_F(MeshColliderTest, AnOddNumberOfMirroredAxesFlipsTheCookedTriangles)
{
    struct Case
    {
        Vector3f scale;
        float normalY; // of the quad's surface in the scaled frame
    };
    // The quad faces +Y, so the expected side follows the sign of the Y scale alone, while the
    // flip depends on how many axes are mirrored. With (-1, 1, 1) the scaled corners in their old
    // order would wind towards -Y, and swapping two of them restores +Y. With (-1, -1, 1) the two
    // mirrorings cancel in the winding, and the old order already gives the expected -Y.
    const Case cases[] = {{{1, 1, 1}, 1}, {{-1, 1, 1}, 1}, {{1, 1, -2}, 1}, {{1, -1, 1}, -1}, {{-1, -1, 1}, -1}, {{-1, -1, -1}, -1}};
    for (const Case& c : cases)
    {
        GameObject& gameObject = NewInactive("Mirror", Vector3f(0, 0, 0));
        gameObject.GetComponentTransform().SetLocalScale(c.scale);
        MeshCollider& collider = AddMeshCollider(gameObject, NewQuad());
        gameObject.Activate();
        const PhysicsKit::TriangleMesh* kitMesh = TrianglesOf(collider);
        ASSERT_NE(kitMesh, nullptr);
        for (uint32_t face = 0; face < kitMesh->getNbTriangles(); ++face)
        {
            const Vector3f a = KitVertex(*kitMesh, face, 0);
            const Vector3f normal = Cross(KitVertex(*kitMesh, face, 1) - a, KitVertex(*kitMesh, face, 2) - a);
            // The product is positive only if the normal points to the expected side, and a
            // triangle without area fails too.
            EXPECT_GT(normal.y * c.normalY, 0.0F) << "scale " << c.scale.x << ", " << c.scale.y << ", " << c.scale.z;
        }
        DestroyObjectHighLevel(&gameObject);
    }
}

TEST_F(MeshColliderTest, MeshesThatCannotBeCookedMakeNoShape)
{
    // A single triangle is cooked twice over.
    MeshCollider& single = NewMeshCollider(NewMesh({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}, {0, 1, 2}));
    ASSERT_NE(TrianglesOf(single), nullptr);
    EXPECT_EQ(TrianglesOf(single)->getNbTriangles(), 2u);

    LogCapture log;
    Mesh& lines = NewQuad();
    // Sub-mesh 0 keeps its triangles, so a single sub-mesh of lines is enough to refuse the whole
    // mesh.
    lines.SetSubMeshCount(2);
    const uint32_t line[] = {0, 1};
    lines.SetIndices(line, 2, 1, kPrimitiveLines);
    MeshCollider& withLines = NewMeshCollider(lines);
    EXPECT_EQ(withLines.GetShape(), nullptr);
    EXPECT_THAT(log.Messages(), ::testing::Contains("Failed to extract collision data: non-triangle mesh."));

    // Clearing between cases matters because the matcher accepts a message from anywhere in the
    // log.
    log.Clear();
    Mesh& hidden = NewQuad();
    hidden.SetIsReadable(false);
    EXPECT_EQ(NewMeshCollider(hidden).GetShape(), nullptr);
    EXPECT_THAT(log.Messages(), ::testing::Contains("CollisionMeshData couldn't be created because the mesh has been marked as non-accessible"));

    log.Clear();
    Mesh& empty = *CreateObjectFromCode<Mesh>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    EXPECT_EQ(NewMeshCollider(empty).GetShape(), nullptr);
    EXPECT_EQ(log.EntryCount(), 0u) << "an empty mesh is silently no shape";
}

TEST_F(MeshColliderTest, TogglingConvexRecreatesTheOtherKindAndSmoothSpheresReachTheShape)
{
    Mesh& mesh = NewRamp();
    MeshCollider& collider = NewMeshCollider(mesh);
    ASSERT_NE(collider.GetShape(), nullptr);
    EXPECT_EQ(collider.GetShape()->getType(), PhysicsKit::kShapeMesh);
    // Changing the kind replaces the shape, so the tests fetch it again through GetShape() after
    // each toggle and keep no pointer across one.
    collider.SetConvex(true);
    ASSERT_NE(collider.GetShape(), nullptr);
    EXPECT_EQ(collider.GetShape()->getType(), PhysicsKit::kShapeConvex);
    EXPECT_EQ(collider.GetShape()->getConvexMesh(), mesh.GetSharedNxConvexMesh());
    collider.SetSmoothSphereCollisions(true);
    EXPECT_EQ(collider.GetShape()->getMeshFlags(), uint32_t(PhysicsKit::kMeshSmoothSphereCollisions));
    collider.SetConvex(false);
    ASSERT_NE(collider.GetShape(), nullptr);
    EXPECT_EQ(collider.GetShape()->getType(), PhysicsKit::kShapeMesh);
    // The flag was set while the shape was convex and shows on the new triangle shape, so the
    // collider itself has to remember it and apply it on each creation.
    EXPECT_EQ(collider.GetShape()->getMeshFlags(), uint32_t(PhysicsKit::kMeshSmoothSphereCollisions));
    EXPECT_EQ(GetIPhysics()->GetColliderSharedMeshInstanceID(collider), mesh.GetInstanceID());
}

TEST_F(MeshColliderTest, ADestroyedMeshLeavesNoShapeAndNoError)
{
    Mesh& mesh = NewQuad();
    MeshCollider& collider = NewMeshCollider(mesh);
    ASSERT_NE(collider.GetShape(), nullptr);
    LogCapture log;
    // Only the mesh is destroyed and the collider lives on. Its shape must be gone at once, as it
    // was built over the cooked mesh that goes with the asset.
    DestroySingleObject(&mesh);
    EXPECT_EQ(collider.GetShape(), nullptr);
    // Moving the object and stepping exercises the collider's later updates with its mesh gone:
    // they must neither bring a shape back nor log anything.
    collider.GetGameObject().GetComponentTransform().SetPosition(Vector3f(1, 0, 0));
    RunSteps(2);
    EXPECT_EQ(collider.GetShape(), nullptr);
    EXPECT_EQ(log.EntryCount(), 0u);
    EXPECT_EQ(GetDynamicsSDK()->getNbTriangleMeshes(), 0u);
}

TEST_F(MeshColliderTest, TheMeshAssetsCookingCallsMakeStreamsAndMeshesAndGiveThemBack)
{
    IPhysics& physics = *GetIPhysics();
    PhysicsKit::SDK& sdk = *GetDynamicsSDK();
    Mesh& mesh = NewRamp();
    for (bool convex : {false, true})
    {
        void* stream = physics.CreateNxStreamFromQuarnMesh(&mesh, convex);
        ASSERT_NE(stream, nullptr);
        void* kitMesh = physics.CreateNxMeshFromNxStream(convex, stream);
        // The stream is deleted before the kit mesh is looked at, so the kit mesh must not depend
        // on the stream's memory.
        physics.DeleteMemoryStream(stream);
        ASSERT_NE(kitMesh, nullptr);
        // The calls hand out untyped pointers, so the caller has to remember the kind and choose
        // the matching cast and release.
        if (convex)
        {
            EXPECT_EQ(sdk.getNbConvexMeshes(), 1u);
            physics.ReleaseNxConvexMesh(kitMesh);
            EXPECT_EQ(sdk.getNbConvexMeshes(), 0u);
        }
        else
        {
            EXPECT_EQ(static_cast<PhysicsKit::TriangleMesh*>(kitMesh)->getNbTriangles(), 2u);
            physics.ReleaseNxTriangleMesh(kitMesh);
            EXPECT_EQ(sdk.getNbTriangleMeshes(), 0u);
        }
    }
    void* scaled = physics.CreateNxMeshFromQuarnMesh(&mesh, false, Matrix4x4f::identity, 0);
    ASSERT_NE(scaled, nullptr);
    physics.ReleaseNxTriangleMesh(scaled);

    // Cooking under a scale into a stream the caller holds: the stream's mesh has the scaled points.
    void* unscaledStream = physics.CreateNxStreamFromQuarnMesh(&mesh, true);
    ASSERT_NE(unscaledStream, nullptr);
    void* unscaledHull = physics.CreateNxMeshFromNxStream(true, unscaledStream);
    ASSERT_NE(unscaledHull, nullptr);
    MemoryStream scaledStream(nullptr, 0);
    Matrix4x4f doubled;
    doubled.SetScale(Vector3f(2, 2, 2));
    // This overload reports success as a bool and writes into the caller's stream. That stream is
    // a local object that cleans up after itself, so unlike the one above it is not passed to
    // DeleteMemoryStream.
    EXPECT_TRUE(physics.CreateNxStreamFromQuarnMesh(&mesh, true, doubled, kUniformScaleTransform, &scaledStream));
    void* scaledHull = physics.CreateNxMeshFromNxStream(true, &scaledStream);
    ASSERT_NE(scaledHull, nullptr);
    // Starting both bounds at 0 is right only for hulls that reach y = 0, as the ramp does with
    // its heights from 0 to 2, or 0 to 4 when doubled.
    const auto extent = [](void* hull) {
        const PhysicsKit::ConvexMesh& convexMesh = *static_cast<PhysicsKit::ConvexMesh*>(hull);
        float low = 0, high = 0;
        for (uint32_t i = 0; i < convexMesh.getNbVertices(); ++i)
        {
            low = std::min(low, convexMesh.getVertices()[i].y);
            high = std::max(high, convexMesh.getVertices()[i].y);
        }
        return high - low;
    };
    ASSERT_GT(extent(unscaledHull), 0.0F);
    EXPECT_FLOAT_EQ(extent(scaledHull), 2 * extent(unscaledHull));
    // Everything cooked so far has to be given back here, because the check after the threaded
    // call expects no kit mesh of either kind.
    physics.DeleteMemoryStream(unscaledStream);
    physics.ReleaseNxConvexMesh(unscaledHull);
    physics.ReleaseNxConvexMesh(scaledHull);

    // The loading thread's streams become the mesh's shared kit meshes on the main thread.
    mesh.GetCollisionMeshData().AwakeFromLoadThreaded(mesh, 4 | 2);
    EXPECT_EQ(sdk.getNbTriangleMeshes() + sdk.getNbConvexMeshes(), 0u) << "only streams so far";
    mesh.GetCollisionMeshData().AwakeFromLoad(2);
    EXPECT_EQ(sdk.getNbTriangleMeshes(), 1u);
    EXPECT_EQ(sdk.getNbConvexMeshes(), 1u);
    EXPECT_EQ(NewMeshCollider(mesh).GetShape()->getTriangleMesh(), mesh.GetSharedNxMesh());
    EXPECT_EQ(sdk.getNbTriangleMeshes(), 1u) << "not cooked again";

    // A mesh that cannot be cooked gives no stream at all, so no mesh can come of a partial one.
    LogCapture log;
    Mesh& lines = NewQuad();
    const uint32_t line[] = {0, 1};
    // The lines replace the triangles of sub-mesh 0 itself, so this mesh has no triangles left at
    // all.
    lines.SetIndices(line, 2, 0, kPrimitiveLines);
    EXPECT_EQ(physics.CreateNxStreamFromQuarnMesh(&lines, false), nullptr);
    // A null stream is accepted and gives a null mesh, so the result of a failed cooking can be
    // passed straight on.
    EXPECT_EQ(physics.CreateNxMeshFromNxStream(false, nullptr), nullptr);
}

TEST_F(MeshColliderTest, TheStoredFormAndReloadingWithTheOtherKindOrFlags)
{
    Mesh& mesh = NewRamp();
    MeshCollider& collider = NewMeshCollider(mesh);
    collider.SetSmoothSphereCollisions(true);
    const dynamic_array<uint8_t> written = WrittenBytes(collider);
    StoredBytes expected;
    // The order of these calls is the stored layout. Each reference takes two 32-bit values, the
    // instance ID and a 0, and each pair of flag bytes is padded to four, which makes 8 + 8 + 4 +
    // 4 + 8 = 32 bytes.
    expected.Int32(collider.GetGameObject().GetInstanceID()).Int32(0); // the game object
    expected.Int32(0).Int32(0); // no material
    expected.Byte(0).Byte(1).Align(); // not a trigger, enabled
    expected.Byte(1).Byte(0).Align(); // smooth sphere collisions, not convex
    expected.Int32(mesh.GetInstanceID()).Int32(0);
    ASSERT_EQ(written.size(), expected.Bytes().size());
    EXPECT_TRUE(std::equal(written.begin(), written.end(), expected.Bytes().begin()));

    // The data says convex and no smoothing now: loading it re-creates the shape to match.
    dynamic_array<uint8_t> changed = written;
    // The two references fill bytes 0 to 15 and the trigger and enabled flags with their padding
    // 16 to 19, so byte 20 is smooth sphere collisions and byte 21 is convex. A field added before
    // them in the stored form moves both offsets.
    changed[20] = 0;
    changed[21] = 1;
    ReadObjectFromVector(&collider, changed);
    collider.AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_NE(collider.GetShape(), nullptr);
    EXPECT_EQ(collider.GetShape()->getType(), PhysicsKit::kShapeConvex);
    EXPECT_EQ(collider.GetShape()->getMeshFlags(), 0u);
}

TEST_F(MeshColliderTest, AChangeOfBodyKeepsThePrivateMeshWithoutCookingAgain)
{
    GameObject& parent = NewGameObject("Parent");
    // The scale of 2 is what makes the collider cook a private hull instead of using the mesh's
    // shared one.
    parent.GetComponentTransform().SetLocalScale(Vector3f(2, 2, 2));
    GameObject& gameObject = NewInactive("Hull", Vector3f(0, 3, 0), &parent.GetComponentTransform());
    Mesh& mesh = NewRamp();
    MeshCollider& collider = AddMeshCollider(gameObject, mesh, true);
    gameObject.Activate();
    ASSERT_NE(collider.GetShape(), nullptr);
    const PhysicsKit::ConvexMesh* cooked = collider.GetShape()->getConvexMesh();
    EXPECT_FALSE(collider.IsUsingSharedPhysicsMesh());
    // Vertex edits never reach a live shape; a new cooking would show them.
    const Vector3f far[] = {{-20, 2, -2}, {-20, 2, 2}, {20, 0, 2}, {20, 0, -2}};
    // The new points widen the ramp from 2 to 20 on either side. Under the scale of 2 the old hull
    // reaches x = 4 and a newly cooked one would reach 40, so the extent measured below tells
    // which of them is in use.
    mesh.SetVertices(far, 4);

    // Moving under a body re-creates the shape on it over the same cooked hull.
    Rigidbody& body = NewBody(Vector3f(0, 3, 0), nullptr, "Carrier");
    gameObject.GetComponentTransform().SetParent(&TransformOf(body));
    ASSERT_NE(collider.GetShape(), nullptr);
    EXPECT_EQ(collider.GetRigidbody(), &body);
    EXPECT_EQ(collider.GetShape()->getConvexMesh(), cooked);
    const PhysicsKit::ConvexMesh& hull = *collider.GetShape()->getConvexMesh();
    float extent = 0.0F;
    for (uint32_t i = 0; i < hull.getNbVertices(); ++i)
        extent = std::max(extent, std::fabs(hull.getVertices()[i].x));
    EXPECT_NEAR(extent, 4.0F, 1e-3F) << "not cooked again";
    // The single hull is the private one: neither a second private cooking nor a shared convex
    // mesh was made along the way.
    EXPECT_EQ(GetDynamicsSDK()->getNbConvexMeshes(), 1u);
}

TEST_F(MeshColliderTest, ResetTakesTheMeshFiltersMesh)
{
    Mesh& mesh = NewQuad();
    GameObject& gameObject = NewGameObject("Filtered");
    MeshFilter& filter = AddComponentOfClass<MeshFilter>(gameObject, ClassID_MeshFilter);
    filter.SetSharedMesh(&mesh);
    MeshCollider& collider = AddComponentOfClass<MeshCollider>(gameObject, ClassID_MeshCollider);
    // The filter on the same object already has its mesh at this point, which Reset needs in order
    // to find it. The object is active, so the shape is expected right after the call.
    collider.Reset();
    EXPECT_EQ(collider.GetSharedMesh().GetInstanceID(), mesh.GetInstanceID());
    EXPECT_NE(collider.GetShape(), nullptr);
}
