// The cooking stream over memory: growth steps, reads bounded by what was written, values in the
// machine's byte order, and a round trip of a cooked mesh through the kit.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Dynamics/MemoryStream.h"

TEST(MemoryStream, StoresGrowTheBufferByAtLeast4096OrTwiceALargeStore)
{
    struct Case
    {
        uint32_t initial;
        uint32_t store;
        uint32_t capacity;
    };
    // A store that exactly fills the buffer grows it too.
    const Case cases[] = {{0, 10, 4096}, {0, 5000, 10000}, {0, 4096, 4096}, {16, 16, 16 + 4096}, {16, 15, 16}};
    for (const Case& c : cases)
    {
        MemoryStream stream(nullptr, c.initial);
        std::vector<unsigned char> bytes(c.store, 0xAB);
        stream.storeBuffer(bytes.data(), c.store);
        EXPECT_EQ(stream.GetCapacity(), c.capacity) << c.initial << " + " << c.store;
        EXPECT_EQ(stream.GetWrittenSize(), c.store);
        EXPECT_EQ(std::memcmp(stream.GetData(), bytes.data(), c.store), 0);
    }
}

TEST(MemoryStream, ReadsStopAtTheWrittenEndGivingZeroWithoutMoving)
{
    MemoryStream stream(nullptr, 0);
    stream.storeDword(0x11223344u).storeWord(0x5566).storeByte(0x77).storeFloat(1.5F).storeDouble(-2.25);
    EXPECT_EQ(stream.GetWrittenSize(), 4u + 2u + 1u + 4u + 8u);
    // Little-endian as stored.
    EXPECT_EQ(stream.GetData()[0], 0x44);
    EXPECT_EQ(stream.readDword(), 0x11223344u);
    EXPECT_EQ(stream.readWord(), 0x5566);
    EXPECT_EQ(stream.readByte(), 0x77);
    EXPECT_EQ(stream.readFloat(), 1.5F);
    EXPECT_EQ(stream.readDouble(), -2.25);
    const uint32_t end = stream.GetReadPosition();
    // The buffer has 4096 bytes, but only 19 were written: nothing past them is handed out.
    EXPECT_EQ(stream.readDword(), 0u);
    EXPECT_EQ(stream.readByte(), 0u);
    EXPECT_EQ(stream.GetReadPosition(), end);
    unsigned char tail[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    stream.readBuffer(tail, 8);
    EXPECT_EQ(tail[0], 1) << "left as it was";

    // Over the caller's bytes, all of them can be read, and none past them.
    unsigned char data[6] = {1, 0, 0, 0, 2, 0};
    MemoryStream over(data, sizeof(data));
    EXPECT_EQ(over.readDword(), 1u);
    EXPECT_EQ(over.readDword(), 0u);
    EXPECT_EQ(over.readWord(), 2u);
    // Storing into it moves the bytes into a buffer of its own; the caller's stay as they were.
    over.storeByte(9);
    EXPECT_NE(over.GetData(), data);
    EXPECT_EQ(over.GetData()[6], 9);
    EXPECT_EQ(data[5], 0);
}

// ---- Cooking meshes into the stream ------------------------------------------------------------

#include "Runtime/Dynamics/MeshCooking.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Tests/Runtime/Dynamics/PhysicsTestFixture.h"

namespace
{
class MeshCookingTest : public PhysicsFixture
{
protected:
    // A mesh over the points with one sub-mesh of the topology.
    static Mesh& NewMesh(const std::vector<Vector3f>& points, const std::vector<uint16_t>& indices, GfxPrimitiveType topology = kPrimitiveTriangles)
    {
        Mesh& mesh = *static_cast<Mesh*>(Object::Produce(ClassID_Mesh, 0, kMemBaseObject, kObjectCreateLocked));
        mesh.Reset();
        mesh.AwakeFromLoad(kDefaultAwakeFromLoad);
        mesh.SetVertices(points.data(), int(points.size()));
        mesh.SetSubMeshCount(1);
        EXPECT_TRUE(mesh.SetIndicesComplex(indices.data(), int(indices.size()), 0, topology, kIndices16Bit));
        return mesh;
    }
    static Matrix4x4f Identity()
    {
        Matrix4x4f m;
        m.SetIdentity();
        return m;
    }
};
} // namespace

TEST_F(MeshCookingTest, MeshesCookWeldedDoubledWhenAloneAndFlippedWhenMirrored)
{
    // A quad with its corners repeated, as split normals would leave it.
    const std::vector<Vector3f> quad = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
    Mesh& mesh = NewMesh(quad, {0, 2, 1, 3, 5, 4});
    auto* welded = static_cast<PhysicsKit::TriangleMesh*>(CreateNxMeshFromQuarnMesh(&mesh, false, Identity(), 0));
    ASSERT_NE(welded, nullptr);
    EXPECT_EQ(welded->getNbVertices(), 4u);
    EXPECT_EQ(welded->getNbTriangles(), 2u);

    Mesh& single = NewMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 2});
    struct Case
    {
        const char* name;
        Vector3f scale;
        int type;
        uint32_t second, third;
    };
    const Case cases[] = {
        {"unscaled", Vector3f(1, 1, 1), 0, 1, 2},
        {"one axis mirrored", Vector3f(-2, 1, 1), kNonUniformScaleTransform | kOddNegativeScaleTransform, 2, 1},
        {"two axes mirrored", Vector3f(-2, -1, 1), kNonUniformScaleTransform, 1, 2},
    };
    for (const Case& c : cases)
    {
        Matrix4x4f scale;
        scale.SetScale(c.scale);
        auto* cooked = static_cast<PhysicsKit::TriangleMesh*>(CreateNxMeshFromQuarnMesh(&single, false, scale, c.type));
        ASSERT_NE(cooked, nullptr) << c.name;
        ASSERT_EQ(cooked->getNbTriangles(), 2u) << c.name << ": one triangle cooks twice";
        const uint32_t* t = cooked->getTriangles();
        EXPECT_EQ(t[1], c.second) << c.name;
        EXPECT_EQ(t[2], c.third) << c.name;
        EXPECT_EQ(t[4], c.second) << c.name;
        EXPECT_FLOAT_EQ(cooked->getVertices()[1].x, c.scale.x) << c.name << ": the scale is baked in";
    }

    // The hull of the quad's points and a point above.
    Mesh& pyramid = NewMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}, {0.5F, 1, 0.5F}}, {0, 1, 2, 1, 3, 2, 0, 4, 1});
    auto* hull = static_cast<PhysicsKit::ConvexMesh*>(CreateNxMeshFromQuarnMesh(&pyramid, true, Identity(), 0));
    ASSERT_NE(hull, nullptr);
    EXPECT_EQ(hull->getNbVertices(), 5u);
}

TEST_F(MeshCookingTest, MeshesThatCannotBeCookedLogWhyAndMakeNoKitMesh)
{
    const std::vector<Vector3f> points = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}};
    Mesh& lines = NewMesh(points, {0, 1, 1, 2}, kPrimitiveLines);
    Mesh& hidden = NewMesh(points, {0, 1, 2});
    hidden.SetIsReadable(false);
    struct Case
    {
        const char* name;
        Mesh* mesh;
        const char* error;
    };
    const Case cases[] = {
        {"lines", &lines, "Failed to extract collision data: non-triangle mesh."},
        {"not readable", &hidden, "CollisionMeshData couldn't be created because the mesh has been marked as non-accessible"},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        EXPECT_EQ(CreateNxMeshFromQuarnMesh(c.mesh, false, Identity(), 0), nullptr) << c.name;
        ASSERT_EQ(log.EntryCount(), 1u) << c.name;
        EXPECT_EQ(log.Entries()[0].message, c.error);
        // The stream comes back all the same, empty, and makes no mesh.
        MemoryStream* stream = CreateNxStreamFromQuarnMesh(*c.mesh, false);
        EXPECT_EQ(stream->GetWrittenSize(), 0u);
        EXPECT_EQ(GetDynamicsSDK()->createTriangleMesh(*stream), nullptr);
        delete stream;
    }
    EXPECT_EQ(GetDynamicsSDK()->getNbTriangleMeshes(), 0u);
}

TEST_F(MeshCookingTest, TheModuleInterfaceMakesAndReleasesTheKitsHeightFields)
{
    IPhysics* physics = GetIPhysics();
    ASSERT_NE(physics, nullptr);
    std::vector<PhysicsKit::HeightFieldSample> samples(4);
    samples[3].height = 7;
    PhysicsKit::HeightFieldDesc desc;
    desc.nbRows = 2;
    desc.nbColumns = 2;
    desc.samples = samples.data();
    PhysicsKit::HeightField* field = physics->CreateNxHeightField(desc);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->getHeight(1, 1), 7.0F);
    EXPECT_EQ(GetDynamicsSDK()->getNbHeightFields(), 1u);
    physics->ReleaseHeightField(*field);
    EXPECT_EQ(GetDynamicsSDK()->getNbHeightFields(), 0u);
}
