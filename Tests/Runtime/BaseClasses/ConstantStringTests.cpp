// Constant strings: interned texts are shared, other texts are reference-counted copies.

#include <cstdlib>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Containers/ConstantString.h"
#include "Runtime/Containers/Internal/ConstantStringHeader.h"
#include "Tests/Support/RuntimeFixture.h"

namespace
{
class ConstantStringTest : public RuntimeFixture
{
};

// Gives -1 for interned text, which has no header, so it cannot be mistaken for a real count.
int CountOf(const ConstantString& s)
{
    const ConstantStringHeader* header = GetConstantStringHeader(s);
    return header != nullptr ? header->refCount : -1;
}

// An allocator behind a custom label that counts what it serves and frees.
class CountingAllocator : public BaseAllocator
{
public:
    static const MemLabelIdentifier kLabel = MemLabelIdentifier(120);

    CountingAllocator() : BaseAllocator("CountingAllocator")
    {
        // The map is created only when there is none, and whoever created it deletes it. An
        // allocator that finds an existing map removes just its own entry.
        if (g_CustomAllocators == nullptr)
        {
            g_CustomAllocators = new std::map<int, BaseAllocator*>();
            m_OwnsMap = true;
        }
        (*g_CustomAllocators)[kLabel] = this;
    }
    ~CountingAllocator() override
    {
        // After this the label leads nowhere, so every string allocated under it must be gone
        // before the allocator is.
        g_CustomAllocators->erase(kLabel);
        if (m_OwnsMap)
        {
            delete g_CustomAllocators;
            g_CustomAllocators = nullptr;
        }
    }

    void* Allocate(size_t size, int align) override
    {
        void* ptr = nullptr;
        // posix_memalign reports failure through its return value and wants an alignment that is a
        // power of two and a multiple of the pointer size. A failed request returns null and is
        // not counted.
        if (posix_memalign(&ptr, size_t(align), size) != 0)
            return nullptr;
        m_Live.insert(ptr);
        ++allocations;
        return ptr;
    }
    void Deallocate(void* ptr) override
    {
        m_Live.erase(ptr);
        ++frees;
        std::free(ptr);
    }
    bool Contains(const void* ptr) override { return m_Live.count(ptr) != 0; }

    int allocations = 0;
    int frees = 0;

private:
    std::set<const void*> m_Live;
    bool m_OwnsMap = false;
};

TEST_F(ConstantStringTest, OwnedCopyIsFreedOnceUnderItsLabel)
{
    // Declared outside the inner block, so it outlives the strings that free their copy through
    // it.
    CountingAllocator counting;
    const MemLabelId label(CountingAllocator::kLabel);
    {
        ConstantString a("Counted", label);
        // One allocation holds both the header and the characters.
        EXPECT_EQ(1, counting.allocations);
        EXPECT_EQ(uint32_t(CountingAllocator::kLabel), GetConstantStringHeader(a)->label);
        ConstantString b(a);
        ConstantString c;
        c = b;
        // The three handles a, b and c share one copy; copying and assigning raise the count
        // without allocating.
        EXPECT_EQ(3, CountOf(a));
        EXPECT_EQ(1, counting.allocations);

        // Interned texts never reach the allocator.
        ConstantString interned("TextMesh", label);
        // Two of the three handles let go, yet nothing is freed, because c still holds the copy.
        // The end of the block releases c and causes the single free.
        a.cleanup();
        b.create_empty();
        EXPECT_EQ(0, counting.frees);
    }
    EXPECT_EQ(1, counting.allocations);
    EXPECT_EQ(1, counting.frees);
}

TEST_F(ConstantStringTest, InternedTextsShareTheManagersStorage)
{
    ConstantString a("TextMesh", kMemDefault);
    ConstantString b("TextMesh", kMemString);
    // The labels differ but the pointers match: interned text is not copied, so the label has no
    // effect on it.
    EXPECT_EQ(a.c_str(), b.c_str());
    EXPECT_FALSE(a.owns_string());
    EXPECT_EQ(GetConstantStringManager().GetConstantString("TextMesh"), a.c_str());
    EXPECT_EQ(nullptr, GetConstantStringHeader(a));

    ConstantString empty;
    ConstantString assignedEmpty("", kMemString);
    EXPECT_EQ(GetConstantStringManager().GetEmptyString(), empty.c_str());
    EXPECT_EQ(empty.c_str(), assignedEmpty.c_str());
    EXPECT_TRUE(empty.empty());

    // Interning is exact.
    ConstantString other("textmesh", kMemString);
    EXPECT_TRUE(other.owns_string());
    EXPECT_EQ(nullptr, GetConstantStringManager().GetConstantString("TextMesh "));
}

TEST_F(ConstantStringTest, OtherTextsAreCopiedWithCountAndLabel)
{
    ConstantString a("Ball", kMemAnimation);
    ASSERT_TRUE(a.owns_string());
    EXPECT_STREQ("Ball", a.c_str());
    const ConstantStringHeader* header = GetConstantStringHeader(a);
    EXPECT_EQ(1, header->refCount);
    EXPECT_EQ(uint32_t(kMemAnimationId), header->label);
    // The characters start at an even address, so the lowest bit of the pointer is clear.
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(a.c_str()) & 1u);

    // Each assignment from text makes its own copy.
    ConstantString b("Ball", kMemAnimation);
    EXPECT_NE(a.c_str(), b.c_str());
    EXPECT_TRUE(a == b);

    ConstantString c(a);
    EXPECT_EQ(a.c_str(), c.c_str());
    EXPECT_EQ(2, CountOf(a));
    // Self-assignment must leave the count alone; releasing the old text before taking the new one
    // could free a copy with a single handle.
    c = c;
    EXPECT_EQ(2, CountOf(a));
    c.create_empty();
    EXPECT_EQ(1, CountOf(a));
    EXPECT_TRUE(c.empty());
    EXPECT_TRUE(a != c);
}

// A 16-bit count wrapped at 65,536 handles and freed the copy under the remaining ones.
TEST_F(ConstantStringTest, CountDoesNotWrapPast65535Handles)
{
    ConstantString original("Shared name", kMemString);
    const char* characters = original.c_str();
    // 70000 copies and the original make 70001 handles, which a 16-bit count would show as 4465.
    std::vector<ConstantString> copies(70000, original);
    EXPECT_EQ(70001, CountOf(original));

    // 65535 copies plus the original is exactly 65536, the value at which a 16-bit count reads 0.
    copies.resize(65535);
    EXPECT_EQ(65536, CountOf(original));
    copies.clear();
    EXPECT_EQ(1, CountOf(original));
    // The same pointer as at the start shows the text was neither freed nor copied again along the
    // way.
    EXPECT_EQ(characters, original.c_str());
    EXPECT_STREQ("Shared name", original.c_str());
}

TEST_F(ConstantStringTest, CopiesTakenAndReleasedOnSeveralThreadsKeepTheCount)
{
    ConstantString original("Threaded name", kMemString);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        // Each pass takes two handles and drops both, so four threads make 160000 increments and
        // as many decrements on one count. Without atomic updates some would be lost and the final
        // count would not be 1.
        threads.emplace_back([&original] {
            for (int i = 0; i < 20000; ++i)
            {
                ConstantString copy(original);
                ConstantString second;
                second = copy;
            }
        });
    }
    // The threads use the original by reference, so they must finish before the count is read and
    // before the string goes out of scope.
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(1, CountOf(original));
    EXPECT_STREQ("Threaded name", original.c_str());
}
}
