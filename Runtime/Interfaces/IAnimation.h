#pragma once

// Interface of the animation core (KinetraAnimation). The animator's class set-up sets the pointer
// and its clean-up clears it; the engine core tests it for null where the module may be absent.
//
// Skinned meshes driven by an animator of an optimised hierarchy: the animator is the Animator
// found on the renderer's game object or an ancestor, which maps the mesh's bone path hashes to its
// avatar skeleton's nodes and gives their world matrices from its evaluated pose (an opaque
// global-space skeleton pose).

#include <cstdint>

#include "Runtime/Math/Matrix4x4.h"

namespace Quarn
{
class Component;
}

// One skinned renderer's skin matrices, computed by the animation core's job:
// outPose[i] = rootPose · pose of bone bonesIndex[i] · bindPose[i].
struct CalculateSkinMatricesTask
{
    const void* skeletonPose = nullptr;
    const uint16_t* bonesIndex = nullptr;
    Matrix4x4f rootPose;
    int boneCount = 0;
    const Matrix4x4f* bindPose = nullptr;
    Matrix4x4f* outPose = nullptr;
};

class IAnimation
{
public:
    typedef void* CalculateSkinMatricesFunc(void* calculateSkinMatricesTask);

    virtual ~IAnimation() {}
    // Null when the animator has no pose this frame.
    virtual const void* GetGlobalSpaceSkeletonPose(Quarn::Component& animator) { (void)animator; return nullptr; }
    // The world matrices of the skeleton's bones at the indices.
    virtual bool CalculateWorldSpaceMatricesMainThread(Quarn::Component& animator, const uint16_t* indices, int count,
                                                       Matrix4x4f* out)
    {
        (void)animator, (void)indices, (void)count, (void)out;
        return false;
    }
    // The job run on each CalculateSkinMatricesTask, or null.
    virtual CalculateSkinMatricesFunc* GetCalculateAnimatorSkinMatricesFunc() { return nullptr; }
    virtual bool PathHashesToIndices(Quarn::Component& animator, const uint32_t* hashes, int count, uint16_t* out)
    {
        (void)animator, (void)hashes, (void)count, (void)out;
        return false;
    }
};

IAnimation* GetAnimationInterface();
void SetAnimationInterface(IAnimation* instance);
