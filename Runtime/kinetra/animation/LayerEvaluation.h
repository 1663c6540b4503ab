#pragma once
// The controller part of one animator's forward pass: the state machines advance, each clip's
// sampled curves become values, and the per-clip results of a layer are blended and laid into the
// avatar output by the layer's weight and mode. Nothing here allocates: every buffer is one of the
// evaluation records.
#include <cstdint>

#include "Runtime/kinetra/human/BodyMask.h"

namespace math { struct xform; }

namespace kinetra
{
struct ValueArray;
struct ValueArrayMask;
namespace human { struct Human; struct HumanPose; struct HumanPoseMask; }
namespace skeleton { struct Skeleton; struct SkeletonPose; }

namespace animation
{
struct AnimationSet;
struct AvatarConstant;
struct AvatarInput;
struct AvatarMemory;
struct AvatarOutput;
struct AvatarWorkspace;
struct AnimationSetMemory;
struct ControllerMemory;
struct ClipBindings;
struct ClipMuscleConstant;
struct ClipOutput;
struct ControllerBindingConstant;
struct ControllerConstant;
struct MotionOutput;
struct SkeletonTQSMap;
template<bool kRow> struct BlendingState;

human::BodyMask BodyMaskFrom(const human::HumanPoseMask& stored);

// Every state machine by the frame's time step, with per motion set its timing weight (the owning
// layer 1, a synced layer its weight when it affects timing, else 0); triggers any transition
// consumed are false afterwards. Nothing without a controller.
void EvaluateAvatarSM(const AvatarConstant* avatar, const AvatarInput* input, AvatarOutput* output, AvatarMemory* memory,
                      AvatarWorkspace* workspace, const ControllerConstant* controller, const AnimationSet& set);

// Every layer in order: its states' clips evaluated and blended into the workspace's layer result,
// then laid into the output by weight and mode; values no layer wrote take their defaults, animated
// parameters their values, and for a human the feet pivot and this frame's root transform follow.
// A layer after the first whose states played no clip adds nothing.
void EvaluateAvatarLayers(const ControllerBindingConstant* binding, const AvatarInput* input, AvatarOutput* output, AvatarMemory* memory,
                          AvatarWorkspace* workspace, AnimationSetMemory* setMemory);
// The clips of the layer's current and next state into layerResult; the number of clips. direct is
// set when layer 0's single full-weight clip went straight into the output's values.
uint32_t EvaluateOneLayer(const ControllerBindingConstant* binding, const AvatarInput* input, int32_t layerIndex,
                          BlendingState<false>* layerResult, AvatarMemory* memory, AvatarWorkspace* workspace, AvatarOutput* output,
                          AnimationSetMemory* setMemory, bool& direct);
// The clips of one state's leaves, from clip slot clipCount on; clipCount advances per clip played.
void EvaluateBlendNode(const ControllerBindingConstant* binding, const AvatarInput* input, int32_t layerIndex, bool additive, bool current,
                       uint32_t& clipCount, ControllerMemory* controllerMemory, AvatarWorkspace* workspace, AvatarOutput* output,
                       AnimationSetMemory* setMemory, float* factors, float nodeWeight);

// The clip's values of the root-motion chain rewritten so that the root carries the motion while the
// root-motion bone keeps its animated global transform: at the start, the stop and now.
void ComputeRootMotion(const ControllerBindingConstant* binding, const MotionOutput& motion, ValueArray& values, AvatarWorkspace* workspace);
void AdjustPoseForMotion(const ControllerBindingConstant* binding, const math::xform& motionX, ValueArray& values,
                         skeleton::SkeletonPose& local, skeleton::SkeletonPose& global);
// Chain forms over the root-motion skeleton: from node up to (not including) stop, parents first;
// nodeMap names each chain node's avatar node, whose slots and defaults are used.
void SkeletonPoseFromValue(const skeleton::Skeleton& skeleton, const skeleton::SkeletonPose& defaults, const ValueArray& values,
                           const SkeletonTQSMap* map, const int32_t* nodeMap, skeleton::SkeletonPose& out, int32_t node, int32_t stop);
void ValueFromSkeletonPose(const skeleton::Skeleton& skeleton, const skeleton::SkeletonPose& pose, const SkeletonTQSMap* map,
                           const int32_t* nodeMap, ValueArray& values, int32_t node, int32_t stop);

// Per value of the layout, the clip curve's sample (mask set) or the default (mask clear); integer
// curves name an entry of the clip's remap table. Bools are not touched.
void ValuesFromClip(const ValueArray& defaults, const ClipMuscleConstant& constant, const ClipOutput& clip, const ClipBindings& bindings,
                    int32_t integerRemapByteStride, ValueArray& values, ValueArrayMask& mask);
// The clip's start and stop values of every masked position, quaternion, scale and float value.
void DeltasFromClip(const ClipMuscleConstant& constant, const ClipBindings& bindings, const ValueArrayMask& mask, ValueArray& start,
                    ValueArray& stop);

// The count per-clip values blended into out under mask. With an output (layer 0) the first clip's
// values were written into the output's values: a single clip at full weight stays there and the
// result is true (out is not filled); otherwise they stand in for values[0]. A snapshot, when given,
// receives the blended values and the mask; in the single-clip case the output's values.
bool BlendDynamicStates(const ValueArray& defaults, const ValueArrayMask& mask, ValueArray** values, const float* weights,
                        int32_t count, ValueArray& out, ValueArray* snapshot, ValueArrayMask* snapshotMask, AvatarOutput* output,
                        bool additive);
void BlendMotionStates(MotionOutput* const* sources, const float* weights, int32_t count, MotionOutput* out, MotionOutput* snapshot,
                       bool motion, bool human, const human::BodyMask& mask);
void BlendHumanStates(human::HumanPose* const* sources, const float* weights, int32_t count, human::HumanPose* out,
                      human::HumanPose* snapshot);

// Layer 0 is copied whole; a later layer with a weight above 0 is added or laid over.
void AddMotionLayer(const MotionOutput& layer, int32_t layerIndex, float weight, bool additive, MotionOutput& output, bool motion,
                    bool human, const human::BodyMask& mask);
// Likewise for the full pose, and for the body pose only when the mask holds the root; a hand the
// human lacks is never driven by a later layer.
void AddHumanLayer(const human::Human& human, const human::HumanPose& layer, const human::BodyMask& mask, int32_t layerIndex,
                   float weight, bool additive, human::HumanPose& full, human::HumanPose& body);
} // namespace animation
} // namespace kinetra
