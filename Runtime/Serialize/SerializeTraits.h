// How each kind of field is visited by a transfer function: its type name in the type tree,
// whether it may hold object references, the fewest bytes one value takes in the stream (used to
// refuse damaged element counts before anything is allocated), and which transfer operation
// encodes it.
//
// A serialized class or structure declares itself with QUARN_DECLARE_SERIALIZE(TypeName) and
// defines `template<class TransferFunction> void Transfer(TransferFunction& transfer)`.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "Runtime/Serialize/TransferFlags.h"

static_assert(std::endian::native == std::endian::little, "the stream is little-endian and read without swapping");

#define QUARN_DECLARE_SERIALIZE(TypeName) \
    static const char* GetTypeString() { return #TypeName; } \
    static constexpr bool kMightContainPPtr = true; \
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

// For structures that hold no object reference: the reference pass skips them.
#define QUARN_DECLARE_SERIALIZE_NO_PPTR(TypeName) \
    static const char* GetTypeString() { return #TypeName; } \
    static constexpr bool kMightContainPPtr = false; \
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

// Classes and structures with their own Transfer.
template<class T>
struct SerializeTraits
{
    static const char* GetTypeString() { return T::GetTypeString(); }
    static constexpr bool kMightContainPPtr = T::kMightContainPPtr;
    // A stored structure takes at least one byte per element.
    static constexpr size_t kMinStoredSize = 1;
    // Whether an array of the type may be copied as one block of its in-memory bytes.
    static constexpr bool kIsBlockCopyable = false;

    template<class TransferFunction>
    static void Transfer(T& data, TransferFunction& transfer) { data.Transfer(transfer); }
};

// Leaves: fixed-width numbers, stored little-endian with no padding of their own.
template<class T>
struct SerializeTraitsForBasicType
{
    static constexpr bool kMightContainPPtr = false;
    static constexpr size_t kMinStoredSize = sizeof(T);
    // bool is read through a byte (any non-zero stored byte is true), never copied raw.
    static constexpr bool kIsBlockCopyable = !std::is_same_v<T, bool>;

    template<class TransferFunction>
    static void Transfer(T& data, TransferFunction& transfer) { transfer.TransferBasicData(data); }
};

#define QUARN_BASIC_SERIALIZE_TRAITS(Type, Name) \
    template<> struct SerializeTraits<Type> : SerializeTraitsForBasicType<Type> \
    { \
        static const char* GetTypeString() { return Name; } \
    };

QUARN_BASIC_SERIALIZE_TRAITS(bool, "bool")
QUARN_BASIC_SERIALIZE_TRAITS(char, "char")
QUARN_BASIC_SERIALIZE_TRAITS(signed char, "SInt8")
QUARN_BASIC_SERIALIZE_TRAITS(unsigned char, "UInt8")
QUARN_BASIC_SERIALIZE_TRAITS(short, "SInt16")
QUARN_BASIC_SERIALIZE_TRAITS(unsigned short, "UInt16")
QUARN_BASIC_SERIALIZE_TRAITS(int, "int")
QUARN_BASIC_SERIALIZE_TRAITS(unsigned int, "unsigned int")
QUARN_BASIC_SERIALIZE_TRAITS(long, sizeof(long) == 8 ? "SInt64" : "int")
QUARN_BASIC_SERIALIZE_TRAITS(unsigned long, sizeof(long) == 8 ? "UInt64" : "unsigned int")
QUARN_BASIC_SERIALIZE_TRAITS(long long, "SInt64")
QUARN_BASIC_SERIALIZE_TRAITS(unsigned long long, "UInt64")
QUARN_BASIC_SERIALIZE_TRAITS(float, "float")
QUARN_BASIC_SERIALIZE_TRAITS(double, "double")
#undef QUARN_BASIC_SERIALIZE_TRAITS

// Strings: int32 length, the bytes, then alignment to 4. The "Array" node inside is hidden.
template<class Traits, class Allocator>
struct SerializeTraits<std::basic_string<char, Traits, Allocator> >
{
    typedef std::basic_string<char, Traits, Allocator> value_type;
    static const char* GetTypeString() { return "string"; }
    static constexpr bool kMightContainPPtr = false;
    static constexpr size_t kMinStoredSize = 4;
    static constexpr bool kIsBlockCopyable = false;

    template<class TransferFunction>
    static void Transfer(value_type& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data, kHideInEditorMask);
        transfer.Align();
    }
};

// Arrays: int32 element count, then each element; no padding of their own.
template<class Container, class Element>
struct SerializeTraitsForArray
{
    typedef Container value_type;
    static const char* GetTypeString() { return "vector"; }
    static constexpr bool kMightContainPPtr = SerializeTraits<Element>::kMightContainPPtr;
    static constexpr size_t kMinStoredSize = 4;
    static constexpr bool kIsBlockCopyable = false;

    template<class TransferFunction>
    static void Transfer(value_type& data, TransferFunction& transfer) { transfer.TransferSTLStyleArray(data); }
};

template<class T, class Allocator>
struct SerializeTraits<std::vector<T, Allocator> > : SerializeTraitsForArray<std::vector<T, Allocator>, T>
{
    static_assert(!std::is_same_v<T, bool>, "std::vector<bool> has no element storage to transfer");
};

template<class T, int Align> class dynamic_array;
template<class T, int Align>
struct SerializeTraits<dynamic_array<T, Align> > : SerializeTraitsForArray<dynamic_array<T, Align>, T> {};

// Fixed-size arrays keep the stored count so that they read like any other array.
template<class T, size_t N>
struct SerializeTraits<T[N]>
{
    static const char* GetTypeString() { return "staticvector"; }
    static constexpr bool kMightContainPPtr = SerializeTraits<T>::kMightContainPPtr;
    static constexpr size_t kMinStoredSize = 4;
    static constexpr bool kIsBlockCopyable = false;

    template<class TransferFunction>
    static void Transfer(T (&data)[N], TransferFunction& transfer) { transfer.TransferSTLStyleArray(data); }
};

template<class First, class Second>
struct SerializeTraits<std::pair<First, Second> >
{
    typedef std::pair<First, Second> value_type;
    static const char* GetTypeString() { return "pair"; }
    static constexpr bool kMightContainPPtr = SerializeTraits<First>::kMightContainPPtr || SerializeTraits<Second>::kMightContainPPtr;
    static constexpr size_t kMinStoredSize = SerializeTraits<First>::kMinStoredSize + SerializeTraits<Second>::kMinStoredSize;
    static constexpr bool kIsBlockCopyable = false;

    template<class TransferFunction>
    static void Transfer(value_type& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.first, "first");
        transfer.Transfer(data.second, "second");
    }
};

// The element a map or set entry is read into before it is inserted: pair<key, value> with a
// mutable key, or the key itself for sets.
template<class Container, bool kIsSet = std::is_same_v<typename Container::value_type, typename Container::key_type> >
struct SerializeMapEntryOf
{
    typedef typename Container::key_type type;
};
template<class Container>
struct SerializeMapEntryOf<Container, false>
{
    typedef std::pair<std::remove_const_t<typename Container::key_type>, typename Container::mapped_type> type;
};
template<class Container>
using SerializeMapEntry = typename SerializeMapEntryOf<Container>::type;

// Maps, multimaps and sets: int32 entry count, then each entry (key, then value).
template<class Container, const char* (*TypeName)()>
struct SerializeTraitsForMap
{
    typedef Container value_type;
    static const char* GetTypeString() { return TypeName(); }
    static constexpr bool kMightContainPPtr = SerializeTraits<SerializeMapEntry<Container> >::kMightContainPPtr;
    static constexpr size_t kMinStoredSize = 4;
    static constexpr bool kIsBlockCopyable = false;

    template<class TransferFunction>
    static void Transfer(value_type& data, TransferFunction& transfer) { transfer.TransferSTLStyleMap(data); }
};

inline const char* SerializeMapTypeName() { return "map"; }
inline const char* SerializeSetTypeName() { return "set"; }

template<class K, class V, class C, class A>
struct SerializeTraits<std::map<K, V, C, A> > : SerializeTraitsForMap<std::map<K, V, C, A>, SerializeMapTypeName> {};
template<class K, class V, class C, class A>
struct SerializeTraits<std::multimap<K, V, C, A> > : SerializeTraitsForMap<std::multimap<K, V, C, A>, SerializeMapTypeName> {};
template<class K, class C, class A>
struct SerializeTraits<std::set<K, C, A> > : SerializeTraitsForMap<std::set<K, C, A>, SerializeSetTypeName> {};
