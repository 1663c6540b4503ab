// The terrain collider: rays and bodies meet the height map's surface where the terrain draws it,
// the shapes follow the transform's position only, tree capsules are sized from their prefabs, and
// the collider follows its terrain data's messages and its stored form.
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Dynamics/RaycastHit.h"
#include "Runtime/Dynamics/TerrainCollider.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Tests/Runtime/Dynamics/PhysicsTestFixture.h"
#include "Tests/Support/StoredBytes.h"

namespace
{
// Heights read from the height map are local to the terrain, so every expected world value below
// adds this position. All three components are non-zero, so a shape that dropped the offset on one
// axis would miss its expected point.
const Vector3f kTerrainPosition(10, 5, -20);

// Shared scene for the terrain tests. The helpers build terrain data, then trees, then a collider
// on top, in that order, because the collider makes its shapes when the data is assigned and the
// tree helpers only append to lists.
class TerrainColliderTest : public PhysicsFixture
{
protected:
    void SetUp() override
    {
        RegisterClass_TerrainData();
        RegisterClass_TerrainCollider();
        PhysicsFixture::SetUp();
        // Tree capsules are made only while the world plays. Without this the tree tests would
        // find empty shape lists.
        SetIsWorldPlaying(true);
    }
    std::vector<int> ExtraClassIDs() const override { return {ClassID_TerrainData, ClassID_TerrainCollider}; }

    // 65 × 65 samples of a bumpy pattern, 2 × 100 × 2 per sample: 128 × 100 × 128.
    static TerrainData& NewTerrainData()
    {
        TerrainData* data = static_cast<TerrainData*>(Object::Produce(ClassID_TerrainData, 0, kMemBaseObject, kObjectCreateLocked));
        data->SetName("Hills");
        // Samples are stored with z running fastest, so sample (x, z) lies at x * 65 + z. The
        // values stay between 3000 and 13592, well inside int16_t. The modulo term makes
        // neighbouring samples jump, so the corners of a cell are generally not coplanar and the
        // choice of diagonal shows in the height.
        std::vector<int16_t> heights(65 * 65);
        for (int x = 0; x < 65; ++x)
            for (int z = 0; z < 65; ++z)
                heights[size_t(x * 65 + z)] = int16_t(8000 + 3000 * std::sin(0.31 * x) + 2000 * std::cos(0.23 * z) + 37 * ((x * 7 + z * 13) % 17));
        data->GetHeightmap().SetData(2, Vector3f(2, 100, 2), heights);
        return *data;
    }
    static TerrainCollider& NewCollider(TerrainData* data, bool trees = true, const Vector3f& position = kTerrainPosition)
    {
        // The object is activated with no terrain data yet. Assigning the data comes last and
        // builds the shapes, so the tree flag has to be set before it; changing the flag later
        // takes effect only through another Create.
        Quarn::GameObject& gameObject = NewInactive("Terrain", position);
        TerrainCollider& collider = AddComponentOfClass<TerrainCollider>(gameObject, ClassID_TerrainCollider);
        collider.SetCreateTreeColliders(trees);
        gameObject.Activate();
        collider.SetTerrainData(PPtr<TerrainData>(data));
        return collider;
    }
    // A prefab with a capsule collider (inactive: it makes no shape of its own).
    static Quarn::GameObject& NewTreePrefab(float radius, float height, const Vector3f& center, int layer = 0)
    {
        Quarn::GameObject& prefab = NewInactive("Tree", Vector3f(0, 0, 0));
        prefab.SetLayer(layer);
        CapsuleCollider& capsule = AddComponentOfClass<CapsuleCollider>(prefab, ClassID_CapsuleCollider);
        capsule.SetRadius(radius);
        capsule.SetHeight(height);
        capsule.SetCenter(center);
        return prefab;
    }
    // Position is a fraction of the terrain's size, not world units, and index picks a prototype
    // by the order of the AddPrototype calls. Nothing is checked here, so an index past the
    // prototypes or a negative width scale goes in as given. Existing shapes are not rebuilt.
    static void AddTree(TerrainData& data, const Vector3f& position, int index, float widthScale = 1, float heightScale = 1)
    {
        TreeInstance tree;
        tree.position = position;
        tree.index = index;
        tree.widthScale = widthScale;
        tree.heightScale = heightScale;
        data.GetTreeDatabase().GetInstances().push_back(tree);
    }
    static void AddPrototype(TerrainData& data, Quarn::GameObject* prefab)
    {
        TreePrototype prototype;
        prototype.prefab = PPtr<Quarn::GameObject>(prefab);
        data.GetTreeDatabase().GetTreePrototypes().push_back(prototype);
    }
    // What a straight-down ray from high above hits (null for nothing).
    Collider* CastDown(float x, float z, RaycastHit& hit)
    {
        // Cleared first so that a miss cannot leave the point or collider of an earlier cast
        // behind.
        hit = RaycastHit();
        // The ray runs from y = 500 down to y = -500, which spans the 100 unit height range at
        // each terrain position used here. The mask -1 lets it hit any layer.
        if (!m_Manager->Raycast(Ray(Vector3f(x, 500, z), Vector3f(0, -1, 0)), 1000, hit, -1))
            return nullptr;
        return hit.m_Collider;
    }
};
} // namespace

// Compares the physics surface with the height map's own interpolation, so both must cut each cell
// along the same diagonal.
TEST_F(TerrainColliderTest, VerticalRaysHitTheSurfaceTheHeightMapInterpolates)
{
    TerrainData& data = NewTerrainData();
    TerrainCollider& collider = NewCollider(&data);
    ASSERT_NE(nullptr, collider.GetShape());
    const Heightmap& map = data.GetHeightmap();
    // Sample units (x along rows, z along columns); each cell splits from (x, z) to (x + 1, z + 1).
    const struct
    {
        // The cases cover both triangles of a cell. At (33.8, 12.3) the offsets in the cell are
        // 0.8 and 0.3, so the height comes from the corners (33, 12), (34, 12) and (34, 13). At
        // (33.3, 12.8) the third corner is (33, 13) instead of (34, 12).
        const char* what;
        float x, z;
    } cases[] = {
        {"a sample", 17, 40},       {"another sample", 0, 0},  {"a cell centre", 20.5f, 9.5f}, {"dx > dz", 33.8f, 12.3f},
        {"dx < dz", 33.3f, 12.8f},  {"dx > dz elsewhere", 5.9f, 50.05f}, {"dx < dz elsewhere", 61.1f, 2.75f},
        {"near the far corner", 63.9f, 63.95f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // One sample is two units, so x = 33.8 lies 67.6 from the terrain's corner, at world x =
        // 77.6.
        const float worldX = kTerrainPosition.x + 2 * c.x, worldZ = kTerrainPosition.z + 2 * c.z;
        RaycastHit hit;
        ASSERT_EQ(&collider, CastDown(worldX, worldZ, hit));
        // 65 samples enclose 64 cells, so the normalised coordinate divides by 64; dividing by 65
        // would drift further off towards the far edge.
        EXPECT_NEAR(map.GetInterpolatedHeight(c.x / 64, c.z / 64) + kTerrainPosition.y, hit.m_Point.y, 1e-3f);
    }
    RaycastHit hit;
    EXPECT_EQ(&collider, CastDown(kTerrainPosition.x + 127.99f, kTerrainPosition.z + 127.99f, hit)) << "the far corner";
    EXPECT_NEAR(map.GetInterpolatedHeight(127.99f / 128, 127.99f / 128) + kTerrainPosition.y, hit.m_Point.y, 1e-3f);
    EXPECT_EQ(nullptr, CastDown(kTerrainPosition.x - 0.5f, kTerrainPosition.z + 64, hit)) << "beside the terrain";
    EXPECT_EQ(nullptr, CastDown(kTerrainPosition.x + 64, kTerrainPosition.z + 128.5f, hit)) << "beyond its far edge";
}

TEST_F(TerrainColliderTest, TheShapeFollowsTheTransformsPositionOnlyAndCarriesItsMaterials)
{
    TerrainData& data = NewTerrainData();
    TerrainCollider& collider = NewCollider(&data);
    ASSERT_NE(nullptr, collider.GetShape());
    EXPECT_EQ(PhysicsKit::kMeshSmoothSphereCollisions, collider.GetShape()->getMeshFlags());
    EXPECT_FALSE(collider.SupportsMaterial());
    const Heightmap& map = data.GetHeightmap();
    const float expected = map.GetInterpolatedHeight(20.5f / 64, 9.5f / 64);

    Transform& transform = TransformOf(collider);
    transform.SetPosition(Vector3f(-40, 20, 30));
    // A turn of one radian about the y axis, since a quaternion holds the sine and cosine of half
    // the angle.
    transform.SetRotation(Quaternionf(0, std::sin(0.5f), 0, std::cos(0.5f)));
    transform.SetLocalScale(Vector3f(3, 0.5f, 2));
    RaycastHit hit;
    // The local point (41, 19) is sample (20.5, 9.5) at two units each, the same one expected was
    // read from. If the scale or the rotation reached the shape, another part of the surface would
    // lie under this ray.
    ASSERT_EQ(&collider, CastDown(-40 + 41, 30 + 19, hit)) << "moved, neither turned nor scaled";
    EXPECT_NEAR(expected + 20, hit.m_Point.y, 1e-3f);
    // The terrain now starts at z = 30, while this ray comes down at z = -1.
    EXPECT_EQ(nullptr, CastDown(kTerrainPosition.x + 41, kTerrainPosition.z + 19, hit)) << "gone from the old place";
    const PhysicsKit::Pose pose = collider.GetShape()->getGlobalPose();
    EXPECT_EQ(0.0f, pose.orientation.y);
    EXPECT_EQ(1.0f, pose.orientation.w);

    // The ground's material is the height map's default one, also past the samples' seven bits.
    EXPECT_EQ(0, collider.GetShape()->getMaterial());
    PhysicMaterial* material = nullptr;
    // Goes on making materials until one has an index of at least 133. This ends only because each
    // woken material keeps its index, pushing later ones higher. Cut to seven bits, 133 would read
    // as 5, so a truncated index cannot pass the check below.
    do
    {
        material = static_cast<PhysicMaterial*>(Object::Produce(ClassID_PhysicMaterial, 0, kMemBaseObject, kObjectCreateLocked));
        material->Reset();
        material->AwakeFromLoad(kDefaultAwakeFromLoad);
    } while (material->GetMaterialIndex() < 128 + 5);
    data.GetHeightmap().SetDefaultPhysicMaterial(PPtr<PhysicMaterial>(material));
    // The shape already exists with the old material. The new default is expected on it only after
    // the height map's physics data is cleaned up and the collider is created again, in this
    // order.
    data.GetHeightmap().CleanupNx();
    collider.Create(nullptr);
    ASSERT_NE(nullptr, collider.GetShape());
    EXPECT_EQ(material->GetMaterialIndex(), collider.GetShape()->getMaterial());
}

TEST_F(TerrainColliderTest, ABoxDroppedOnAGentleSlopeComesToRestOnTheSurface)
{
    // A plane rising 1 in 20 along x: 128 × 100 × 128 units, 64 samples a side.
    TerrainData& data = *static_cast<TerrainData*>(Object::Produce(ClassID_TerrainData, 0, kMemBaseObject, kObjectCreateLocked));
    std::vector<int16_t> heights(65 * 65);
    // The full height of 100 corresponds to 32766, and a sample at x lies 2 * x units along with a
    // rise of 0.05 per unit. At x = 32 that is a height of 3.2. Rounding to a whole step shifts
    // the surface by at most about 0.0015, far below the tolerance used at the end.
    for (int x = 0; x < 65; ++x)
        for (int z = 0; z < 65; ++z)
            heights[size_t(x * 65 + z)] = int16_t(std::lround(32766.0 * 0.1 * 2 * x / 100.0 / 2.0));
    data.GetHeightmap().SetData(2, Vector3f(2, 100, 2), heights);
    NewCollider(&data);

    // Half a unit of fall: the slope's height at the middle is 3.2 above the terrain's base.
    Quarn::GameObject& boxObject = NewInactive("Box", Vector3f(kTerrainPosition.x + 64, kTerrainPosition.y + 3.2f + 1, kTerrainPosition.z + 64));
    AddBox(boxObject, Vector3f(1, 1, 1));
    Rigidbody& body = AddBody(boxObject);
    boxObject.Activate();
    RunSteps(300);
    const Vector3f p = TransformOf(body).GetPosition();
    // The ground is sampled where the box ended up, not where it was dropped, so a little sliding
    // down the slope does not spoil the comparison.
    const float ground = data.GetHeightmap().GetInterpolatedHeight((p.x - kTerrainPosition.x) / 128, (p.z - kTerrainPosition.z) / 128) +
                         kTerrainPosition.y;
    // Resting on a slope of 1/20: the centre stands half a side (over the cosine) above the ground.
    EXPECT_NEAR(ground + 0.5f / std::cos(std::atan(0.05f)), p.y, 0.03f);
    EXPECT_LT(Magnitude(body.GetVelocity()), 0.05f) << "at rest";
}

// A capsule's radius is the prefab's radius times the absolute width scale. Its height is the
// prefab's height times the height scale, less two radii and never under 1e-5. The centre is
// scaled with the signed width, so a negative width mirrors it in x and z.
TEST_F(TerrainColliderTest, TreeCapsulesAreSizedFromTheirPrefabsAndStandUpright)
{
    TerrainData& data = NewTerrainData();
    Quarn::GameObject& fir = NewTreePrefab(0.5f, 1, Vector3f(0.25f, 1, -0.5f), 9);
    Quarn::GameObject& bare = NewInactive("Bare", Vector3f(0, 0, 0));
    Quarn::GameObject& gone = NewTreePrefab(0.5f, 4, Vector3f(0, 0, 0));
    AddPrototype(data, &fir);
    AddPrototype(data, &bare);
    AddPrototype(data, &gone);
    // Destroyed after it was registered, so the prototype keeps its slot but its reference no
    // longer finds a prefab.
    DestroyObjectHighLevel(&gone);
    AddTree(data, Vector3f(0.25f, 0.5f, 0.75f), 0);              // height 1, radius 0.5: 1e-5 apart
    // Radius 0.5 * 2 = 1 and height 1 * 3 - 2 * 1 = 1. The centre (0.25, 1, -0.5) becomes (-0.5,
    // 3, 1).
    AddTree(data, Vector3f(0.5f, 0.25f, 0.5f), 0, -2, 3);         // mirrored centre, radius 1, height 3 - 2
    AddTree(data, Vector3f(0.75f, 0.5f, 0.25f), 1);               // no capsule collider
    AddTree(data, Vector3f(0.5f, 0.5f, 0.25f), 2);                // missing prefab
    AddTree(data, Vector3f(0.125f, 0.5f, 0.125f), 5);             // past the prototypes: skipped
    AddTree(data, Vector3f(0.5f, 0.1f, 0.9f), 0, 4, 0.25f);       // radius 2, height max(1e-5, 0.25 - 4)

    LogCapture log;
    TerrainCollider& collider = NewCollider(&data);
    // Trees without a usable prefab are passed over silently.
    EXPECT_TRUE(log.Messages().empty());
    const std::vector<PhysicsKit::Shape*>& shapes = collider.GetTreeShapes();
    // Six trees less the three skipped ones. The remaining shapes keep the order of the tree list,
    // which the indexed comparison below relies on.
    ASSERT_EQ(3u, shapes.size());
    const Vector3f size(128, 100, 128);
    const struct
    {
        Vector3f position; // normalised
        Vector3f offset;   // the centre, scaled
        float radius, height;
    } expected[] = {
        {Vector3f(0.25f, 0.5f, 0.75f), Vector3f(0.25f, 1, -0.5f), 0.5f, 1e-5f},
        {Vector3f(0.5f, 0.25f, 0.5f), Vector3f(-0.5f, 3, 1), 1, 1},
        {Vector3f(0.5f, 0.1f, 0.9f), Vector3f(1, 0.25f, -2), 2, 1e-5f},
    };
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        PhysicsKit::Shape& shape = *shapes[i];
        EXPECT_EQ(PhysicsKit::kShapeCapsule, shape.getType());
        EXPECT_FLOAT_EQ(expected[i].radius, shape.getRadius());
        EXPECT_FLOAT_EQ(expected[i].height, shape.getHeight());
        EXPECT_EQ(9, shape.getGroup()) << "the prefab's layer";
        // The collider is found through the shape, so hits on any capsule report the terrain
        // collider, while the actor itself carries nothing.
        EXPECT_EQ(&collider, shape.getUserData());
        EXPECT_EQ(nullptr, shape.getActor().getUserData()) << "a static actor";
        const PhysicsKit::Pose pose = shape.getGlobalPose();
        const Vector3f& p = expected[i].position;
        // For the first tree this gives (32 + 10 + 0.25, 50 + 5 + 1, 96 - 20 - 0.5) = (42.25, 56,
        // 75.5).
        const Vector3f want = Vector3f(p.x * size.x, p.y * size.y, p.z * size.z) + kTerrainPosition + expected[i].offset;
        EXPECT_NEAR(want.x, pose.position.x, 1e-4f);
        EXPECT_NEAR(want.y, pose.position.y, 1e-4f);
        EXPECT_NEAR(want.z, pose.position.z, 1e-4f);
        EXPECT_EQ(1.0f, pose.orientation.w) << "upright whatever the prefab's direction";
    }
    // A ray across the trees' layer hits the mirrored tree's capsule at its place.
    RaycastHit hit;
    const Vector3f trunk = Vector3f(64, 25, 64) + kTerrainPosition + Vector3f(-0.5f, 3, 1);
    // The trunk's centre is at x = 73.5 and the ray starts ten units before it. With a radius of 1
    // it must enter at 72.5.
    ASSERT_TRUE(m_Manager->Raycast(Ray(trunk + Vector3f(-10, 0, 0), Vector3f(1, 0, 0)), 20, hit, 1 << 9));
    EXPECT_EQ(&collider, hit.m_Collider);
    EXPECT_NEAR(trunk.x - 1, hit.m_Point.x, 1e-3f);

    // Without tree colliders only the height field exists; re-creating releases the capsules.
    const uint32_t actorsWithTrees = GetDynamicsScene()->getNbActors();
    collider.SetCreateTreeColliders(false);
    collider.Create(nullptr);
    EXPECT_TRUE(collider.GetTreeShapes().empty());
    EXPECT_NE(nullptr, collider.GetShape());
    // Each capsule has an actor of its own, so three actors go with the three trees.
    EXPECT_EQ(actorsWithTrees - 3, GetDynamicsScene()->getNbActors());

    // Trees get capsules only while the world plays.
    collider.SetCreateTreeColliders(true);
    SetIsWorldPlaying(false);
    collider.Create(nullptr);
    EXPECT_TRUE(collider.GetTreeShapes().empty());
    SetIsWorldPlaying(true);
    collider.Create(nullptr);
    EXPECT_EQ(3u, collider.GetTreeShapes().size());
}

// Building the capsules is all or nothing: one refused actor also takes away those made before it,
// while the height field stays.
TEST_F(TerrainColliderTest, ARefusedTreeActorLeavesNoCapsulesAndOneError)
{
    TerrainData& data = NewTerrainData();
    AddPrototype(data, &NewTreePrefab(0.5f, 4, Vector3f(0, 0, 0)));
    for (int i = 0; i < 6; ++i)
        AddTree(data, Vector3f(0.1f * float(i + 1), 0.5f, 0.5f), 0);
    // A stored position the kit refuses as the fifth actor's pose.
    data.GetTreeDatabase().GetInstances()[4].position.x = std::numeric_limits<float>::quiet_NaN();
    const uint32_t before = GetDynamicsScene()->getNbActors();

    LogCapture log;
    TerrainCollider& collider = NewCollider(&data);
    int colliderErrors = 0;
    // Only this exact text is counted, so other messages logged along the way do not affect the
    // result.
    for (const CapturedLogEntry& entry : log.Entries())
        if (entry.message == "Could not create tree colliders. Maybe there are more trees than the physics kit can handle?")
        {
            ++colliderErrors;
            EXPECT_EQ(LogType_Error, entry.type);
            // The error is not tied to an object.
            EXPECT_EQ(0, entry.objectInstanceID);
        }
    EXPECT_EQ(1, colliderErrors);
    EXPECT_TRUE(collider.GetTreeShapes().empty());
    ASSERT_NE(nullptr, collider.GetShape());
    // One more actor than before means that none of the four earlier tree actors was left in the
    // scene.
    EXPECT_EQ(before + 1, GetDynamicsScene()->getNbActors()) << "only the height field's actor is left";
}

TEST_F(TerrainColliderTest, MessagesOfTheTerrainDataAndItsWakeUpDriveTheShapes)
{
    TerrainData& data = NewTerrainData();
    AddPrototype(data, &NewTreePrefab(0.5f, 4, Vector3f(0, 0, 0)));
    AddTree(data, Vector3f(0.5f, 0.5f, 0.5f), 0);
    TerrainCollider& collider = NewCollider(&data);
    // UpdateUsers reaches the collider through its game object, which must be registered as a user
    // for the messages below to arrive.
    data.AddUser(&collider.GetGameObject());
    ASSERT_NE(nullptr, collider.GetShape());
    ASSERT_EQ(1u, collider.GetTreeShapes().size());
    const Heightmap& map = data.GetHeightmap();
    ASSERT_EQ(&collider, map.GetColliders().begin()->GetData());

    // Setting the same data does nothing: the very same shape stays.
    PhysicsKit::Shape* shape = collider.GetShape();
    collider.SetTerrainData(PPtr<TerrainData>(&data));
    EXPECT_EQ(shape, collider.GetShape());

    // 257 carries another flag with WillBeDestroyed and is ignored; 256 alone cleans up.
    data.UpdateUsers(TerrainData::ChangedFlags(257));
    EXPECT_NE(nullptr, collider.GetShape());
    data.UpdateUsers(TerrainData::ChangedFlags(256));
    EXPECT_EQ(nullptr, collider.GetShape());
    EXPECT_TRUE(collider.GetTreeShapes().empty());
    EXPECT_TRUE(map.GetColliders().empty());

    // The data's wake-up rebuilds the colliders in its list on the new height field.
    collider.Create(nullptr);
    // Writes the sample directly, so the existing shape still has the old height until the data
    // wakes up. Sample (32, 32) lies 64 units along both axes, right under the ray cast below.
    data.GetHeightmap().GetHeights()[size_t(32 * 65 + 32)] = 32766;
    data.AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_NE(nullptr, collider.GetShape());
    EXPECT_EQ(1u, collider.GetTreeShapes().size());
    // A count of one means the rebuilt shape is the sole holder of the new field.
    EXPECT_EQ(1u, data.GetHeightmap().GetNxHeightField()->getReferenceCount()) << "the shape stands on the new field";
    RaycastHit hit;
    ASSERT_EQ(&collider, CastDown(kTerrainPosition.x + 64, kTerrainPosition.z + 64, hit));
    // A sample of 32766 is the full height of 100, plus the terrain's base at 5.
    EXPECT_NEAR(105.0f, hit.m_Point.y, 1e-3f);

    // No data, or a height map without samples: no shape and nothing logged.
    LogCapture log;
    collider.SetTerrainData(PPtr<TerrainData>());
    EXPECT_EQ(nullptr, collider.GetShape());
    // Freshly produced data that never had SetData called on its height map, so it holds no
    // samples.
    TerrainData& empty = *static_cast<TerrainData*>(Object::Produce(ClassID_TerrainData, 0, kMemBaseObject, kObjectCreateLocked));
    collider.SetTerrainData(PPtr<TerrainData>(&empty));
    EXPECT_EQ(nullptr, collider.GetShape());
    EXPECT_TRUE(log.Messages().empty());

    // A destroyed collider leaves the height map's list.
    collider.SetTerrainData(PPtr<TerrainData>(&data));
    // Makes sure the collider is on the list first; otherwise the check after the destruction
    // would pass without proving anything.
    ASSERT_FALSE(map.GetColliders().empty());
    DestroyObjectHighLevel(&collider);
    EXPECT_TRUE(map.GetColliders().empty());
}

// Compares every byte and the total length, so a field added, dropped or moved changes the result.
TEST_F(TerrainColliderTest, StoredFormAfterTheColliderFieldsIsAlignedReferenceAndOneByte)
{
    TerrainData& data = NewTerrainData();
    TerrainCollider& collider = NewCollider(&data, false);
    const dynamic_array<uint8_t> bytes = WrittenBytes(collider);
    StoredBytes expected;
    // An object reference is written as two integers, here the instance ID followed by zero.
    expected.Int32(collider.GetGameObject().GetInstanceID()).Int32(0); // m_GameObject
    // The two flags fill only part of an aligned block, so padding follows before the next
    // reference. No material reference is written, in line with SupportsMaterial being false.
    expected.Byte(0).Byte(1).Align();                                   // m_IsTrigger, m_Enabled (no material)
    expected.Int32(data.GetInstanceID()).Int32(0);                      // m_TerrainData
    // Zero because the collider was made with trees turned off. No padding follows, so the data
    // ends right after this byte.
    expected.Byte(0);                                                   // m_CreateTreeColliders, nothing after
    EXPECT_EQ(std::vector<uint8_t>(expected.Bytes().begin(), expected.Bytes().end()), std::vector<uint8_t>(bytes.begin(), bytes.end()));
}
