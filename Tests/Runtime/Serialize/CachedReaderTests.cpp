#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/CachedWriter.h"
#include "Tests/Runtime/Serialize/TestCacheSources.h"
#include "Tests/Support/LogCapture.h"

namespace
{
std::vector<uint8_t> Pattern(size_t length)
{
    std::vector<uint8_t> bytes(length);
    for (size_t i = 0; i < length; i++)
        bytes[i] = uint8_t(i * 7 + i / 256);
    return bytes;
}

std::string Corrupted(const char* path, size_t a, const char* op, size_t b)
{
    return std::string("The file '") + path + "' is corrupted! Remove it and launch quarn again!\n[Position out of bounds! " +
        std::to_string(a) + " " + op + " " + std::to_string(b) + "]";
}
}

TEST(CachedReader, ValueStraddlingTwoBlocksTakesTwoBytesFromEach)
{
    std::vector<uint8_t> bytes = Pattern(3 * 7168);
    TestBlockReader source(bytes, 7168);
    CachedReader reader;
    reader.InitRead(source, 0, bytes.size());
    reader.SetPosition(7166);

    uint32_t value;
    reader.Read(value);

    uint32_t expected;
    std::memcpy(&expected, bytes.data() + 7166, 4);
    EXPECT_EQ(expected, value);
    EXPECT_EQ(7170u, reader.GetPosition());
    EXPECT_THAT(source.locks, testing::ElementsAre(0, 1));
    EXPECT_THAT(source.unlocks, testing::ElementsAre(0));
    EXPECT_THAT(source.lockedNow, testing::ElementsAre(1));
    reader.End();
    EXPECT_TRUE(source.lockedNow.empty());
}

TEST(CachedReader, LargeReadIsSplitIntoCachedAndDirectParts)
{
    std::vector<uint8_t> bytes = Pattern(4 * 7168);
    TestBlockReader source(bytes, 7168);
    CachedReader reader;
    reader.InitRead(source, 100, 20000);

    std::vector<uint8_t> out(20000);
    reader.Read(out.data(), out.size());

    EXPECT_TRUE(std::equal(out.begin(), out.end(), bytes.begin() + 100));
    // 7,068 bytes through block 0, block 1 straight from the source, 5,764 bytes through block 2.
    EXPECT_THAT(source.directReads, testing::ElementsAre(std::make_pair(size_t(7168), size_t(7168))));
    EXPECT_THAT(source.locks, testing::ElementsAre(0, 2));
    EXPECT_EQ(20100u, reader.GetPosition());
    EXPECT_EQ(20100u, reader.End());
    EXPECT_TRUE(source.lockedNow.empty());
}

TEST(CachedReader, FirstOutOfRangeReadLogsOnceAndLaterReadsLeavingTheBlockGiveZeroes)
{
    std::vector<uint8_t> bytes = Pattern(100);
    TestBlockReader source(bytes, 16, "Data/level0");
    LogCapture log;
    CachedReader reader;
    reader.InitRead(source, 0, 10);

    uint32_t first = 0, second = 0xFFFFFFFF, third = 0xFFFFFFFF;
    reader.Read(first);
    reader.Read(second); // bytes 4..7
    reader.Read(third);  // bytes 8..11: ends beyond the range
    EXPECT_EQ(0u, third);
    ASSERT_EQ(1u, log.EntryCount());
    EXPECT_EQ(Corrupted("Data/level0", 12, ">", 10), log.Entries()[0].message);
    EXPECT_EQ(kError | kFatal, log.Entries()[0].mode);

    // A read that fits in what is left of the locked block is served from it unchecked.
    uint16_t inBlock = 0;
    reader.Read(inBlock); // bytes 8..9
    EXPECT_EQ(uint16_t(bytes[8] | bytes[9] << 8), inBlock);

    // The flag stays: every later slow-path read yields zeroes, cursor moves stop, no new message.
    uint8_t big[40];
    std::memset(big, 0xAA, sizeof(big));
    reader.Read(big, sizeof(big));
    EXPECT_TRUE(std::all_of(big, big + sizeof(big), [](uint8_t b) { return b == 0; }));
    size_t position = reader.GetPosition();
    reader.SetPosition(2);
    reader.Skip(30);
    EXPECT_EQ(position, reader.GetPosition());
    reader.End();
    EXPECT_EQ(1u, log.EntryCount());
    EXPECT_TRUE(reader.IsOutOfBounds());
}

// An empty array's storage may be null: a read of no bytes past the end reports the position and
// touches no memory (the sanitizer build checks the null).
TEST(CachedReader, EmptyReadPastTheEndCopiesNothing)
{
    std::vector<uint8_t> bytes = Pattern(100);
    TestBlockReader source(bytes, 16, "Data/level0");
    LogCapture log;
    CachedReader reader;
    reader.InitRead(source, 0, 10);
    uint32_t word;
    uint8_t byte;
    reader.Read(word);
    reader.Read(word);
    reader.Read(byte);
    reader.Align4Read(); // 12, beyond the range
    reader.Read(nullptr, 0);
    EXPECT_THAT(log.Messages(), testing::ElementsAre(Corrupted("Data/level0", 12, ">", 10)));
}

TEST(CachedReader, BoundsMessagesNameTheViolatedLimit)
{
    struct Case
    {
        const char* name;
        size_t start, size, readAt, readSize;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        { "beyond the source", 0, 200, 96, 8, {Corrupted("TestStream", 104, ">", 100)} },
        { "beyond the range", 16, 20, 32, 8, {Corrupted("TestStream", 40, ">", 36)} },
        { "before the range", 16, 20, 8, 4, {Corrupted("TestStream", 8, "<", 16)} },
        // Each violated limit is named, in the order source, range.
        { "beyond the source and the range", 90, 8, 92, 16,
          {Corrupted("TestStream", 108, ">", 100), Corrupted("TestStream", 108, ">", 98)} },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestBlockReader source(Pattern(100), 16);
        LogCapture log;
        CachedReader reader;
        reader.InitRead(source, c.start, c.size);
        reader.SetPosition(c.readAt);
        std::vector<uint8_t> out(c.readSize, 0xAA);
        reader.Read(out.data(), out.size());
        reader.End();
        EXPECT_THAT(log.Messages(), testing::ElementsAreArray(c.messages));
    }
}

TEST(CachedReader, EndAtTheMaximumPositionLogsNothing)
{
    TestBlockReader source(Pattern(64), 8);
    LogCapture log;
    CachedReader reader;
    reader.InitRead(source, 4, 24);
    std::vector<uint8_t> out(24);
    reader.Read(out.data(), out.size());
    EXPECT_EQ(28u, reader.End());
    EXPECT_EQ(0u, log.EntryCount());
    EXPECT_TRUE(source.lockedNow.empty());
}

TEST(CachedReader, EndBeyondTheRangeReportsIt)
{
    TestBlockReader source(Pattern(64), 16);
    LogCapture log;
    CachedReader reader;
    reader.InitRead(source, 0, 20);
    reader.SetPosition(16);
    // Fast-path reads from the locked block are not checked; End is.
    reader.Skip(8);
    EXPECT_EQ(24u, reader.End());
    EXPECT_THAT(log.Messages(), testing::ElementsAre(Corrupted("TestStream", 24, ">", 20)));
}

TEST(CachedReader, FirstBlockIsClampedToTheRange)
{
    TestBlockReader source(Pattern(64), 64);
    LogCapture log;
    CachedReader reader;
    reader.InitRead(source, 0, 6);
    uint32_t a = 0, b = 0xFFFFFFFF;
    reader.Read(a);
    reader.Read(b); // would fit in the block, but not in the range
    EXPECT_EQ(0u, b);
    EXPECT_EQ(1u, log.EntryCount());
}

TEST(CachedReader, Align4ReadRoundsTheCursorUp)
{
    TestBlockReader source(Pattern(64), 16);
    CachedReader reader;
    reader.InitRead(source, 0, 64);
    const size_t cases[][2] = { { 0, 0 }, { 1, 4 }, { 3, 4 }, { 4, 4 }, { 13, 16 }, { 17, 20 } };
    for (const auto& c : cases)
    {
        reader.SetPosition(c[0]);
        reader.Align4Read();
        EXPECT_EQ(c[1], reader.GetPosition()) << "from " << c[0];
    }
    reader.End();
}

TEST(CachedReader, SkipAcrossBlocksRelocks)
{
    std::vector<uint8_t> bytes = Pattern(64);
    TestBlockReader source(bytes, 8);
    CachedReader reader;
    reader.InitRead(source, 0, 64);
    reader.Skip(3);
    reader.Skip(20);
    uint8_t value;
    reader.Read(value);
    EXPECT_EQ(bytes[23], value);
    EXPECT_THAT(source.locks, testing::ElementsAre(0, 2));
    reader.End();
}

TEST(CachedReader, ResourceImageRequestsAreRefusedOutsideTheImage)
{
    TestBlockReader source(Pattern(16), 16, "Data/sharedassets0.assets");
    LogCapture log;
    CachedReader reader;
    reader.InitRead(source, 0, 16);
    EXPECT_EQ(nullptr, reader.FetchResourceImageData(0, 4));
    EXPECT_THAT(log.Messages(), testing::ElementsAre("Resource image for 'Data/sharedassets0.assets' couldn't be loaded!"));
    reader.End();
}

TEST(CachedWriter, Align4WriteAtAMultipleOfFourWritesNothing)
{
    const size_t cases[][2] = { { 0, 0 }, { 1, 4 }, { 4, 4 }, { 6, 8 }, { 15, 16 } };
    for (const auto& c : cases)
    {
        TestBlockWriter sink(8);
        CachedWriter writer;
        writer.InitWrite(sink);
        for (size_t i = 0; i < c[0]; i++)
            writer.Write(uint8_t(0x11));
        writer.Align4Write();
        EXPECT_EQ(c[1], writer.GetPosition()) << "from " << c[0];
        ASSERT_TRUE(writer.CompleteWriting());
        ASSERT_EQ(c[1], sink.bytes.size());
        for (size_t i = c[0]; i < c[1]; i++)
            EXPECT_EQ(0, sink.bytes[i]);
    }
}

TEST(CachedWriter, WritesAcrossTinyBlocksAndReleasesTheLastBlock)
{
    std::vector<uint8_t> bytes = Pattern(100);
    TestBlockWriter sink(8);
    CachedWriter writer;
    writer.InitWrite(sink);
    writer.Write(uint8_t(bytes[0]));
    writer.Write(bytes.data() + 1, 60);
    uint32_t value;
    std::memcpy(&value, bytes.data() + 61, 4);
    writer.Write(value);
    writer.Write(bytes.data() + 65, 35);
    EXPECT_EQ(100u, writer.GetPosition());
    ASSERT_TRUE(writer.CompleteWriting());
    EXPECT_EQ(bytes, sink.bytes);
    EXPECT_TRUE(sink.lockedNow.empty());
}
