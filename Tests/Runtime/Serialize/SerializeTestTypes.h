// Small serialized structures shared by the serialization tests.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Serialize/SerializeTraits.h"

// Defines small structures that hand their fields to a transfer object in declaration order, so
// one Transfer template serves reading and writing, and the order of the calls is the order in the
// stream. The macro adds the type string, a flag that no PPtr is inside and memberwise equality,
// so a structure read back compares with the one written in a single expression. Type names are
// stringised, which lets Vector3 report "Vector3f".
#define TEST_SERIALIZE_STRUCT_NAMED(Name, TypeName) \
    static const char* GetTypeString() { return #TypeName; } \
    static constexpr bool kMightContainPPtr = false; \
    bool operator==(const Name&) const = default;
#define TEST_SERIALIZE_STRUCT(Name) TEST_SERIALIZE_STRUCT_NAMED(Name, Name)

struct TwoBoolsAligned
{
    TEST_SERIALIZE_STRUCT(TwoBoolsAligned)
    bool a = false, b = false;
    int32_t c = 0;
    template<class T> void Transfer(T& transfer)
    {
        transfer.Transfer(a, "a");
        transfer.Transfer(b, "b");
        // This call is the sole difference from TwoBoolsUnaligned, where c follows b directly.
        transfer.Align();
        transfer.Transfer(c, "c");
    }
};

struct TwoBoolsUnaligned
{
    TEST_SERIALIZE_STRUCT(TwoBoolsUnaligned)
    bool a = false, b = false;
    int32_t c = 0;
    template<class T> void Transfer(T& transfer)
    {
        transfer.Transfer(a, "a");
        transfer.Transfer(b, "b");
        transfer.Transfer(c, "c");
    }
};

struct SmallInts
{
    TEST_SERIALIZE_STRUCT(SmallInts)
    int16_t s16 = 0;
    uint16_t u16 = 0;
    int8_t s8 = 0;
    uint8_t u8 = 0;
    char c = 0;
    template<class T> void Transfer(T& transfer)
    {
        transfer.Transfer(s16, "s16");
        transfer.Transfer(u16, "u16");
        transfer.Transfer(s8, "s8");
        transfer.Transfer(u8, "u8");
        transfer.Transfer(c, "c");
    }
};

struct ByteThenString
{
    TEST_SERIALIZE_STRUCT(ByteThenString)
    uint8_t b = 0;
    std::string s;
    template<class T> void Transfer(T& transfer)
    {
        transfer.Transfer(b, "b");
        transfer.Transfer(s, "s");
    }
};

struct BytesThenInt
{
    TEST_SERIALIZE_STRUCT(BytesThenInt)
    std::vector<uint8_t> bytes;
    int32_t after = 0;
    template<class T> void Transfer(T& transfer)
    {
        transfer.Transfer(bytes, "bytes");
        transfer.Transfer(after, "after");
    }
};

struct StaticInts
{
    TEST_SERIALIZE_STRUCT(StaticInts)
    int32_t values[3] = {};
    template<class T> void Transfer(T& transfer) { transfer.Transfer(values, "values"); }
};

// Raw bytes with their length in front; the buffer is sized between the two calls.
struct Typeless
{
    TEST_SERIALIZE_STRUCT(Typeless)
    std::vector<uint8_t> data;
    int32_t after = 0;
    template<class T> void Transfer(T& transfer)
    {
        unsigned size = unsigned(data.size());
        transfer.TransferTypeless(&size, "data");
        // After the call above, a reader has the stored length in size, and the vector must have
        // that length before its pointer is taken. A writer took size from the vector, so nothing
        // is resized.
        if constexpr (T::kIsReading)
            data.resize(size);
        // An empty vector passes null with size 0, so the result of data() on an empty vector is
        // not relied on.
        transfer.TransferTypelessData(size, data.empty() ? nullptr : data.data());
        transfer.Transfer(after, "after");
    }
};

struct Vector3
{
    TEST_SERIALIZE_STRUCT_NAMED(Vector3, Vector3f)
    float x = 0, y = 0, z = 0;
    template<class T> void Transfer(T& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
    }
};
