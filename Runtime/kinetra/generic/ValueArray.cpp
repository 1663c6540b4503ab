/*
 * Builds, copies and mixes value arrays, which keep their values in one group per type and are
 * filtered by masks with a flag per element. A constant lists entries by type and slot; arrays and
 * masks are sized by counting its entries, so the operations here index their arguments with the
 * same slots. Blending sums several inputs into one array, while layering combines one array with
 * an output and tracks in a second mask which elements are not written yet. Subtraction and
 * additive layering form a pair: one takes a reference off, the other puts a base back on the same
 * side. Integers are switched, not interpolated, and bools take part in copies only.
 */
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

// Counts entries and does not look at their slots, so each m_Index of the constant must lie below
// the count of its type. Entries float, trigger, bool, float give 2 floats and 2 bools.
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
            // An entry of another type gets no element in a group, and CopyValue passes over it
            // likewise.
            default: break;
        }
    }
    return counts;
}

// A group of count elements set to initial; false when the allocator refuses.
template<class T>
bool CreateGroup(uint32_t& count, OffsetPtr<T>& values, uint32_t wanted, const T& initial, memory::Allocator& allocator)
{
    // An empty group is not a failure: nothing is allocated, and count and pointer stay as the
    // record was constructed.
    if (wanted == 0)
        return true;
    T* elements = allocator.ConstructArray<T>(wanted, alignof(T));
    if (!elements)
        return false;
    for (uint32_t i = 0; i < wanted; ++i)
        elements[i] = initial;
    // Count and pointer are set only once the elements exist, so a record abandoned halfway still
    // describes just what it owns and DestroyGroups can release it.
    count = wanted;
    values = elements;
    return true;
}

template<class T>
void DestroyGroup(OffsetPtr<T>& values, memory::Allocator& allocator)
{
    // Null is normal here, for a group without elements or one that creation did not reach before
    // a refusal.
    if (!values.IsNull())
        allocator.Deallocate(values.Get());
}

// Gives back every group, then the record; null does nothing.
template<class Groups>
void DestroyGroups(Groups* groups, memory::Allocator& allocator)
{
    if (!groups)
        return;
    // Arrays and masks share this code because both name their groups alike. The group pointers
    // live inside the record, so the record has to go last.
    DestroyGroup(groups->m_BoolValues, allocator);
    DestroyGroup(groups->m_IntValues, allocator);
    DestroyGroup(groups->m_FloatValues, allocator);
    DestroyGroup(groups->m_PositionValues, allocator);
    DestroyGroup(groups->m_QuaternionValues, allocator);
    DestroyGroup(groups->m_ScaleValues, allocator);
    allocator.Deallocate(groups);
}

// Calls f(count, destination flags, source flags) for the five groups the mask operations cover.
template<class F>
void ForEachMaskGroup(ValueArrayMask* destination, const ValueArrayMask* source, F f)
{
    // Without a source the flags come out as null. Setting and inverting pass none and ignore that
    // argument.
    auto flags = [](const ValueArrayMask* mask, const OffsetPtr<bool> ValueArrayMask::*group) -> const bool* {
        return mask ? (mask->*group).Get() : nullptr;
    };
    // The lengths come from the destination, so a source needs at least as many flags in each
    // group.
    f(destination->m_PositionCount, destination->m_PositionValues.Get(), flags(source, &ValueArrayMask::m_PositionValues));
    f(destination->m_QuaternionCount, destination->m_QuaternionValues.Get(), flags(source, &ValueArrayMask::m_QuaternionValues));
    f(destination->m_ScaleCount, destination->m_ScaleValues.Get(), flags(source, &ValueArrayMask::m_ScaleValues));
    f(destination->m_FloatCount, destination->m_FloatValues.Get(), flags(source, &ValueArrayMask::m_FloatValues));
    f(destination->m_IntCount, destination->m_IntValues.Get(), flags(source, &ValueArrayMask::m_IntValues));
}

// The source may be the destination.
template<class T>
void CopyElements(uint32_t sourceCount, const OffsetPtr<T>& source, uint32_t destinationCount, OffsetPtr<T>& destination)
{
    // Arrays of different sizes share their leading slots: from 5 source elements to 3, slots 0 to
    // 2 are copied; from 3 to 5, destination slots 3 and 4 keep their values.
    const uint32_t count = sourceCount < destinationCount ? sourceCount : destinationCount;
    // An empty group may hold a null pointer, which must not reach memmove. memcpy would not do,
    // because an array copied onto itself overlaps.
    if (count != 0)
        std::memmove(static_cast<void*>(destination.Get()), source.Get(), count * sizeof(T));
}

template<class T>
void CopyMasked(uint32_t count, const T* source, T* destination, const bool* mask)
{
    // With a count of 0 no pointer is read, so an empty group may pass null for all three.
    for (uint32_t i = 0; i < count; ++i)
        if (mask[i])
            destination[i] = source[i];
}

// The value of one slot of a group of the given type, copied to a slot of another array.
void CopyValue(ValueType type, const ValueArray* source, uint32_t sourceSlot, ValueArray* destination, uint32_t destinationSlot)
{
    // The type picks the group on both sides, so the caller must have checked that both slots
    // belong to it. Bools and triggers share one group.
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
    // The mapping has one element per entry of the walked constant and names entries of the other
    // one. With {2, -1} and the destination walked, destination entry 0 takes source entry 2 and
    // entry 1 keeps its value.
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
        // A slot means something only within its own type's group, so a copy across types would
        // take an unrelated element. A bool does not match a trigger either, although they share a
        // group.
        if (fromEntry.m_Type != toEntry.m_Type)
            continue;
        // m_Index is the slot inside the type's group, not the position in the constant. In a
        // constant of float, int, float with slots given out in order, the third entry has slot 1.
        CopyValue(toEntry.m_Type, from, fromEntry.m_Index, to, toEntry.m_Index);
    }
}

// Serves as the threshold of the hemisphere test and as the initial position in a new value array.
const float4 kZero(0.0f, 0.0f, 0.0f, 0.0f);

// q joins the hemisphere of the sum accumulated so far: negated when their dot product is below zero
// (negative zero is not).
inline float4 JoinSum(const float4& sum, const float4& q)
{
    // q and -q are the same rotation. Added as they are at 0.5 each, they would cancel to zero;
    // with the second one flipped into the sum's hemisphere the result is q.
    const float4 d = math::dot(sum, q);
    return math::select(d.v < kZero.v, -q, q);
}

// The weighted sum of one group over the inputs, into the output elements whose mask flag is set:
// for each element, acc = accumulate(acc, input k, weight k) for k in order, starting from T(), then
// the defaults with the weight missing to 1 (when fill is given), then finish.
//
// Few inputs (a transition, a small blend tree) are summed with their count known at compile time,
// so that the links stay in registers and the steps unroll; more are taken eight at a time.
template<uint32_t N, bool Fill, class T, class Accumulate, class Finish>
void BlendFixed(uint32_t count, T* output, const bool* mask, const T* const* inputs, const float* weights, const T* fill, float fillWeight,
                Accumulate accumulate, Finish finish)
{
    // Local copies keep a write through output from looking like a change of the weights or input
    // pointers, which would force them to be reloaded for each element.
    const T* in[N];
    float w[N];
    for (uint32_t k = 0; k < N; ++k)
    {
        in[k] = inputs[k];
        w[k] = weights[k];
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        if (!mask[i])
            continue;
        // Element i of the inputs and of the fill is read before output[i] is written, so the
        // output may be one of them.
        T acc = accumulate.First(in[0][i], w[0]);
        for (uint32_t k = 1; k < N; ++k)
            acc = accumulate(acc, in[k][i], w[k]);
        // Settled at compile time: fill may be null when Fill is false, and the loop carries no
        // test for it.
        if constexpr (Fill)
            acc = accumulate(acc, fill[i], fillWeight);
        output[i] = finish(acc);
    }
}

template<bool Fill, class T, class Accumulate, class Finish>
void BlendFixedCount(uint32_t inputs, uint32_t count, T* output, const bool* mask, const T* const* in, const float* weights, const T* fill,
                     float fillWeight, Accumulate accumulate, Finish finish)
{
    // The default case stands for 4, since BlendGroup comes here with 1 to 4 inputs only.
    switch (inputs)
    {
        case 1: BlendFixed<1, Fill>(count, output, mask, in, weights, fill, fillWeight, accumulate, finish); break;
        case 2: BlendFixed<2, Fill>(count, output, mask, in, weights, fill, fillWeight, accumulate, finish); break;
        case 3: BlendFixed<3, Fill>(count, output, mask, in, weights, fill, fillWeight, accumulate, finish); break;
        default: BlendFixed<4, Fill>(count, output, mask, in, weights, fill, fillWeight, accumulate, finish); break;
    }
}

template<class T, class Accumulate, class Finish>
void BlendGroup(uint32_t count, T* output, const bool* mask, const ValueArray* const* values, const float* weights, uint32_t inputs,
                OffsetPtr<T> ValueGroups<int32_t, float, float4>::*group, const ValueArray* defaults, float defaultWeight, Accumulate accumulate, Finish finish)
{
    // The pointers of an empty group may be null, so they are left alone.
    if (count == 0)
        return;
    // A null fill turns the step for the defaults off, and defaultWeight then goes unused.
    const T* fill = defaults ? (defaults->*group).Get() : nullptr;
    const uint32_t kChunk = 8;
    const T* chunk[kChunk];
    float chunkWeights[kChunk];
    switch (inputs)
    {
        // These counts finish each element in one go and leave no partial sums in the output, so
        // they need no alias check.
        case 1:
        case 2:
        case 3:
        case 4:
            for (uint32_t k = 0; k < inputs; ++k)
                chunk[k] = (values[k]->*group).Get();
            if (fill)
                BlendFixedCount<true>(inputs, count, output, mask, chunk, weights, fill, defaultWeight, accumulate, finish);
            else
                BlendFixedCount<false>(inputs, count, output, mask, chunk, weights, fill, defaultWeight, accumulate, finish);
            return;
        default:
            break;
    }
    // Past the first chunk the output holds partial sums: an output that is also a later input, or
    // the defaults, would be read after it was overwritten. Such a blend sums every input per element.
    bool aliased = inputs > kChunk && fill == output;
    // The first 8 inputs are not checked, because their element is read before the same step
    // overwrites it. With 10 inputs, an output that is values[1] still takes the chunked path,
    // while one that is values[9] does not.
    for (uint32_t k = kChunk; k < inputs && !aliased; ++k)
        aliased = (values[k]->*group).Get() == output;
    if (aliased)
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            if (!mask[i])
                continue;
            // The element is summed completely in acc before it is written. The price is that the
            // input pointers are looked up again for each element.
            T acc = accumulate.First((values[0]->*group).Get()[i], weights[0]);
            for (uint32_t k = 1; k < inputs; ++k)
                acc = accumulate(acc, (values[k]->*group).Get()[i], weights[k]);
            if (fill)
                acc = accumulate(acc, fill[i], defaultWeight);
            output[i] = finish(acc);
        }
        return;
    }
    uint32_t first = 0;
    do
    {
        // 10 inputs run as a chunk of 8 and a chunk of 2, and between the two the selected output
        // elements hold unfinished sums. With exactly 8 inputs the one chunk is both first and
        // last.
        const uint32_t n = inputs - first < kChunk ? inputs - first : kChunk;
        for (uint32_t j = 0; j < n; ++j)
        {
            chunk[j] = (values[first + j]->*group).Get();
            chunkWeights[j] = weights[first + j];
        }
        // Only the last chunk adds the defaults and finishes. Normalising a rotation after an
        // earlier chunk would change its weight against the inputs still to come.
        const bool last = first + n == inputs;
        // The sum starts at zero with the first input.
        const uint32_t firstStep = first == 0 && n != 0 ? 1 : 0;
        for (uint32_t i = 0; i < count; ++i)
        {
            if (!mask[i])
                continue;
            // The first chunk opens the sum; a later one resumes from what the chunk before it
            // left in the output, which is why nothing else may write the output during the loop.
            T acc = firstStep ? accumulate.First(chunk[0][i], chunkWeights[0]) : first == 0 ? T() : output[i];
            for (uint32_t j = firstStep; j < n; ++j)
                acc = accumulate(acc, chunk[j][i], chunkWeights[j]);
            if (last)
            {
                // The defaults follow the last input, so a default rotation joins the hemisphere
                // of the whole sum.
                if (fill)
                    acc = accumulate(acc, fill[i], defaultWeight);
                acc = finish(acc);
            }
            output[i] = acc;
        }
        first += n;
    } while (first < inputs);
}

// The accumulation steps and finishes of the groups, as types of their own so that each blend is
// compiled with its step inline.
struct AddWeighted
{
    // One step serves positions as well as scales, so a change made for scales would reach
    // positions too.
    float4 operator()(const float4& sum, const float4& value, float weight) const { return lsb::scaleAdd(sum, value, float1(weight)); }
    float4 First(const float4& value, float weight) const { return (*this)(float4(), value, weight); }
};
struct AddWeightedRotation
{
    // The running sum decides the sign of each rotation, so the order of the inputs can matter
    // when they lie far apart.
    float4 operator()(const float4& sum, const float4& q, float weight) const { return sum + JoinSum(sum, q) * float1(weight); }
    // The empty sum's dot product with any rotation is a zero (or not a number), never below zero:
    // the first rotation joins unflipped.
    float4 First(const float4& q, float weight) const { return float4() + q * float1(weight); }
};
struct AddWeightedFloat
{
    float operator()(float sum, float value, float weight) const { return sum + weight * value; }
    float First(float value, float weight) const { return (*this)(0.0f, value, weight); }
};
struct Unchanged
{
    // The sum is not divided by the weights: without defaults, a single float of 4 at weight 0.5
    // ends as 2.
    template<class T>
    T operator()(const T& value) const { return value; }
};
struct Normalised
{
    // A weighted sum of unit quaternions is in general not of unit length and has to be scaled
    // back before it can serve as a rotation.
    float4 operator()(const float4& q) const { return math::quatNormalize(q); }
};
// Used as a template argument of AddLayer, so each mode gets loops of its own without a test per
// element.
enum class LayerMode
{
    kAdditive,
    kReplace,  // override at full weight
    kOverride, // override below full weight
};

// Walks one group of a layer: element i, where the layer's mask has it, is combined with its base
// (the default where the output has not been written yet in this evaluation) and marked written.
template<class T, class Combine>
void AddLayerGroup(uint32_t count, const T* values, const T* defaultValues, T* output, const bool* selected, bool* unwritten, Combine combine)
{
    // An element outside the layer's mask keeps its value and its unwritten flag, so a later layer
    // still finds it untouched.
    for (uint32_t i = 0; i < count; ++i)
    {
        if (!selected[i])
            continue;
        // An unwritten output element may hold a stale value, so the default takes its place as
        // the base. With default 2, additive value 3 and weight 0.5 the first layer gives 3.5; a
        // second one like it builds on that and gives 5.
        output[i] = combine(unwritten[i] ? defaultValues[i] : output[i], values[i]);
        unwritten[i] = false;
    }
}

template<LayerMode Mode>
void AddLayer(const ValueArray* defaults, const ValueArray* layer, const ValueArrayMask* layerMask, float weight, ValueArray* output,
              ValueArrayMask* defaultMask)
{
    const float1 w(weight);
    // The layer's counts drive the loops, so the defaults, the output and both masks need at least
    // as many elements in each group.
    AddLayerGroup(layer->m_PositionCount, layer->m_PositionValues.Get(), defaults->m_PositionValues.Get(), output->m_PositionValues.Get(),
                  layerMask->m_PositionValues.Get(), defaultMask->m_PositionValues.Get(), [w](const float4& base, const float4& v) {
                      if constexpr (Mode == LayerMode::kAdditive)
                          return base + v * w;
                      else if constexpr (Mode == LayerMode::kReplace)
                          return v;
                      else
                          return base + (v - base) * w;
                  });
    AddLayerGroup(layer->m_QuaternionCount, layer->m_QuaternionValues.Get(), defaults->m_QuaternionValues.Get(),
                  output->m_QuaternionValues.Get(), layerMask->m_QuaternionValues.Get(), defaultMask->m_QuaternionValues.Get(),
                  [w](const float4& base, const float4& v) {
                      // An additive layer holds a difference, which is weakened by w and
                      // multiplied on the right. This matches ValueArraySub, which leaves
                      // conj(reference) · q: with the reference as base and full weight, the
                      // product is q again.
                      if constexpr (Mode == LayerMode::kAdditive)
                          return math::quatMul(base, math::quatWeight(v, w));
                      else if constexpr (Mode == LayerMode::kReplace)
                          return v;
                      else
                      {
                          // v joins base's hemisphere when the sign bit of their dot product is set
                          // (negative zero included).
                          const float4 joined = math::chgsign(v, math::dot(base, v));
                          // The components are interpolated linearly and normalised afterwards.
                          // Without the sign change above, a base of q and a layer value of -q
                          // would shrink to zero halfway instead of staying q.
                          return math::quatNormalize(base + (joined - base) * w);
                      }
                  });
    AddLayerGroup(layer->m_ScaleCount, layer->m_ScaleValues.Get(), defaults->m_ScaleValues.Get(), output->m_ScaleValues.Get(),
                  layerMask->m_ScaleValues.Get(), defaultMask->m_ScaleValues.Get(), [w](const float4& base, const float4& v) {
                      // Scales go through the lsb helpers in both mixing modes, and ValueArraySub
                      // takes its difference with scaleSub from the same set. Changing the formula
                      // on one side alone would break the pairing.
                      if constexpr (Mode == LayerMode::kAdditive)
                          return lsb::scaleAdd(base, v, w);
                      else if constexpr (Mode == LayerMode::kReplace)
                          return v;
                      else
                          return lsb::scaleLerp(base, v, w);
                  });
    AddLayerGroup(layer->m_FloatCount, layer->m_FloatValues.Get(), defaults->m_FloatValues.Get(), output->m_FloatValues.Get(),
                  layerMask->m_FloatValues.Get(), defaultMask->m_FloatValues.Get(), [weight](float base, float v) {
                      // The override case gives 6 * 0.25 + 2 * 0.75 = 3 for base 2, layer value 6
                      // and weight 0.25; the additive case gives 6 * 0.25 + 2 = 3.5.
                      if constexpr (Mode == LayerMode::kAdditive)
                          return v * weight + base;
                      else if constexpr (Mode == LayerMode::kReplace)
                          return v;
                      else
                          return v * weight + base * (1.0f - weight);
                  });
    // Integers are never mixed: they switch to the layer's above a weight of 0.5.
    const bool takeLayer = weight > 0.5f;
    // The base is written back when the layer loses, so an integer not written yet still receives
    // its default and counts as written. A weight of exactly 0.5 keeps the base, in additive mode
    // too.
    AddLayerGroup(layer->m_IntCount, layer->m_IntValues.Get(), defaults->m_IntValues.Get(), output->m_IntValues.Get(),
                  layerMask->m_IntValues.Get(), defaultMask->m_IntValues.Get(),
                  [takeLayer](int32_t base, int32_t v) { return takeLayer ? v : base; });
}
} // namespace

// ---- Constants ------------------------------------------------------------------------------------

bool SetupValueArrayConstant(ValueArrayConstant* constant, ValueType type, uint32_t count, memory::Allocator& allocator)
{
    // Emptied first, so that a count of 0 or a refused allocation leaves a constant without
    // entries rather than one with a stale count.
    constant->m_Count = 0;
    constant->m_ValueArray.Reset();
    if (count == 0)
        return true;
    ValueConstant* entries = allocator.ConstructArray<ValueConstant>(count, alignof(ValueConstant));
    if (!entries)
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        // All entries have one type, so entry i can simply take slot i of that group. Ids are not
        // assigned here.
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
    // When the entries are refused, the record goes back as well and null alone reports the
    // failure. A refused record skips this block and is returned as the null it is.
    if (constant && !SetupValueArrayConstant(constant, type, count, allocator))
    {
        allocator.Deallocate(constant);
        return nullptr;
    }
    return constant;
}

ValueArrayConstant* CreateValueArrayConstantCopy(const ValueArrayConstant* source, uint32_t count, memory::Allocator& allocator)
{
    // Gives null when the record was refused and an empty constant for a count of 0. The source is
    // not read in either case.
    ValueArrayConstant* constant = allocator.Construct<ValueArrayConstant>();
    if (!constant || count == 0)
        return constant;
    // Raw memory is enough, since the copy below overwrites each byte of it. A count below the
    // source's takes its leading entries; it must not exceed the source's count.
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
    // The entries go first, because the pointer to them lives in the record.
    DestroyGroup(constant->m_ValueArray, allocator);
    allocator.Deallocate(constant);
}

// A linear search that gives the position in the constant, not the slot: to reach a value, the
// entry's m_Index is still needed. Of duplicate ids the first wins.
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
    // New values are neutral for their type: false, zero, the identity rotation, unit scale. The
    // chain stops at the first refusal and leaves the groups after it as constructed.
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
    DestroyGroups(array, allocator);
}

ValueArrayMask* CreateValueArrayMask(const ValueArrayConstant* constant, memory::Allocator& allocator)
{
    ValueArrayMask* mask = allocator.Construct<ValueArrayMask>();
    if (!mask)
        return nullptr;
    const GroupCounts counts = CountGroups(constant);
    // No bool group is made. The flags start clear, so a new mask selects nothing until it is set.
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
    DestroyGroups(mask, allocator);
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
    // Flag i of one mask meets flag i of the other, here and in the two operations below, so both
    // masks must follow the same layout.
    ForEachMaskGroup(destination, source, [](uint32_t count, bool* flags, const bool* from) {
        for (uint32_t i = 0; i < count; ++i)
            flags[i] = from[i];
    });
}

void OrValueMask(ValueArrayMask* destination, const ValueArrayMask* source)
{
    // Flags can only turn on here: 1, 0, 0 joined with 0, 0, 1 becomes 1, 0, 1.
    ForEachMaskGroup(destination, source, [](uint32_t count, bool* flags, const bool* from) {
        for (uint32_t i = 0; i < count; ++i)
            flags[i] = flags[i] || from[i];
    });
}

void AndValueMask(ValueArrayMask* destination, const ValueArrayMask* source)
{
    // Flags can only turn off here: 1, 1, 0 cut by 0, 1, 1 becomes 0, 1, 0.
    ForEachMaskGroup(destination, source, [](uint32_t count, bool* flags, const bool* from) {
        for (uint32_t i = 0; i < count; ++i)
            flags[i] = flags[i] && from[i];
    });
}

void InvertValueMask(ValueArrayMask* mask)
{
    // Turns a mask of written elements into one of those still missing; a second call restores it.
    ForEachMaskGroup(mask, nullptr, [](uint32_t count, bool* flags, const bool*) {
        for (uint32_t i = 0; i < count; ++i)
            flags[i] = !flags[i];
    });
}

// ---- Copies ---------------------------------------------------------------------------------------

void ValueArrayCopy(const ValueArray* source, ValueArray* destination)
{
    // No constant is consulted: slot i goes to slot i, so the values keep their meaning only if
    // both arrays are laid out alike as far as the shorter group reaches.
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
    // The mapping has one element per destination entry. Several destination entries may name the
    // same source entry, and each then gets its value.
    MappedCopy(sourceConstant, source, destinationConstant, destination, mapping, true);
}

void ValueArrayReverseCopy(const ValueArrayConstant* sourceConstant, const ValueArray* source, const ValueArrayConstant* destinationConstant,
                           ValueArray* destination, const int32_t* mapping)
{
    // The mapping has one element per source entry, so a table used to copy into an array can also
    // carry its values back once the two sides change places. If two source entries name one
    // destination entry, the later one wins.
    MappedCopy(sourceConstant, source, destinationConstant, destination, mapping, false);
}

void ValueArrayCopy(const ValueArray* source, ValueArray* destination, const ValueArrayMask* mask)
{
    // These five groups are counted by the destination, so the source and the mask need at least
    // as many elements in each of them.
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
    // Summed once for the whole blend: the missing weight is the same for each group and does not
    // depend on the mask.
    float weightSum = 0.0f;
    for (uint32_t k = 0; k < count; ++k)
        weightSum += weights[k];

    // The defaults fill a weight sum below 1.
    const ValueArray* fill = defaults && weightSum < 1.0f ? defaults : nullptr;
    // Weights of 0.5 and 0.25 let the defaults in at 0.25. A sum of 1 or more gets no defaults and
    // is not scaled back either, so floats grow with it while rotations are normalised.
    const float fillWeight = 1.0f - weightSum;
    // The output may also be one of the inputs or the defaults; BlendGroup then chooses an order
    // that reads each element before overwriting it.
    BlendGroup(output->m_PositionCount, output->m_PositionValues.Get(), mask->m_PositionValues.Get(), values, weights, count,
               &ValueArray::m_PositionValues, fill, fillWeight, AddWeighted(), Unchanged());
    BlendGroup(output->m_QuaternionCount, output->m_QuaternionValues.Get(), mask->m_QuaternionValues.Get(), values, weights, count,
               &ValueArray::m_QuaternionValues, fill, fillWeight, AddWeightedRotation(), Normalised());
    BlendGroup(output->m_ScaleCount, output->m_ScaleValues.Get(), mask->m_ScaleValues.Get(), values, weights, count, &ValueArray::m_ScaleValues,
               fill, fillWeight, AddWeighted(), Unchanged());
    BlendGroup(output->m_FloatCount, output->m_FloatValues.Get(), mask->m_FloatValues.Get(), values, weights, count, &ValueArray::m_FloatValues,
               fill, fillWeight, AddWeightedFloat(), Unchanged());

    // Integers are never interpolated: they come from the heaviest input, the first of equal weights.
    uint32_t heaviest = 0;
    // The defaults do not compete: at weights of 0.1 and 0.2 the second input supplies the
    // integers, although the defaults fill the other 0.7 of a float.
    for (uint32_t k = 1; k < count; ++k)
        if (weights[k] > weights[heaviest])
            heaviest = k;
    CopyMasked(output->m_IntCount, values[heaviest]->m_IntValues.Get(), output->m_IntValues.Get(), mask->m_IntValues.Get());
}

void ValueArrayAdd(const ValueArray* defaults, const ValueArray* layer, const ValueArrayMask* layerMask, float weight, bool additive,
                   ValueArray* output, ValueArrayMask* defaultMask)
{
    // Tested first, so an additive layer at full weight is still added and not mistaken for a
    // replacement.
    if (additive)
        AddLayer<LayerMode::kAdditive>(defaults, layer, layerMask, weight, output, defaultMask);
    // An override at full weight (or at a weight that is not a number) takes the layer's values as
    // they are.
    else if (!(weight < 1.0f))
        AddLayer<LayerMode::kReplace>(defaults, layer, layerMask, weight, output, defaultMask);
    else
        AddLayer<LayerMode::kOverride>(defaults, layer, layerMask, weight, output, defaultMask);
}

void ValueArraySub(const ValueArray* reference, ValueArray* values, const ValueArrayMask* mask)
{
    // Values are turned in place into their differences from the reference, the form an additive
    // layer expects. Integers and bools stay as they are.
    float4* positions = values->m_PositionValues.Get();
    const float4* referencePositions = reference->m_PositionValues.Get();
    const bool* positionMask = mask->m_PositionValues.Get();
    for (uint32_t i = 0; i < values->m_PositionCount; ++i)
        if (positionMask[i])
            positions[i] = positions[i] - referencePositions[i];

    float4* quaternions = values->m_QuaternionValues.Get();
    const float4* referenceQuaternions = reference->m_QuaternionValues.Get();
    const bool* quaternionMask = mask->m_QuaternionValues.Get();
    // The reference's inverse stands on the left, so reference · result gives the old value back.
    // The conjugate is the inverse only for a unit quaternion, so the reference rotations must be
    // normalised.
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
    // Each selected value moves by the weighted way from stop to start, which lets the end of a
    // clip meet its beginning. With start 0 and stop 10, a value of 10 at weight 1 becomes 0, and
    // a value of 5 at weight 0.5 becomes 0 too.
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
        // The rotation from stop to start, taken so that stop · delta = start.
        const float4 delta = math::quatMul(math::quatConj(stop->m_QuaternionValues[i]), start->m_QuaternionValues[i]);
        // Multiplied on the same side as delta was formed: a rotation equal to stop lands on start
        // at weight 1. On the left it would turn about other axes.
        quaternions[i] = math::quatNormalize(math::quatMul(quaternions[i], math::quatWeight(delta, w)));
    }

    float4* scales = values->m_ScaleValues.Get();
    const bool* scaleMask = mask->m_ScaleValues.Get();
    for (uint32_t i = 0; i < values->m_ScaleCount; ++i)
        if (scaleMask[i])
            scales[i] = lsb::scaleLoop(scales[i], start->m_ScaleValues[i], stop->m_ScaleValues[i], w);

    // Floats use the plain weight instead of its vector form. Integers and bools get no loop
    // correction.
    float* floats = values->m_FloatValues.Get();
    const bool* floatMask = mask->m_FloatValues.Get();
    for (uint32_t i = 0; i < values->m_FloatCount; ++i)
        if (floatMask[i])
            floats[i] = floats[i] + (start->m_FloatValues[i] - stop->m_FloatValues[i]) * weight;
}
} // namespace kinetra
