// Position snapshots put transforms back (local x and y, local z 0, the rotation) and skip one
// destroyed since; the prefab builder places a clone on a parent's origin at unit scale.

#include <cmath>

#include <gtest/gtest.h>

#include "Platform/Oxbind/Exception.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/Quaternion.h"
#include "Scripts/QuarnEngine/Transform.h"
#include "Scripts/VX/Utilities/PositionsSnapshot.h"
#include "Tests/Scripts/VX/FrameworkScene.h"

namespace
{
using Oxbind::New;
using Oxbind::Ref;
using ScriptGameObject = QuarnEngine::GameObject;
using QuarnEngine::Quaternion;
using ScriptTransform = QuarnEngine::Transform;
using QuarnEngine::Vector3;
using vx::PositionsSnapshot;
using vx::vxPrefabBuilderUtility;
using namespace Oxbind::Literals;

using SnapshotScene = StartedFrameworkScene;

// Captures the pose of some transforms, disturbs them, calls Restore and compares the result; the
// last test clones a prefab under a turned and scaled parent. Objects come from Placed, which
// names a new game object and sets its local position and rotation but leaves the scale alone. A
// snapshot captures when it is constructed, so the order place, capture, disturb, restore matters
// in each test.
Ref<ScriptTransform> Placed(Ref<System::String> name, Vector3 localPosition, Quaternion localRotation)
{
    Ref<ScriptTransform> transform = New<ScriptGameObject>(name)->get_transform();
    transform->set_localPosition(localPosition);
    transform->set_localRotation(localRotation);
    return transform;
}

void ExpectNear(Vector3 actual, Vector3 expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5F);
    EXPECT_NEAR(actual.y, expected.y, 1e-5F);
    EXPECT_NEAR(actual.z, expected.z, 1e-5F);
}

// Equal rotations up to sign.
void ExpectSameRotation(Quaternion actual, Quaternion expected)
{
    // For unit quaternions the dot product is the cosine of half the angle between them, and q and
    // -q are the same rotation, hence the absolute value. A tolerance of 1e-5 lets through a
    // difference of about half a degree.
    EXPECT_NEAR(std::abs(Quaternion::Dot(actual, expected)), 1.0F, 1e-5F);
}

TEST_F(SnapshotScene, RestoresLocalXYWithZeroZAndTheRotationInListOrder)
{
    const Quaternion turned = Quaternion::Euler(10.0F, 20.0F, 30.0F);
    Ref<ScriptTransform> one = Placed("One"_s, Vector3(1.0F, 2.0F, 3.0F), turned);
    // The pose is read here; the changes that follow must not reach the snapshot.
    Ref<PositionsSnapshot> single = New<PositionsSnapshot>(one);
    one->set_localPosition(Vector3(7.0F, 8.0F, 9.0F));
    one->set_localRotation(Quaternion::get_identity());
    single->Restore();
    // The local z comes back as 0, neither the captured 3 nor the disturbed 9.
    ExpectNear(one->get_localPosition(), Vector3(1.0F, 2.0F, 0.0F));
    ExpectSameRotation(one->get_localRotation(), turned);

    Ref<PositionsSnapshot::TransformList> list = New<PositionsSnapshot::TransformList>();
    // The depths 0, 2 and -1 differ, yet each must come back as 0.
    const Vector3 places[] = {Vector3(4.0F, 5.0F, 0.0F), Vector3(-1.0F, 0.5F, 2.0F), Vector3(0.0F, -3.0F, -1.0F)};
    list->Add(Placed("A"_s, places[0], Quaternion::Euler(0.0F, 0.0F, 10.0F)));
    list->Add(Placed("B"_s, places[1], Quaternion::Euler(0.0F, 0.0F, 20.0F)));
    list->Add(Placed("C"_s, places[2], Quaternion::Euler(0.0F, 0.0F, 30.0F)));
    Ref<PositionsSnapshot> several = New<PositionsSnapshot>(list);
    // The list holds the same transforms that the snapshot captured, so this disturbs the objects
    // themselves.
    for (const Ref<ScriptTransform>& transform : *list)
    {
        transform->set_localPosition(Vector3(9.0F, 9.0F, 9.0F));
        transform->set_localRotation(Quaternion::get_identity());
    }
    several->Restore();
    for (int32_t i = 0; i < 3; ++i)
    {
        ExpectNear((*list)[i]->get_localPosition(), Vector3(places[i].x, places[i].y, 0.0F));
        // The angles were 10, 20 and 30 degrees in list order, so i = 1 expects 20; a pose given
        // to the wrong transform would show in both position and rotation.
        ExpectSameRotation((*list)[i]->get_localRotation(), Quaternion::Euler(0.0F, 0.0F, 10.0F * float(i + 1)));
    }
    // Restored any number of times, never updated.
    one->set_localPosition(Vector3(7.0F, 8.0F, 9.0F));
    // A second Restore gives the same pose, so restoring does not use up the captured values.
    single->Restore();
    ExpectNear(one->get_localPosition(), Vector3(1.0F, 2.0F, 0.0F));

    // An empty list is valid: capture and restore simply do nothing.
    New<PositionsSnapshot>(New<PositionsSnapshot::TransformList>())->Restore();
    // At this point the transform stands at (1, 2, 0) after the restore above, and that is what
    // gets captured.
    Ref<PositionsSnapshot> ofComponent = PositionsSnapshot::CreateSnapshot(one->get_gameObject()->get_transform());
    one->set_localPosition(Vector3(0.0F, 0.0F, 0.0F));
    ofComponent->Restore();
    ExpectNear(one->get_localPosition(), Vector3(1.0F, 2.0F, 0.0F));
}

TEST_F(SnapshotScene, ATransformDestroyedSinceTheCaptureIsSkipped)
{
    Ref<ScriptTransform> gone = Placed("Gone"_s, Vector3(1.0F, 1.0F, 0.0F), Quaternion::get_identity());
    Ref<ScriptTransform> kept = Placed("Kept"_s, Vector3(2.0F, 2.0F, 0.0F), Quaternion::get_identity());
    Ref<PositionsSnapshot::TransformList> list = New<PositionsSnapshot::TransformList>();
    // The transform to be destroyed comes first, so a Restore that stopped at it would leave the
    // kept one at the origin.
    list->Add(gone);
    list->Add(kept);
    Ref<PositionsSnapshot> snapshot = New<PositionsSnapshot>(list);
    kept->set_localPosition(Vector3(0.0F, 0.0F, 0.0F));
    // DestroyImmediate takes effect at once, without a frame in between, while the list still
    // holds the script reference.
    QuarnEngine::Object::DestroyImmediate(gone->get_gameObject());
    snapshot->Restore();
    ExpectNear(kept->get_localPosition(), Vector3(2.0F, 2.0F, 0.0F));
}

TEST_F(SnapshotScene, APrefabIsBuiltOnTheParentsOriginAtUnitScale)
{
    // Position, rotation and scale all differ from the defaults, so anything the clone carried
    // over from the prefab would show.
    Ref<ScriptTransform> prefab = Placed("Prefab"_s, Vector3(3.0F, -2.0F, 1.0F), Quaternion::Euler(0.0F, 45.0F, 0.0F));
    prefab->set_localScale(Vector3(3.0F, 3.0F, 3.0F));
    Ref<ScriptTransform> parent = Placed("Parent"_s, Vector3(5.0F, 0.0F, 0.0F), Quaternion::Euler(0.0F, 0.0F, 90.0F));
    parent->set_localScale(Vector3(2.0F, 2.0F, 2.0F));

    Ref<ScriptGameObject> clone = vxPrefabBuilderUtility::BuildPrefab(prefab->get_gameObject(), parent);
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone, prefab->get_gameObject());
    Ref<ScriptTransform> placed = clone->get_transform();
    EXPECT_EQ(placed->get_parent(), parent);
    // The prefab's own offset, turn and scale are all dropped; only the parent's pose decides
    // where the clone stands.
    ExpectNear(placed->get_localPosition(), Vector3(0.0F, 0.0F, 0.0F));
    ExpectSameRotation(placed->get_localRotation(), Quaternion::get_identity());
    ExpectNear(placed->get_localScale(), Vector3(1.0F, 1.0F, 1.0F));
    // With a local scale of 1, the world scale is the parent's 2; the prefab's 3 plays no part.
    ExpectNear(placed->get_lossyScale(), Vector3(2.0F, 2.0F, 2.0F));

    try
    {
        // The parent is valid here, so the missing prefab alone must cause the exception.
        vxPrefabBuilderUtility::BuildPrefab(nullptr, parent);
        // Reached only if nothing was thrown; FAIL then ends the test.
        FAIL() << "a missing prefab was built";
    }
    catch (const Oxbind::ScriptException& e)
    {
        // Describe joins the exception's type and its message, so a change to either fails the
        // test.
        EXPECT_EQ(e.Describe(), "System.ArgumentException: The prefab you want to instantiate is null.");
    }
}
} // namespace
