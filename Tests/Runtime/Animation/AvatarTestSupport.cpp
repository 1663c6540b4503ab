/*
 * Builds one fixed humanoid avatar, the transform hierarchy that matches it and the curves of a
 * walking clip, all from a single node table. Skeleton ids, string table and game object names are
 * derived from that table, so the hashes on the avatar side agree with the names on the scene
 * side. The human and root motion skeletons are the first nodes of the same table, which lets the
 * index arrays be built by comparing ids. Everything the avatar points to is made in its own
 * arena, and the constant is handed over once it is complete.
 */
#include "Tests/Runtime/Animation/AvatarTestSupport.h"

#include "Runtime/Animation/Avatar.h"
#include "Runtime/kinetra/CRC32.h"
#include "Runtime/kinetra/animation/AvatarConstant.h"
#include "Runtime/kinetra/animation/ClipMuscle.h"
#include "Runtime/kinetra/human/Human.h"
#include "Runtime/kinetra/skeleton/Skeleton.h"
#include "Tests/Support/CurveScenarios.h"
#include "Tests/Support/SceneBuilder.h"

using kinetra::animation::AvatarConstant;
using kinetra::skeleton::Skeleton;
using kinetra::skeleton::SkeletonPose;

// The order is relied on: each parent stands before its children, and the first sixteen entries
// are the human's nodes. Tests use the indices as plain numbers, so a new node belongs at the end,
// along with a new kTestAvatarNodeCount.
const std::vector<TestAvatarNode>& TestAvatarNodes()
{
    static const std::vector<TestAvatarNode> nodes = {
        {"Character", -1}, {"Hips", 0}, {"LeftUpperLeg", 1}, {"LeftLowerLeg", 2}, {"LeftFoot", 3}, {"RightUpperLeg", 1},
        {"RightLowerLeg", 5}, {"RightFoot", 6}, {"Spine", 1}, {"Head", 8}, {"LeftUpperArm", 8}, {"LeftLowerArm", 10},
        {"LeftHand", 11}, {"RightUpperArm", 8}, {"RightLowerArm", 13}, {"RightHand", 14}, {"Sword", 15}, {"Cape", 8},
    };
    return nodes;
}

std::string TestAvatarPath(uint32_t node)
{
    const std::vector<TestAvatarNode>& nodes = TestAvatarNodes();
    // Ends the recursion before the root's parent of -1 could be used as an index.
    if (node == 0)
        return std::string();
    const std::string parent = TestAvatarPath(uint32_t(nodes[node].parent));
    // The root's path is empty, so its children get no leading slash: node 9 becomes
    // "Hips/Spine/Head".
    return parent.empty() ? std::string(nodes[node].name) : parent + "/" + nodes[node].name;
}

namespace
{
// Makes a skeleton of the first count nodes of the table. Any such prefix is complete, because a
// parent's index is below its child's. The ids are path hashes, so the same node has the same id
// in each skeleton made here.
Skeleton* MakeSkeleton(uint32_t count, uint32_t axes, kinetra::memory::Allocator& arena)
{
    Skeleton* skeleton = kinetra::skeleton::CreateSkeleton(count, axes, arena);
    for (uint32_t i = 0; i < count; ++i)
    {
        skeleton->m_Node[i].m_ParentId = TestAvatarNodes()[i].parent;
        skeleton->m_ID[i] = kinetra::CRC32(TestAvatarPath(i).c_str());
    }
    return skeleton;
}

// Distinct, exactly representable transforms per node.
SkeletonPose* MakePose(const Skeleton* skeleton, float base, kinetra::memory::Allocator& arena)
{
    SkeletonPose* pose = kinetra::skeleton::CreateSkeletonPose(skeleton, arena);
    for (uint32_t i = 0; i < pose->m_Count; ++i)
    {
        // Node 3 of a pose with base 100 gets the translation (103, 51.5, -103), so a value read
        // back tells both its pose and its node.
        const float f = base + float(i);
        pose->m_X[i] = math::xform(math::float4(f, 0.5f * f, -f, 0.0f), math::float4(0.0f, 0.0f, 0.0f, 1.0f), math::float4(1.0f, 1.0f, 2.0f, 1.0f));
    }
    return pose;
}

// Copies the list into an array that belongs to the arena; the caller stores the count itself.
int32_t* MakeIndices(std::initializer_list<int32_t> values, kinetra::memory::Allocator& arena)
{
    int32_t* array = arena.ConstructArray<int32_t>(values.size());
    int32_t* out = array;
    for (int32_t value : values)
        *out++ = value;
    return array;
}
} // namespace

// The steps depend on each other: the avatar and human skeletons must exist with their ids before
// the index arrays are computed from them, and the avatar takes the constant last.
void BuildTestAvatar(Avatar& avatar)
{
    using namespace kinetra::human;
    // The records are made in the avatar's own arena, so they need no separate release.
    kinetra::memory::ChainedAllocator& arena = avatar.GetAllocator();
    AvatarConstant* constant = arena.Construct<AvatarConstant>(16);

    Skeleton* skeleton = MakeSkeleton(kTestAvatarNodeCount, 2, arena);
    // Hips and spine refer to the two axes records; the other nodes keep their default of -1,
    // which means no axes.
    skeleton->m_Node[1].m_AxesId = 0;
    skeleton->m_Node[8].m_AxesId = 1;
    skeleton->m_AxesArray[1].m_Length = 0.25f;
    constant->m_AvatarSkeleton = skeleton;
    // The bases 1, 100, 50 and 10 keep the values of the four poses apart, so a mix-up between
    // them would show in a test.
    constant->m_AvatarSkeletonPose = MakePose(skeleton, 1.0f, arena);
    constant->m_DefaultPose = MakePose(skeleton, 100.0f, arena);
    uint32_t* names = arena.ConstructArray<uint32_t>(kTestAvatarNodeCount);
    // Hashes of the bare names, whereas the skeleton's ids are hashes of whole paths: "Head" here,
    // "Hips/Spine/Head" there.
    for (uint32_t i = 0; i < kTestAvatarNodeCount; ++i)
        names[i] = kinetra::CRC32(TestAvatarNodes()[i].name);
    constant->m_SkeletonNameIDArray = names;
    constant->m_SkeletonNameIDCount = kTestAvatarNodeCount;

    Human* human = arena.Construct<Human>(16);
    Skeleton* humanSkeleton = MakeSkeleton(kTestHumanNodeCount, 0, arena);
    human->m_Skeleton = humanSkeleton;
    human->m_SkeletonPose = MakePose(humanSkeleton, 50.0f, arena);
    const std::pair<kinetra::human::Bones, int32_t> bones[] = {
        {kHips, 1}, {kLeftUpperLeg, 2}, {kLeftLowerLeg, 3}, {kLeftFoot, 4}, {kRightUpperLeg, 5}, {kRightLowerLeg, 6}, {kRightFoot, 7},
        {kSpine, 8}, {kHead, 9}, {kLeftUpperArm, 10}, {kLeftLowerArm, 11}, {kLeftHand, 12}, {kRightUpperArm, 13},
        {kRightLowerArm, 14}, {kRightHand, 15},
    };
    // Bones that are not listed, such as the jaw, keep the constructor's -1.
    for (const auto& bone : bones)
        human->m_HumanBoneIndex[bone.first] = bone.second;
    kinetra::hand::Hand* left = arena.Construct<kinetra::hand::Hand>();
    left->m_HandBoneIndex[0] = 12;
    human->m_LeftHand = left;
    human->m_HasLeftHand = true;
    Handle* handle = arena.ConstructArray<Handle>(1);
    handle->m_ParentHumanIndex = kHead;
    handle->m_ID = 7;
    human->m_Handles = handle;
    human->m_HandlesCount = 1;
    math::Collider* collider = arena.ConstructArray<math::Collider>(1);
    collider->m_Type = 2;
    collider->m_MaxLimitY = 0.5f;
    human->m_ColliderArray = collider;
    human->m_ColliderCount = 1;
    human->m_ColliderIndex[kHips] = 0;
    human->m_Scale = 1.5f;
    human->m_FeetSpacing = 0.125f;
    constant->m_Human = human;

    int32_t* index = arena.ConstructArray<int32_t>(kTestHumanNodeCount);
    // Entry i is the avatar node with the id of human node i. As the human skeleton is a prefix of
    // the avatar's, each entry equals its own index.
    kinetra::skeleton::SkeletonBuildIndexArray(index, humanSkeleton, skeleton);
    constant->m_HumanSkeletonIndexArray = index;
    constant->m_HumanSkeletonIndexCount = kTestHumanNodeCount;
    int32_t* reverse = arena.ConstructArray<int32_t>(kTestAvatarNodeCount);
    // The opposite direction has one entry per avatar node; the sword (16) and the cape (17) have
    // no human node and get -1.
    kinetra::skeleton::SkeletonBuildReverseIndexArray(reverse, index, humanSkeleton, skeleton);
    constant->m_HumanSkeletonReverseIndexArray = reverse;
    constant->m_HumanSkeletonReverseIndexCount = kTestAvatarNodeCount;

    constant->m_RootMotionBoneIndex = 1;
    constant->m_RootMotionBoneX.t = math::float4(0.0f, 1.0f, 0.0f, 0.0f);
    // Two nodes, the character and its hips, again as a prefix, so the index array is simply 0, 1.
    Skeleton* motion = MakeSkeleton(2, 0, arena);
    constant->m_RootMotionSkeleton = motion;
    constant->m_RootMotionSkeletonPose = MakePose(motion, 10.0f, arena);
    constant->m_RootMotionSkeletonIndexArray = MakeIndices({0, 1}, arena);
    constant->m_RootMotionSkeletonIndexCount = 2;

    // 3000 is the size that gets stored with the avatar; a reader reserves its arena by it, which
    // the round trip test checks.
    avatar.SetAsset(constant, 3000);
    avatar.GetTOS().clear();
    for (uint32_t i = 0; i < kTestAvatarNodeCount; ++i)
        avatar.GetTOS()[kinetra::CRC32(TestAvatarPath(i).c_str())] = TestAvatarPath(i);
}

Transform& BuildTestHierarchy(Transform* parent, bool reversed)
{
    const std::vector<TestAvatarNode>& nodes = TestAvatarNodes();
    // Indexed by node, so a child finds its parent's transform whatever order the nodes are made
    // in.
    std::vector<Transform*> transforms(nodes.size(), nullptr);
    transforms[0] = &NewGameObject(nodes[0].name, parent, true).GetComponentTransform();
    // Children are attached in the order they are made: reversed, the last child of each parent first.
    std::vector<uint32_t> order;
    for (uint32_t i = 1; i < nodes.size(); ++i)
        order.push_back(i);
    if (reversed)
    {
        // Parents must exist before their children: walk depth by depth, each level backwards.
        std::vector<uint32_t> byDepth;
        // Each round adds the nodes of one depth, last first, until all are placed. The spine's
        // children come out as cape, right arm, left arm, head.
        for (int depth = 1; byDepth.size() < order.size(); ++depth)
            for (size_t k = order.size(); k-- > 0;)
            {
                uint32_t node = order[k];
                int d = 0;
                // Counts the steps up to node 0: the hips are at depth 1, the sword at 6.
                for (int p = int(node); p != 0; p = nodes[size_t(p)].parent)
                    ++d;
                if (d == depth)
                    byDepth.push_back(node);
            }
        order = byDepth;
    }
    for (uint32_t node : order)
        transforms[node] = &NewGameObject(nodes[node].name, transforms[size_t(nodes[node].parent)], true).GetComponentTransform();
    return *transforms[0];
}

// Makes one binding for each of the fourteen muscle slots, all with keys at 0 and 1 second. Only
// the first motion slot changes, from 0 to 1 at a constant slope of 1.
std::vector<ClipBuilder::Binding> TestWalkBindings()
{
    using kinetra::animation::kMotionSlot;
    using kinetra::animation::kRootSlot;
    std::vector<ClipBuilder::Binding> bindings;
    for (int32_t slot = 0; slot < 14; ++slot)
    {
        ClipBuilder::Binding binding;
        binding.binding.classID = kMuscleBindingClassID;
        binding.binding.customType = kMuscleBindingCustomType;
        binding.binding.attribute = uint32_t(slot);
        AnimationCurve curve;
        if (slot == kMotionSlot)
        {
            curve.AddKey(CurveScenarios::Key(0.0f, 0.0f, 1.0f, 1.0f));
            curve.AddKey(CurveScenarios::Key(1.0f, 1.0f, 1.0f, 1.0f));
        }
        else
        {
            // The rotations' w is 1, every other channel 0.
            const float value = slot == kMotionSlot + 6 || slot == kRootSlot + 6 ? 1.0f : 0.0f;
            curve.AddKey(KeyframeTpl<float>(0.0f, value));
            curve.AddKey(KeyframeTpl<float>(1.0f, value));
        }
        // The curve is paired with its slot number, the same number the binding carries as its
        // attribute.
        binding.curves = {{curve, slot}};
        bindings.push_back(binding);
    }
    return bindings;
}
