#pragma once
// The clips a controller plays, with what each clip's curves animate, shared by every animator of the
// controller. Built and filled by the controller's bindings; blend trees read its clip records.
#include <cstdint>

namespace kinetra
{
struct ValueArrayConstant;
struct ValueArrayMask;

namespace animation
{
struct ClipMuscleConstant;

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
} // namespace animation
} // namespace kinetra
