#pragma once
// The animation module's interface for the rest of the engine (the skinned mesh renderer): bone
// matrices from an animator's evaluated skeleton pose, for animators whose bones are not transforms.
// One instance lives between the animator class's initialisation and clean-up.

#include "Runtime/Interfaces/IAnimation.h"

class Animator;

class KinetraAnimation : public IAnimation
{
public:
    static void InitializeClass();
    static void CleanupClass();

    const void* GetGlobalSpaceSkeletonPose(Quarn::Component& animator) override;
    bool CalculateWorldSpaceMatricesMainThread(Quarn::Component& animator, const uint16_t* indices, int count, Matrix4x4f* out) override;
    CalculateSkinMatricesFunc* GetCalculateAnimatorSkinMatricesFunc() override;
    bool PathHashesToIndices(Quarn::Component& animator, const uint32_t* hashes, int count, uint16_t* out) override;
};

// The skin job: out[i] = root · bone matrix of pose node indices[i] · bind pose i. Returns null.
void* DoCalculateAnimatorSkinMatrices(void* task);
// Main thread: the bone matrices of the evaluated pose, or of the avatar's default pose placed at the
// animator's transform before the first evaluation. False, nothing written, without either.
bool CalculateWordSpaceMatrices(Animator& animator, const uint16_t* indices, Matrix4x4f* out, int count);
