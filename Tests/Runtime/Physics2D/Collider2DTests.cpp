// Colliders as loaded and built: sanitised sizes, refused boxes, scaled circles, welded edge points,
// the body frame they are placed in, two-sided edges, materials at contacts and layer refiltering.

#include "Tests/Runtime/Physics2D/Physics2DTestFixture.h"

#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/LodMeshFilter.h"
#include "Runtime/Filters/Mesh/SpriteRenderer.h"
#include "Runtime/Graphics/SpriteFrame.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Runtime/Serialize/TransferUtility.h"

namespace
{
// Adds nothing to the shared fixture but a suite name of its own for the tests below.
class Collider2DTest : public Physics2DFixture
{
};

// Reads the object back from its own bytes with the floats at the end replaced, then checks and
// wakes it as loading does.
void LoadWithTrailingFloats(Object& object, std::initializer_list<float> values)
{
    // Going through the bytes avoids the setters, so values they might refuse still reach the
    // loading checks. The fields to replace must be the last ones stored, each a 4-byte float, and
    // the values must be given in stored order.
    dynamic_array<uint8_t> bytes;
    WriteObjectToVector(object, &bytes);
    std::memcpy(bytes.data() + bytes.size() - values.size() * 4, values.begin(), values.size() * 4);
    ReadObjectFromVector(&object, bytes);
    // The check has to come before the wake-up, because waking builds the shape and must see the
    // corrected values.
    object.CheckConsistency();
    object.AwakeFromLoad(kDefaultAwakeFromLoad);
}

// Collects the surface normal of each fixture a ray meets.
struct RayHits : b2RayCastCallback
{
    float ReportFixture(b2Fixture*, const b2Vec2&, const b2Vec2& normal, float) override
    {
        normals.push_back(normal);
        // Returning 1 leaves the ray at full length, so Box2D goes on to report other fixtures it
        // crosses. They arrive in no promised order, so the first entry need not be the nearest
        // hit.
        return 1.0F;
    }
    std::vector<b2Vec2> normals;
};
} // namespace

TEST_F(Collider2DTest, BoxSizesLoadSanitisedAndAWeldedBoxIsRefused)
{
    BoxCollider2D& box = AddBox(NewObject(Vector3f(0, 0, 0)));
    ASSERT_EQ(box.GetFixtures().size(), 1u);
    // m_Size then m_Center close the stored form.
    LoadWithTrailingFloats(box, {0.0F, 5.0F, 0.0F, 0.0F});
    // A zero width is raised to 0.0001 and the valid height is kept. At that width the left and
    // right corners count as the same points, so no polygon is left to build; the collider records
    // the refusal and holds no fixture.
    EXPECT_EQ(box.GetSize().x, 0.0001F);
    EXPECT_EQ(box.GetSize().y, 5.0F);
    EXPECT_TRUE(box.GetFixtures().empty());
    EXPECT_EQ(box.GetShapeState(), Collider2D::kShapeRefused);

    LoadWithTrailingFloats(box, {std::nanf(""), 5.0F, INFINITY, 1.0F});
    // A value that is not finite discards the whole vector: the height returns to 1 although 5 was
    // valid, and the infinite centre goes back to 0. The box then builds again, so an earlier
    // refusal does not stick.
    EXPECT_EQ(box.GetSize().x, 1.0F);
    EXPECT_EQ(box.GetSize().y, 1.0F);
    EXPECT_EQ(box.GetCenter().x, 0.0F);
    ASSERT_EQ(box.GetFixtures().size(), 1u);
    EXPECT_EQ(box.GetShapeState(), Collider2D::kShapeBuilt);
}

TEST_F(Collider2DTest, CircleRadiusFollowsTheLargerLossyScale)
{
    Quarn::GameObject& object = NewObject(Vector3f(1, 1, 0));
    // The scale is mirrored as well as uneven. Its sign is ignored and the larger magnitude wins,
    // giving a radius of 2 x 3 = 6.
    object.GetComponentTransform().SetLocalScale(Vector3f(-3, 1, 1));
    CircleCollider2D& circle = AddCircle(object, 2.0F);
    ASSERT_EQ(circle.GetFixtures().size(), 1u);
    EXPECT_FLOAT_EQ(circle.GetFixtures()[0]->GetShape()->m_radius, 6.0F);
    EXPECT_EQ(circle.GetRigidbody(), nullptr);
    // Without a rigidbody above it the collider still needs a Box2D body to hold its fixture, and
    // the shared ground body serves for that.
    EXPECT_EQ(circle.GetFixtures()[0]->GetBody(), GetPhysicsGroundBody2D());
    // The centre is at x = 1, so the circle reaches x = 7. The two points lie half a unit on
    // either side of that rim.
    EXPECT_TRUE(circle.OverlapPoint(Vector2f(6.5F, 1)));
    EXPECT_FALSE(circle.OverlapPoint(Vector2f(7.5F, 1)));
}

TEST_F(Collider2DTest, EdgePointsTooCloseAreDroppedAndShortLinesRefused)
{
    EdgeCollider2D& edge = AddComponentOfClass<EdgeCollider2D>(NewObject(Vector3f(0, 0, 0)), ClassID_EdgeCollider2D);
    const Vector2f points[] = {Vector2f(0, 0), Vector2f(0.001F, 0), Vector2f(1, 0)};
    ASSERT_TRUE(edge.SetPoints(points, 3));
    ASSERT_EQ(edge.GetFixtures().size(), 2u) << "one chain each way";
    // The point at 0.001 merges with the one at 0, leaving two vertices in each chain. The points
    // as set are kept apart from this: GetPoints still returns all three further down.
    for (b2Fixture* fixture : edge.GetFixtures())
        EXPECT_EQ(static_cast<b2ChainShape*>(fixture->GetShape())->m_count, 2);
    // The point lies exactly on the line, but a chain has no area, so nothing can overlap it.
    EXPECT_FALSE(edge.OverlapPoint(Vector2f(0.5F, 0)));

    // A single point is turned down by the setter itself, and both the stored points and the
    // fixtures stay as they were.
    EXPECT_FALSE(edge.SetPoints(points, 1));
    EXPECT_EQ(edge.GetPoints().size(), 3u);
    EXPECT_EQ(edge.GetFixtures().size(), 2u);
    const Vector2f welded[] = {Vector2f(0, 0), Vector2f(0.001F, 0)};
    // Two points are enough for the setter, so it accepts and stores them. Only the build finds
    // that they merge into one, so the old fixtures go and the state reads refused, unlike the
    // rejected call above.
    ASSERT_TRUE(edge.SetPoints(welded, 2));
    EXPECT_TRUE(edge.GetFixtures().empty());
    EXPECT_EQ(edge.GetShapeState(), Collider2D::kShapeRefused);
}

TEST_F(Collider2DTest, AColliderUnderABodyIsInItsFrameAndMovesToTheGroundWhenReparented)
{
    Quarn::GameObject& parent = NewObject(Vector3f(2, 3, 0));
    // A turn of 0.5 radians about z, written as the sine and cosine of half the angle.
    parent.GetComponentTransform().SetRotation(Quaternionf(0, 0, std::sin(0.25F), std::cos(0.25F)));
    Rigidbody2D& body = AddBody(parent);
    Quarn::GameObject& child = NewObject(Vector3f(0, 0, 0), &parent.GetComponentTransform());
    child.GetComponentTransform().SetLocalPosition(Vector3f(1, 0, 0));
    CircleCollider2D& circle = AddCircle(child);
    ASSERT_EQ(circle.GetRigidbody(), &body);
    // The fixture's centre is held in the body's frame, so it must equal the child's local (1, 0).
    // Leaving the turn in would give about (0.88, 0.48).
    const b2Vec2 centre = static_cast<b2CircleShape*>(circle.GetFixtures()[0]->GetShape())->m_p;
    EXPECT_NEAR(centre.x, 1.0F, 1e-5F) << "the parent's turn is taken out";
    EXPECT_NEAR(centre.y, 0.0F, 1e-5F);

    Quarn::GameObject& other = NewObject(Vector3f(10, 0, 0));
    // No simulation step follows, so the change of parent must itself rebuild the fixture on its
    // new body.
    child.GetComponentTransform().SetParent(&other.GetComponentTransform());
    ASSERT_EQ(circle.GetFixtures().size(), 1u);
    EXPECT_EQ(circle.GetFixtures()[0]->GetBody(), GetPhysicsGroundBody2D());
    EXPECT_EQ(circle.GetRigidbody(), nullptr);
    // Read after the change of parent, so the comparison holds wherever the child ended up. On the
    // ground body the fixture's centre is the world position.
    const Vector3f world = child.GetComponentTransform().GetPosition();
    const b2Vec2 placed = static_cast<b2CircleShape*>(circle.GetFixtures()[0]->GetShape())->m_p;
    EXPECT_NEAR(placed.x, world.x, 1e-5F);
    EXPECT_NEAR(placed.y, world.y, 1e-5F);
}

TEST_F(Collider2DTest, AnEdgeIsSolidFromBothSides)
{
    Quarn::GameObject& edgeObject = NewObject(Vector3f(0, 0, 0));
    EdgeCollider2D& edge = AddComponentOfClass<EdgeCollider2D>(edgeObject, ClassID_EdgeCollider2D);
    const Vector2f points[] = {Vector2f(-5, 0), Vector2f(0, 0), Vector2f(5, 0)};
    edge.SetPoints(points, 3);
    for (float from : {3.0F, -3.0F})
    {
        // The ray runs at x = 0.5, clear of the vertex at 0 where two segments meet, and its hit
        // normal must point back to the side the ray came from.
        RayHits hits;
        GetPhysics2DWorld()->RayCast(&hits, b2Vec2(0.5F, from), b2Vec2(0.5F, -from));
        ASSERT_FALSE(hits.normals.empty()) << "from y " << from;
        EXPECT_EQ(hits.normals[0].y, from > 0 ? 1.0F : -1.0F);
    }

    // This circle comes down right on the vertex shared by the two segments, so the joint is
    // tested along with the upper side. The other is 2 units away in x, far enough that the two
    // never touch.
    Rigidbody2D& dropped = AddBody(NewObject(Vector3f(0, 2, 0)));
    AddCircle(dropped.GetGameObject());
    Rigidbody2D& thrown = AddBody(NewObject(Vector3f(2, -2, 0)));
    AddCircle(thrown.GetGameObject());
    // Fast enough to reach the line from below within a few steps, so this also tests that the
    // circle does not tunnel through.
    thrown.SetVelocity(Vector2f(0, 30));
    RunSteps(100);
    // The resting height is the circle's radius. The tolerance covers the small overlap Box2D
    // leaves between touching shapes.
    EXPECT_NEAR(dropped.GetBody()->GetPosition().y, 0.5F, 0.03F) << "rests on the line";
    EXPECT_LT(thrown.GetBody()->GetPosition().y, 0.0F) << "never passes up through it";
}

TEST_F(Collider2DTest, MaterialsLoadClampedAndCombineAtContacts)
{
    PhysicsMaterial2D& loaded = *static_cast<PhysicsMaterial2D*>(Object::Produce(ClassID_PhysicsMaterial2D, 0, kMemBaseObject, kObjectCreateLocked));
    loaded.Reset();
    // Friction and bounciness end the stored form in that order. The negative friction is raised
    // to 0 and the bounciness is cut to its upper limit of 100000.
    LoadWithTrailingFloats(loaded, {-1.0F, 250000.0F});
    EXPECT_EQ(loaded.GetFriction(), 0.0F);
    EXPECT_EQ(loaded.GetBounciness(), 100000.0F);

    struct Case
    {
        float frictionA, bounceA, frictionB, bounceB;
        bool withMaterials;
        float friction, restitution;
    };
    // Friction combines as the root of the product, sqrt(0.4 x 0.9) = 0.6, and bounciness as the
    // larger of the two, 0.5. Without materials both sides use the defaults, so friction is
    // sqrt(0.4 x 0.4) = 0.4.
    const Case cases[] = {{0.4F, 0.0F, 0.9F, 0.5F, true, 0.6F, 0.5F}, {0, 0, 0, 0, false, 0.4F, 0.0F}};
    for (const Case& c : cases)
    {
        Quarn::GameObject& groundObject = NewObject(Vector3f(0, 0, 0));
        BoxCollider2D& ground = AddBox(groundObject, Vector2f(10, 1));
        // The ground's top is at 0.5 and the box's bottom at 0.49, so they already overlap and the
        // first step creates the contact.
        Quarn::GameObject& boxObject = NewObject(Vector3f(0, 0.99F, 0));
        AddBody(boxObject);
        BoxCollider2D& box = AddBox(boxObject);
        if (c.withMaterials)
        {
            PhysicsMaterial2D* materials[2];
            const float values[2][2] = {{c.frictionA, c.bounceA}, {c.frictionB, c.bounceB}};
            for (int i = 0; i < 2; ++i)
            {
                materials[i] = static_cast<PhysicsMaterial2D*>(Object::Produce(ClassID_PhysicsMaterial2D, 0, kMemBaseObject, kObjectCreateLocked));
                materials[i]->Reset();
                materials[i]->SetFriction(values[i][0]);
                materials[i]->SetBounciness(values[i][1]);
            }
            ground.SetMaterial(materials[0]);
            box.SetMaterial(materials[1]);
            // Box2D mixes friction and restitution when it creates a contact, so the fixtures must
            // carry the new materials before the step below.
            ground.RecreateCollider(false, nullptr);
            box.RecreateCollider(false, nullptr);
        }
        RunSteps(1);
        b2ContactEdge* contact = box.GetFixtures()[0]->GetBody()->GetContactList();
        ASSERT_NE(contact, nullptr);
        EXPECT_NEAR(contact->contact->GetFriction(), c.friction, 1e-6F);
        EXPECT_EQ(contact->contact->GetRestitution(), c.restitution);
        // Both objects go before the next case puts its own pair in the same place; otherwise the
        // contact list could hold a contact with the old ones.
        DestroyObjectHighLevel(&groundObject);
        DestroyObjectHighLevel(&boxObject);
    }
}

TEST_F(Collider2DTest, ALayerChangeRefiltersEveryFixtureOfTheCollider)
{
    Quarn::GameObject& edgeObject = NewObject(Vector3f(0, 0, 0));
    EdgeCollider2D& edge = AddComponentOfClass<EdgeCollider2D>(edgeObject, ClassID_EdgeCollider2D);
    const Vector2f points[] = {Vector2f(-5, 0), Vector2f(5, 0)};
    edge.SetPoints(points, 2);
    Rigidbody2D& ball = AddBody(NewObject(Vector3f(0, 0.5F, 0)));
    AddCircle(ball.GetGameObject());
    RunSteps(2);
    ASSERT_EQ(edge.GetFixtures().size(), 2u);
    // Counts the contacts of the whole world, so the edge and the ball must be the only things in
    // it.
    auto contacts = [&] {
        int count = 0;
        for (b2Contact* contact = GetPhysics2DWorld()->GetContactList(); contact != nullptr; contact = contact->GetNext())
            ++count;
        return count;
    };
    ASSERT_EQ(contacts(), 2) << "one per chain";
    // The mask is changed while the edge is still on its old layer, so it is the move to layer 7
    // that has to refilter the fixtures. If just the first chain were refiltered, one contact
    // would remain.
    m_Settings->SetLayerCollisionMask(7, 0);
    edgeObject.SetLayer(7);
    RunSteps(1);
    EXPECT_EQ(contacts(), 0);
}

namespace
{
TEST_F(Collider2DTest, ResetGivesEachColliderAndTheMaterialTheirDefaults)
{
    PhysicsMaterial2D& material = *static_cast<PhysicsMaterial2D*>(Object::Produce(ClassID_PhysicsMaterial2D, 0, kMemBaseObject, kObjectCreateLocked));
    material.SetFriction(3.0F);
    material.SetBounciness(2.0F);
    // Both values were moved off their defaults above, so a Reset that did nothing would fail
    // here.
    material.Reset();
    EXPECT_EQ(material.GetFriction(), 0.4F);
    EXPECT_EQ(material.GetBounciness(), 0.0F);

    // Every field away from its default first, so that Reset has to put each one back.
    Quarn::GameObject& gameObject = NewObject(Vector3f(0, 0, 0));
    BoxCollider2D& box = AddComponentOfClass<BoxCollider2D>(gameObject, ClassID_BoxCollider2D);
    CircleCollider2D& circle = AddComponentOfClass<CircleCollider2D>(gameObject, ClassID_CircleCollider2D);
    EdgeCollider2D& edge = AddComponentOfClass<EdgeCollider2D>(gameObject, ClassID_EdgeCollider2D);
    const Vector2f points[] = {Vector2f(0, 0), Vector2f(3, 1), Vector2f(4, 4)};
    box.SetSize(Vector2f(3, 4));
    box.SetCenter(Vector2f(1, 2));
    circle.SetRadius(2.0F);
    circle.SetCenter(Vector2f(-1, 3));
    edge.SetPoints(points, std::size(points));
    Collider2D* colliders[] = {&box, &circle, &edge};
    for (Collider2D* collider : colliders)
    {
        collider->SetMaterial(&material);
        // Material and trigger flag are common to the three collider types, so the loop sets and
        // later checks them through the base class. The shapes differ by type and are compared in
        // the table.
        collider->SetIsTrigger(true);
        collider->Reset();
    }
    // The comparisons are evaluated here, after the resets, and the text beside each names the
    // default that failed.
    const struct
    {
        const char* what;
        bool holds;
    } rows[] = {
        {"box size (1, 1)", box.GetSize() == Vector2f(1, 1)},
        {"box centre (0, 0)", box.GetCenter() == Vector2f(0, 0)},
        {"circle radius 0.5", circle.GetRadius() == 0.5F},
        {"circle centre (0, 0)", circle.GetCenter() == Vector2f(0, 0)},
        {"edge points (-0.5, 0) and (0.5, 0)", edge.GetPoints() == std::vector<Vector2f>{Vector2f(-0.5F, 0), Vector2f(0.5F, 0)}},
    };
    for (const auto& r : rows)
        EXPECT_TRUE(r.holds) << r.what;
    for (Collider2D* collider : colliders)
    {
        // An instance ID of 0 is a null reference, so the collider has let go of the material.
        EXPECT_EQ(collider->GetMaterial().GetInstanceID(), 0) << collider->GetClassName();
        EXPECT_FALSE(collider->GetIsTrigger()) << collider->GetClassName();
    }
}

TEST_F(Collider2DTest, SmartResetFitsTheCollidersToTheLocalBoundsOfTheSpriteOrMesh)
{
    // A 200 x 100 pixel sprite with its pivot at the bottom-left corner: bounds (0..2, 0..1).
    Sprite& sprite = *CreateObjectFromCode<Sprite>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    sprite.Initialize(nullptr, Rectf(0, 0, 200, 100), Vector2f(0, 0), 100, 0, kSpriteMeshTypeFullRect, Vector4f());
    // The object stands away from the origin on purpose: had the colliders been fitted to world
    // bounds, their centres would be off by 5 in x.
    Quarn::GameObject& spriteObject = NewObject(Vector3f(5, 0, 0));
    AddComponentOfClass<SpriteRenderer>(spriteObject, ClassID_SpriteRenderer).SetSprite(PPtr<Sprite>(&sprite));

    BoxCollider2D& box = AddComponentOfClass<BoxCollider2D>(spriteObject, ClassID_BoxCollider2D);
    box.SmartReset();
    // At 100 pixels per unit the sprite measures 2 x 1, and with the pivot in its corner the
    // middle is at (1, 0.5).
    EXPECT_EQ(box.GetSize(), Vector2f(2, 1));
    EXPECT_EQ(box.GetCenter(), Vector2f(1, 0.5F));
    CircleCollider2D& circle = AddComponentOfClass<CircleCollider2D>(spriteObject, ClassID_CircleCollider2D);
    circle.SmartReset();
    // The radius is half the longer side, 2 / 2 = 1, so the circle reaches above and below the
    // sprite.
    EXPECT_EQ(circle.GetRadius(), 1.0F);
    EXPECT_EQ(circle.GetCenter(), Vector2f(1, 0.5F));
    EdgeCollider2D& edge = AddComponentOfClass<EdgeCollider2D>(spriteObject, ClassID_EdgeCollider2D);
    edge.SmartReset();
    // The edge runs across the full width at half the height.
    EXPECT_EQ(edge.GetPoints(), (std::vector<Vector2f>{Vector2f(0, 0.5F), Vector2f(2, 0.5F)}));

    // A mesh with no width leaves the edge its default pair; no bounds at all leave the box its defaults.
    Quarn::GameObject& meshObject = NewObject(Vector3f(0, 0, 0));
    Mesh& thin = *CreateObjectFromCode<Mesh>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    // The bounds are given as centre and half size, so this mesh is 2 high and has no width. A
    // fitted edge would have both ends at (3, 3), which is why the default pair is used, and it is
    // not moved to the mesh's centre.
    thin.SetBounds(AABB(Vector3f(3, 3, 0), Vector3f(0, 1, 0)));
    AddComponentOfClass<MeshFilter>(meshObject, ClassID_MeshFilter).SetSharedMesh(PPtr<Mesh>(&thin));
    EdgeCollider2D& thinEdge = AddComponentOfClass<EdgeCollider2D>(meshObject, ClassID_EdgeCollider2D);
    thinEdge.SmartReset();
    EXPECT_EQ(thinEdge.GetPoints(), (std::vector<Vector2f>{Vector2f(-0.5F, 0), Vector2f(0.5F, 0)}));
    // This object has neither a sprite nor a mesh to take bounds from.
    BoxCollider2D& bare = AddComponentOfClass<BoxCollider2D>(NewObject(Vector3f(0, 0, 0)), ClassID_BoxCollider2D);
    bare.SmartReset();
    EXPECT_EQ(bare.GetSize(), Vector2f(1, 1));
    EXPECT_EQ(bare.GetCenter(), Vector2f(0, 0));
}
} // namespace
