// The class library's default equality, hash code and ordering of a type (what
// EqualityComparer<T>.Default and Comparer<T>.Default do), used by the collections.
#pragma once

#include <cstring>
#include <type_traits>

#include "Platform/Oxbind/String.h"

namespace Oxbind
{
namespace Internal
{
// Declared ahead so that the templates below can fall back on them for struct types. The void
// pointers drop the type, so they must address a value of exactly T.
template <class T>
int32_t StructHash(const void* value);
template <class T>
bool StructEquals(const void* a, const void* b);
} // namespace Internal

// Must agree with DefaultHashCode: values that compare equal here need the same hash code, or a
// hashed collection would look in the wrong place. References go through the static
// Object::Equals, which lets a class's own equality decide.
template <class T>
bool DefaultEquals(const ElementOf<T>& a, const ElementOf<T>& b)
{
    if constexpr (kIsReferenceType<T>)
        return System::Object::Equals(Ref<System::Object>::FromObject(a.GetObject()),
                                      Ref<System::Object>::FromObject(b.GetObject()));
    else if constexpr (std::is_floating_point_v<T>)
        return a == b || (a != a && b != b); // NaN equals NaN
    else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_pointer_v<T>)
        return a == b;
    else
        return Internal::StructEquals<T>(&a, &b);
}

// The hash codes of the class library (its primitives' GetHashCode included).
template <class T>
int32_t DefaultHashCode(const ElementOf<T>& value)
{
    // The order of branches matters: bool, char16_t and the narrow integers would otherwise be
    // taken by the general integral case. For example, char 0x41 gives 0x00410041, int8_t 1 gives
    // 1 ^ 256 = 257, and a 64-bit 0x100000000 gives 0 ^ 1 = 1. A null reference hashes to 0.
    if constexpr (kIsReferenceType<T>)
        return value ? value.GetObject()->GetHashCode() : 0; // through the object: interface refs too
    else if constexpr (std::is_same_v<T, bool>)
        return value ? 1 : 0;
    else if constexpr (std::is_same_v<T, char16_t>)
        return static_cast<int32_t>(value | (static_cast<uint32_t>(value) << 16));
    else if constexpr (std::is_same_v<T, int8_t>)
        return static_cast<int32_t>(value) ^ (static_cast<int32_t>(value) << 8);
    else if constexpr (std::is_same_v<T, int16_t>)
        return static_cast<int32_t>(static_cast<uint16_t>(value)) | (static_cast<int32_t>(value) << 16);
    else if constexpr (std::is_same_v<T, float>)
    {
        // 0.0 and -0.0 compare equal but differ in the sign bit, so both are sent to 0 before the
        // bits are read.
        if (value == 0.0f)
            return 0;
        int32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        return bits;
    }
    else if constexpr (std::is_same_v<T, double>)
    {
        // Same rule for the two zeros as for float.
        if (value == 0.0)
            return 0;
        int64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        // Folds the halves together: 1.0 has the bits 0x3FF0000000000000 and hashes to 0x3FF00000.
        return static_cast<int32_t>(bits) ^ static_cast<int32_t>(bits >> 32);
    }
    else if constexpr (std::is_integral_v<T> && sizeof(T) == 8)
        return static_cast<int32_t>(value) ^ static_cast<int32_t>(static_cast<uint64_t>(value) >> 32);
    else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>)
        return static_cast<int32_t>(value);
    else if constexpr (std::is_pointer_v<T>)
        return static_cast<int32_t>(reinterpret_cast<intptr_t>(value));
    else
        return Internal::StructHash<T>(&value);
}

// < 0, 0 or > 0. Numbers by value, strings by ordinal, other types by their CompareTo.
template <class T>
int32_t DefaultCompare(const ElementOf<T>& a, const ElementOf<T>& b)
{
    // Strings are reference types too, so this test has to precede the general reference case.
    if constexpr (std::is_same_v<T, System::String>)
        return String::CompareOrdinal(a, b);
    else if constexpr (std::is_floating_point_v<T>)
    {
        if (a < b)
            return -1;
        if (a > b)
            return 1;
        if (a == b)
            return 0;
        // Reached only when at least one side is NaN, since the three tests above are then all
        // false. NaN against 1.0 gives -1, 1.0 against NaN gives 1, and two NaNs give 0, which
        // keeps the order consistent for sorting.
        return a != a ? (b != b ? 0 : -1) : 1; // NaN sorts first
    }
    else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>)
        return a < b ? -1 : (b < a ? 1 : 0);
    else if constexpr (kIsReferenceType<T>)
    {
        // Null sorts before any object and equals null; settling it here also keeps CompareTo from
        // being called through a null reference.
        if (!a)
            return b ? -1 : 0;
        if (!b)
            return 1;
        return a->CompareTo(b);
    }
    else
        return const_cast<T&>(a).CompareTo(b);
}
} // namespace Oxbind
