// The transform attach utility on a running player's hierarchy: the neutral local pose of an
// attached object and children moved whole, in order.

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/Quaternion.h"
#include "Scripts/VX/Utilities/vxTransformUtility.h"
#include "Tests/Scripts/VX/FrameworkScene.h"

namespace
{
// The program's sources build together, and the engine has a Transform of its own.
using ::testing::ElementsAre;
using Oxbind::Ref;
using QuarnEngine::Quaternion;
using ScriptTransform = QuarnEngine::Transform;
using QuarnEngine::Vector3;
using vx::vxTransformUtility;
using namespace Oxbind::Literals;

// Makes an object and returns its transform, a root when no parent is given. Callers may drop the
// result, as the object lives on in the hierarchy.
Ref<ScriptTransform> NewTransform(const char* name, Ref<ScriptTransform> parent = nullptr)
{
    Ref<ScriptTransform> made = Oxbind::New<QuarnEngine::GameObject>(System::String::New(name))->get_transform();
    if (parent != nullptr)
        made->set_parent(parent);
    return made;
}

// Reads the children by index, so the names come in sibling order and a changed order shows up as
// well as a missing child.
std::vector<std::string> ChildNames(Ref<ScriptTransform> parent)
{
    std::vector<std::string> names;
    for (int32_t i = 0; i < parent->get_childCount(); ++i)
        names.push_back(parent->GetChild(i)->get_name()->ToUTF8());
    return names;
}

using TransformUtilityScene = StartedFrameworkScene;

TEST_F(TransformUtilityScene, ChildrenMoveWholeInChildOrder)
{
    Ref<ScriptTransform> oldParent = NewTransform("Old");
    for (const char* name : {"A", "B", "C", "D"})
        NewTransform(name, oldParent);
    Ref<ScriptTransform> newParent = NewTransform("New");
    // Keeping their world pose.
    oldParent->GetChild(2)->set_position(Vector3(1.0F, 2.0F, 3.0F));
    // The offset tells the two poses apart: C keeps x 1 if its world pose is kept, but would land
    // at x 6 if its local pose were.
    newParent->set_position(Vector3(5.0F, 0.0F, 0.0F));

    vxTransformUtility::DetachChildrenFromParent(oldParent, newParent);
    // Four children show up a loop that ignores the shrinking list: counting upwards it would move
    // A, then C, and stop. One counting downwards would reverse the order.
    EXPECT_THAT(ChildNames(newParent), ElementsAre("A", "B", "C", "D"));
    EXPECT_EQ(oldParent->get_childCount(), 0);
    const Vector3 moved = newParent->GetChild(2)->get_position();
    EXPECT_FLOAT_EQ(moved.x, 1.0F);
    EXPECT_FLOAT_EQ(moved.y, 2.0F);
    EXPECT_FLOAT_EQ(moved.z, 3.0F);

    // One level up: from a root object they become roots; with a grandparent they join it.
    Ref<ScriptTransform> child = newParent->GetChild(0);
    // The parent is itself a root, so there is no grandparent to join; the child was fetched
    // beforehand because the parent's list is empty afterwards.
    vxTransformUtility::DetachChildrenFromParentToGreatParent(newParent);
    EXPECT_EQ(newParent->get_childCount(), 0);
    EXPECT_TRUE(child->get_parent() == nullptr);

    Ref<ScriptTransform> top = NewTransform("Top");
    Ref<ScriptTransform> middle = NewTransform("Middle", top);
    NewTransform("E", middle);
    NewTransform("F", middle);
    vxTransformUtility::DetachChildrenFromParentToGreatParent(middle);
    // Middle keeps its place under Top, and its former children are added after it in their own
    // order.
    EXPECT_THAT(ChildNames(top), ElementsAre("Middle", "E", "F"));

    // Without a new parent: the engine's detach of all children.
    vxTransformUtility::DetachChildrenFromParent(top);
    EXPECT_EQ(top->get_childCount(), 0);
    // Middle is detached along with E and F, as it was a child of Top like them.
    EXPECT_TRUE(middle->get_parent() == nullptr);
}

TEST_F(TransformUtilityScene, AttachLeavesTheChildAtTheParentsOriginInTheIdentityLocalPose)
{
    Ref<ScriptTransform> parent = NewTransform("Parent");
    // Parent and child both start with a position, rotation and scale far from neutral, so each
    // neutral value checked below must have been set by Attach.
    parent->set_position(Vector3(-2.0F, 4.0F, 1.0F));
    parent->set_rotation(Quaternion::Euler(0.0F, 90.0F, 0.0F));
    parent->set_localScale(Vector3(2.0F, 2.0F, 2.0F));
    Ref<ScriptTransform> child = NewTransform("Child");
    child->set_position(Vector3(7.0F, 8.0F, 9.0F));
    child->set_rotation(Quaternion::Euler(30.0F, 10.0F, 45.0F));
    child->set_localScale(Vector3(0.5F, 3.0F, 1.5F));

    // The component form reaches the same transforms.
    vxTransformUtility::Attach(Ref<QuarnEngine::Component>(child), Ref<QuarnEngine::Component>(parent));
    EXPECT_TRUE(child->get_parent() == parent);
    const Vector3 local = child->get_localPosition();
    const Quaternion rotation = child->get_localRotation();
    const Vector3 scale = child->get_localScale();
    // Compared exactly, since the local pose is expected to be the identity itself and not a pose
    // computed back from world values.
    EXPECT_EQ(std::vector<float>({local.x, local.y, local.z}), std::vector<float>({0.0F, 0.0F, 0.0F}));
    EXPECT_EQ(std::vector<float>({rotation.x, rotation.y, rotation.z, rotation.w}), std::vector<float>({0.0F, 0.0F, 0.0F, 1.0F}));
    EXPECT_EQ(std::vector<float>({scale.x, scale.y, scale.z}), std::vector<float>({1.0F, 1.0F, 1.0F}));
    // A zero local position puts the child on the parent's origin whatever the parent's rotation
    // and scale: (-2, 4, 1), where a kept world pose would still give (7, 8, 9).
    const Vector3 world = child->get_position();
    EXPECT_FLOAT_EQ(world.x, -2.0F);
    EXPECT_FLOAT_EQ(world.y, 4.0F);
    EXPECT_FLOAT_EQ(world.z, 1.0F);
}
} // namespace
