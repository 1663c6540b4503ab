#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RuntimeFixture.h"

TEST(TextureIdMap, EntriesReplaceAndSurviveASecondInitialize)
{
    TextureIdMap::Initialize();
    EXPECT_EQ(TextureIdMap::QueryNativeTexture(TextureID(11)), 0);

    TextureIdMap::UpdateTexture(TextureID(11), 100);
    TextureIdMap::UpdateTexture(TextureID(11), 200);
    TextureIdMap::UpdateTexture(TextureID(12), 300);
    EXPECT_EQ(TextureIdMap::QueryNativeTexture(TextureID(11)), 200);

    // A second device creation keeps keys and contents.
    TextureIdMap::Initialize();
    EXPECT_EQ(TextureIdMap::QueryNativeTexture(TextureID(11)), 200);
    EXPECT_EQ(TextureIdMap::QueryNativeTexture(TextureID(12)), 300);

    TextureIdMap::RemoveTexture(TextureID(11));
    TextureIdMap::RemoveTexture(TextureID(99)); // absent: nothing happens
    EXPECT_EQ(TextureIdMap::QueryNativeTexture(TextureID(11)), 0);
    EXPECT_EQ(TextureIdMap::QueryNativeTexture(TextureID(12)), 300);

    // Growth and shrinking keep what remains.
    for (uint32_t id = 1000; id < 3000; ++id)
        TextureIdMap::UpdateTexture(TextureID(id), intptr_t(id) * 2);
    for (uint32_t id = 1000; id < 2990; ++id)
        TextureIdMap::RemoveTexture(TextureID(id));
    for (uint32_t id = 2990; id < 3000; ++id)
        EXPECT_EQ(TextureIdMap::QueryNativeTexture(TextureID(id)), intptr_t(id) * 2);
    EXPECT_EQ(TextureIdMap::QueryNativeTexture(TextureID(1500)), 0);
    EXPECT_EQ(TextureIdMap::QueryNativeTexture(TextureID(12)), 300);
}

TEST(TextureIdMap, ReservedIdsAreRefused)
{
    TextureIdMap::Initialize();
    LogCapture log;
    for (uint32_t id : {0xFFFFFFFFu, 0xFFFFFFFEu})
    {
        TextureIdMap::UpdateTexture(TextureID(id), 5);
        EXPECT_EQ(TextureIdMap::QueryNativeTexture(TextureID(id)), 0);
        TextureIdMap::RemoveTexture(TextureID(id));
    }
}

// A player that stops and starts again in one process takes its allocators down in between: the
// table, grown past the small-block size before the stop, must grow (and give back its buckets)
// after the start without handing the C heap a block it never made.
TEST(TextureIdMap, EntriesOutliveAMemoryManagerRestartAndTheTableStillGrows)
{
    {
        ScopedRuntime first;
        TextureIdMap::Initialize();
        for (uint32_t id = 5000; id < 5400; ++id)
            TextureIdMap::UpdateTexture(TextureID(id), intptr_t(id) + 1);
    }
    ASSERT_FALSE(GetMemoryManager().IsActive()) << "the restart this test is about did not happen";

    ScopedRuntime second;
    TextureIdMap::Initialize();
    for (uint32_t id = 6000; id < 9000; ++id)
        TextureIdMap::UpdateTexture(TextureID(id), intptr_t(id) + 1);
    for (uint32_t id : {5000u, 5399u, 6000u, 8999u})
        EXPECT_EQ(TextureIdMap::QueryNativeTexture(TextureID(id)), intptr_t(id) + 1) << id;
    for (uint32_t id = 5000; id < 9000; ++id)
        TextureIdMap::RemoveTexture(TextureID(id));
    TextureIdMap::UpdateTexture(TextureID(5000), 7); // the shrink happens on the next insertion
    EXPECT_EQ(TextureIdMap::QueryNativeTexture(TextureID(5000)), 7);
    TextureIdMap::RemoveTexture(TextureID(5000));
}
