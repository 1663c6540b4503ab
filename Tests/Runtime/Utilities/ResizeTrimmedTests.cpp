// Trimmed resizing: after any change of size the capacity equals the size; growth stays in place
// only when the capacity already is the new size.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Utilities/ResizeTrimmed.h"

namespace
{
struct TrimCase
{
    unsigned newSize;
    size_t capacity;
    bool sameStorage;
};

TEST(ResizeTrimmed, SizeThreeCapacityEight)
{
    const TrimCase cases[] = {
        {5, 5, false}, // grows into new storage of exactly 5, the old elements first
        {3, 8, true},  // same size: untouched
        {8, 8, true},  // the capacity is the new size: grows in place
        {2, 2, false}, // shrinks into new storage of exactly 2
        {0, 0, false},
    };
    for (const TrimCase& c : cases)
    {
        SCOPED_TRACE(c.newSize);
        std::vector<std::string> v;
        v.reserve(8);
        v = {"a", "b", "c"};
        v.reserve(8);
        ASSERT_EQ(v.capacity(), 8u);
        const std::string* storage = v.data();
        resize_trimmed(v, c.newSize);
        EXPECT_EQ(v.size(), c.newSize);
        EXPECT_EQ(v.capacity(), c.capacity);
        EXPECT_EQ(v.data() == storage, c.sameStorage);
        const char* kept[] = {"a", "b", "c"};
        for (unsigned i = 0; i < c.newSize; ++i)
            EXPECT_EQ(v[i], i < 3 ? kept[i] : "");
    }
}

TEST(ResizeTrimmed, DynamicArrayEndsWithCapacityOfItsSize)
{
    dynamic_array<int> a(kMemDynamicArray);
    a.reserve(8);
    a.resize_initialized(3, 7);
    resize_trimmed(a, 5);
    EXPECT_EQ(a.size(), 5u);
    EXPECT_EQ(a.capacity(), 5u);
    EXPECT_EQ(a[2], 7);
    EXPECT_EQ(a[4], 0);
    resize_trimmed(a, 1);
    EXPECT_EQ(a.capacity(), 1u);
    EXPECT_EQ(a[0], 7);
}
} // namespace
