/*
 * Sets up a human's defaults, checks a human read from data, and converts node rotations to and
 * from their bone frames. ValidateHuman stops at the first problem and orders its checks so that
 * each count or pointer is verified before something is read through it. Later code indexes nodes
 * by these bone numbers without range tests, so a new index field needs its check here.
 */
#include "Runtime/kinetra/human/Human.h"

#include "Runtime/kinetra/Validation.h"
#include "Runtime/kinetra/skeleton/Skeleton.h"

namespace kinetra
{
namespace human
{
namespace
{
// The standard relative masses; a human starts from them divided by their sum (82.5).
const float kDefaultBoneMass[kLastBone] = {12.0f, 10.0f, 10.0f, 4.0f, 4.0f, 0.8f, 0.8f, 2.5f, 24.0f, 1.0f, 4.0f, 0.5f,
                                           0.5f, 2.0f, 2.0f, 1.5f, 1.5f, 0.5f, 0.5f, 0.2f, 0.2f, 0.0f, 0.0f, 0.0f};

// The cast comes after the sign test, so a negative index cannot turn into a large valid one. With
// a count of 10, −1 and 0 to 9 pass, −2 and 10 fail.
bool IndexInside(int32_t index, uint32_t count)
{
    return index == -1 || (index >= 0 && uint32_t(index) < count);
}

bool ValidateHand(const char* side, bool flagged, const hand::Hand* record, uint32_t nodeCount, ValidationError& error)
{
    // Without the flag the record is not looked at, whatever it holds.
    if (!flagged)
        return true;
    if (!record)
    {
        error.Set("the %s hand is flagged but has no record", side);
        return false;
    }
    for (uint32_t i = 0; i < hand::kHandBoneCount; ++i)
        if (!IndexInside(record->m_HandBoneIndex[i], nodeCount))
        {
            error.Set("%s hand bone %u names node %d of %u", side, i, record->m_HandBoneIndex[i], nodeCount);
            return false;
        }
    return true;
}
} // namespace

Human::Human()
{
    float sum = 0.0f;
    for (float mass : kDefaultBoneMass)
        sum += mass;
    for (uint32_t i = 0; i < kLastBone; ++i)
    {
        m_HumanBoneIndex[i] = -1;
        // Hips: 12 / 82.5 ≈ 0.145. A human lacking some bones has present masses summing to less
        // than 1.
        m_HumanBoneMass[i] = kDefaultBoneMass[i] / sum;
        m_ColliderIndex[i] = -1;
    }
}

bool ValidateHuman(const Human* human, ValidationError* error)
{
    ValidationError local;
    // A local sink when the caller wants no message, so the checks need no null test.
    ValidationError& out = error ? *error : local;
    if (!human)
    {
        out.Set("the human is missing");
        return false;
    }
    const skeleton::Skeleton* skeleton = human->m_Skeleton.Get();
    if (!skeleton::ValidateSkeleton(skeleton, &out))
        return false;
    const uint32_t nodeCount = skeleton->m_Count;
    const skeleton::SkeletonPose* pose = human->m_SkeletonPose.Get();
    // An empty skeleton may lack the transform array, but it fails further down, as no
    // always-mapped bone can name a node.
    if (!pose || pose->m_Count != nodeCount || (nodeCount > 0 && pose->m_X.IsNull()))
    {
        out.Set("the human's reference pose does not have one transform for each of the %u nodes", nodeCount);
        return false;
    }
    for (uint32_t bone = 0; bone < kLastBone; ++bone)
    {
        if (!IndexInside(human->m_HumanBoneIndex[bone], nodeCount))
        {
            out.Set("human bone %u names node %d of %u", bone, human->m_HumanBoneIndex[bone], nodeCount);
            return false;
        }
        // A missing collider array matters only once a bone names a collider.
        if (!IndexInside(human->m_ColliderIndex[bone], human->m_ColliderCount) ||
            (human->m_ColliderIndex[bone] != -1 && human->m_ColliderArray.IsNull()))
        {
            out.Set("human bone %u names collider %d of %u", bone, human->m_ColliderIndex[bone], human->m_ColliderCount);
            return false;
        }
    }
    for (uint32_t bone : kAlwaysMappedBones)
        if (human->m_HumanBoneIndex[bone] == -1)
        {
            out.Set("human bone %u, which every human maps, is missing", bone);
            return false;
        }
    if (human->m_HandlesCount > 0 && human->m_Handles.IsNull())
    {
        out.Set("the human has %u handles but no handle array", human->m_HandlesCount);
        return false;
    }
    // Only the bone number is checked: a handle may name an optional bone that has no node.
    for (uint32_t i = 0; i < human->m_HandlesCount; ++i)
        if (human->m_Handles[i].m_ParentHumanIndex >= kLastBone)
        {
            out.Set("handle %u names human bone %u", i, human->m_Handles[i].m_ParentHumanIndex);
            return false;
        }
    return ValidateHand("left", human->m_HasLeftHand, human->m_LeftHand.Get(), nodeCount, out) &&
           ValidateHand("right", human->m_HasRightHand, human->m_RightHand.Get(), nodeCount, out);
}

namespace
{
// Reads both arrays unchecked: node must be a valid index, not −1, and have axes.
const math::float4& PostQ(const Human* human, int32_t node)
{
    const skeleton::Skeleton& skeleton = *human->m_Skeleton;
    return skeleton.m_AxesArray[skeleton.m_Node[node].m_AxesId].m_PostQ;
}
} // namespace

math::float4 AddAxis(const Human* human, int32_t node, const math::float4& q)
{
    return math::quatNormalize(math::quatMul(q, PostQ(human, node)));
}

math::float4 RemoveAxis(const Human* human, int32_t node, const math::float4& q)
{
    // The conjugate cancels postQ up to a scale factor, which the normalising removes.
    return math::quatNormalize(math::quatMul(q, math::quatConj(PostQ(human, node))));
}
} // namespace human
} // namespace kinetra
