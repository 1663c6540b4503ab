#pragma once
// Typed value arrays: a ValueArrayConstant describes once which values exist (id, type, slot), a
// ValueArray holds their current values in six typed groups, and a ValueArrayMask holds one flag per
// value saying which values an operation touches. Layer and state mixing is expressed as copies,
// blends, additions, subtractions and loop corrections of whole arrays under masks.
//
// The operations report no errors: arrays, masks and constants combined in one call come from the
// same constant (or from constants with at least the walked counts per group), and mappings hold
// −1 or valid entry positions. Except in the two mapped copies, an output may also be one of the
// inputs of the same call and gets what an output of its own would: an element is written only
// after the input elements it comes from were read (a blend of more than eight inputs into a later
// input or into its defaults sums each element over every input at once).
#include <cstdint>

#include "Runtime/kinetra/math/Float4.h"
#include "Runtime/kinetra/memory/OffsetPtr.h"

namespace kinetra
{
namespace memory { class Allocator; }

// The type of a value and the group that stores it. Other numbers (0, 2, 5, 10 and above) occupy no
// slot and are skipped by every operation.
enum ValueType : uint32_t
{
    kValueFloat = 1,
    kValueInt = 3,
    kValueBool = 4,
    kValuePosition = 6,
    kValueQuaternion = 7,
    kValueScale = 8,
    kValueTrigger = 9, // stored as a bool
    kValueNone = 10,
};

struct ValueConstant
{
    uint32_t m_ID = 0;     // CRC-32 of the value's name or binding path
    uint32_t m_TypeID = 0; // carried with the value, not read here
    ValueType m_Type = kValueNone;
    uint32_t m_Index = 0;  // slot inside the type's group

    static const char* GetTypeString() { return "ValueConstant"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

// For each type the entries' slots are exactly 0 … n − 1, n being the number of entries of that type.
struct ValueArrayConstant
{
    uint32_t m_Count = 0;
    OffsetPtr<ValueConstant> m_ValueArray;

    static const char* GetTypeString() { return "ValueArrayConstant"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

// The six groups of values and of masks, in this order, each a count and a link to its elements
// (null when the count is 0). Bools and triggers share the bool group.
template<class Int, class Float, class Vector>
struct ValueGroups
{
    uint32_t m_BoolCount = 0;
    OffsetPtr<bool> m_BoolValues;
    uint32_t m_IntCount = 0;
    OffsetPtr<Int> m_IntValues;
    uint32_t m_FloatCount = 0;
    OffsetPtr<Float> m_FloatValues;
    uint32_t m_PositionCount = 0;
    OffsetPtr<Vector> m_PositionValues;
    uint32_t m_QuaternionCount = 0;
    OffsetPtr<Vector> m_QuaternionValues;
    uint32_t m_ScaleCount = 0;
    OffsetPtr<Vector> m_ScaleValues;

    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

// The current values. Quaternions hold their vector part in x, y, z and the scalar part in w.
struct ValueArray : ValueGroups<int32_t, float, math::float4>
{
    static const char* GetTypeString() { return "ValueArray"; }
};

// One flag (0 or 1) per value of the matching ValueArray group. Masks made by CreateValueArrayMask
// have no bool flags; the mask operations cover the other five groups.
struct ValueArrayMask : ValueGroups<bool, bool, bool>
{
    static const char* GetTypeString() { return "ValueArrayMask"; }
};

// ---- Constants ------------------------------------------------------------------------------------
// count entries of the given type in slots 0 … count − 1, ids 0. False, with a count of 0, when the
// allocator refuses.
bool SetupValueArrayConstant(ValueArrayConstant* constant, ValueType type, uint32_t count, memory::Allocator& allocator);
// Create functions return null, having given back what they took, when the allocator refuses.
ValueArrayConstant* CreateValueArrayConstant(ValueType type, uint32_t count, memory::Allocator& allocator);
// A byte copy of the first count entries of source (count at most source's).
ValueArrayConstant* CreateValueArrayConstantCopy(const ValueArrayConstant* source, uint32_t count, memory::Allocator& allocator);
void DestroyValueArrayConstant(ValueArrayConstant* constant, memory::Allocator& allocator);
// The position of the first entry with the id (not its slot), or −1; −1 for a null constant.
int32_t FindValueIndex(const ValueArrayConstant* constant, uint32_t id);

// ---- Arrays and masks -----------------------------------------------------------------------------
// Every group sized for the constant's entries (bools and triggers together) and set to its initial
// value: false, 0, 0, position (0, 0, 0, 0), quaternion (0, 0, 0, 1), scale (1, 1, 1, 1).
ValueArray* CreateValueArray(const ValueArrayConstant* constant, memory::Allocator& allocator);
void DestroyValueArray(ValueArray* array, memory::Allocator& allocator);
// Flags for the int, float, position, quaternion and scale entries, all clear.
ValueArrayMask* CreateValueArrayMask(const ValueArrayConstant* constant, memory::Allocator& allocator);
void DestroyValueArrayMask(ValueArrayMask* mask, memory::Allocator& allocator);

// Over the destination's int, float, position, quaternion and scale flags.
void SetValueMask(ValueArrayMask* mask, bool value);
void CopyValueMask(ValueArrayMask* destination, const ValueArrayMask* source);
void OrValueMask(ValueArrayMask* destination, const ValueArrayMask* source);
void AndValueMask(ValueArrayMask* destination, const ValueArrayMask* source);
void InvertValueMask(ValueArrayMask* mask);

// ---- Copies ---------------------------------------------------------------------------------------
// The first min(source, destination) elements of every group.
void ValueArrayCopy(const ValueArray* source, ValueArray* destination);
// The two mapped copies go entry by entry, so an entry written early could be read later as a
// source: an output must not be one of the inputs of the same call.
// Per destination entry i, the value of source entry mapping[i]; skipped for −1 and where the two
// entries differ in type.
void ValueArrayCopy(const ValueArrayConstant* sourceConstant, const ValueArray* source, const ValueArrayConstant* destinationConstant,
                    ValueArray* destination, const int32_t* mapping);
// Per source entry i, its value into destination entry mapping[i]; skipped as above.
void ValueArrayReverseCopy(const ValueArrayConstant* sourceConstant, const ValueArray* source, const ValueArrayConstant* destinationConstant,
                           ValueArray* destination, const int32_t* mapping);
// The destination's elements whose mask flag is set. Bools only as far as the mask has bool flags.
void ValueArrayCopy(const ValueArray* source, ValueArray* destination, const ValueArrayMask* mask);

// ---- Mixing (bools and triggers are never touched) ------------------------------------------------
// The weighted blend of count ≥ 1 arrays into output, for the elements whose mask flag is set; a
// weight sum below 1 is filled from defaults when given. Quaternions are sign-corrected and
// normalised; ints come from the heaviest input (the first of equal weights).
void ValueArrayBlend(const ValueArray* defaults, ValueArray* output, const ValueArray* const* values, const float* weights, uint32_t count,
                     const ValueArrayMask* mask);
// Applies one layer onto output for the elements whose layerMask flag is set, additively or as an
// override. defaultMask marks the output elements not written yet in this evaluation (their base is
// defaults); the flags of the written elements are cleared.
void ValueArrayAdd(const ValueArray* defaults, const ValueArray* layer, const ValueArrayMask* layerMask, float weight, bool additive,
                   ValueArray* output, ValueArrayMask* defaultMask);
// values := values relative to reference (ints untouched).
void ValueArraySub(const ValueArray* reference, ValueArray* values, const ValueArrayMask* mask);
// values += (start − stop) × weight, rotations composed (ints untouched).
void ValueArrayLoop(const ValueArray* start, const ValueArray* stop, ValueArray* values, float weight, const ValueArrayMask* mask);
} // namespace kinetra
