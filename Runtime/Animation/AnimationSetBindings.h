#pragma once
// What a controller's clips animate, laid out once per controller and shared by every animator that
// plays it: one typed value per distinct binding of any clip, per clip the curve that feeds each value,
// per layer the values it may write, and the transform properties every clip holds at one constant
// value, set apart so that animators can leave them alone.
#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"

class AnimationClip;
struct GenericBinding;
namespace kinetra
{
namespace memory { class Allocator; }
namespace animation
{
struct AnimationSet;
struct ControllerConstant;
} // namespace animation
} // namespace kinetra

namespace QuarnEngine
{
namespace Animation
{
// The "attribute" of a transform binding.
enum TransformBindingAttribute : uint32_t
{
    kBindTransformPosition = 1,
    kBindTransformRotation = 2,
    kBindTransformScale = 3,
};

struct TransformBinding
{
    uint32_t path = 0;
    uint32_t attribute = 0;
};

// Arrays come from the allocator the record was built with; a null array stands for a count of 0.
struct AnimationSetBindings
{
    uint32_t genericBindingCount = 0;
    GenericBinding* genericBindings = nullptr; // float values that are neither transforms nor muscles
    uint32_t pptrBindingCount = 0;
    GenericBinding* pptrBindings = nullptr;
    uint32_t animatedTransformCount = 0; // the first transform bindings are animated by some clip
    uint32_t transformBindingCount = 0;
    TransformBinding* transformBindings = nullptr; // animated, then constant
    uint32_t constantValueCount = 0;
    float* constantValues = nullptr; // each constant transform binding's values, in order
    kinetra::animation::AnimationSet* animationSet = nullptr;
};

// Curves a transform binding takes: 4 for a rotation, 3 for a position or scale, else 1.
int GetCurveCountForBindingType(uint32_t attribute);

// Null without a controller constant (or when the allocator refuses). A clip that does not resolve or
// has no muscle clip keeps an empty record; a clip whose bindings the tables cannot address is
// reported and binds nothing.
AnimationSetBindings* CreateAnimationSetBindings(const kinetra::animation::ControllerConstant* controller,
                                                 const std::vector<PPtr<AnimationClip> >& clips, kinetra::memory::Allocator& allocator);
void DestroyAnimationSetBindings(AnimationSetBindings* bindings, kinetra::memory::Allocator& allocator);
} // namespace Animation
} // namespace QuarnEngine
