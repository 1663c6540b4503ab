/*
 * Checks the parts of a transform that depend on links between objects: scale type, re-parenting,
 * sibling order, deferred changes, path lookup and repair. Where messages matter, objects come
 * from Listening, whose Camera probes write to a shared log, and MessagesTo reads one object's
 * part back. Building and posing a scene can write to that log too, so a test clears it right
 * before the step it measures. Refusals and repairs are checked through LogCapture, which has to
 * exist before the call that logs.
 */
#include <cmath>
#include <limits>

#include <gmock/gmock.h>

#include "Tests/Runtime/Transform/TransformTestSupport.h"
#include "Tests/Support/LogCapture.h"

using Quarn::GameObject;
using ::testing::ElementsAre;
using ::testing::Pair;

// The expected numbers are bit sets: 1 is uniform, 2 is non-uniform, and 4 is added for an odd
// number of negative factors. So (1, 1, -1) gives 2 + 4 = 6, while the two negatives of (-1, -1,
// 1) cancel and leave 2. A uniform negative scale counts as non-uniform, hence 6 for (-1, -1, -1).
TEST_F(TransformTest, TransformTypeFromScale)
{
    // NaN compares unequal to everything, so its row must end in the general non-uniform class and
    // not in 0 or 1.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        Vector3f scale;
        int type;
    } cases[] = {
        {Vector3f(2, 2, 2), 1},  {Vector3f(-1, -1, -1), 6}, {Vector3f(1, 1, -1), 6},  {Vector3f(-1, -1, 1), 2},
        {Vector3f(0, 0, 0), 1},  {Vector3f(1.00005f, 1, 1), 0}, {Vector3f(1.0002f, 1, 1), 2}, {Vector3f(1, 1, 1), 0},
        {Vector3f(nan, 1, 1), 2},
    };
    Transform& t = NewGameObject("Scaled").GetComponentTransform();
    for (const auto& c : cases)
    {
        // One transform serves all rows, so no bit of the previous type, such as the mirror bit,
        // may survive a new scale.
        t.SetLocalScale(c.scale);
        EXPECT_EQ(t.GetLocalScaleType(), c.type) << c.scale.x << " " << c.scale.y << " " << c.scale.z;
    }
}

// Moves one transform to a new parent, back again with its local values kept, and then to no
// parent. Each step starts from the state the previous one left, so the steps cannot be reordered.
TEST_F(TransformTest, ReparentingKeepsTheWorldPoseAndAnnouncesIt)
{
    Transform& oldParent = Listening("Old");
    Transform& newParent = Listening("New");
    Transform& moved = Listening("Moved", &oldParent);
    Transform& below = Listening("Below", &moved);
    oldParent.SetLocalPosition(Vector3f(1, 2, 3));
    oldParent.SetLocalEulerAngles(Vector3f(0, 90, 0));
    newParent.SetLocalPosition(Vector3f(-4, 0, 1));
    newParent.SetLocalEulerAngles(Vector3f(30, 0, 10));
    newParent.SetLocalScale(Vector3f(2, 2, 2));
    moved.SetLocalPosition(Vector3f(0, 1, 0));
    // Old stands at (1, 2, 3) and turns about y only, which leaves the local offset (0, 1, 0)
    // unrotated, so the position to keep is (1, 3, 3).
    const Vector3f position = moved.GetPosition();
    const Quaternionf rotation = moved.GetRotation();
    const Matrix4x4f world = moved.GetLocalToWorldMatrix();
    ProbeLog().clear();

    ASSERT_TRUE(moved.SetParent(&newParent, Transform::kSetParentWorldPositionStays));
    EXPECT_EQ(moved.GetParent(), &newParent);
    EXPECT_EQ(oldParent.GetChildrenCount(), 0);
    EXPECT_EQ(&newParent.GetChild(0), &moved);
    ExpectNear(moved.GetPosition(), position);
    ExpectSameRotation(moved.GetRotation(), rotation);
    // With a parent scale of 2, the local scale has to become 0.5 for this to hold.
    ExpectNear(moved.GetLocalToWorldMatrix(), world); // uniform parent scale: the whole matrix stays
    EXPECT_THAT(MessagesTo(moved), ElementsAre(Pair("OnBeforeTransformParentChanged", 0), Pair("OnTransformChanged", 0x20),
                                               Pair("OnTransformParentChanged", 0)));
    // The child below gets the same three messages although its own parent link did not change.
    // Its mask adds the position bit: 0x20 + 0x01 = 0x21.
    EXPECT_THAT(MessagesTo(below), ElementsAre(Pair("OnBeforeTransformParentChanged", 0), Pair("OnTransformChanged", 0x21),
                                               Pair("OnTransformParentChanged", 0)));
    EXPECT_THAT(MessagesTo(oldParent), ElementsAre(Pair("OnTransformChildrenChanged", 0)));
    EXPECT_THAT(MessagesTo(newParent), ElementsAre(Pair("OnTransformChildrenChanged", 0)));

    // Keeping the local values announces position, rotation and scale too.
    ProbeLog().clear();
    const Vector3f local = moved.GetLocalPosition();
    ASSERT_TRUE(moved.SetParent(&oldParent, Transform::kSetParentLocalValuesStay));
    EXPECT_EQ(moved.GetLocalPosition(), local);
    // 0x2b is 0x20 for the parent plus 0x08 for scale, 0x02 for rotation and 0x01 for position.
    EXPECT_THAT(MessagesTo(moved), ::testing::Contains(Pair("OnTransformChanged", 0x2b)));
    EXPECT_THAT(MessagesTo(below), ::testing::Contains(Pair("OnTransformChanged", 0x2b)));

    // To no parent: a root in the former world pose.
    ProbeLog().clear();
    const Vector3f before = moved.GetPosition();
    ASSERT_TRUE(moved.SetParent(nullptr, Transform::kSetParentWorldPositionStays));
    EXPECT_EQ(moved.GetParent(), nullptr);
    // Without a parent, local and world space coincide, so the new local position must equal the
    // old world position.
    ExpectNear(moved.GetLocalPosition(), before);
    EXPECT_THAT(MessagesTo(oldParent), ElementsAre(Pair("OnTransformChildrenChanged", 0)));
}

// A transform cannot become a child of itself or of a descendant. SetParent tells this by
// returning false alone: no log entry, no message, and the links stay as they were.
TEST_F(TransformTest, CyclesAreRefusedSilentlyAndNoNotificationsSendsNothing)
{
    Transform& root = Listening("Root");
    Transform& child = Listening("Child", &root);
    Transform& grandchild = Listening("Grandchild", &child);
    ProbeLog().clear();
    LogCapture capture;
    EXPECT_FALSE(root.SetParent(&root));
    EXPECT_FALSE(root.SetParent(&grandchild));
    EXPECT_EQ(capture.EntryCount(), 0u);
    EXPECT_TRUE(ProbeLog().empty());
    EXPECT_EQ(root.GetParent(), nullptr);
    EXPECT_EQ(child.GetChildrenCount(), 1);

    // Filling the cache first gives the later checks their meaning, since a cache that was never
    // valid would also read as invalid after the detach.
    Matrix4x4f unused;
    grandchild.CalculateTransformMatrix(unused);
    ASSERT_TRUE(grandchild.IsWorldCacheValid());
    // Suppressing messages must not suppress invalidation: Child and Grandchild lose an ancestor,
    // so matrices cached below Root are stale.
    EXPECT_TRUE(child.SetParent(nullptr, Transform::kSetParentNoNotifications));
    EXPECT_TRUE(ProbeLog().empty());
    EXPECT_EQ(root.GetChildrenCount(), 0);
    EXPECT_FALSE(child.IsWorldCacheValid());
    EXPECT_FALSE(grandchild.IsWorldCacheValid());
}

// Deactivating Parent also deactivates Child, whose callback tries to move Child while that is
// still going on. The attempt must fail, log one error about Child and leave the link to Parent in
// place.
TEST_F(TransformTest, ReparentingDuringActivationIsRefusedWithAnError)
{
    Transform& parent = Listening("Parent");
    Transform& child = Listening("Child", &parent);
    Transform& other = Listening("Other");
    // The cast holds because the fixture makes Camera a probe class and Listening adds one to the
    // object.
    ProbeComponentBase& probe = *static_cast<ProbeComponentBase*>(
        child.GetGameObject().QueryComponentExactTypeImplementation(ClassID_Camera));
    // Starts false, so a callback that never runs fails the test just as an accepted move does.
    bool refused = false;
    probe.onDeactivate = [&](ProbeComponentBase&, int) { refused = !child.SetParent(&other); };
    LogCapture capture;
    parent.GetGameObject().Deactivate(Quarn::kDeactivateNormal);
    EXPECT_TRUE(refused);
    ASSERT_EQ(capture.EntryCount(), 1u);
    const CapturedLogEntry entry = capture.Entries()[0];
    EXPECT_EQ(entry.message, "Cannot change GameObject hierarchy while activating or deactivating the parent.");
    // The line stored in the entry is compared too, so a different reported number fails the test.
    EXPECT_EQ(entry.line, 583);
    EXPECT_EQ(entry.objectInstanceID, child.GetInstanceID());
    EXPECT_EQ(child.GetParent(), &parent);
}

// Children start in creation order A, B, C, Quiet at indices 0 to 3, and the checks build on one
// another. After C moves to the front the order is C, A, B, Quiet; after A moves to the end it is
// C, B, Quiet, A.
TEST_F(TransformTest, SiblingOrder)
{
    Transform& parent = Listening("Parent");
    Transform& a = Listening("A", &parent);
    Transform& b = Listening("B", &parent);
    Transform& c = Listening("C", &parent);
    GameObject& quiet = NewGameObject("Quiet", &parent);
    // Quiet gets a Light probe instead of a Camera probe, so it handles the parent change but not
    // the general transform change.
    AddComponentOfClass(quiet, ClassID_Light);
    ProbeLog().clear();

    a.SetSiblingIndex(0);
    EXPECT_TRUE(MessagesTo(a).empty());
    b.SetSiblingIndex(1); // nothing moves, yet it is announced
    EXPECT_THAT(MessagesTo(b), ElementsAre(Pair("OnTransformChanged", 0x80), Pair("OnTransformParentChanged", 0)));
    c.SetAsFirstSibling();
    EXPECT_EQ(c.GetOrder(), 0);
    EXPECT_EQ(a.GetOrder(), 1);
    // An index past the end is clamped to the last place: with four children, 99 becomes 3.
    a.SetSiblingIndex(99);
    EXPECT_EQ(a.GetOrder(), 3);
    EXPECT_EQ(&parent.GetChild(3), &a);
    // The last index on the last child is a move to the end that changes nothing: no message.
    ProbeLog().clear();
    a.SetSiblingIndex(3);
    EXPECT_EQ(a.GetOrder(), 3);
    EXPECT_TRUE(MessagesTo(a).empty());

    // Without a transform-changed handler a sibling move reaches nobody, a re-parenting does.
    ProbeLog().clear();
    Transform& quietTransform = quiet.GetComponentTransform();
    quietTransform.SetAsFirstSibling();
    // The whole log is searched here because MessagesTo needs a Camera probe, which Quiet lacks.
    EXPECT_TRUE(ProbeEvents("message:OnTransformParentChanged").empty());
    quietTransform.SetParent(&a);
    EXPECT_EQ(ProbeEvents("message:OnTransformParentChanged").size(), 1u);
}

// The WithoutNotification setters only record change bits. The later send walks down from the
// transform it is called on, gives each changed one a single message and clears its bits.
TEST_F(TransformTest, DeferredChangesAreAnnouncedOncePerSubtree)
{
    Transform& root = Listening("Root");
    Transform& child = Listening("Child", &root);
    Transform& leaf = Listening("Leaf", &child);
    ProbeLog().clear();
    child.SetLocalPositionOnCompareWithoutNotification(child.GetLocalPosition());
    EXPECT_EQ(child.GetPendingChanges(), 0);
    child.SetLocalPositionOnCompareWithoutNotification(Vector3f(1, 0, 0));
    // A quaternion and its negation describe one rotation, so the rotation bit 0x02 must be absent
    // from the mask checked below.
    child.SetLocalRotationOnCompareWithoutNotification(Quaternionf(0, 0, 0, -1)); // the same rotation
    leaf.SetLocalScaleOnCompareWithoutNotification(Vector3f(2, 2, 2));
    EXPECT_TRUE(ProbeLog().empty());
    root.SendTransformChangedToModifiedTransforms();
    EXPECT_TRUE(MessagesTo(root).empty());
    EXPECT_THAT(MessagesTo(child), ElementsAre(Pair("OnTransformChanged", 0x01)));
    // Leaf has its own scale bit 0x08 and the position bit 0x01 passed down from Child, sent
    // together as 0x09.
    EXPECT_THAT(MessagesTo(leaf), ElementsAre(Pair("OnTransformChanged", 0x09)));
    EXPECT_EQ(leaf.GetPendingChanges(), 0);
}

// Root has two children named a: the first holds a nested Root, the second holds b. A plain "a"
// finds the first, but "a/b" has to go on to the second when the first has no b. A leading slash
// starts over at a scene root, and so does the doubled slash in "a//Root", which yields the outer
// Root and not the nested one.
TEST_F(TransformTest, FindRelativeTransformWithPath)
{
    Transform& root = NewGameObject("Root").GetComponentTransform();
    Transform& a1 = NewGameObject("a", &root).GetComponentTransform();
    Transform& a2 = NewGameObject("a", &root).GetComponentTransform();
    Transform& b = NewGameObject("b", &a2).GetComponentTransform();
    Transform& cube = NewGameObject("Cube", &root).GetComponentTransform();
    Transform& nested = NewGameObject("Root", &a1).GetComponentTransform();
    const struct
    {
        Transform* from;
        const char* path;
        // nullptr means not found, which includes stepping above a root with ".." and a name that
        // matches only in part, as Cube1 against Cube.
        Transform* expected;
    } cases[] = {
        {&root, "", &root},        {&root, "..", nullptr},     {&b, "..", &a2},         {&b, "../..", &root},
        {&root, "a", &a1},         {&root, "a/", &a1},         {&root, "a/b", &b},      {&root, "Cube1", nullptr},
        {&root, "Cube", &cube},    {&b, "/Root/a", &a1},       {&a1, "/Root", &root},   {&root, "a//Root", &root},
        {&root, "a/Root", &nested}, {&root, ".a", nullptr},    {&a1, "../../x", nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindRelativeTransformWithPath(*c.from, c.path), c.expected) << c.path;

    // Absolute paths skip inactive game objects and need a root for a leading '/'.
    EXPECT_EQ(FindActiveTransformWithPath("a"), &a1);
    EXPECT_EQ(FindActiveTransformWithPath("/a"), nullptr);
    a1.GetGameObject().Deactivate(Quarn::kDeactivateNormal);
    EXPECT_EQ(FindActiveTransformWithPath("a"), &a2);
    EXPECT_EQ(FindActiveTransformWithPath(""), nullptr);
}

TEST_F(TransformTest, ConsistencyRepairsChildLinksAndBrokenValues)
{
    Transform& parent = NewGameObject("Parent").GetComponentTransform();
    Transform& child = NewGameObject("Child", &parent).GetComponentTransform();
    Transform& elsewhere = NewGameObject("Elsewhere").GetComponentTransform();
    Transform& foreign = NewGameObject("Foreign", &elsewhere).GetComponentTransform();
    // The list becomes Child, Child, Foreign: one duplicate and one entry whose parent is
    // Elsewhere. Only a single Child may remain.
    parent.GetChildrenInternal().push_back(ImmediatePtr<Transform>(&child));
    parent.GetChildrenInternal().push_back(ImmediatePtr<Transform>(&foreign));
    parent.SetLocalScale(Vector3f(1, std::numeric_limits<float>::quiet_NaN(), 1));
    // A zero quaternion has no direction to normalise, so the repair puts the identity in its
    // place.
    parent.SetLocalRotationOnCompareWithoutNotification(Quaternionf(0, 0, 0, 0));

    LogCapture capture;
    parent.CheckConsistency();
    EXPECT_EQ(parent.GetChildrenCount(), 1);
    EXPECT_EQ(&parent.GetChild(0), &child);
    ASSERT_EQ(capture.EntryCount(), 2u);
    // Each entry names the child concerned, not Parent, and the duplicate is reported before the
    // foreign child.
    EXPECT_EQ(capture.Entries()[0].message,
              "CheckConsistency: Transform child is linked multiple times to parent; removed extraneous links from parent");
    EXPECT_EQ(capture.Entries()[0].objectInstanceID, child.GetInstanceID());
    EXPECT_EQ(capture.Entries()[1].message, "CheckConsistency: Transform child has another parent");
    EXPECT_EQ(capture.Entries()[1].objectInstanceID, foreign.GetInstanceID());
    EXPECT_EQ(parent.GetLocalScale(), Vector3f(1, 0, 1));
    EXPECT_EQ(parent.GetLocalRotation(), Quaternionf::identity());

    // The scale type follows the repaired scale: a broken negative factor made 0 no longer mirrors.
    parent.SetLocalScale(Vector3f(-std::numeric_limits<float>::infinity(), 1, 1));
    ASSERT_EQ(parent.GetLocalScaleType(), kTransformTypeNonUniformScale | kTransformTypeOddNegativeScale);
    capture.Clear();
    parent.CheckConsistency();
    EXPECT_EQ(parent.GetLocalScale(), Vector3f(0, 1, 1));
    EXPECT_EQ(parent.GetLocalScaleType(), kTransformTypeNonUniformScale);

    // A parent that does not list its child gets it back, silently.
    capture.Clear();
    elsewhere.GetChildrenInternal().clear();
    // Only the list of Elsewhere was emptied. Foreign still refers to it as its parent, so the
    // link can be restored from the child's side.
    foreign.CheckConsistency();
    EXPECT_EQ(elsewhere.GetChildrenCount(), 1);
    EXPECT_EQ(capture.EntryCount(), 0u);
}
