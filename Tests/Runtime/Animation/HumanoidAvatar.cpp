/*
 * Turns the solver tests' humanoid into an avatar asset or into a transform hierarchy. Both
 * builders make their own humanoid from the options and name nodes with the same function, so
 * equal options give an avatar whose hashed paths match the hierarchy's object names.
 */
#include "Tests/Runtime/Animation/HumanoidAvatar.h"

#include <cstring>
#include <vector>

#include "Runtime/Animation/Avatar.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/kinetra/CRC32.h"
#include "Runtime/kinetra/animation/AvatarConstant.h"
#include "Runtime/kinetra/animation/EvaluationRecords.h"
#include "Runtime/kinetra/human/HumanNames.h"
#include "Tests/Support/SceneBuilder.h"

namespace human = kinetra::human;
namespace hand = kinetra::hand;

// Looks the node up in reverse: human bones first, then the left hand, then the right. A hand
// index packs finger and phalange, so with three phalanges to a finger index 4 is finger 1,
// phalange 1.
std::string HumanoidNodeName(const humanoidtest::Humanoid& humanoid, int32_t node)
{
    for (uint32_t bone = 0; bone < human::kLastBone; ++bone)
        if (humanoid.human.m_HumanBoneIndex[bone] == node)
            return human::BoneName(bone);
    for (const bool right : {false, true})
    {
        const hand::Hand& side = right ? humanoid.rightHand : humanoid.leftHand;
        for (uint32_t i = 0; i < hand::kFingerCount * hand::kPhalangeCount; ++i)
            if (side.m_HandBoneIndex[i] == node)
                return std::string(right ? "Right" : "Left") + hand::FingerName(i / hand::kPhalangeCount) +
                       hand::PhalangeName(i % hand::kPhalangeCount);
    }
    return std::string();
}

// Recurses up to the root, whose path is empty. The empty case adds no separator, so Hips directly
// below the root is "Hips", and a LeftUpperLeg under it is "Hips/LeftUpperLeg".
std::string HumanoidNodePath(const humanoidtest::Humanoid& humanoid, int32_t node)
{
    const int32_t parent = humanoid.skeleton->m_Node[node].m_ParentId;
    if (parent < 0)
        return std::string();
    const std::string above = HumanoidNodePath(humanoid, parent);
    return above.empty() ? HumanoidNodeName(humanoid, node) : above + "/" + HumanoidNodeName(humanoid, node);
}

float BuildHumanoidAvatar(Avatar& avatar, const humanoidtest::Options& options)
{
    kinetra::memory::ChainedAllocator& arena = avatar.GetAllocator();
    // The skeleton and poses live in the arena, whose frees do nothing: they outlive the humanoid.
    humanoidtest::Humanoid body(arena, options);
    kinetra::skeleton::Skeleton& skeleton = *body.skeleton;
    avatar.GetTOS().clear();
    for (uint32_t node = 0; node < skeleton.m_Count; ++node)
    {
        const std::string path = HumanoidNodePath(body, int32_t(node));
        // The same hash serves as node id and as table key, so an id found in the skeleton leads
        // back to its path.
        skeleton.m_ID[node] = kinetra::CRC32(path.c_str());
        avatar.GetTOS()[skeleton.m_ID[node]] = path;
    }

    // The humanoid's own human record cannot move (its links are self-relative): a copy in the arena.
    human::Human* human = arena.Construct<human::Human>();
    human->m_RootX = body.human.m_RootX;
    human->m_Skeleton = body.skeleton;
    human->m_SkeletonPose = body.reference;
    hand::Hand* left = arena.Construct<hand::Hand>();
    hand::Hand* right = arena.Construct<hand::Hand>();
    *left = body.leftHand;
    *right = body.rightHand;
    human->m_LeftHand = left;
    human->m_RightHand = right;
    human->m_HasLeftHand = body.human.m_HasLeftHand;
    human->m_HasRightHand = body.human.m_HasRightHand;
    std::memcpy(human->m_HumanBoneIndex, body.human.m_HumanBoneIndex, sizeof(human->m_HumanBoneIndex));
    std::memcpy(human->m_HumanBoneMass, body.human.m_HumanBoneMass, sizeof(human->m_HumanBoneMass));
    // Read from the global pose, so the height includes the offsets of the nodes above the hips.
    human->m_Scale = body.global->m_X[body.Node(human::kHips)].t.y();

    kinetra::animation::AvatarConstant* constant = kinetra::animation::CreateAvatarConstant(
        body.skeleton, body.reference, body.reference, human, nullptr, -1, math::xform(), arena);
    EXPECT_NE(constant, nullptr);
    avatar.SetAsset(constant, 1 << 16);
    return human->m_Scale;
}

Transform& BuildHumanoidHierarchy(const humanoidtest::Options& options, Transform* parent)
{
    // The humanoid is scratch data here and ends with this call.
    CountingAllocator allocator;
    humanoidtest::Humanoid body(allocator, options);
    std::vector<Transform*> transforms(body.skeleton->m_Count, nullptr);
    // Node 0 is made before the loop because its children look up their parent's transform by
    // index.
    transforms[0] = &NewGameObject("Character", parent, true).GetComponentTransform();
    // Parents come before their children in node order.
    for (uint32_t node = 1; node < body.skeleton->m_Count; ++node)
    {
        const int32_t up = body.skeleton->m_Node[node].m_ParentId;
        Transform& transform =
            NewGameObject(HumanoidNodeName(body, int32_t(node)).c_str(), transforms[size_t(up)], true).GetComponentTransform();
        // Just the translation is applied; rotation and scale stay as NewGameObject left them.
        const math::float4& t = body.reference->m_X[node].t;
        transform.SetLocalPosition(Vector3f(t.x(), t.y(), t.z()));
        transforms[node] = &transform;
    }
    return *transforms[0];
}
