#pragma once
// One animator's bound curves: per transform, float and object-reference slot of its controller's
// animation set bindings the target in the animator's hierarchy, with the controller binding constant
// (its value layout, defaults read from the scene, skeleton-node slots). The write-back functions
// store evaluated values into the targets: transforms in write jobs (direct stores with pending bits,
// one notification per hierarchy afterwards), fields and object references on the main thread
// (waking each changed object once per run of its bindings). Bound targets are watched: a destroyed
// one has its curves cleared before it goes.
#include <cstdint>

#include "Runtime/Animation/GenericAnimationBindingCache.h"

class Transform;
namespace kinetra
{
struct ValueArray;
namespace animation { struct AvatarConstant; struct ControllerConstant; struct ControllerBindingConstant; }
namespace skeleton { struct Skeleton; }
namespace memory { class Allocator; }
} // namespace kinetra

namespace QuarnEngine
{
namespace Animation
{
struct AnimationSetBindings;
struct AvatarBindingConstant;
struct BoundTransform;

struct AnimatorGenericBindingConstant
{
    uint32_t transformCurveCount; // a prefix of the set's transform bindings
    BoundCurve* transformCurves;  // bind type = attribute; target null where no transform has the path
    uint32_t genericCurveCount;
    BoundCurve* genericCurves;
    uint32_t pptrCurveCount;
    BoundCurve* pptrCurves;
    int32_t changedMask; // transform-change bits the transform write-back produces
    bool hasRectTransform;
    kinetra::animation::ControllerBindingConstant* controllerBindings; // owned
    bool usedCurvesOnly; // clips need sample only their bound curves
    int32_t rootPositionIndex;
    int32_t rootRotationIndex;
    int32_t rootScaleIndex;
};

// Null when the allocator refuses.
AnimatorGenericBindingConstant* CreateAnimatorGenericBindings(const AnimationSetBindings& bindings, Transform& root,
                                                              const kinetra::animation::AvatarConstant* avatar,
                                                              const kinetra::animation::ControllerConstant* controller,
                                                              bool allowConstantOptimization, kinetra::memory::Allocator& allocator);
// For a flattened hierarchy: no transform curves; fields bind on the transform named like the skeleton
// node of their path.
AnimatorGenericBindingConstant* CreateAnimatorGenericBindingsOpt(const AnimationSetBindings& bindings, Transform& root,
                                                                 const kinetra::animation::AvatarConstant* avatar,
                                                                 const kinetra::animation::ControllerConstant* controller,
                                                                 bool allowConstantOptimization, kinetra::memory::Allocator& allocator);
// Stops watching, destroys the controller binding constant, frees; null does nothing.
void DestroyAnimatorGenericBindings(AnimatorGenericBindingConstant* constant, kinetra::memory::Allocator& allocator);

// The number of transform bindings to write: the animated ones, and the constant ones up to the last
// whose clip value differs from the scene's (or the avatar's pose) by 0.00001 or more.
uint32_t CalculateTransformBindingSizeBasedOnConstantOptimization(const AnimationSetBindings& bindings, const BoundTransform* transforms,
                                                                   const int32_t* transformIndex,
                                                                   const kinetra::animation::AvatarConstant* avatar, bool readFromTransforms);
void BindControllerTQSMap(const AnimationSetBindings& bindings, const kinetra::skeleton::Skeleton* skeleton, uint32_t count,
                          const int32_t* transformIndex, const BoundTransform* transforms, bool useIndexTable,
                          kinetra::animation::ControllerBindingConstant& controllerBindings);
void InitializeDefaultValues(const AnimatorGenericBindingConstant& constant, const kinetra::animation::AvatarConstant* avatar,
                             bool readFromTransforms, kinetra::animation::ControllerBindingConstant& controllerBindings);

void RegisterGenericBindingObjects(AnimatorGenericBindingConstant* constant);
void UnregisterGenericBindingObjects(AnimatorGenericBindingConstant* constant);
void RegisterBoundCurveArray(const BoundCurve* curves, uint32_t count, AnimatorGenericBindingConstant* constant);
void UnregisterBoundCurveArray(const BoundCurve* curves, uint32_t count, AnimatorGenericBindingConstant* constant);
void GenericBindingCallback(void* userData, void* sender, int eventCode);

// In the write job (no messages; disjoint hierarchies only): the transform curves, skipping skip.
void SetGenericTransformPropertyValues(const AnimatorGenericBindingConstant& constant, const kinetra::ValueArray& values, Transform* skip);
// Main thread: one notification round from the root when either constant changed transforms.
void SetTransformPropertyApplyMainThread(Transform& root, const AnimatorGenericBindingConstant* generic,
                                         const AvatarBindingConstant* avatar);
void SetGenericFloatPropertyValues(const AnimatorGenericBindingConstant& constant, const kinetra::ValueArray& values);
void SetGenericPPtrPropertyValues(const AnimatorGenericBindingConstant& constant, const kinetra::ValueArray& values);
bool HasGenericRootTransformPropertyValues(const AnimatorGenericBindingConstant& constant);
// The root's own transform bindings, then the root's notification round.
void SetGenericRootTransformPropertyValues(const AnimatorGenericBindingConstant& constant, const kinetra::ValueArray& values, Transform& root);
} // namespace Animation
} // namespace QuarnEngine
