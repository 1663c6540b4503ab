/*
 * Pins down who owns the array's storage, how its capacity grows and which allocator the memory
 * comes from. The first tests need no engine; the last runs on the runtime fixture because it
 * reads the counters of a labelled allocator.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Tests/Support/RuntimeFixture.h"

TEST(dynamic_array, GrowthOfExternalStorageCopiesAndLeavesItUntouched)
{
    int storage[4] = {1, 2, 3, 4};
    dynamic_array<int> array(kMemDynamicArray);
    // The end pointer sets both size and capacity to 4, so the next push has no room and must move
    // to owned memory.
    array.assign_external(storage, storage + 4);
    EXPECT_FALSE(array.owns_data());
    EXPECT_EQ(4u, array.capacity());

    // Without an argument, push_back returns a reference to the new last element, which is
    // assigned here after the move.
    array.push_back() = 5;
    EXPECT_TRUE(array.owns_data());
    EXPECT_EQ(8u, array.capacity());
    ASSERT_EQ(5u, array.size());
    EXPECT_NE(storage, array.data());
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5}), std::vector<int>(array.begin(), array.end()));

    array[0] = 100;
    EXPECT_EQ(1, storage[0]);
    EXPECT_EQ(4, storage[3]);
}

TEST(dynamic_array, ClearLeavesExternalStorageAlone)
{
    int storage[3] = {7, 8, 9};
    dynamic_array<int> array(kMemDynamicArray);
    array.assign_external(storage, storage + 3);
    array.clear(); // freeing a stack array would crash
    EXPECT_EQ(nullptr, array.data());
    EXPECT_EQ(0u, array.size());
    EXPECT_EQ(0u, array.capacity());
    EXPECT_EQ(9, storage[2]);
}

TEST(dynamic_array, PushBackDoublesTheCapacity)
{
    dynamic_array<unsigned> array(kMemDynamicArray);
    std::vector<size_t> capacities;
    for (unsigned i = 0; i < 9; ++i)
    {
        array.push_back(i * 3);
        capacities.push_back(array.capacity());
    }
    // Growth starts at 1 and doubles when full: the fifth push goes from 4 to 8, the ninth from 8
    // to 16.
    EXPECT_EQ((std::vector<size_t>{1, 2, 4, 4, 8, 8, 8, 8, 16}), capacities);
    for (unsigned i = 0; i < 9; ++i)
        EXPECT_EQ(i * 3, array[i]);

    // An element of the array itself survives the move of the storage it lives in.
    while (array.size() < array.capacity())
        array.push_back(0);
    // The array is full at 16 elements, so this push reallocates while its argument still refers
    // into the old block; the value 3 must be read before that block goes.
    array.push_back(array[1]);
    EXPECT_EQ(3u, array.back());

    dynamic_array<unsigned> copy(array);
    EXPECT_TRUE(copy.owns_data());
    EXPECT_NE(array.data(), copy.data());
    EXPECT_EQ(std::vector<unsigned>(array.begin(), array.end()), std::vector<unsigned>(copy.begin(), copy.end()));
}

class DynamicArrayRuntimeTest : public RuntimeFixture
{
};

TEST_F(DynamicArrayRuntimeTest, StorageCarriesTheArraysLabel)
{
    BaseAllocator* gameObjects = GetMemoryManager().GetAllocator(kMemBaseObject);
    dynamic_array<double, 32> array(kMemBaseObject);
    array.reserve(10);
    EXPECT_TRUE(gameObjects->Contains(array.data()));
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(array.data()) % 32);
    EXPECT_EQ(10 * sizeof(double), gameObjects->GetAllocatedMemorySize());
    array.reserve(1000);
    // Capacity is reserved exactly, without rounding up, and the first block is released: the
    // counter shows 1000 elements, not 1010.
    EXPECT_EQ(1000 * sizeof(double), gameObjects->GetAllocatedMemorySize());
    array.clear();
    EXPECT_EQ(0u, gameObjects->GetAllocatedMemorySize());
}
