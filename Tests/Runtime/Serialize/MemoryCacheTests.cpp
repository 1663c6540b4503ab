/*
 * Exercises the in-memory cache reader and writer at the edges of their 256-byte blocks. The
 * reader test locks blocks directly, while the writer tests drive the sink through a CachedWriter,
 * from InitWrite to the CompleteWriting that fixes the final size.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Runtime/Serialize/CachedWriter.h"
#include "Runtime/Serialize/MemoryCache.h"

TEST(MemoryCacheReader, BlocksOfAThreeHundredByteArray)
{
    dynamic_array<uint8_t> data;
    data.resize_initialized(300, 7);
    MemoryCacheReader reader(data);
    unsigned char *start, *end;
    reader.LockCacheBlock(1, &start, &end);
    EXPECT_EQ(data.data() + 256, start);
    EXPECT_EQ(44, end - start);
    // Block 2 would begin at byte 512, past the 300 stored, so it yields a null start; the lock
    // still counts and needs its own unlock.
    reader.LockCacheBlock(2, &start, &end);
    EXPECT_EQ(nullptr, start);
    EXPECT_EQ(2, reader.GetLockCount());
    reader.UnlockCacheBlock(2);
    reader.UnlockCacheBlock(1);
    EXPECT_EQ(0, reader.GetLockCount());
    EXPECT_EQ("MemoryStream", reader.GetPathName());
    EXPECT_EQ(300u, reader.GetFileLength());
    EXPECT_EQ(256u, reader.GetCacheSize());
    EXPECT_EQ(data.data(), reader.GetAddressOfMemory());
}

TEST(MemoryCacheWriter, GrowsByWholeBlocksAndTrimsToTheBytesWritten)
{
    dynamic_array<uint8_t> data;
    MemoryCacheWriter sink(data);
    CachedWriter writer;
    writer.InitWrite(sink);
    EXPECT_EQ(256u, data.size());
    // 600 bytes end in the third block, so the array stands at 3 * 256 = 768 until CompleteWriting
    // cuts it to 600.
    for (int i = 0; i < 600; i++)
        writer.Write(uint8_t(i));
    EXPECT_EQ(768u, data.size());
    EXPECT_GE(data.capacity(), 768u);
    ASSERT_TRUE(writer.CompleteWriting());
    EXPECT_EQ(600u, data.size());
    EXPECT_EQ(600u, data.capacity());
    EXPECT_EQ(0, sink.GetLockCount());
    for (int i = 0; i < 600; i++)
        ASSERT_EQ(uint8_t(i), data[i]) << i;
}

TEST(MemoryCacheWriter, LeavesExternalStorageInPlace)
{
    uint8_t storage[1024];
    dynamic_array<uint8_t> data;
    data.assign_external(storage, 0, sizeof(storage));
    MemoryCacheWriter sink(data);
    CachedWriter writer;
    writer.InitWrite(sink);
    // The little-endian bytes 1, 2, 3, 4 must land in storage itself; a reallocation would move
    // data.data() away.
    writer.Write(uint32_t(0x04030201));
    ASSERT_TRUE(writer.CompleteWriting());
    EXPECT_EQ(storage, data.data());
    EXPECT_EQ(4u, data.size());
    EXPECT_THAT(std::vector<uint8_t>(storage, storage + 4), testing::ElementsAre(1, 2, 3, 4));
}
