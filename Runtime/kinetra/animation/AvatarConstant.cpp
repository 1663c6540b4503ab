/*
 * Checks an avatar constant after reading, and answers small questions about it.
 * ValidateAvatarConstant works from the skeleton outwards: once the node count is known, the
 * poses, name hashes, human index maps and root-motion data are measured against it. It stops at
 * the first fault, because later checks dereference what earlier ones have established. The human
 * part is checked only when IsHuman holds.
 */
#include "Runtime/kinetra/animation/AvatarConstant.h"

#include "Runtime/Serialize/TransferNameConversions.h"
#include "Runtime/kinetra/Validation.h"
#include "Runtime/kinetra/human/Human.h"
#include "Runtime/kinetra/skeleton/Skeleton.h"

namespace kinetra
{
namespace animation
{
namespace
{
// Leaves the wording of the fault to the caller. An empty pose fits zero nodes even without an
// array.
bool PoseFits(const skeleton::SkeletonPose* pose, uint32_t nodeCount)
{
    return pose != nullptr && pose->m_Count == nodeCount && (nodeCount == 0 || !pose->m_X.IsNull());
}

// count entries, each −1 or below limit.
bool IndicesFit(const OffsetPtr<int32_t>& array, uint32_t count, uint32_t limit, const char* name, ValidationError& out)
{
    if (count > 0 && array.IsNull())
    {
        out.Set("%s has %u entries but no array", name, count);
        return false;
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        const int32_t index = array[i];
        // The sign is tested before the cast, since -1 as uint32_t would be 4294967295 and fail
        // the limit. With limit 5, -1 to 4 pass, while -2 and 5 are refused.
        if (index < -1 || (index >= 0 && uint32_t(index) >= limit))
        {
            out.Set("%s entry %u names node %d of %u", name, i, index, limit);
            return false;
        }
    }
    return true;
}
} // namespace

uint32_t AvatarNodeCount(const AvatarConstant* avatar)
{
    return avatar != nullptr && !avatar->m_AvatarSkeleton.IsNull() ? avatar->m_AvatarSkeleton->m_Count : 0;
}

void AvatarConstant::InitializeClass()
{
    RegisterAllowNameConversion("AvatarConstant", "m_Skeleton", "m_AvatarSkeleton");
    RegisterAllowNameConversion("AvatarConstant", "m_SkeletonPose", "m_AvatarSkeletonPose");
}

// A human whose skeleton has no nodes counts as no human.
bool IsHuman(const AvatarConstant* avatar)
{
    return avatar != nullptr && !avatar->m_Human.IsNull() && !avatar->m_Human->m_Skeleton.IsNull() && avatar->m_Human->m_Skeleton->m_Count > 0;
}

bool HasRootMotionBone(const AvatarConstant* avatar)
{
    return avatar != nullptr && avatar->m_RootMotionBoneIndex != -1;
}

bool ValidateAvatarConstant(const AvatarConstant* avatar, ValidationError* error)
{
    ValidationError local;
    // Gives the checks a place to write when the caller wants no message. The return value is the
    // verdict: an error that already holds text keeps it, even if this check fails for another
    // reason.
    ValidationError& out = error ? *error : local;
    if (avatar == nullptr)
    {
        out.Set("the avatar constant is missing");
        return false;
    }
    const skeleton::Skeleton* skeleton = avatar->m_AvatarSkeleton.Get();
    // Has to come first, as the node count read next is the measure for most of what follows.
    if (!skeleton::ValidateSkeleton(skeleton, &out))
        return false;
    const uint32_t nodes = skeleton->m_Count;
    if (!PoseFits(avatar->m_AvatarSkeletonPose.Get(), nodes))
    {
        out.Set("the skeleton pose does not have one transform for each of the %u nodes", nodes);
        return false;
    }
    const skeleton::SkeletonPose* rest = avatar->m_DefaultPose.Get();
    // The default pose must exist but may be empty; once it has transforms, it needs one per node.
    if (rest == nullptr || (rest->m_Count != 0 && !PoseFits(rest, nodes)))
    {
        out.Set("the default pose does not have one transform for each of the %u nodes", nodes);
        return false;
    }
    // Matching by names reads one hash per node, and name positions serve as pose nodes.
    if (avatar->m_SkeletonNameIDCount != nodes || (nodes > 0 && avatar->m_SkeletonNameIDArray.IsNull()))
    {
        out.Set("%u name hashes for %u nodes", avatar->m_SkeletonNameIDCount, nodes);
        return false;
    }
    if (IsHuman(avatar))
    {
        const human::Human* human = avatar->m_Human.Get();
        if (!human::ValidateHuman(human, &out))
            return false;
        const uint32_t humanNodes = human->m_Skeleton->m_Count;
        // The count has to match exactly, because IndicesFit goes through humanNodes entries and
        // not the array's own count.
        if (avatar->m_HumanSkeletonIndexCount != humanNodes)
        {
            out.Set("%u human index entries for %u human nodes", avatar->m_HumanSkeletonIndexCount, humanNodes);
            return false;
        }
        if (!IndicesFit(avatar->m_HumanSkeletonIndexArray, humanNodes, nodes, "the human index", out))
            return false;
        if (avatar->m_HumanSkeletonReverseIndexCount != nodes)
        {
            out.Set("%u reverse human index entries for %u nodes", avatar->m_HumanSkeletonReverseIndexCount, nodes);
            return false;
        }
        // The reverse map swaps length and limit: with 20 human nodes and 50 skeleton nodes, the
        // first map has 20 entries below 50 and this one 50 entries below 20.
        if (!IndicesFit(avatar->m_HumanSkeletonReverseIndexArray, nodes, humanNodes, "the reverse human index", out))
            return false;
    }
    // -1 stands for no root-motion bone. HasRootMotionBone compares with -1 alone, so other
    // negative values must be refused here.
    if (avatar->m_RootMotionBoneIndex < -1 || (avatar->m_RootMotionBoneIndex >= 0 && uint32_t(avatar->m_RootMotionBoneIndex) >= nodes))
    {
        out.Set("the root-motion bone %d is not one of the %u nodes", avatar->m_RootMotionBoneIndex, nodes);
        return false;
    }
    // Checked for every avatar, including one without a root-motion bone.
    const skeleton::Skeleton* motion = avatar->m_RootMotionSkeleton.Get();
    if (!skeleton::ValidateSkeleton(motion, &out))
        return false;
    if (!PoseFits(avatar->m_RootMotionSkeletonPose.Get(), motion->m_Count))
    {
        out.Set("the root-motion pose does not have one transform for each of the %u root-motion nodes", motion->m_Count);
        return false;
    }
    if (avatar->m_RootMotionSkeletonIndexCount != motion->m_Count)
    {
        out.Set("%u root-motion index entries for %u root-motion nodes", avatar->m_RootMotionSkeletonIndexCount, motion->m_Count);
        return false;
    }
    // The entries belong to root-motion nodes but name nodes of the avatar skeleton, hence the
    // limit of nodes.
    return IndicesFit(avatar->m_RootMotionSkeletonIndexArray, motion->m_Count, nodes, "the root-motion index", out);
}
} // namespace animation
} // namespace kinetra
