#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>
#include "Runtime/Allocator/MemoryMacros.h"

TEST(MemoryLabels, NamesByIdentifierAndCustomLabels)
{
    struct Case { MemLabelId label; const char* name; };
    const Case cases[] = {
        {kMemDefault, "Default"}, {kMemNewDelete, "NewDelete"}, {kMemBaseObject, "BaseObject"},
        {kMemTempOverflow, "TempOverflow"}, {kMemString, "String"}, {kMemStaticString, "StaticString"},
        {kMemTempAlloc, "TempAlloc"}, {kMemWinRTTLS, "WinRTTLS"},
        {MemLabelId(MemLabelIdentifier(kMemLabelCount + 1)), "Custom"},
        {MemLabelId(MemLabelIdentifier(1000)), "Custom"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.name, GetMemLabelName(c.label)) << c.label.label;
    EXPECT_EQ(78u, kMemTempAlloc.label);
    EXPECT_EQ(85u, kMemWinRTTLS.label);
    EXPECT_EQ(86u, unsigned(kMemLabelCount));
}

TEST(MemoryMacros, AllocationsHonourAlignmentAndKeepContents)
{
    for (int align : {1, 16, 32, 64})
    {
        SCOPED_TRACE(align);
        char* p = static_cast<char*>(QUARN_MALLOC_ALIGNED(kMemDefault, 40, align));
        ASSERT_NE(nullptr, p);
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(p) % uintptr_t(align < 16 ? 16 : align));
        memcpy(p, "0123456789012345678901234567890123456789", 40);
        p = static_cast<char*>(realloc_internal(p, 4000, align, kMemDefault, 0, __FILE__, __LINE__));
        ASSERT_NE(nullptr, p);
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(p) % uintptr_t(align < 16 ? 16 : align));
        EXPECT_EQ(0, memcmp(p, "0123456789012345678901234567890123456789", 40));
        QUARN_FREE(kMemDefault, p);
    }
    void* fresh = QUARN_REALLOC_(kMemString, nullptr, 8);
    EXPECT_NE(nullptr, fresh);
    QUARN_FREE(kMemString, fresh);
    QUARN_FREE(kMemString, nullptr);
}

namespace
{
struct Tracked
{
    explicit Tracked(int* counter) : counter(counter) { ++*counter; }
    ~Tracked() { --*counter; }
    int* counter;
};
}

TEST(MemoryMacros, LabelledNewAndDeleteAndContainers)
{
    int live = 0;
    Tracked* t = QUARN_NEW(Tracked, kMemBaseObject)(&live);
    EXPECT_EQ(1, live);
    QUARN_DELETE(t, kMemBaseObject);
    EXPECT_EQ(0, live);
    EXPECT_EQ(nullptr, t);

    std::vector<int, stl_allocator<int, kMemDynamicArrayId, 32> > values(100, 7);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(values.data()) % 32);
    QuarnStr name("a name longer than the small-string buffer");
    name += "!";
    EXPECT_EQ(std::string("a name longer than the small-string buffer!"), name.c_str());
}
