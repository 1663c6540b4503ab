// Ray casts, overlap queries and the raycast interface's batches against colliders in the active
// scene.

#include "Tests/Runtime/Dynamics/PhysicsQueriesFixture.h"

#include <limits>

using Quarn::GameObject;

// The setting changes single ray casts only: batches skip the trigger and overlaps find it in both
// rounds.
TEST_F(PhysicsQueriesTest, TriggersAreSeenByRaycastsOnlyWhenTheSettingsSaySo)
{
    for (bool hitTriggers : {true, false})
    {
        m_Manager->SetRaycastsHitTriggers(hitTriggers);
        BoxCollider& trigger = NewStaticBox("Trigger", Vector3f(3, 0, 0));
        trigger.SetIsTrigger(true);
        BoxCollider& wall = NewStaticBox("Wall", Vector3f(6, 0, 0));

        RaycastHit hit;
        // The trigger stands in front of the wall. The near faces are at 3 - 0.5 = 2.5 and 6 - 0.5
        // = 5.5, so the distance also tells which box was hit.
        ASSERT_TRUE(m_Manager->Raycast(Ray(Vector3f(0, 0, 0), Vector3f(1, 0, 0)), 100.0F, hit, -1));
        EXPECT_EQ(hit.m_Collider, hitTriggers ? static_cast<Collider*>(&trigger) : &wall) << hitTriggers;
        EXPECT_NEAR(hit.m_Distance, hitTriggers ? 2.5F : 5.5F, 1e-3F);
        EXPECT_NEAR(hit.m_Point.x, hitTriggers ? 2.5F : 5.5F, 1e-3F);
        EXPECT_NEAR(hit.m_Normal.x, -1.0F, 1e-3F);

        EXPECT_EQ(Batch({{Vector3f(0, 0, 0), Vector3f(10, 0, 0)}}), (std::vector<int>{wall.GetInstanceID()})) << "batches ignore triggers";
        const std::vector<Collider*>& around = m_Manager->OverlapSphere(Vector3f(3, 0, 0), 0.2F, -1);
        EXPECT_EQ(around, (std::vector<Collider*>{&trigger})) << "overlaps include triggers";

        // Removed so that the second round does not meet the boxes of the first in the same
        // places.
        DestroyObjectHighLevel(&trigger.GetGameObject());
        DestroyObjectHighLevel(&wall.GetGameObject());
    }
}

TEST_F(PhysicsQueriesTest, LayerMasksChooseTheColliders)
{
    BoxCollider& near = NewStaticBox("Near", Vector3f(3, 0, 0));
    // Set after activation, so the shape already in the scene has to follow the change of layer.
    near.GetGameObject().SetLayer(4);
    BoxCollider& far = NewStaticBox("Far", Vector3f(6, 0, 0));
    const Ray ray(Vector3f(0, 0, 0), Vector3f(1, 0, 0));
    RaycastHit hit;
    // An empty mask finds nothing in any of the three queries.
    EXPECT_FALSE(m_Manager->Raycast(ray, 100.0F, hit, 0));
    EXPECT_TRUE(m_Manager->RaycastAll(ray, 100.0F, 0).empty());
    EXPECT_TRUE(m_Manager->OverlapSphere(Vector3f(3, 0, 0), 5.0F, 0).empty());
    ASSERT_TRUE(m_Manager->Raycast(ray, 100.0F, hit, 1 << 4));
    EXPECT_EQ(hit.m_Collider, &near);
    // The nearer box lies on the ray but not in the mask, so the ray must go on through it.
    ASSERT_TRUE(m_Manager->Raycast(ray, 100.0F, hit, 1 << 0));
    EXPECT_EQ(hit.m_Collider, &far);
    // The sphere spans x from 3.3 to 5.7 and reaches into both boxes, which end at 3.5 and begin
    // at 5.5. Only the mask leaves the near one out.
    EXPECT_EQ(m_Manager->OverlapSphere(Vector3f(4.5F, 0, 0), 1.2F, 1 << 0), (std::vector<Collider*>{&far}));
}

TEST_F(PhysicsQueriesTest, RaycastAllHitsEveryBoxAndTheNextCallStartsAfresh)
{
    std::vector<Collider*> boxes;
    for (int i = 0; i < 3; ++i)
        boxes.push_back(&NewStaticBox("Box", Vector3f(3.0F * float(i + 1), 0, 0)));
    // Refers to the manager's own vector, not a copy: what is needed from it must be taken before
    // the next call.
    const std::vector<RaycastHit>& hits = m_Manager->RaycastAll(Ray(Vector3f(0, 0, 0), Vector3f(1, 0, 0)), 100.0F, -1);
    ASSERT_EQ(hits.size(), 3u);
    std::vector<Collider*> hitColliders;
    for (const RaycastHit& hit : hits)
        hitColliders.push_back(hit.m_Collider);
    // The hits come in no promised order, so both lists are sorted by address before they are
    // compared.
    std::sort(hitColliders.begin(), hitColliders.end());
    std::sort(boxes.begin(), boxes.end());
    EXPECT_EQ(hitColliders, boxes);

    // Casts away from the boxes, so that the empty result can be seen through the older reference
    // as well.
    EXPECT_TRUE(m_Manager->RaycastAll(Ray(Vector3f(0, 0, 0), Vector3f(-1, 0, 0)), 100.0F, -1).empty());
    EXPECT_TRUE(hits.empty()) << "one vector, emptied by the next call";
}

// An infinite length must be accepted as it is; arithmetic on it could turn the query into one
// that finds nothing.
TEST_F(PhysicsQueriesTest, AnInfiniteDistanceReachesFarAway)
{
    BoxCollider& far = NewStaticBox("Far", Vector3f(50000, 0, 0));
    RaycastHit hit;
    EXPECT_FALSE(m_Manager->Raycast(Ray(Vector3f(0, 0, 0), Vector3f(1, 0, 0)), 100.0F, hit, -1));
    ASSERT_TRUE(m_Manager->Raycast(Ray(Vector3f(0, 0, 0), Vector3f(1, 0, 0)), std::numeric_limits<float>::infinity(), hit, -1));
    EXPECT_EQ(hit.m_Collider, &far);
    // The near face is at 49999.5. Floats of this size are about 0.004 apart, so a finer tolerance
    // than in the other tests would mean little.
    EXPECT_NEAR(hit.m_Distance, 49999.5F, 0.5F);
}

// A collider with a body is reported with the body's id, one without a body with its own id in the
// same field.
TEST_F(PhysicsQueriesTest, TheRaycastInterfaceNamesTheBodyOfTheHitCollider)
{
    GameObject& bodyObject = NewInactive("Body", Vector3f(4, 0, 0));
    BoxCollider& box = AddBox(bodyObject, Vector3f(1, 1, 1));
    Rigidbody& body = AddBody(bodyObject);
    body.SetUseGravity(false);
    bodyObject.Activate();
    BoxCollider& wall = NewStaticBox("Wall", Vector3f(0, 4, 0));

    IRaycast& raycast = *GetRaycastInterface();
    HitInfo hit;
    ASSERT_TRUE(raycast.Raycast(Ray(Vector3f(0, 0, 0), Vector3f(1, 0, 0)), 100.0F, -1, hit));
    EXPECT_EQ(hit.colliderInstanceID, box.GetInstanceID());
    EXPECT_EQ(hit.rigidBodyOrColliderInstanceID, body.GetInstanceID());
    ASSERT_TRUE(raycast.Raycast(Ray(Vector3f(0, 0, 0), Vector3f(0, 1, 0)), 100.0F, -1, hit));
    EXPECT_EQ(hit.rigidBodyOrColliderInstanceID, wall.GetInstanceID());

    // Static only: the body's box is left out.
    EXPECT_EQ(Batch({{Vector3f(0, 0, 0), Vector3f(10, 0, 0)}, {Vector3f(0, 0, 0), Vector3f(0, 10, 0)}}, true),
              (std::vector<int>{-1, wall.GetInstanceID()}));
    // The same ray finds the box once bodies are allowed, so the -1 above came from the static
    // filter and not from a miss.
    EXPECT_EQ(Batch({{Vector3f(0, 0, 0), Vector3f(10, 0, 0)}}, false), (std::vector<int>{box.GetInstanceID()}));
}

// Start and end are equal, so the first ray has no direction to normalise. It must give -1 without
// shifting the result of the ray behind it.
TEST_F(PhysicsQueriesTest, ABatchRayWithoutLengthFindsNothing)
{
    BoxCollider& box = NewStaticBox("Box", Vector3f(0, 0, 0));
    EXPECT_EQ(Batch({{Vector3f(-5, 0, 0), Vector3f(-5, 0, 0)}, {Vector3f(-5, 0, 0), Vector3f(5, 0, 0)}}),
              (std::vector<int>{-1, box.GetInstanceID()}));
}
