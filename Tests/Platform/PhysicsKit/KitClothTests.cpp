/*
 * Tests cloth in the physics kit from cooking a mesh to simulating it, by reading back the buffers
 * the cloth writes its particles into. The fixture makes an SDK and a scene for each test, and a
 * shared grid owns one cloth, its mesh and its output arrays. A typical test fills a description,
 * creates the cloth, advances time with Steps and then compares positions, indices or parents. The
 * grid has to be released before the SDK it was made from, and before it is used for the next case
 * in a loop. Expected values mostly follow from the grid spacing, the thickness and the time that
 * has passed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Tests/Platform/PhysicsKit/PhysicsKitTestSupport.h"

using namespace PhysicsKit;

// Named, so that the helpers stay apart from the other kit tests in a test batch.
namespace KitClothTesting
{
namespace
{
class ErrorList : public UserErrorStream
{
public:
    // Keeps the text and drops code, file and line; the setter test relies on one entry being
    // added per report.
    void reportError(int, const char* message, const char*, int) override { errors.push_back(message); }
    int reportAssertViolation(const char*, const char*, int) override { return 0; }
    void print(const char*) override {}
    std::vector<std::string> errors;
};

Vec3 V(float x, float y, float z)
{
    return Vec3{x, y, z};
}

class KitClothTest : public ::testing::Test
{
protected:
    // Also called from inside a test to start over with a new SDK, so it must not rely on members
    // having their initial values.
    void SetUp() override
    {
        // The SDK receives pointers to allocator and errors, both fixture members, so they outlive
        // its release in TearDown.
        sdk = CreatePhysicsSDK(kSDKVersion, &allocator, &errors, SDKDesc());
        ASSERT_NE(sdk, nullptr);
        SceneDesc desc;
        desc.gravity = V(0, -9.81F, 0);
        scene = sdk->createScene(desc);
        ASSERT_NE(scene, nullptr);
        // The first value equals the default time step of Steps.
        scene->setTiming(0.02F, 8, kTimeStepVariable);
    }
    // Runs even when an assertion in SetUp has failed, hence the null check. The grid goes first
    // because its cloth and mesh come from this SDK.
    void TearDown() override
    {
        grid.Release();
        if (sdk != nullptr)
            sdk->release();
    }

    // No body is set, which makes the actor immovable. A box is centred on the position: half
    // height 0.5 at y = -0.5 puts its top at 0.
    Actor* Static(const ShapeDesc& shape, const Vec3& position)
    {
        ActorDesc desc;
        desc.globalPose.position = position;
        desc.shapes.push_back(shape);
        return scene->createActor(desc);
    }
    // Sets no type and so relies on a box being the default of ShapeDesc.
    static ShapeDesc BoxShape(const Vec3& half)
    {
        ShapeDesc shape;
        shape.dimensions = half;
        return shape;
    }
    static ShapeDesc SphereShape(float radius)
    {
        ShapeDesc shape;
        shape.type = kShapeSphere;
        shape.radius = radius;
        return shape;
    }
    static ShapeDesc CapsuleShape(float radius, float height, const Quat& orientation)
    {
        ShapeDesc shape;
        shape.type = kShapeCapsule;
        shape.radius = radius;
        shape.height = height;
        shape.localPose.orientation = orientation;
        return shape;
    }

    // Results may be read only after fetchResults, which waits here because it is passed true. At
    // the default step, 50 steps are one second.
    void Steps(int count, float dt = 0.02F)
    {
        for (int i = 0; i < count; ++i)
        {
            scene->simulate(dt);
            scene->flushStream();
            scene->fetchResults(true);
        }
    }

    AlignedAllocator allocator;
    ErrorList errors;
    SDK* sdk = nullptr;
    Scene* scene = nullptr;
    GridCloth grid;
};

// Two separate triangles 1 apart at rest, one over the other, moved to 0.05 apart, and a small
// triangle whose sides are shorter than the thickness; no gravity, so only self collision can move
// anything.
TEST_F(KitClothTest, SelfCollisionPushesFoldedLayersToTheThicknessAndLeavesRestNeighboursAlone)
{
    // Particles 0 to 2 are the lower triangle, 3 to 5 the upper one straight above them, and 6 to
    // 8 the small one with sides of 0.1.
    std::vector<Vec3> points = {V(0, 0, 0), V(1, 0, 0), V(0, 0, 1), V(0, 1, 0), V(1, 1, 0), V(0, 1, 1),
                                V(3, 0, 0), V(3.1F, 0, 0), V(3, 0, 0.1F)};
    const std::vector<uint16_t> triangles = {0, 2, 1, 3, 5, 4, 6, 8, 7};
    // The pass without self collision is the control: it shows that nothing else separates the
    // layers.
    for (const bool self : {false, true})
    {
        SCOPED_TRACE(self ? "self collision" : "no self collision");
        ClothDesc desc;
        desc.thickness = 0.2F;
        desc.selfCollisionThickness = 0.2F;
        desc.flags = uint32_t(kClothDisableCollision) | (self ? uint32_t(kClothSelfCollision) : 0u);
        ASSERT_TRUE(grid.CreateFromMesh(*sdk, *scene, points, triangles, desc));
        // Only the current positions are folded. The rest shape still comes from the mesh, where
        // the layers are 1 apart, well beyond the thickness of 0.2, so they count as able to
        // collide.
        std::vector<Vec3> folded = points;
        for (int v = 3; v < 6; ++v)
            folded[size_t(v)].y = 0.05F;
        grid.cloth->setPositions(folded.data(), sizeof(Vec3));
        Steps(3);
        for (int v = 0; v < 3; ++v)
        {
            // Particle v + 3 lies over particle v at the same x and z, so the difference in y is
            // the whole gap; it starts at 0.05 and should grow to 0.2.
            const float gap = grid.positions[size_t(v + 3)].y - grid.positions[size_t(v)].y;
            if (self)
                EXPECT_NEAR(gap, 0.2F, 0.01F) << "layers pushed apart at particle " << v;
            else
                EXPECT_FLOAT_EQ(gap, 0.05F) << "layers pass through each other at particle " << v;
        }
        // Closer than the thickness at rest: the small triangle keeps its shape.
        EXPECT_NEAR(grid.positions[7].x - grid.positions[6].x, 0.1F, 1e-5F);
        EXPECT_NEAR(grid.positions[8].z - grid.positions[6].z, 0.1F, 1e-5F);
        grid.Release();
    }
    // Under gravity the upper layer falls onto the lower one, held in place, and rests on it.
    for (const bool self : {false, true})
    {
        SCOPED_TRACE(self ? "falling, self collision" : "falling, no self collision");
        ClothDesc desc;
        desc.selfCollisionThickness = 0.2F;
        desc.flags = uint32_t(kClothDisableCollision) | uint32_t(kClothGravity) | (self ? uint32_t(kClothSelfCollision) : 0u);
        ASSERT_TRUE(grid.CreateFromMesh(*sdk, *scene, points, triangles, desc));
        // Pins the lower triangle where it is, so that only the upper one falls.
        for (uint32_t v = 0; v < 3; ++v)
            grid.cloth->attachVertexToGlobalPosition(v, points[v]);
        // Two seconds of free fall cover almost 20 m, so without self collision the gap ends far
        // below the limit of -1.
        Steps(100);
        const float gap = grid.positions[3].y - grid.positions[0].y;
        if (self)
            EXPECT_NEAR(gap, 0.2F, 0.03F);
        else
            EXPECT_LT(gap, -1.0F);
        grid.Release();
    }
}

TEST_F(KitClothTest, CookingRefusesBrokenMeshesAndStreamsAndKeepsTheTearableMark)
{
    const Vec3 points[] = {V(0, 0, 0), V(1, 0, 0), V(0, 0, 1)};
    const uint16_t good[] = {0, 1, 2};
    // Three points allow the indices 0 to 2, so 3 is the first one out of range.
    const uint16_t outOfRange[] = {0, 1, 3};
    const Vec3 notFinite[] = {V(0, 0, 0), V(NAN, 0, 0), V(0, 0, 1)};
    struct Case
    {
        const char* name;
        const void* points;
        const void* triangles;
        uint32_t triangleCount;
        // Three 16-bit indices take 6 bytes; the last case leaves only 4 from one triangle to the
        // next.
        uint32_t triangleStride;
    } cases[] = {
        {"index out of range", points, outOfRange, 1, 6},
        {"point not finite", notFinite, good, 1, 6},
        {"no triangles", points, good, 0, 6},
        {"stride too short for the indices", points, good, 1, 4},
    };
    // Each case breaks a single thing, so a refusal can be traced to it.
    for (const Case& c : cases)
    {
        ClothMeshDesc desc;
        desc.numVertices = 3;
        desc.numTriangles = c.triangleCount;
        desc.triangleStrideBytes = c.triangleStride;
        desc.points = c.points;
        desc.triangles = c.triangles;
        desc.flags = kClothMesh16BitIndices;
        BytesStream stream;
        EXPECT_FALSE(CookClothMesh(desc, stream)) << c.name;
        // A refused mesh must not leave a partial stream behind, which a caller could otherwise
        // store or load.
        EXPECT_TRUE(stream.bytes.empty()) << c.name;
    }

    for (bool tearable : {false, true})
    {
        ClothMeshDesc desc;
        desc.numVertices = 3;
        desc.numTriangles = 1;
        desc.triangleStrideBytes = 6;
        desc.points = points;
        desc.triangles = good;
        desc.flags = kClothMesh16BitIndices | (tearable ? uint32_t(kClothMeshTearable) : 0u);
        BytesStream stream;
        ASSERT_TRUE(CookClothMesh(desc, stream));
        BytesStream cut;
        // Everything but the last 4 bytes is kept, so the beginning of the stream still looks
        // right and the loader has to notice the missing end.
        cut.bytes.assign(stream.bytes.begin(), stream.bytes.end() - 4);
        EXPECT_EQ(sdk->createClothMesh(cut), nullptr) << "a stream cut short";
        ClothMesh* mesh = sdk->createClothMesh(stream);
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->getNbVertices(), 3u);
        EXPECT_EQ(mesh->getNbTriangles(), 1u);
        // The mark is set when cooking and read from the created mesh, so it must have travelled
        // in the stream.
        EXPECT_EQ(mesh->isTearable(), tearable);
        sdk->releaseClothMesh(*mesh);
    }
    // Both meshes were released, and the refused streams must not have left one either.
    EXPECT_EQ(sdk->getNbClothMeshes(), 0u);

    // A cooked triangle mesh is not a cloth mesh.
    TriangleMeshDesc triangleDesc;
    triangleDesc.numVertices = 3;
    triangleDesc.numTriangles = 1;
    triangleDesc.triangleStrideBytes = 6;
    triangleDesc.points = points;
    triangleDesc.triangles = good;
    triangleDesc.flags = kMesh16BitIndices;
    BytesStream triangleStream;
    ASSERT_TRUE(CookTriangleMesh(triangleDesc, triangleStream));
    // The stream is complete and was cooked without error; only its kind is wrong.
    EXPECT_EQ(sdk->createClothMesh(triangleStream), nullptr);
}

TEST_F(KitClothTest, CreationWritesTheBuffersAtOnceAndRefusesWhatTheyCannotHold)
{
    ClothDesc desc;
    desc.globalPose.position = V(1, 2, 3);
    // No step is run before the checks, so the values below were written by the creation itself.
    // Three particles a side give 9 in all, and 2 x 2 cells of two triangles give 8 x 3 = 24
    // indices.
    ASSERT_TRUE(grid.Create(*sdk, *scene, 3, 0.5F, desc));
    EXPECT_EQ(grid.numVertices, 9u);
    EXPECT_EQ(grid.numIndices, 24u);
    EXPECT_EQ(grid.numParents, 9u);
    // Row 2, column 1 at a spacing of 0.5 lies at (0.5, 0, 1) in the grid; with the pose (1, 2, 3)
    // added that is (1.5, 2, 4).
    EXPECT_FLOAT_EQ(grid.positions[GridCloth::At(3, 2, 1)].x, 1.5F);
    EXPECT_FLOAT_EQ(grid.positions[GridCloth::At(3, 2, 1)].y, 2.0F);
    EXPECT_FLOAT_EQ(grid.positions[GridCloth::At(3, 2, 1)].z, 4.0F);
    EXPECT_NEAR(grid.normals[4].y, 1.0F, 1e-6F) << "a flat grid facing up";
    for (uint32_t i = 0; i < 9; ++i)
        EXPECT_EQ(grid.parents[i], i) << "an original particle is its own parent";
    EXPECT_EQ(grid.indices[1], GridCloth::At(3, 1, 0));
    EXPECT_EQ(scene->getNbCloths(), 1u);
    EXPECT_EQ(scene->getCloths()[0], grid.cloth);

    // Descriptions the kit refuses make no cloth.
    struct Case
    {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*spoil)(ClothDesc&);
    } cases[] = {
        {"positions for fewer particles than the mesh", [](ClothDesc& d) { d.meshData.maxVertices = 4; }},
        {"indices for fewer triangles than the mesh", [](ClothDesc& d) { d.meshData.maxIndices = 3; }},
        {"a stride shorter than a position", [](ClothDesc& d) { d.meshData.verticesPosByteStride = 8; }},
        {"no stretching stiffness", [](ClothDesc& d) { d.stretchingStiffness = 0.0F; }},
        {"a tear factor of 1", [](ClothDesc& d) { d.tearFactor = 1.0F; }},
        {"no cloth mesh", [](ClothDesc& d) { d.clothMesh = nullptr; }},
    };
    for (const Case& c : cases)
    {
        // Built anew for each case with values that fit the 3 x 3 grid, so that the change made by
        // spoil is the one reason for a refusal.
        ClothDesc bad;
        bad.clothMesh = grid.mesh;
        bad.meshData.verticesPosBegin = grid.positions.data();
        bad.meshData.verticesPosByteStride = 12;
        bad.meshData.maxVertices = 9;
        bad.meshData.indicesBegin = grid.indices.data();
        bad.meshData.indicesByteStride = 2;
        bad.meshData.maxIndices = 24;
        bad.meshData.flags = kMeshData16BitIndices;
        c.spoil(bad);
        EXPECT_EQ(scene->createCloth(bad), nullptr) << c.name;
    }
    // The refused descriptions must not have left a half-made cloth in the scene.
    EXPECT_EQ(scene->getNbCloths(), 1u);

    // A mesh with a cloth on it stays.
    sdk->releaseClothMesh(*grid.mesh);
    EXPECT_EQ(sdk->getNbClothMeshes(), 1u);

    // 16-bit buffers cannot name the particles of a mesh above 65536 of them; 32-bit ones can.
    std::vector<Vec3> points(70000);
    // Lays the points out 300 to a row, so that no two coincide.
    for (size_t i = 0; i < points.size(); ++i)
        points[i] = V(float(i % 300), 0, float(i / 300));
    // One triangle is enough, as long as it uses the last particle: 69999 does not fit in 16 bits
    // and would wrap to 4463.
    const uint32_t triangle[] = {0, 1, 69999};
    ClothMeshDesc bigDesc;
    bigDesc.numVertices = uint32_t(points.size());
    bigDesc.numTriangles = 1;
    bigDesc.triangleStrideBytes = 12;
    bigDesc.points = points.data();
    bigDesc.triangles = triangle;
    BytesStream stream;
    ASSERT_TRUE(CookClothMesh(bigDesc, stream));
    ClothMesh* big = sdk->createClothMesh(stream);
    ASSERT_NE(big, nullptr);
    std::vector<Vec3> positions(points.size());
    std::vector<uint32_t> indices(3);
    ClothDesc bigCloth;
    bigCloth.clothMesh = big;
    bigCloth.meshData.verticesPosBegin = positions.data();
    bigCloth.meshData.verticesPosByteStride = 12;
    bigCloth.meshData.maxVertices = uint32_t(positions.size());
    bigCloth.meshData.indicesBegin = indices.data();
    bigCloth.meshData.indicesByteStride = 2;
    bigCloth.meshData.maxIndices = 3;
    bigCloth.meshData.flags = kMeshData16BitIndices;
    EXPECT_EQ(scene->createCloth(bigCloth), nullptr);
    // Only the stride and the flag change, so the refusal above came from the index width alone.
    bigCloth.meshData.indicesByteStride = 4;
    bigCloth.meshData.flags = 0;
    Cloth* cloth = scene->createCloth(bigCloth);
    ASSERT_NE(cloth, nullptr);
    EXPECT_EQ(indices[2], 69999u);
    // The cloth goes before its mesh, since a mesh that is still in use is not released.
    scene->releaseCloth(*cloth);
    sdk->releaseClothMesh(*big);
}

TEST_F(KitClothTest, ThirtyTwoBitBuffersTakeTheSameOutput)
{
    ClothDesc desc;
    ASSERT_TRUE(grid.Create(*sdk, *scene, 3, 0.5F, desc));
    std::vector<uint32_t> indices(24), parents(9);
    uint32_t numIndices = 0, numParents = 0;
    // Starts from the current description, so the position buffers stay with the grid while the
    // index and parent buffers are replaced.
    MeshData data = grid.cloth->getMeshData();
    data.indicesBegin = indices.data();
    data.indicesByteStride = 4;
    data.numIndicesPtr = &numIndices;
    data.parentIndicesBegin = parents.data();
    data.parentIndicesByteStride = 4;
    data.numParentIndicesPtr = &numParents;
    data.flags = 0;
    grid.cloth->setMeshData(data);
    // Read without a step in between: setMeshData has to fill the new buffers itself.
    EXPECT_EQ(numIndices, 24u);
    EXPECT_EQ(numParents, 9u);
    // The grid's own 16-bit array still holds what creation wrote and serves as the reference.
    for (size_t i = 0; i < indices.size(); ++i)
        EXPECT_EQ(indices[i], grid.indices[i]);
    EXPECT_EQ(parents[8], 8u);
}

TEST_F(KitClothTest, AClothHeldAlongOneEdgeByAStaticBoxHangsItsLengthBelowIt)
{
    // 10 × 10 particles 0.2 m apart; the row z = 0 lies inside a thin static box at y = 2.
    ASSERT_NE(HangClothFromBox(*sdk, *scene, grid, 10, 0.2F), nullptr);
    // Only the row inside the box is attached; the next one, 0.2 m away, must stay free.
    for (int c = 0; c < 10; ++c)
    {
        EXPECT_EQ(grid.cloth->getVertexAttachmentStatus(GridCloth::At(10, 0, c)), kClothVertexAttachedShape);
        EXPECT_EQ(grid.cloth->getVertexAttachmentStatus(GridCloth::At(10, 1, c)), kClothVertexNotAttached);
    }
    Steps(100);
    // Ten rows have nine gaps, so the sheet is 1.8 m long; the checks allow 10 % of that for
    // stretch and 20 % for swing.
    const float length = 9 * 0.2F;
    for (int c = 0; c < 10; ++c)
    {
        const Vec3& held = grid.positions[GridCloth::At(10, 0, c)];
        const Vec3& free = grid.positions[GridCloth::At(10, 9, c)];
        EXPECT_NEAR(held.y, 2.0F, 1e-5F) << "the held edge stays in the box";
        EXPECT_NEAR(held.y - free.y, length, 0.1F * length) << "column " << c;
        EXPECT_NEAR(free.z, 0.0F, 0.2F * length) << "hanging down, not out to the side";
    }
    // No particle may end above the held edge, apart from rounding.
    for (uint32_t i = 0; i < grid.numVertices; ++i)
        EXPECT_LE(grid.positions[i].y, 2.0F + 1e-4F);
    // Normals of a hanging sheet lie across it, along z.
    EXPECT_NEAR(std::fabs(grid.normals[GridCloth::At(10, 5, 5)].z), 1.0F, 0.05F);
}

TEST_F(KitClothTest, FallingClothRestsOnEachShapeAtItsThickness)
{
    // A quarter turn about z: sine and cosine of the half angle of 45 degrees are both the square
    // root of 0.5.
    const Quat lying = {0.0F, 0.0F, std::sqrt(0.5F), std::sqrt(0.5F)}; // the capsule's axis along x
    struct Case
    {
        const char* name;
        ShapeDesc shape;
        // From a point above the shape's top to its surface.
        float (*gap)(const Vec3&);
    } cases[] = {
        {"sphere", SphereShape(0.5F), [](const Vec3& p) { return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z) - 0.5F; }},
        {"box", BoxShape(V(0.3F, 0.25F, 0.3F)), [](const Vec3& p) { return p.y - 0.25F; }},
        {"capsule", CapsuleShape(0.2F, 0.6F, lying), [](const Vec3& p) { return std::sqrt(p.y * p.y + p.z * p.z) - 0.2F; }},
        {"convex hull", ShapeDesc(), [](const Vec3& p) { return p.y - 0.25F; }},
        {"triangle mesh", ShapeDesc(), [](const Vec3& p) { return p.y - 0.25F; }},
        {"height field", ShapeDesc(), [](const Vec3& p) { return p.y - 0.25F; }},
    };
    // The box's corners as a hull, its top as two triangles, and a flat field at the same height
    // (2 x 2 samples 0.6 apart, starting at its first sample).
    std::vector<Vec3> corners;
    // The three bits of i choose the signs of x, y and z: i = 3 gives (0.3, 0.25, -0.3).
    for (int i = 0; i < 8; ++i)
        corners.push_back(V(i & 1 ? 0.3F : -0.3F, i & 2 ? 0.25F : -0.25F, i & 4 ? 0.3F : -0.3F));
    const Vec3 top[4] = {V(-0.3F, 0.25F, -0.3F), V(0.3F, 0.25F, -0.3F), V(-0.3F, 0.25F, 0.3F), V(0.3F, 0.25F, 0.3F)};
    // Wound so that both triangles face up, towards the falling cloth.
    const uint32_t topTriangles[6] = {0, 2, 1, 1, 2, 3};
    std::vector<HeightFieldSample> samples(4);
    // A sample of 25 times the height scale of 0.01 used below gives 0.25, the same top as the
    // box.
    for (HeightFieldSample& sample : samples)
        sample.height = 25;
    for (const Case& c : cases)
    {
        // A scene of its own for each shape.
        grid.Release();
        // The grid has been released already, and SetUp then replaces both sdk and scene, so
        // pointers from the previous case must not be used again.
        sdk->release();
        SetUp();
        ShapeDesc shape = c.shape;
        Vec3 at = V(0, 0, 0);
        BytesStream stream;
        // These three shapes need a mesh or field made by the current SDK, which changes with each
        // case, so the table cannot hold them ready-made.
        if (std::string(c.name) == "convex hull")
        {
            ConvexMeshDesc hull;
            hull.numVertices = uint32_t(corners.size());
            hull.points = corners.data();
            // Only points are given, with no faces, so the cooker has to work out the hull.
            hull.flags = kConvexComputeConvex;
            ASSERT_TRUE(CookConvexMesh(hull, stream));
            shape.type = kShapeConvex;
            shape.convexMesh = sdk->createConvexMesh(stream);
        }
        else if (std::string(c.name) == "triangle mesh")
        {
            TriangleMeshDesc mesh;
            mesh.numVertices = 4;
            mesh.numTriangles = 2;
            mesh.points = top;
            // No 16-bit flag is set, which is why these indices are 32 bits wide.
            mesh.triangles = topTriangles;
            ASSERT_TRUE(CookTriangleMesh(mesh, stream));
            shape.type = kShapeMesh;
            shape.triangleMesh = sdk->createTriangleMesh(stream);
        }
        else if (std::string(c.name) == "height field")
        {
            HeightFieldDesc field;
            field.nbRows = 2;
            field.nbColumns = 2;
            field.samples = samples.data();
            shape.type = kShapeHeightField;
            shape.heightField = sdk->createHeightField(field);
            shape.heightScale = 0.01F;
            shape.rowScale = shape.columnScale = 0.6F;
            // The field extends from its first sample instead of around its centre, so half of its
            // 0.6 width is subtracted to put it under the cloth.
            at = V(-0.3F, 0, -0.3F);
        }
        Static(shape, at);
        ClothDesc desc;
        desc.thickness = 0.05F;
        // Eight particles 0.2 apart span 1.4, so starting at -0.7 centres the sheet over the
        // shape.
        desc.globalPose.position = V(-0.7F, 1.0F, -0.7F);
        // Added to the default flags, so whatever they switch on stays in force.
        desc.flags |= kClothDamping;
        desc.dampingCoefficient = 0.5F;
        ASSERT_TRUE(grid.Create(*sdk, *scene, 8, 0.2F, desc)) << c.name;
        // Half a second; undamped free fall would cover about 1.2 m, more than the 0.75 m down to
        // the lower tops.
        Steps(25);
        // The four particles over the shape's top rest one thickness from its surface.
        int over = 0;
        for (uint32_t i = 0; i < grid.numVertices; ++i)
        {
            const Vec3& p = grid.positions[i];
            // The particle columns lie at ±0.1, ±0.3 and so on, so this picks the two by two in
            // the middle and skips those near the edges, where the sheet bends down.
            if (std::fabs(p.x) < 0.15F && std::fabs(p.z) < 0.15F)
            {
                EXPECT_NEAR(c.gap(p), 0.05F, 0.005F) << c.name << " particle " << i;
                ++over;
            }
        }
        // Without this count the test would pass with nothing checked if the cloth had slid off.
        EXPECT_EQ(over, 4) << c.name;
    }
}

TEST_F(KitClothTest, ClothWithoutCollisionOrGravityOrMotionDoesWhatItsFlagsSay)
{
    // The ground's top is at y = 0, half a metre below the cloth.
    Static(BoxShape(V(5, 0.5F, 5)), V(0, -0.5F, 0));
    struct Case
    {
        const char* name;
        uint32_t flags;
        Vec3 external;
        // Also selects the check: below 0 the cloth must have sunk past the value, above 0.5 it
        // must have risen past it, and 0.5 itself means it has not moved.
        float expectY;
    } cases[] = {
        {"collision off: through the ground", kClothGravity | kClothDisableCollision, V(0, 0, 0), -1.0F},
        {"no gravity: stays", 0, V(0, 0, 0), 0.5F},
        {"no gravity, pushed up", 0, V(0, 4, 0), 1.0F},
        {"static: stays", kClothGravity | kClothStatic, V(0, 0, 0), 0.5F},
    };
    for (const Case& c : cases)
    {
        ClothDesc desc;
        desc.globalPose.position = V(0, 0.5F, 0);
        desc.flags = c.flags;
        desc.externalAcceleration = c.external;
        ASSERT_TRUE(grid.Create(*sdk, *scene, 3, 0.2F, desc));
        // One second: free fall covers about 4.9 m, and an acceleration of 4 lifts the cloth by
        // about 2 m to 2.5, so both limits leave plenty of room.
        Steps(50);
        if (c.expectY < 0.0F)
            EXPECT_LT(grid.positions[4].y, c.expectY) << c.name;
        else if (c.expectY > 0.5F)
            EXPECT_GT(grid.positions[4].y, c.expectY) << c.name;
        else
            EXPECT_FLOAT_EQ(grid.positions[4].y, c.expectY) << c.name;
        grid.Release();
    }
}

TEST_F(KitClothTest, StretchBeyondTheTearFactorAddsParticlesThatNameTheirParents)
{
    // Held at both ends and pulled down hard in the middle: the cloth must give.
    ClothDesc desc;
    desc.flags |= kClothTearable;
    desc.tearFactor = 1.2F;
    desc.externalAcceleration = V(0, -200, 0);
    // The final 2 gives the buffers room for twice the 36 particles, which is where the limit of
    // 72 comes from.
    ASSERT_TRUE(grid.Create(*sdk, *scene, 6, 0.2F, desc, 2));
    for (int r = 0; r < 6; ++r)
    {
        // Both edge columns are pinned where they already are, at x = 0 and x = 5 x 0.2 = 1, so
        // the stretch comes from the pull in between.
        grid.cloth->attachVertexToGlobalPosition(GridCloth::At(6, r, 0), V(0, 0, float(r) * 0.2F));
        grid.cloth->attachVertexToGlobalPosition(GridCloth::At(6, r, 5), V(1, 0, float(r) * 0.2F));
    }
    Steps(20);
    // Fatal on failure, because the loops below start at 36 and would check nothing if no particle
    // had been added.
    ASSERT_GT(grid.numVertices, 36u) << "particles were torn off";
    EXPECT_LE(grid.numVertices, 72u) << "never past the buffers' room";
    EXPECT_EQ(grid.numParents, grid.numVertices);
    EXPECT_EQ(grid.cloth->getNumberOfParticles(), grid.numVertices);
    // Holds even if a torn particle tears again: its parent is still one of the first 36, not
    // another copy.
    for (uint32_t i = 36; i < grid.numVertices; ++i)
        EXPECT_LT(grid.parents[i], 36u) << "a torn particle names an original one";
    // Torn particles are used by triangles in place of their parents.
    std::vector<bool> used(grid.numVertices, false);
    for (uint32_t i = 0; i < grid.numIndices; ++i)
    {
        // Fatal on failure, because the index is used to address the vector right after.
        ASSERT_LT(grid.indices[i], grid.numVertices);
        used[grid.indices[i]] = true;
    }
    // A torn particle that no triangle uses would be a stray point, with the tear not showing in
    // the mesh.
    for (uint32_t i = 36; i < grid.numVertices; ++i)
        EXPECT_TRUE(used[i]) << i;
}

TEST_F(KitClothTest, TearingAParticleByHandSplitsItsTrianglesAlongTheCut)
{
    ClothDesc desc;
    desc.flags = kClothTearable; // no gravity: the sheet stays where it is
    ASSERT_TRUE(grid.Create(*sdk, *scene, 3, 1.0F, desc, 2));
    // The middle of the 3 x 3 grid, at (1, 0, 1).
    const uint32_t centre = GridCloth::At(3, 1, 1);
    // The second argument is the normal of the cutting plane. With (0, 1, 0) that plane is the
    // sheet itself, so there are no triangles on either side to separate.
    EXPECT_FALSE(grid.cloth->tearVertex(centre, V(0, 1, 0))) << "a cut in the sheet's plane divides nothing";
    // The grid has only the particles 0 to 8, so 99 is refused instead of being used as an index.
    EXPECT_FALSE(grid.cloth->tearVertex(99, V(1, 0, 0)));
    ASSERT_TRUE(grid.cloth->tearVertex(centre, V(1, 0, 0)));
    Steps(1);
    // The original nine and one copy, which is added at the end as number 9.
    ASSERT_EQ(grid.numVertices, 10u);
    EXPECT_EQ(grid.parents[9], centre);
    EXPECT_FLOAT_EQ(grid.positions[9].x, grid.positions[centre].x);
    // The triangles right of the cut (x > 1) use the copy, the others the original.
    for (uint32_t t = 0; t < grid.numIndices; t += 3)
    {
        // Becomes the x of the triangle's centre. A triangle touching the cut has corners such as
        // 1, 1, 2 or 0, 1, 1, giving 4/3 or 2/3, so it never falls on the cut at x = 1.
        float x = 0.0F;
        bool usesCopy = false, usesCentre = false;
        for (uint32_t k = 0; k < 3; ++k)
        {
            x += grid.positions[grid.indices[t + k]].x / 3.0F;
            usesCopy |= grid.indices[t + k] == 9;
            usesCentre |= grid.indices[t + k] == centre;
        }
        // The two checks together also forbid a triangle that uses both the copy and the original,
        // since its centre cannot lie on both sides.
        if (usesCopy)
        {
            EXPECT_GT(x, 1.0F);
        }
        if (usesCentre)
        {
            EXPECT_LT(x, 1.0F);
        }
    }

    // Without the tearable flag, or once the buffers are full, nothing tears.
    grid.cloth->setFlags(0);
    EXPECT_FALSE(grid.cloth->tearVertex(GridCloth::At(3, 1, 0), V(0, 0, 1)));
    grid.cloth->setFlags(kClothTearable);
    // Goes through the nine original particles more than twice with alternating cut directions.
    // Which calls succeed does not matter; the count must stop at the buffers' room of 2 x 9 = 18.
    for (int i = 0; i < 20; ++i)
        grid.cloth->tearVertex(uint32_t(i % 9), V(i % 2 ? 1.0F : 0.0F, 0, i % 2 ? 0.0F : 1.0F));
    EXPECT_LE(grid.cloth->getNumberOfParticles(), 18u);
}

TEST_F(KitClothTest, ARestingClothFallsAsleepStaysStillAndMovesAgainWhenWoken)
{
    Static(BoxShape(V(5, 0.5F, 5)), V(0, -0.5F, 0));
    ClothDesc desc;
    desc.globalPose.position = V(0, 0.3F, 0);
    desc.thickness = 0.05F;
    ASSERT_TRUE(grid.Create(*sdk, *scene, 4, 0.2F, desc));
    EXPECT_FALSE(grid.cloth->isSleeping());
    // Two seconds: the fall of 0.25 m takes under a quarter of one, and the rest is time to lie
    // still.
    Steps(100);
    EXPECT_TRUE(grid.cloth->isSleeping()) << "at rest on the ground for longer than the wake counter";
    EXPECT_NEAR(grid.positions[5].y, 0.05F, 1e-3F);

    // Asleep it ignores accelerations and writes nothing (a renderer that took the data and
    // cleared the count sees nothing new); woken it follows them.
    grid.cloth->setExternalAcceleration(V(0, 30, 0));
    // Stands in for that renderer: a write by the cloth would set the count back to 16.
    grid.numVertices = 0;
    Steps(5);
    EXPECT_NEAR(grid.positions[5].y, 0.05F, 1e-3F);
    EXPECT_EQ(grid.numVertices, 0u);
    // The acceleration set during sleep was kept and takes effect now, without being set again.
    grid.cloth->wakeUp(0.4F);
    EXPECT_FALSE(grid.cloth->isSleeping());
    Steps(5);
    // Upward 30 less gravity leaves about 20, which in 0.1 s lifts the cloth by about 0.1 from
    // 0.05; 0.12 leaves some room.
    EXPECT_GT(grid.positions[5].y, 0.12F);
    EXPECT_EQ(grid.numVertices, 16u);
    grid.cloth->putToSleep();
    // Taken while the cloth is still rising, so the check shows that sleep stops a moving cloth
    // too.
    const float y = grid.positions[5].y;
    Steps(5);
    EXPECT_FLOAT_EQ(grid.positions[5].y, y);
}

TEST_F(KitClothTest, AttachmentsPullTwoWayAndTearWhenStretchedTooFar)
{
    // A dynamic box held up by a cloth pinned to the world above it.
    BodyDesc body;
    body.mass = 1.0F;
    ActorDesc actorDesc;
    // Puts the box's top at y = 0 and its middle under the grid's last row at z = 0.4, so the
    // attachments start without stretch.
    actorDesc.globalPose.position = V(0.2F, -0.05F, 0.4F);
    // Having a body is what makes this actor dynamic, unlike those made by Static.
    actorDesc.body = &body;
    actorDesc.shapes.push_back(BoxShape(V(0.3F, 0.05F, 0.05F)));
    Actor* box = scene->createActor(actorDesc);
    ASSERT_NE(box, nullptr);
    ClothDesc desc;
    desc.thickness = 0.01F;
    desc.attachmentResponseCoefficient = 1.0F;
    // Collision is off, so the attachments alone connect cloth and box.
    desc.flags = kClothGravity | kClothDisableCollision;
    ASSERT_TRUE(grid.Create(*sdk, *scene, 3, 0.2F, desc));
    for (int c = 0; c < 3; ++c)
    {
        grid.cloth->attachVertexToGlobalPosition(GridCloth::At(3, 0, c), V(float(c) * 0.2F, 0, 0));
        // The position is local to the shape: x runs over -0.2, 0 and 0.2 and y = 0.05 is the top
        // face, which matches the particles' places in the world.
        grid.cloth->attachVertexToShape(GridCloth::At(3, 2, c), box->getShapes()[0], V(float(c) * 0.2F - 0.2F, 0.05F, 0),
                                        kClothAttachmentTwoWay);
    }
    EXPECT_EQ(grid.cloth->getVertexAttachmentShape(GridCloth::At(3, 2, 0)), box->getShapes()[0]);
    Steps(50);
    // In this one second a free box would fall about 4.9 m.
    EXPECT_GT(box->getGlobalPosition().y, -1.0F) << "the cloth carries the box";

    // One-way: the box falls away with the cloth's edge.
    grid.Release();
    scene->releaseActor(*box);
    // A new box from the same description starts at the original place and at rest, so both
    // variants begin alike.
    box = scene->createActor(actorDesc);
    ASSERT_TRUE(grid.Create(*sdk, *scene, 3, 0.2F, desc));
    for (int c = 0; c < 3; ++c)
    {
        grid.cloth->attachVertexToGlobalPosition(GridCloth::At(3, 0, c), V(float(c) * 0.2F, 0, 0));
        // Without the two-way flag the cloth does not pull on the box; the tearable flag lets an
        // attachment give way once it is stretched too far.
        grid.cloth->attachVertexToShape(GridCloth::At(3, 2, c), box->getShapes()[0], V(float(c) * 0.2F - 0.2F, 0.05F, 0),
                                        kClothAttachmentTearable);
    }
    Steps(50);
    EXPECT_LT(box->getGlobalPosition().y, -1.0F);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(grid.cloth->getVertexAttachmentStatus(GridCloth::At(3, 2, c)), kClothVertexNotAttached) << "torn off";

    // A released shape takes its attachments with it.
    grid.cloth->attachVertexToShape(0, box->getShapes()[0], V(0, 0, 0), 0);
    scene->releaseActor(*box);
    // Checked before any step: releasing the actor has to clear the attachment by itself.
    EXPECT_EQ(grid.cloth->getVertexAttachmentStatus(0), kClothVertexNotAttached);
    // Steps on after the release, so a reference to the old shape left in the cloth would be used
    // here.
    Steps(2);
}

TEST_F(KitClothTest, SkinningLimitsKeepParticlesNearTheirConstraintPositions)
{
    ClothDesc desc;
    desc.flags = kClothGravity | kClothDisableCollision;
    ASSERT_TRUE(grid.Create(*sdk, *scene, 3, 0.5F, desc));
    // The skinned pose is the grid moved up by 1 and facing up.
    std::vector<Vec3> skinned(9), up(9, V(0, 1, 0));
    for (uint32_t i = 0; i < 9; ++i)
        skinned[i] = V(grid.positions[i].x, 1.0F, grid.positions[i].z);
    // Starts the cloth on its constraint positions, so the limits are met from the beginning.
    grid.cloth->setPositions(skinned.data(), 12);
    grid.cloth->setConstrainPositions(skinned.data(), 12);
    grid.cloth->setConstrainNormals(up.data(), 12);
    struct Case
    {
        const char* name;
        ClothConstrainCoefficients coefficients;
        // Where the particles should settle below the skinned height of 1. A distance of 0.3
        // allows 1 - 0.3 = 0.7, but a collision sphere starting 0.1 below the surface stops them
        // at 0.9. A bias of -1 moves the allowed sphere of radius 0.2 down by its radius to 0.8,
        // so its lowest point is 0.6. The -100 only marks the free case and is not a height to
        // reach.
        float y;
    } cases[] = {
        {"a distance of 0 pins", {0.0F, 0.0F, 0.0F, 0.0F}, 1.0F},
        {"the cloth sags as far as it may", {0.3F, 0.0F, 0.0F, 0.0F}, 0.7F},
        {"a collision sphere right behind the surface", {0.3F, 0.0F, 1.0F, 0.0F}, 1.0F},
        {"a collision sphere deeper down", {0.3F, 0.0F, 1.0F, 0.1F}, 0.9F},
        {"the bias moves the allowed sphere along the normal", {0.2F, -1.0F, 0.0F, 0.0F}, 0.6F},
        {"a negative distance frees the particles", {-1.0F, 0.0F, 0.0F, 0.0F}, -100.0F},
    };
    for (const Case& c : cases)
    {
        const std::vector<ClothConstrainCoefficients> coefficients(9, c.coefficients);
        grid.cloth->setConstrainCoefficients(coefficients.data(), sizeof(ClothConstrainCoefficients));
        // 0.8 s of free fall is about 3 m, enough to reach each limit and, without one, to end
        // below 0.
        Steps(40);
        for (uint32_t i = 0; i < 9; ++i)
        {
            if (c.y < -10.0F)
                EXPECT_LT(grid.positions[i].y, 0.0F) << c.name;
            else
                EXPECT_NEAR(grid.positions[i].y, c.y, 1e-4F) << c.name << " particle " << i;
        }
        // Back to the skinned pose, since the free case or a lower limit would otherwise carry
        // over into the next one.
        grid.cloth->setPositions(skinned.data(), 12);
    }
}

TEST_F(KitClothTest, PressureKeepsAClosedClothAtItsVolume)
{
    // An octahedron, pressed at twice its rest volume.
    const Vec3 points[] = {V(1, 0, 0), V(-1, 0, 0), V(0, 1, 0), V(0, -1, 0), V(0, 0, 1), V(0, 0, -1)};
    // All eight faces are wound outwards, which gives each a positive share in the volume sum
    // below.
    const uint16_t triangles[] = {0, 2, 4, 4, 2, 1, 1, 2, 5, 5, 2, 0, 4, 3, 0, 1, 3, 4, 5, 3, 1, 0, 3, 5};
    ClothMeshDesc meshDesc;
    meshDesc.numVertices = 6;
    meshDesc.numTriangles = 8;
    meshDesc.triangleStrideBytes = 6;
    meshDesc.points = points;
    meshDesc.triangles = triangles;
    meshDesc.flags = kClothMesh16BitIndices;
    BytesStream stream;
    ASSERT_TRUE(CookClothMesh(meshDesc, stream));
    ClothMesh* mesh = sdk->createClothMesh(stream);
    ASSERT_NE(mesh, nullptr);
    std::vector<Vec3> positions(6);
    ClothDesc desc;
    desc.clothMesh = mesh;
    desc.meshData.verticesPosBegin = positions.data();
    desc.meshData.verticesPosByteStride = 12;
    desc.meshData.maxVertices = 6;
    // Replaces the default flags, so gravity does not act and the shape stays around the origin.
    desc.flags = kClothPressure;
    desc.pressure = 2.0F;
    // Soft enough for the surface to stretch; a stiff one would hold the volume near its rest
    // value.
    desc.stretchingStiffness = 0.1F;
    Cloth* cloth = scene->createCloth(desc);
    ASSERT_NE(cloth, nullptr);
    Steps(100);
    float volume = 0.0F;
    for (int t = 0; t < 8; ++t)
    {
        const Vec3 &a = positions[triangles[t * 3]], &b = positions[triangles[t * 3 + 1]], &c = positions[triangles[t * 3 + 2]];
        // The signed volume of the tetrahedron between the origin and the face, a · (b × c) / 6.
        // At rest each face gives 1/6, so the eight add up to 4/3.
        volume += (a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) + a.z * (b.x * c.y - b.y * c.x)) / 6.0F;
    }
    // Asks for half as much again, not for double, because the stretched cloth pulls back against
    // the pressure.
    EXPECT_GT(volume, 4.0F / 3.0F * 1.5F) << "inflated well past its rest volume of 4/3";
    scene->releaseCloth(*cloth);
    sdk->releaseClothMesh(*mesh);
}

TEST_F(KitClothTest, SettersRefuseValuesOutsideTheirRange)
{
    ClothDesc desc;
    ASSERT_TRUE(grid.Create(*sdk, *scene, 2, 1.0F, desc));
    Cloth& cloth = *grid.cloth;
    struct Case
    {
        // Pointers to the setter and its getter let one loop cover all of the properties.
        void (Cloth::*set)(float);
        float (Cloth::*get)() const;
        float bad;
        float good;
    } cases[] = {
        {&Cloth::setBendingStiffness, &Cloth::getBendingStiffness, 1.5F, 0.5F},
        {&Cloth::setStretchingStiffness, &Cloth::getStretchingStiffness, 0.0F, 0.5F},
        {&Cloth::setDampingCoefficient, &Cloth::getDampingCoefficient, -0.1F, 0.25F},
        {&Cloth::setThickness, &Cloth::getThickness, -1.0F, 0.3F},
        {&Cloth::setFriction, &Cloth::getFriction, 2.0F, 0.1F},
        {&Cloth::setPressure, &Cloth::getPressure, -1.0F, 3.0F},
        {&Cloth::setTearFactor, &Cloth::getTearFactor, 1.0F, 2.5F},
        {&Cloth::setAttachmentTearFactor, &Cloth::getAttachmentTearFactor, 0.5F, 1.0F},
        {&Cloth::setAttachmentResponseCoefficient, &Cloth::getAttachmentResponseCoefficient, 1.5F, 0.75F},
        {&Cloth::setCollisionResponseCoefficient, &Cloth::getCollisionResponseCoefficient, NAN, 0.4F},
    };
    // The good value goes in first: the getter must still return it after the bad one, which shows
    // that the value was neither stored nor clamped. The difference in the error count is used
    // because earlier reports stay in the list.
    for (const Case& c : cases)
    {
        (cloth.*c.set)(c.good);
        const size_t before = errors.errors.size();
        (cloth.*c.set)(c.bad);
        EXPECT_FLOAT_EQ((cloth.*c.get)(), c.good);
        EXPECT_EQ(errors.errors.size(), before + 1);
    }
    EXPECT_FLOAT_EQ(cloth.getDensity(), 1.0F);
}
} // namespace
} // namespace KitClothTesting
