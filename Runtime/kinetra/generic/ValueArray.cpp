#include "Runtime/kinetra/generic/ValueArray.h"

#include <cstring>

#include "Runtime/kinetra/LinearScaleBlend.h"
#include "Runtime/kinetra/math/Quaternion.h"
#include "Runtime/kinetra/memory/Allocator.h"

namespace kinetra
{
namespace
{
using math::float1;
using math::float4;

// Entries per group of a constant; bools and triggers share a group.
struct GroupCounts
{
    uint32_t bools = 0, ints = 0, floats = 0, positions = 0, quaternions = 0, scales = 0;
};

GroupCounts CountGroups(const ValueArrayConstant* constant)
{
    GroupCounts counts;
    const ValueConstant* entries = constant->m_ValueArray.Get();
    for (uint32_t i = 0; i < constant->m_Count; ++i)
    {
        switch (entries[i].m_Type)
        {
            case kValueBool:
            case kValueTrigger: ++counts.bools; break;
            case kValueInt: ++counts.ints; break;
            case kValueFloat: ++counts.floats; break;
            case kValuePosition: ++counts.positions; break;
            case kValueQuaternion: ++counts.quaternions; break;
            case kValueScale: ++counts.scales; break;
            default: break;
        }
    }
    return counts;
}

// A group of count elements set to initial; false when the allocator refuses.
template<class T>
bool CreateGroup(uint32_t& count, OffsetPtr<T>& values, uint32_t wanted, const T& initial, memory::Allocator& allocator)
{
    if (wanted == 0)
        return true;
    T* elements = allocator.ConstructArray<T>(wanted, alignof(T));
    if (!elements)
        return false;
    for (uint32_t i = 0; i < wanted; ++i)
        elements[i] = initial;
    count = wanted;
    values = elements;
    return true;
}

template<class T>
void DestroyGroup(OffsetPtr<T>& values, memory::Allocator& allocator)
{
    if (!values.IsNull())
        allocator.Deallocate(values.Get());
}

// Calls f(count, destination flags, source flags) for the five groups the mask operations cover.
template<class F>
void ForEachMaskGroup(ValueArrayMask* destination, const ValueArrayMask* source, F f)
{
    auto flags = [](const ValueArrayMask* mask, const OffsetPtr<bool> ValueArrayMask::*group) -> const bool* {
        return mask ? (mask->*group).Get() : nullptr;
    };
    f(destination->m_PositionCount, destination->m_PositionValues.Get(), flags(source, &ValueArrayMask::m_PositionValues));
    f(destination->m_QuaternionCount, destination->m_QuaternionValues.Get(), flags(source, &ValueArrayMask::m_QuaternionValues));
    f(destination->m_ScaleCount, destination->m_ScaleValues.Get(), flags(source, &ValueArrayMask::m_ScaleValues));
    f(destination->m_FloatCount, destination->m_FloatValues.Get(), flags(source, &ValueArrayMask::m_FloatValues));
    f(destination->m_IntCount, destination->m_IntValues.Get(), flags(source, &ValueArrayMask::m_IntValues));
}

template<class T>
void CopyElements(uint32_t sourceCount, const OffsetPtr<T>& source, uint32_t destinationCount, OffsetPtr<T>& destination)
{
    const uint32_t count = sourceCount < destinationCount ? sourceCount : destinationCount;
    if (count != 0)
        std::memcpy(static_cast<void*>(destination.Get()), source.Get(), count * sizeof(T));
}

template<class T>
void CopyMasked(uint32_t count, const T* source, T* destination, const bool* mask)
{
    for (uint32_t i = 0; i < count; ++i)
        if (mask[i])
            destination[i] = source[i];
}

// The value of one slot of a group of the given type, copied to a slot of another array.
void CopyValue(ValueType type, const ValueArray* source, uint32_t sourceSlot, ValueArray* destination, uint32_t destinationSlot)
{
    switch (type)
    {
        case kValueFloat: destination->m_FloatValues[destinationSlot] = source->m_FloatValues[sourceSlot]; break;
        case kValueInt: destination->m_IntValues[destinationSlot] = source->m_IntValues[sourceSlot]; break;
        case kValueBool:
        case kValueTrigger: destination->m_BoolValues[destinationSlot] = source->m_BoolValues[sourceSlot]; break;
        case kValuePosition: destination->m_PositionValues[destinationSlot] = source->m_PositionValues[sourceSlot]; break;
        case kValueQuaternion: destination->m_QuaternionValues[destinationSlot] = source->m_QuaternionValues[sourceSlot]; break;
        case kValueScale: destination->m_ScaleValues[destinationSlot] = source->m_ScaleValues[sourceSlot]; break;
        default: break;
    }
}

// Copies entry i of one constant to entry mapping[i] of the other (or the reverse), where mapped and
// of the same type.
void MappedCopy(const ValueArrayConstant* fromConstant, const ValueArray* from, const ValueArrayConstant* toConstant, ValueArray* to,
                const int32_t* mapping, bool mapFromDestination)
{
    const ValueArrayConstant* walked = mapFromDestination ? toConstant : fromConstant;
    const ValueConstant* fromEntries = fromConstant->m_ValueArray.Get();
    const ValueConstant* toEntries = toConstant->m_ValueArray.Get();
    for (uint32_t i = 0; i < walked->m_Count; ++i)
    {
        const int32_t j = mapping[i];
        if (j < 0)
            continue;
        const ValueConstant& fromEntry = mapFromDestination ? fromEntries[j] : fromEntries[i];
        const ValueConstant& toEntry = mapFromDestination ? toEntries[i] : toEntries[j];
        if (fromEntry.m_Type != toEntry.m_Type)
            continue;
        CopyValue(toEntry.m_Type, from, fromEntry.m_Index, to, toEntry.m_Index);
    }
}

const float4 kZero(0.0f, 0.0f, 0.0f, 0.0f);

// q joins the hemisphere of the sum accumulated so far: negated when their dot product is below zero
// (negative zero is not).
inline float4 JoinSum(const float4& sum, const float4& q)
{
    const float4 d = math::dot(sum, q);
    return math::select(d.v < kZero.v, -q, q);
}

// Weighted sums of one float4 group over the inputs, into the masked output elements.
void BlendFloat4(uint32_t count, float4* output, const bool* mask, const ValueArray* defaults, const ValueArray* const* values,
                 const float* weights, uint32_t inputs, float weightSum, OffsetPtr<float4> ValueArray::*group, bool rotations)
{
    for (uint32_t i = 0; i < count; ++i)
        if (mask[i])
            output[i] = kZero;
    for (uint32_t k = 0; k < inputs; ++k)
    {
        const float4* input = (values[k]->*group).Get();
        const float1 w(weights[k]);
        if (rotations)
        {
            for (uint32_t i = 0; i < count; ++i)
                if (mask[i])
                    output[i] += JoinSum(output[i], input[i]) * w;
        }
        else
        {
            for (uint32_t i = 0; i < count; ++i)
                if (mask[i])
                    output[i] = lsb::scaleAdd(output[i], input[i], w);
        }
    }
    if (defaults && weightSum < 1.0f)
    {
        const float4* input = (defaults->*group).Get();
        const float1 w(1.0f - weightSum);
        for (uint32_t i = 0; i < count; ++i)
            if (mask[i])
                output[i] += (rotations ? JoinSum(output[i], input[i]) : input[i]) * w;
    }
    if (rotations)
        for (uint32_t i = 0; i < count; ++i)
            if (mask[i])
                output[i] = math::quatNormalize(output[i]);
}
} // namespace

// ---- Constants ------------------------------------------------------------------------------------

bool SetupValueArrayConstant(ValueArrayConstant* constant, ValueType type, uint32_t count, memory::Allocator& allocator)
{
    constant->m_Count = 0;
    constant->m_ValueArray.Reset();
    if (count == 0)
        return true;
    ValueConstant* entries = allocator.ConstructArray<ValueConstant>(count, alignof(ValueConstant));
    if (!entries)
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        entries[i].m_Type = type;
        entries[i].m_Index = i;
    }
    constant->m_Count = count;
    constant->m_ValueArray = entries;
    return true;
}

ValueArrayConstant* CreateValueArrayConstant(ValueType type, uint32_t count, memory::Allocator& allocator)
{
    ValueArrayConstant* constant = allocator.Construct<ValueArrayConstant>();
    if (constant && !SetupValueArrayConstant(constant, type, count, allocator))
    {
        allocator.Deallocate(constant);
        return nullptr;
    }
    return constant;
}

ValueArrayConstant* CreateValueArrayConstantCopy(const ValueArrayConstant* source, uint32_t count, memory::Allocator& allocator)
{
    ValueArrayConstant* constant = allocator.Construct<ValueArrayConstant>();
    if (!constant || count == 0)
        return constant;
    void* entries = allocator.Allocate(count * sizeof(ValueConstant), alignof(ValueConstant));
    if (!entries)
    {
        allocator.Deallocate(constant);
        return nullptr;
    }
    std::memcpy(entries, source->m_ValueArray.Get(), count * sizeof(ValueConstant));
    constant->m_Count = count;
    constant->m_ValueArray = static_cast<ValueConstant*>(entries);
    return constant;
}

void DestroyValueArrayConstant(ValueArrayConstant* constant, memory::Allocator& allocator)
{
    if (!constant)
        return;
    DestroyGroup(constant->m_ValueArray, allocator);
    allocator.Deallocate(constant);
}

int32_t FindValueIndex(const ValueArrayConstant* constant, uint32_t id)
{
    if (!constant)
        return -1;
    const ValueConstant* entries = constant->m_ValueArray.Get();
    for (uint32_t i = 0; i < constant->m_Count; ++i)
        if (entries[i].m_ID == id)
            return int32_t(i);
    return -1;
}

// ---- Arrays and masks -----------------------------------------------------------------------------

ValueArray* CreateValueArray(const ValueArrayConstant* constant, memory::Allocator& allocator)
{
    ValueArray* array = allocator.Construct<ValueArray>();
    if (!array)
        return nullptr;
    const GroupCounts counts = CountGroups(constant);
    if (!CreateGroup(array->m_BoolCount, array->m_BoolValues, counts.bools, false, allocator) ||
        !CreateGroup(array->m_IntCount, array->m_IntValues, counts.ints, int32_t(0), allocator) ||
        !CreateGroup(array->m_FloatCount, array->m_FloatValues, counts.floats, 0.0f, allocator) ||
        !CreateGroup(array->m_PositionCount, array->m_PositionValues, counts.positions, kZero, allocator) ||
        !CreateGroup(array->m_QuaternionCount, array->m_QuaternionValues, counts.quaternions, math::quatIdentity(), allocator) ||
        !CreateGroup(array->m_ScaleCount, array->m_ScaleValues, counts.scales, float4(1.0f, 1.0f, 1.0f, 1.0f), allocator))
    {
        DestroyValueArray(array, allocator);
        return nullptr;
    }
    return array;
}

void DestroyValueArray(ValueArray* array, memory::Allocator& allocator)
{
    if (!array)
        return;
    DestroyGroup(array->m_BoolValues, allocator);
    DestroyGroup(array->m_IntValues, allocator);
    DestroyGroup(array->m_FloatValues, allocator);
    DestroyGroup(array->m_PositionValues, allocator);
    DestroyGroup(array->m_QuaternionValues, allocator);
    DestroyGroup(array->m_ScaleValues, allocator);
    allocator.Deallocate(array);
}

ValueArrayMask* CreateValueArrayMask(const ValueArrayConstant* constant, memory::Allocator& allocator)
{
    ValueArrayMask* mask = allocator.Construct<ValueArrayMask>();
    if (!mask)
        return nullptr;
    const GroupCounts counts = CountGroups(constant);
    if (!CreateGroup(mask->m_IntCount, mask->m_IntValues, counts.ints, false, allocator) ||
        !CreateGroup(mask->m_FloatCount, mask->m_FloatValues, counts.floats, false, allocator) ||
        !CreateGroup(mask->m_PositionCount, mask->m_PositionValues, counts.positions, false, allocator) ||
        !CreateGroup(mask->m_QuaternionCount, mask->m_QuaternionValues, counts.quaternions, false, allocator) ||
        !CreateGroup(mask->m_ScaleCount, mask->m_ScaleValues, counts.scales, false, allocator))
    {
        DestroyValueArrayMask(mask, allocator);
        return nullptr;
    }
    return mask;
}

void DestroyValueArrayMask(ValueArrayMask* mask, memory::Allocator& allocator)
{
    if (!mask)
        return;
    DestroyGroup(mask->m_BoolValues, allocator);
    DestroyGroup(mask->m_IntValues, allocator);
    DestroyGroup(mask->m_FloatValues, allocator);
    DestroyGroup(mask->m_PositionValues, allocator);
    DestroyGroup(mask->m_QuaternionValues, allocator);
    DestroyGroup(mask->m_ScaleValues, allocator);
    allocator.Deallocate(mask);
}

void SetValueMask(ValueArrayMask* mask, bool value)
{
    ForEachMaskGroup(mask, nullptr, [value](uint32_t count, bool* flags, const bool*) {
        for (uint32_t i = 0; i < count; ++i)
            flags[i] = value;
    });
}

void CopyValueMask(ValueArrayMask* destination, const ValueArrayMask* source)
{
    ForEachMaskGroup(destination, source, [](uint32_t count, bool* flags, const bool* from) {
        for (uint32_t i = 0; i < count; ++i)
            flags[i] = from[i];
    });
}

void OrValueMask(ValueArrayMask* destination, const ValueArrayMask* source)
{
    ForEachMaskGroup(destination, source, [](uint32_t count, bool* flags, const bool* from) {
        for (uint32_t i = 0; i < count; ++i)
            flags[i] = flags[i] || from[i];
    });
}

void AndValueMask(ValueArrayMask* destination, const ValueArrayMask* source)
{
    ForEachMaskGroup(destination, source, [](uint32_t count, bool* flags, const bool* from) {
        for (uint32_t i = 0; i < count; ++i)
            flags[i] = flags[i] && from[i];
    });
}

void InvertValueMask(ValueArrayMask* mask)
{
    ForEachMaskGroup(mask, nullptr, [](uint32_t count, bool* flags, const bool*) {
        for (uint32_t i = 0; i < count; ++i)
            flags[i] = !flags[i];
    });
}

// ---- Copies ---------------------------------------------------------------------------------------

void ValueArrayCopy(const ValueArray* source, ValueArray* destination)
{
    CopyElements(source->m_BoolCount, source->m_BoolValues, destination->m_BoolCount, destination->m_BoolValues);
    CopyElements(source->m_IntCount, source->m_IntValues, destination->m_IntCount, destination->m_IntValues);
    CopyElements(source->m_FloatCount, source->m_FloatValues, destination->m_FloatCount, destination->m_FloatValues);
    CopyElements(source->m_PositionCount, source->m_PositionValues, destination->m_PositionCount, destination->m_PositionValues);
    CopyElements(source->m_QuaternionCount, source->m_QuaternionValues, destination->m_QuaternionCount, destination->m_QuaternionValues);
    CopyElements(source->m_ScaleCount, source->m_ScaleValues, destination->m_ScaleCount, destination->m_ScaleValues);
}

void ValueArrayCopy(const ValueArrayConstant* sourceConstant, const ValueArray* source, const ValueArrayConstant* destinationConstant,
                    ValueArray* destination, const int32_t* mapping)
{
    MappedCopy(sourceConstant, source, destinationConstant, destination, mapping, true);
}

void ValueArrayReverseCopy(const ValueArrayConstant* sourceConstant, const ValueArray* source, const ValueArrayConstant* destinationConstant,
                           ValueArray* destination, const int32_t* mapping)
{
    MappedCopy(sourceConstant, source, destinationConstant, destination, mapping, false);
}

void ValueArrayCopy(const ValueArray* source, ValueArray* destination, const ValueArrayMask* mask)
{
    CopyMasked(destination->m_PositionCount, source->m_PositionValues.Get(), destination->m_PositionValues.Get(), mask->m_PositionValues.Get());
    CopyMasked(destination->m_QuaternionCount, source->m_QuaternionValues.Get(), destination->m_QuaternionValues.Get(),
               mask->m_QuaternionValues.Get());
    CopyMasked(destination->m_ScaleCount, source->m_ScaleValues.Get(), destination->m_ScaleValues.Get(), mask->m_ScaleValues.Get());
    CopyMasked(destination->m_FloatCount, source->m_FloatValues.Get(), destination->m_FloatValues.Get(), mask->m_FloatValues.Get());
    CopyMasked(destination->m_IntCount, source->m_IntValues.Get(), destination->m_IntValues.Get(), mask->m_IntValues.Get());
    // Masks made for value arrays have no bool flags: the bools go only as far as the mask has flags.
    const uint32_t bools = destination->m_BoolCount < mask->m_BoolCount ? destination->m_BoolCount : mask->m_BoolCount;
    CopyMasked(bools, source->m_BoolValues.Get(), destination->m_BoolValues.Get(), mask->m_BoolValues.Get());
}

// ---- Mixing ---------------------------------------------------------------------------------------

void ValueArrayBlend(const ValueArray* defaults, ValueArray* output, const ValueArray* const* values, const float* weights, uint32_t count,
                     const ValueArrayMask* mask)
{
    float weightSum = 0.0f;
    for (uint32_t k = 0; k < count; ++k)
        weightSum += weights[k];

    BlendFloat4(output->m_PositionCount, output->m_PositionValues.Get(), mask->m_PositionValues.Get(), defaults, values, weights, count,
                weightSum, &ValueArray::m_PositionValues, false);
    BlendFloat4(output->m_QuaternionCount, output->m_QuaternionValues.Get(), mask->m_QuaternionValues.Get(), defaults, values, weights,
                count, weightSum, &ValueArray::m_QuaternionValues, true);
    BlendFloat4(output->m_ScaleCount, output->m_ScaleValues.Get(), mask->m_ScaleValues.Get(), defaults, values, weights, count, weightSum,
                &ValueArray::m_ScaleValues, false);

    float* floats = output->m_FloatValues.Get();
    const bool* floatMask = mask->m_FloatValues.Get();
    for (uint32_t i = 0; i < output->m_FloatCount; ++i)
        if (floatMask[i])
            floats[i] = 0.0f;
    for (uint32_t k = 0; k < count; ++k)
    {
        const float* input = values[k]->m_FloatValues.Get();
        for (uint32_t i = 0; i < output->m_FloatCount; ++i)
            if (floatMask[i])
                floats[i] += weights[k] * input[i];
    }
    if (defaults && weightSum < 1.0f)
    {
        const float* input = defaults->m_FloatValues.Get();
        for (uint32_t i = 0; i < output->m_FloatCount; ++i)
            if (floatMask[i])
                floats[i] += input[i] * (1.0f - weightSum);
    }

    // Integers are never interpolated: they come from the heaviest input, the first of equal weights.
    uint32_t heaviest = 0;
    for (uint32_t k = 1; k < count; ++k)
        if (weights[k] > weights[heaviest])
            heaviest = k;
    CopyMasked(output->m_IntCount, values[heaviest]->m_IntValues.Get(), output->m_IntValues.Get(), mask->m_IntValues.Get());
}

void ValueArrayAdd(const ValueArray* defaults, const ValueArray* layer, const ValueArrayMask* layerMask, float weight, bool additive,
                   ValueArray* output, ValueArrayMask* defaultMask)
{
    const float1 w(weight);
    // An override at full weight (or at a weight that is not a number) takes the layer's values as
    // they are.
    const bool replace = !additive && !(weight < 1.0f);

    // Walks one group of the layer: element i, where the layer's mask has it, is combined with its
    // base (defaults where the output has not been written yet) and marked written.
    auto walk = [&](uint32_t count, auto ValueArray::*group, OffsetPtr<bool> ValueArrayMask::*flags, auto combine) {
        const auto* values = (layer->*group).Get();
        const auto* defaultValues = (defaults->*group).Get();
        auto* out = (output->*group).Get();
        const bool* selected = (layerMask->*flags).Get();
        bool* unwritten = (defaultMask->*flags).Get();
        for (uint32_t i = 0; i < count; ++i)
        {
            if (!selected[i])
                continue;
            out[i] = combine(unwritten[i] ? defaultValues[i] : out[i], values[i]);
            unwritten[i] = false;
        }
    };

    walk(layer->m_PositionCount, &ValueArray::m_PositionValues, &ValueArrayMask::m_PositionValues,
         [&](const float4& base, const float4& v) { return additive ? base + v * w : replace ? v : base + (v - base) * w; });
    walk(layer->m_QuaternionCount, &ValueArray::m_QuaternionValues, &ValueArrayMask::m_QuaternionValues,
         [&](const float4& base, const float4& v) {
             if (additive)
                 return math::quatMul(base, math::quatWeight(v, w));
             if (replace)
                 return v;
             const float4 joined = math::chgsign(v, math::dot(base, v));
             return math::quatNormalize(base + (joined - base) * w);
         });
    walk(layer->m_ScaleCount, &ValueArray::m_ScaleValues, &ValueArrayMask::m_ScaleValues,
         [&](const float4& base, const float4& v) { return additive ? lsb::scaleAdd(base, v, w) : replace ? v : lsb::scaleLerp(base, v, w); });
    walk(layer->m_FloatCount, &ValueArray::m_FloatValues, &ValueArrayMask::m_FloatValues, [&](float base, float v) {
        return additive ? v * weight + base : replace ? v : v * weight + base * (1.0f - weight);
    });
    walk(layer->m_IntCount, &ValueArray::m_IntValues, &ValueArrayMask::m_IntValues,
         [&](int32_t base, int32_t v) { return weight > 0.5f ? v : base; });
}

void ValueArraySub(const ValueArray* reference, ValueArray* values, const ValueArrayMask* mask)
{
    float4* positions = values->m_PositionValues.Get();
    const float4* referencePositions = reference->m_PositionValues.Get();
    const bool* positionMask = mask->m_PositionValues.Get();
    for (uint32_t i = 0; i < values->m_PositionCount; ++i)
        if (positionMask[i])
            positions[i] = positions[i] - referencePositions[i];

    float4* quaternions = values->m_QuaternionValues.Get();
    const float4* referenceQuaternions = reference->m_QuaternionValues.Get();
    const bool* quaternionMask = mask->m_QuaternionValues.Get();
    for (uint32_t i = 0; i < values->m_QuaternionCount; ++i)
        if (quaternionMask[i])
            quaternions[i] = math::quatNormalize(math::quatMul(math::quatConj(referenceQuaternions[i]), quaternions[i]));

    float4* scales = values->m_ScaleValues.Get();
    const float4* referenceScales = reference->m_ScaleValues.Get();
    const bool* scaleMask = mask->m_ScaleValues.Get();
    for (uint32_t i = 0; i < values->m_ScaleCount; ++i)
        if (scaleMask[i])
            scales[i] = lsb::scaleSub(scales[i], referenceScales[i]);

    float* floats = values->m_FloatValues.Get();
    const float* referenceFloats = reference->m_FloatValues.Get();
    const bool* floatMask = mask->m_FloatValues.Get();
    for (uint32_t i = 0; i < values->m_FloatCount; ++i)
        if (floatMask[i])
            floats[i] = floats[i] - referenceFloats[i];
}

void ValueArrayLoop(const ValueArray* start, const ValueArray* stop, ValueArray* values, float weight, const ValueArrayMask* mask)
{
    const float1 w(weight);

    float4* positions = values->m_PositionValues.Get();
    const bool* positionMask = mask->m_PositionValues.Get();
    for (uint32_t i = 0; i < values->m_PositionCount; ++i)
        if (positionMask[i])
            positions[i] = positions[i] + (start->m_PositionValues[i] - stop->m_PositionValues[i]) * w;

    float4* quaternions = values->m_QuaternionValues.Get();
    const bool* quaternionMask = mask->m_QuaternionValues.Get();
    for (uint32_t i = 0; i < values->m_QuaternionCount; ++i)
    {
        if (!quaternionMask[i])
            continue;
        const float4 delta = math::quatMul(math::quatConj(stop->m_QuaternionValues[i]), start->m_QuaternionValues[i]);
        quaternions[i] = math::quatNormalize(math::quatMul(quaternions[i], math::quatWeight(delta, w)));
    }

    float4* scales = values->m_ScaleValues.Get();
    const bool* scaleMask = mask->m_ScaleValues.Get();
    for (uint32_t i = 0; i < values->m_ScaleCount; ++i)
        if (scaleMask[i])
            scales[i] = lsb::scaleLoop(scales[i], start->m_ScaleValues[i], stop->m_ScaleValues[i], w);

    float* floats = values->m_FloatValues.Get();
    const bool* floatMask = mask->m_FloatValues.Get();
    for (uint32_t i = 0; i < values->m_FloatCount; ++i)
        if (floatMask[i])
            floats[i] = floats[i] + (start->m_FloatValues[i] - stop->m_FloatValues[i]) * weight;
}
} // namespace kinetra
