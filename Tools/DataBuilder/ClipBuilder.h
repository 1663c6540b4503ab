#pragma once
// Animator clips made from keyed curves, for the data builder, tests and benchmarks: each binding's
// curves become streamed cubic segments (one per key interval, u = t − key time), dense frames at the
// sample rate, or one constant when every key holds the same value with flat slopes. Curves are
// ordered streamed, dense, constant, each in the order given, with the bindings in that order; curves
// that drive muscle slots are entered in the slot table, and the motion curves give the start and
// stop motion transforms.
#include <cstdint>
#include <vector>

#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Utilities/dynamic_array.h"

class AnimationClip;
namespace kinetra
{
namespace memory { class Allocator; }
namespace animation { struct ClipMuscleConstant; }
} // namespace kinetra

namespace ClipBuilder
{
struct Curve
{
    AnimationCurve curve;
    int32_t muscleSlot = -1; // the slot the curve drives, or −1
};

struct Binding
{
    GenericBinding binding;
    std::vector<Curve> curves; // one for a float, three for a position or scale, four for a rotation
    bool dense = false;        // sampled into frames unless constant
};

struct Settings
{
    float sampleRate = 60.0f;
    // The clip's time range; both unset (start after stop): the keys' range, 0 to 1 without keys.
    float startTime = 1.0f;
    float stopTime = 0.0f;
    bool loopTime = false;
};

struct BuiltClip
{
    kinetra::animation::ClipMuscleConstant* constant = nullptr;
    uint32_t size = 0; // bytes of the records, to reserve when the clip is read
    dynamic_array<GenericBinding> bindings{kMemAnimation};
};

// The whole record tree from the allocator (null when it refuses).
BuiltClip Build(const std::vector<Binding>& bindings, const Settings& settings, kinetra::memory::Allocator& allocator);
// Into the clip's arena, with the bindings; the clip becomes a generic animator clip. False when the
// arena refuses.
bool BuildInto(AnimationClip& clip, const std::vector<Binding>& bindings, const Settings& settings);
} // namespace ClipBuilder
