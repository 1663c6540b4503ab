#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/kinetra/memory/ChainedAllocator.h"
#include "Runtime/kinetra/memory/InPlaceAllocator.h"
#include "Runtime/kinetra/memory/KinetraAllocator.h"
#include "Tests/Runtime/Allocator/AllocatorTestSupport.h"
#include "Tests/Runtime/kinetra/KinetraTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RuntimeFixture.h"

using kinetra::memory::ChainedAllocator;
using kinetra::memory::InPlaceAllocator;
using kinetra::memory::KinetraAllocator;

namespace
{
class KinetraMemoryTest : public RuntimeFixture
{
protected:
    static BaseAllocator* AnimationAllocator() { return GetMemoryManager().GetAllocator(kMemAnimation); }
};

size_t BlockCount(const ChainedAllocator& allocator)
{
    size_t count = 0;
    for (const ChainedAllocator::Block* block = allocator.GetFirstBlock(); block; block = block->m_Next)
        ++count;
    return count;
}

enum class ChainOp
{
    Allocate,
    Reserve,
    Reset,
    Init
};

struct ChainStep
{
    ChainOp op;
    size_t size;
    size_t alignment;
    // The chain afterwards: its blocks, the current block's capacity, and where an Allocate's result
    // lies from the current block's data.
    size_t blocks;
    size_t capacity;
    size_t offset;
};

struct ChainScenario
{
    const char* name;
    size_t blockSize;
    std::vector<ChainStep> steps;
};

struct AlignedThing
{
    alignas(16) int value = 7;
};
} // namespace

TEST_F(KinetraMemoryTest, ChainedAllocatorBlocksAndFits)
{
    const ChainScenario scenarios[] = {
        {"a large request opens a block of its own size; the rest of the first is abandoned",
         4096,
         {{ChainOp::Allocate, 16, 16, 1, 4096, 0}, {ChainOp::Allocate, 5000, 4, 2, 5000, 0}, {ChainOp::Allocate, 8, 4, 3, 4096, 0}}},
        {"the largest alignment gap is always demanded",
         64,
         {{ChainOp::Allocate, 40, 16, 1, 64, 0},
          {ChainOp::Allocate, 8, 8, 1, 64, 40},
          // 16 bytes are left and the aligned request would fit exactly, but 16 + 15 do not.
          {ChainOp::Allocate, 16, 16, 2, 64, 0},
          {ChainOp::Allocate, 48, 1, 2, 64, 16}}},
        {"reserve",
         4096,
         {{ChainOp::Reserve, 0, 0, 0, 0, 0},
          {ChainOp::Reserve, 32, 0, 1, 32, 0},
          {ChainOp::Allocate, 16, 16, 1, 32, 0},
          {ChainOp::Allocate, 16, 16, 2, 4096, 0},
          {ChainOp::Reserve, 100, 0, 3, 4096, 0},
          {ChainOp::Reserve, 10000, 0, 4, 10000, 0},
          {ChainOp::Allocate, 8, 4, 4, 10000, 0}}},
        {"reset twice and reuse",
         128,
         {{ChainOp::Reset, 0, 0, 0, 0, 0},
          {ChainOp::Allocate, 16, 16, 1, 128, 0},
          {ChainOp::Allocate, 120, 4, 2, 128, 0},
          {ChainOp::Reset, 0, 0, 0, 0, 0},
          {ChainOp::Reset, 0, 0, 0, 0, 0},
          {ChainOp::Allocate, 16, 4, 1, 128, 0},
          {ChainOp::Init, 0, 0, 1, 128, 0}}},
        {"init", 256, {{ChainOp::Init, 0, 0, 1, 256, 0}, {ChainOp::Init, 0, 0, 1, 256, 0}, {ChainOp::Allocate, 1, 1, 1, 256, 0}}},
    };
    for (const ChainScenario& scenario : scenarios)
    {
        SCOPED_TRACE(scenario.name);
        ChainedAllocator allocator(scenario.blockSize);
        EXPECT_EQ(nullptr, allocator.GetFirstBlock());
        for (size_t s = 0; s < scenario.steps.size(); ++s)
        {
            const ChainStep& step = scenario.steps[s];
            const size_t blocksBefore = BlockCount(allocator);
            const size_t engineBlocksBefore = AnimationAllocator()->GetNumberOfAllocations();
            void* result = nullptr;
            switch (step.op)
            {
                case ChainOp::Allocate: result = allocator.Allocate(step.size, step.alignment); break;
                case ChainOp::Reserve: allocator.Reserve(step.size); break;
                case ChainOp::Reset: allocator.Reset(); break;
                case ChainOp::Init: allocator.Init(); break;
            }
            const size_t engineBlocksAfter = AnimationAllocator()->GetNumberOfAllocations();
            // One engine allocation under kMemAnimation per block, all returned by Reset.
            EXPECT_EQ(long(step.blocks) - long(blocksBefore), long(engineBlocksAfter) - long(engineBlocksBefore)) << "step " << s;
            ASSERT_EQ(step.blocks, BlockCount(allocator)) << "step " << s;
            if (step.blocks == 0)
                continue;
            const ChainedAllocator::Block* current = allocator.GetCurrentBlock();
            EXPECT_EQ(step.capacity, current->m_Capacity) << "step " << s;
            EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(current->m_Data) % 16) << "step " << s;
            EXPECT_GE(current->m_Data, reinterpret_cast<const uint8_t*>(current + 1));
            EXPECT_TRUE(AnimationAllocator()->Contains(current));
            if (step.op == ChainOp::Allocate)
            {
                EXPECT_EQ(current->m_Data + step.offset, result) << "step " << s;
                std::memset(result, 0xAB, step.size); // the whole request is usable
            }
        }
    }
}

TEST_F(KinetraMemoryTest, ChainedAllocatorDeallocateKeepsEverythingValid)
{
    ChainedAllocator allocator(4096);
    int* first = allocator.ConstructArray<int>(4, 16);
    ASSERT_NE(nullptr, first);
    for (int i = 0; i < 4; ++i)
        first[i] = i + 1;
    allocator.Deallocate(first);
    int* second = allocator.ConstructArray<int>(4, 16);
    EXPECT_EQ(first + 4, second);
    EXPECT_EQ(4, first[3]);
}

TEST_F(KinetraMemoryTest, ChainedAllocatorRefusalsChangeNothing)
{
    ChainedAllocator allocator(4096);
    uint8_t* first = static_cast<uint8_t*>(allocator.Allocate(16, 16));
    ASSERT_NE(nullptr, first);

    // Refused by the engine (after its report), sizes whose block would not be representable (no
    // engine call at all), and alignments above 16 (asserted).
    const struct
    {
        const char* name;
        bool reserve;
        size_t size;
        size_t alignment;
        const char* logged;
    } cases[] = {
        {"engine refuses a block", false, SIZE_MAX / 2, 4, "Could not allocate memory: System out of memory!"},
        {"engine refuses a reserve", true, SIZE_MAX / 2, 0, "Could not allocate memory: System out of memory!"},
        {"size wraps", false, SIZE_MAX - 4, 4, nullptr},
        {"reserve wraps", true, SIZE_MAX, 0, nullptr},
        {"alignment 32", false, 16, 32, "ChainedAllocator::Allocate: alignment 32 is not a power of two up to 16"},
        {"alignment 3", false, 16, 3, "ChainedAllocator::Allocate: alignment 3 is not a power of two up to 16"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture capture;
        const size_t engineBlocks = AnimationAllocator()->GetNumberOfAllocations();
        if (c.reserve)
            allocator.Reserve(c.size);
        else
            EXPECT_EQ(nullptr, allocator.Allocate(c.size, c.alignment));
        EXPECT_EQ(engineBlocks, AnimationAllocator()->GetNumberOfAllocations());
        if (c.logged)
        {
            ASSERT_EQ(1u, capture.EntryCount());
            EXPECT_NE(std::string::npos, capture.Entries()[0].message.find(c.logged)) << capture.Entries()[0].message;
        }
        else
            EXPECT_EQ(0u, capture.EntryCount());
        EXPECT_EQ(1u, BlockCount(allocator));
    }
    // The next request continues where the first one ended.
    EXPECT_EQ(first + 16, allocator.Allocate(16, 16));

    // A chain that cannot get its first block constructs nothing.
    ChainedAllocator refused(SIZE_MAX / 2);
    LogCapture capture;
    refused.Init();
    EXPECT_EQ(nullptr, refused.GetFirstBlock());
    EXPECT_EQ(nullptr, refused.Construct<AlignedThing>(16));
    EXPECT_EQ(nullptr, refused.ConstructArray<AlignedThing>(3, 16));
    EXPECT_EQ(nullptr, refused.GetFirstBlock());
}

TEST_F(KinetraMemoryTest, InPlaceAllocatorFillsTheCallersBuffer)
{
    alignas(16) uint8_t buffer[64];
    const struct
    {
        size_t start; // of the buffer handed over
        std::vector<std::pair<size_t, size_t> > requests; // size, alignment
        std::vector<long> offsets; // from the buffer's start; −1 for null
    } cases[] = {
        {0, {{48, 16}, {32, 16}, {16, 16}, {1, 1}}, {0, -1, 48, -1}},
        {4, {{8, 16}, {44, 4}, {36, 4}, {0, 1}}, {16, -1, 24, 60}},
    };
    for (const auto& c : cases)
    {
        InPlaceAllocator allocator(buffer + c.start, sizeof(buffer) - c.start);
        for (size_t i = 0; i < c.requests.size(); ++i)
        {
            void* result = allocator.Allocate(c.requests[i].first, c.requests[i].second);
            EXPECT_EQ(c.offsets[i] < 0 ? nullptr : buffer + c.offsets[i], result) << "start " << c.start << " request " << i;
            allocator.Deallocate(result); // makes no room
        }
    }
}

TEST_F(KinetraMemoryTest, KinetraAllocatorGoesThroughItsLabel)
{
    KinetraAllocator allocator(kMemAnimation);
    const size_t before = AnimationAllocator()->GetNumberOfAllocations();
    AlignedThing* thing = allocator.Construct<AlignedThing>(16);
    ASSERT_NE(nullptr, thing);
    EXPECT_EQ(7, thing->value);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(thing) % 16);
    EXPECT_EQ(before + 1, AnimationAllocator()->GetNumberOfAllocations());
    EXPECT_TRUE(AnimationAllocator()->Contains(thing));
    allocator.Deallocate(thing);
    EXPECT_EQ(before, AnimationAllocator()->GetNumberOfAllocations());

    // A refused engine allocation: null, nothing constructed.
    RefusingAllocator refusing(MemLabelIdentifier(kMemLabelCount + 5));
    KinetraAllocator refused(refusing.GetLabel());
    LogCapture capture;
    EXPECT_EQ(nullptr, refused.Allocate(64, 16));
    EXPECT_EQ(nullptr, refused.Construct<AlignedThing>(16));
    EXPECT_EQ(nullptr, refused.ConstructArray<AlignedThing>(2, 16));
    EXPECT_EQ(3u, capture.EntryCount());
}

TEST(KinetraAllocator, ConstructArrayCountsAndDefaults)
{
    CountingAllocator allocator;
    EXPECT_EQ(nullptr, allocator.ConstructArray<AlignedThing>(0, 16));
    EXPECT_EQ(nullptr, allocator.ConstructArray<AlignedThing>(SIZE_MAX / 8, 16)); // byte size not representable
    EXPECT_EQ(0u, allocator.RequestCount());

    AlignedThing* things = allocator.ConstructArray<AlignedThing>(3, 16);
    ASSERT_NE(nullptr, things);
    EXPECT_EQ(1u, allocator.RequestCount());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(7, things[i].value);
    allocator.Deallocate(things);
    EXPECT_EQ(0u, allocator.LiveCount());
}
