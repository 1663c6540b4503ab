/*
 * Turns skeleton poses into bone matrices for skinning. Path hashes are first resolved to skeleton
 * node indices, and those indices then select transforms from a global-space pose, either in a job
 * that also applies the root and bind matrices or directly on the main thread. The indices are not
 * range-checked when used, so they must belong to the skeleton behind the pose.
 */
#include "Runtime/Animation/KinetraAnimation.h"

#include <cmath>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/kinetra/animation/AvatarConstant.h"
#include "Runtime/kinetra/memory/KinetraAllocator.h"
#include "Runtime/kinetra/skeleton/Skeleton.h"

namespace
{
// Scales the rotation to unit length before building the matrix: (0, 0, 0, 2) has squared length
// 4, is multiplied by 0.5 and becomes (0, 0, 0, 1). An all-zero rotation has no inverse length and
// must not be passed.
Matrix4x4f BoneMatrix(const math::xform& x)
{
    const float length2 = x.q.x() * x.q.x() + x.q.y() * x.q.y() + x.q.z() * x.q.z() + x.q.w() * x.q.w();
    const float inverse = 1.0f / std::sqrt(length2);
    Matrix4x4f m;
    m.SetTRS(Vector3f(x.t.x(), x.t.y(), x.t.z()), Quaternionf(x.q.x() * inverse, x.q.y() * inverse, x.q.z() * inverse, x.q.w() * inverse),
             Vector3f(x.s.x(), x.s.y(), x.s.z()));
    return m;
}

// The cast is unchecked, so callers must pass a component that really is an Animator.
Animator& AsAnimator(Quarn::Component& component)
{
    return static_cast<Animator&>(component);
}
} // namespace

void KinetraAnimation::InitializeClass()
{
    // The registered pointer is the only handle to this instance; CleanupClass deletes it through
    // the same interface.
    SetAnimationInterface(new KinetraAnimation());
}

void KinetraAnimation::CleanupClass()
{
    // Whatever is registered goes, through its own destructor.
    delete GetAnimationInterface();
    SetAnimationInterface(nullptr);
}

const void* KinetraAnimation::GetGlobalSpaceSkeletonPose(Quarn::Component& animator)
{
    return AsAnimator(animator).GetGlobalSpaceSkeletonPose();
}

bool KinetraAnimation::CalculateWorldSpaceMatricesMainThread(Quarn::Component& animator, const uint16_t* indices, int count, Matrix4x4f* out)
{
    // Output and count change places between the two signatures.
    return CalculateWordSpaceMatrices(AsAnimator(animator), indices, out, count);
}

IAnimation::CalculateSkinMatricesFunc* KinetraAnimation::GetCalculateAnimatorSkinMatricesFunc()
{
    // A free function, so the job needs no interface object: all its input arrives in the task.
    return &DoCalculateAnimatorSkinMatrices;
}

bool KinetraAnimation::PathHashesToIndices(Quarn::Component& component, const uint32_t* hashes, int count, uint16_t* out)
{
    Animator& animator = AsAnimator(component);
    // With a transform hierarchy the bones are scene transforms, and no indices are produced.
    if (animator.GetHasTransformHierarchy())
        return false;
    const kinetra::animation::AvatarConstant* constant = animator.GetAvatarConstant();
    if (constant == nullptr || constant->m_AvatarSkeleton.IsNull())
        return false;
    // Tested after the skeleton, so an empty request still fails on an animator without one.
    if (count == 0)
        return true;
    const kinetra::skeleton::Skeleton* skeleton = constant->m_AvatarSkeleton.Get();
    for (int i = 0; i < count; ++i)
    {
        const int32_t node = kinetra::skeleton::SkeletonFindNode(skeleton, hashes[i]);
        // Stored before the check: a missing node's -1 becomes 65535, and earlier entries are
        // already filled. The output is therefore meaningful only when the result is true.
        out[i] = uint16_t(node);
        if (node == -1)
        {
            Avatar* avatar = animator.GetAvatar();
            ErrorStringObject(Format("The input bones do not match the skeleton of the Avatar(%s).\nPlease check if the Avatar is generated "
                                     "in optimized mode, or if the Avatar is valid for the attached SkinnedMeshRenderer.",
                                     avatar != nullptr ? avatar->GetName() : ""),
                              avatar != nullptr ? avatar->GetInstanceID() : 0);
            return false;
        }
    }
    return true;
}

void* DoCalculateAnimatorSkinMatrices(void* userData)
{
    CalculateSkinMatricesTask& task = *static_cast<CalculateSkinMatricesTask*>(userData);
    const kinetra::skeleton::SkeletonPose& pose = *static_cast<const kinetra::skeleton::SkeletonPose*>(task.skeletonPose);
    // Works in two passes over outPose: it first receives the plain bone matrices, then serves as
    // both input and output of the multiplication. The pose and the task's arrays must stay alive
    // until the job ends.
    for (int i = 0; i < task.boneCount; ++i)
        task.outPose[i] = BoneMatrix(pose.m_X[task.bonesIndex[i]]);
    MultiplyMatrixArrayWithBase4x4_NEON(&task.rootPose, task.outPose, task.bindPose, task.outPose, task.boneCount);
    return nullptr;
}

bool CalculateWordSpaceMatrices(Animator& animator, const uint16_t* indices, Matrix4x4f* out, int count)
{
    if (const kinetra::skeleton::SkeletonPose* pose = animator.GetGlobalSpaceSkeletonPose())
    {
        for (int i = 0; i < count; ++i)
            out[i] = BoneMatrix(pose->m_X[indices[i]]);
        return true;
    }
    // Without an evaluated pose, the animator's own constant is preferred and the avatar's asset
    // is the fallback.
    const kinetra::animation::AvatarConstant* constant = animator.GetAvatarConstant();
    if (constant == nullptr)
    {
        Avatar* avatar = animator.GetAvatar();
        constant = avatar != nullptr ? avatar->GetAsset() : nullptr;
    }
    if (constant == nullptr || constant->m_AvatarSkeleton.IsNull() || constant->m_DefaultPose.IsNull())
        return false;
    const kinetra::skeleton::Skeleton* skeleton = constant->m_AvatarSkeleton.Get();
    kinetra::memory::KinetraAllocator allocator(kMemTempAlloc);
    kinetra::skeleton::SkeletonPose* pose = kinetra::skeleton::CreateSkeletonPose(skeleton, allocator);
    if (pose == nullptr || pose->m_Count == 0)
    {
        kinetra::skeleton::DestroySkeletonPose(pose, allocator);
        return false;
    }
    // The default pose belongs to the avatar constant, so the root is replaced in a temporary
    // copy.
    kinetra::skeleton::SkeletonPoseCopy(constant->m_DefaultPose.Get(), pose);
    Transform& transform = animator.GetTransform();
    const Vector3f p = transform.GetPosition(), s = transform.GetWorldScaleLossy();
    const Quaternionf q = transform.GetRotation();
    // Node 0 takes the animator's world position, rotation and scale. This must precede the global
    // pass, which carries the root's placement down to the other nodes.
    pose->m_X[0] = math::xform(math::float4(p.x, p.y, p.z, 0.0f), math::float4(q.x, q.y, q.z, q.w), math::float4(s.x, s.y, s.z, 1.0f));
    kinetra::skeleton::SkeletonPoseComputeGlobal(skeleton, pose, pose);
    for (int i = 0; i < count; ++i)
        out[i] = BoneMatrix(pose->m_X[indices[i]]);
    // The matrices are already copied out, so the temporary pose can go back to the allocator that
    // made it.
    kinetra::skeleton::DestroySkeletonPose(pose, allocator);
    return true;
}
