#pragma once
// The clips a controller plays, with what each clip's curves animate, shared by every animator of the
// controller. Built and filled by the controller's bindings; blend trees read its clip records.
#include <cstdint>

namespace kinetra
{
struct ValueArrayConstant;
struct ValueArrayMask;
namespace memory { class Allocator; }

namespace animation
{
struct ClipMuscleConstant;
struct ControllerConstant;

// Per animated value of each type, the clip curve that drives it, or −1.
struct ClipBindings
{
    int16_t* m_PositionCurves = nullptr; // three curves each
    int16_t* m_QuaternionCurves = nullptr; // four
    int16_t* m_ScaleCurves = nullptr; // three
    int16_t* m_FloatCurves = nullptr;
    int16_t* m_IntCurves = nullptr;
    const int32_t* m_IntegerRemapTable = nullptr; // not owned
};

struct AnimationSetClip
{
    const ClipMuscleConstant* m_MuscleConstant = nullptr; // null for a clip without run-time data
    int32_t m_ControllerClipIndex = -1;
    uint32_t m_BoundCurveCount = 0;
    ClipBindings m_Bindings;
};

struct AnimationSet
{
    uint32_t m_BlendStateCapacity = 0;
    uint32_t m_ControllerLayerCount = 0;
    uint32_t m_ClipRecordCount = 0;
    AnimationSetClip* m_ClipRecords = nullptr;
    uint32_t m_ControllerValueCount = 0;
    int32_t* m_ControllerToDynamicIndex = nullptr;
    ValueArrayConstant* m_DynamicValueConstant = nullptr;
    ValueArrayMask** m_LayerValueMasks = nullptr;
    int32_t m_GravityValueIndex = -1;
    int32_t m_IntegerRemapByteStride = -1;
};

// One clip record per clip (no constant, index −1), every parameter unbound, no layout or masks yet,
// and room for twice the most clips any reachable blend tree weighs in at once (at least 2). Null,
// with nothing kept, when the allocator refuses.
AnimationSet* CreateAnimationSet(const ControllerConstant* controller, uint32_t clipCount, memory::Allocator& allocator);
// The layer masks, the clips' curve tables (not their remap tables), the layout and the record.
void DestroyAnimationSet(AnimationSet* set, memory::Allocator& allocator);
} // namespace animation
} // namespace kinetra
