/*
 * Checks that records linked by OffsetPtr still resolve after their bytes have moved. An OffsetPtr
 * holds the distance from its own address to its target, next to a debug copy of the plain
 * address. OffsetTree builds a constant, a value array and a mask from one allocator; the tests
 * copy them with memcpy or through BlobWrite, then use Inside and ExpectSameValues to confirm that
 * the copy refers to itself. Further tests cover null, far targets in both directions and many
 * threads reading one constant.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "Runtime/kinetra/CRC32.h"
#include "Runtime/kinetra/generic/ValueArrayTransfer.h"
#include "Runtime/kinetra/memory/InPlaceAllocator.h"
#include "Tests/Runtime/kinetra/KinetraTestSupport.h"

using kinetra::ValueArray;
using kinetra::ValueArrayConstant;
using kinetra::ValueArrayMask;
using math::float4;

namespace
{
// A constant with entries of every stored type but scales (so one group stays empty), and an array
// of it with distinct values.
struct OffsetTree
{
    ValueArrayConstant* constant = nullptr;
    ValueArray* values = nullptr;
    ValueArrayMask* mask = nullptr;

    // The entries must be complete before the array and the mask are created, because both are
    // laid out from the constant. There is no destructor: a caller whose allocator counts blocks
    // has to call Destroy.
    OffsetTree(kinetra::memory::Allocator& allocator)
    {
        const kinetra::ValueType types[] = {kinetra::kValueFloat, kinetra::kValuePosition, kinetra::kValueQuaternion, kinetra::kValueBool,
                                            kinetra::kValueInt, kinetra::kValueFloat, kinetra::kValueTrigger};
        constant = kinetra::CreateValueArrayConstant(kinetra::kValueFloat, 7, allocator);
        // One running counter per value type, indexed by the type's number, so a type used here
        // has to be below 11.
        uint32_t slots[11] = {};
        for (uint32_t i = 0; i < 7; ++i)
        {
            kinetra::ValueConstant& entry = constant->m_ValueArray[i];
            entry.m_ID = 100 + i;
            entry.m_Type = types[i];
            // Takes the next free slot in the group of the entry's type. Triggers share the bool
            // group: entry 3, the bool, gets slot 0 and entry 6, the trigger, gets slot 1, while
            // the floats at entries 0 and 5 get slots 0 and 1.
            entry.m_Index = slots[types[i] == kinetra::kValueTrigger ? kinetra::kValueBool : types[i]]++;
        }
        values = kinetra::CreateValueArray(constant, allocator);
        mask = kinetra::CreateValueArrayMask(constant, allocator);
        values->m_FloatValues[0] = 1.5f;
        values->m_FloatValues[1] = -2.5f;
        values->m_PositionValues[0] = float4(1.0f, 2.0f, 3.0f, 0.0f);
        values->m_QuaternionValues[0] = float4(0.0f, 0.6f, 0.0f, 0.8f);
        values->m_BoolValues[1] = true;
        values->m_IntValues[0] = -42;
        mask->m_PositionValues[0] = true;
        mask->m_FloatValues[1] = true;
    }
    void Destroy(kinetra::memory::Allocator& allocator)
    {
        // Reverse order of creation: the constant goes last because the other two were made from
        // it.
        kinetra::DestroyValueArrayMask(mask, allocator);
        kinetra::DestroyValueArray(values, allocator);
        kinetra::DestroyValueArrayConstant(constant, allocator);
    }
};

bool Inside(const void* p, const void* begin, size_t size)
{
    // The range is half open, so a pointer to begin + size counts as outside.
    return p >= begin && static_cast<const uint8_t*>(p) < static_cast<const uint8_t*>(begin) + size;
}

// begin and size describe the block of the copy. A pointer that still led to the original would
// show the right values, so it is the Inside check that catches it.
void ExpectSameValues(const ValueArray& expected, const ValueArray& actual, const void* begin, size_t size)
{
    EXPECT_EQ(expected.m_BoolCount, actual.m_BoolCount);
    EXPECT_EQ(expected.m_IntCount, actual.m_IntCount);
    EXPECT_EQ(expected.m_FloatCount, actual.m_FloatCount);
    EXPECT_EQ(expected.m_PositionCount, actual.m_PositionCount);
    EXPECT_EQ(expected.m_QuaternionCount, actual.m_QuaternionCount);
    EXPECT_EQ(0u, actual.m_ScaleCount);
    // A group without entries has to be a null pointer, not a pointer to an empty block.
    EXPECT_EQ(nullptr, actual.m_ScaleValues.Get());
    for (const void* group : {static_cast<const void*>(actual.m_BoolValues.Get()), static_cast<const void*>(actual.m_IntValues.Get()),
                              static_cast<const void*>(actual.m_FloatValues.Get()), static_cast<const void*>(actual.m_PositionValues.Get()),
                              static_cast<const void*>(actual.m_QuaternionValues.Get())})
        EXPECT_TRUE(Inside(group, begin, size));
    EXPECT_EQ(0, std::memcmp(expected.m_BoolValues.Get(), actual.m_BoolValues.Get(), expected.m_BoolCount));
    EXPECT_EQ(-42, actual.m_IntValues[0]);
    EXPECT_EQ(1.5f, actual.m_FloatValues[0]);
    EXPECT_EQ(-2.5f, actual.m_FloatValues[1]);
    EXPECT_TRUE(Float4Same(expected.m_PositionValues[0], actual.m_PositionValues[0]));
    EXPECT_TRUE(Float4Same(expected.m_QuaternionValues[0], actual.m_QuaternionValues[0]));
}
} // namespace

TEST(OffsetPtr, SetAndNull)
{
    int targets[2] = {5, 6};
    OffsetPtr<int> pointer;
    // Offset 0 stands for null, and Set(nullptr) at the end must bring back this same state, debug
    // copy included.
    EXPECT_EQ(0, pointer.GetOffset());
    EXPECT_EQ(nullptr, pointer.GetDebugPtr());
    EXPECT_EQ(nullptr, pointer.Get());
    EXPECT_TRUE(pointer.IsNull());

    pointer = &targets[1];
    EXPECT_EQ(&targets[1], pointer.Get());
    EXPECT_EQ(&targets[1], pointer.GetDebugPtr());
    EXPECT_EQ(6, *pointer);
    pointer.Set(nullptr);
    EXPECT_EQ(0, pointer.GetOffset());
    EXPECT_EQ(nullptr, pointer.GetDebugPtr());
}

TEST(OffsetPtr, ByteCopyOfARecordTreeResolvesInsideTheCopy)
{
    // Both blocks have the same alignment, so a record aligned in the original is aligned in the
    // copy too.
    alignas(16) uint8_t original[1024];
    alignas(16) uint8_t copy[1024];
    kinetra::memory::InPlaceAllocator allocator(original, sizeof(original));
    OffsetTree tree(allocator);
    ASSERT_NE(nullptr, tree.mask);
    const size_t size = allocator.GetUsedSize();
    std::memcpy(copy, original, size);

    // A record sits at the same place in both blocks, so its address plus the shift gives its
    // twin. The roots alone need this; the pointers inside hold distances and work unchanged.
    const ptrdiff_t shift = copy - original;
    const ValueArray& copied = *reinterpret_cast<const ValueArray*>(reinterpret_cast<const uint8_t*>(tree.values) + shift);
    ExpectSameValues(*tree.values, copied, copy, size);
    const ValueArrayConstant& copiedConstant = *reinterpret_cast<const ValueArrayConstant*>(reinterpret_cast<const uint8_t*>(tree.constant) + shift);
    EXPECT_TRUE(Inside(copiedConstant.m_ValueArray.Get(), copy, size));
    // The last of the seven entries, whose id is 100 + 6.
    EXPECT_EQ(106u, copiedConstant.m_ValueArray[6].m_ID);

    // Resolving wrote nothing: the copy's debug copies still name the original's addresses.
    EXPECT_EQ(tree.values->m_FloatValues.Get(), copied.m_FloatValues.GetDebugPtr());
    EXPECT_EQ(tree.constant->m_ValueArray.Get(), copiedConstant.m_ValueArray.GetDebugPtr());
}

TEST(OffsetPtr, ReachesAcrossEightGibibytes)
{
    DistantPages pages;
    ASSERT_TRUE(pages.IsValid());
    uint8_t* low = pages.low;
    uint8_t* high = pages.high;
    const size_t distance = DistantPages::kDistance;

    // Built inside the page with placement new, because the offset is measured from the pointer's
    // own address.
    OffsetPtr<int>* up = new (low) OffsetPtr<int>();
    int* highValue = new (high + 64) int(17);
    up->Set(highValue);
    // The pointer is at low and the target at high + 64, hence distance + 64. The second pair runs
    // from high down to low + 256, so the offset must be signed.
    EXPECT_EQ(intptr_t(distance + 64), up->GetOffset());
    EXPECT_EQ(highValue, up->Get());
    EXPECT_EQ(17, *up->Get());

    OffsetPtr<int>* down = new (high) OffsetPtr<int>();
    int* lowValue = new (low + 256) int(-3);
    down->Set(lowValue);
    EXPECT_EQ(-intptr_t(distance - 256), down->GetOffset());
    EXPECT_EQ(-3, *down->Get());
}

TEST(OffsetPtr, BlobOfTheRunningPlayerResolvesAfterOneCopy)
{
    CountingAllocator allocator;
    OffsetTree tree(allocator);

    // Each record tree laid out by the blob writer, copied once to a fresh block.
    auto copyOf = [](auto& root, size_t& size) {
        // The blob ends with this call and its root lies at offset 0, so the callers can cast the
        // returned block to the record type. They also own that block and free it.
        BlobWrite::container blob(kMemTempAlloc);
        BlobWrite writer(blob, 0, kBuildNoTargetPlatform);
        writer.Transfer(root, "root");
        size = blob.size();
        // aligned_alloc wants a size that is a multiple of the alignment; the rounding turns 100
        // into 112, for example.
        void* copy = std::aligned_alloc(16, (size + 15) / 16 * 16);
        std::memcpy(copy, blob.data(), size);
        return copy;
    };

    size_t size = 0;
    void* values = copyOf(*tree.values, size);
    ExpectSameValues(*tree.values, *static_cast<const ValueArray*>(values), values, size);
    std::free(values);

    void* constant = copyOf(*tree.constant, size);
    const ValueArrayConstant& copiedConstant = *static_cast<const ValueArrayConstant*>(constant);
    ASSERT_EQ(7u, copiedConstant.m_Count);
    EXPECT_TRUE(Inside(copiedConstant.m_ValueArray.Get(), constant, size));
    EXPECT_EQ(0, std::memcmp(tree.constant->m_ValueArray.Get(), copiedConstant.m_ValueArray.Get(), 7 * sizeof(kinetra::ValueConstant)));
    std::free(constant);

    void* mask = copyOf(*tree.mask, size);
    const ValueArrayMask& copiedMask = *static_cast<const ValueArrayMask*>(mask);
    // The mask has no bool group here although the constant has a bool and a trigger, so its
    // pointer must stay null through the writer.
    EXPECT_EQ(0u, copiedMask.m_BoolCount);
    EXPECT_EQ(nullptr, copiedMask.m_BoolValues.Get());
    ASSERT_EQ(2u, copiedMask.m_FloatCount);
    EXPECT_TRUE(Inside(copiedMask.m_FloatValues.Get(), mask, size));
    EXPECT_FALSE(copiedMask.m_FloatValues[0]);
    EXPECT_TRUE(copiedMask.m_FloatValues[1]);
    EXPECT_TRUE(copiedMask.m_PositionValues[0]);
    std::free(mask);

    tree.Destroy(allocator);
    // The copies came from aligned_alloc and are not counted, so this covers the three original
    // records.
    EXPECT_EQ(0u, allocator.LiveCount());
}

TEST(OffsetPtr, ParallelReadersOfOneSharedConstant)
{
    // Constants are shared read-only between animators evaluated in parallel jobs.
    CountingAllocator allocator;
    const uint32_t kEntries = 64;
    // The loop below sets ids but no m_Index, so the expected sum relies on this call giving the
    // entries the indices 0 to 63.
    ValueArrayConstant* constant = kinetra::CreateValueArrayConstant(kinetra::kValueFloat, kEntries, allocator);
    for (uint32_t i = 0; i < kEntries; ++i)
        constant->m_ValueArray[i].m_ID = kinetra::CRC32(&i, sizeof(i));
    ValueArray* values = kinetra::CreateValueArray(constant, allocator);
    for (uint32_t i = 0; i < kEntries; ++i)
        values->m_FloatValues[i] = float(i);

    const ValueArrayConstant* shared = constant;
    const ValueArray* sharedValues = values;
    std::vector<double> sums(8, 0.0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            double sum = 0.0;
            for (int round = 0; round < 200; ++round)
                for (uint32_t i = 0; i < kEntries; ++i)
                {
                    // The ids are CRCs of different four-byte numbers and therefore differ, so the
                    // lookup has one right answer, i.
                    const int32_t found = kinetra::FindValueIndex(shared, shared->m_ValueArray[i].m_ID);
                    sum += sharedValues->m_FloatValues[shared->m_ValueArray[uint32_t(found)].m_Index];
                }
            sums[size_t(t)] = sum;
        });
    for (std::thread& thread : threads)
        thread.join();
    // The values 0 to 63 add up to 2016, and 200 rounds make 403200. A double holds such whole
    // numbers exactly, so the comparison needs no tolerance.
    for (double sum : sums)
        EXPECT_EQ(200.0 * (kEntries - 1) * kEntries / 2, sum);

    kinetra::DestroyValueArray(values, allocator);
    kinetra::DestroyValueArrayConstant(constant, allocator);
    EXPECT_EQ(0u, allocator.LiveCount());
}
