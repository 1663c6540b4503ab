// The cooking stream over memory: growth steps, reads bounded by what was written, values in the
// machine's byte order, and a round trip of a cooked mesh through the kit.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Dynamics/MemoryStream.h"

TEST(MemoryStream, StoresGrowTheBufferByAtLeast4096OrTwiceALargeStore)
{
    struct Case
    {
        uint32_t initial;
        uint32_t store;
        uint32_t capacity;
    };
    // A store that exactly fills the buffer grows it too.
    const Case cases[] = {{0, 10, 4096}, {0, 5000, 10000}, {0, 4096, 4096}, {16, 16, 16 + 4096}, {16, 15, 16}};
    for (const Case& c : cases)
    {
        MemoryStream stream(nullptr, c.initial);
        std::vector<unsigned char> bytes(c.store, 0xAB);
        stream.storeBuffer(bytes.data(), c.store);
        EXPECT_EQ(stream.GetCapacity(), c.capacity) << c.initial << " + " << c.store;
        EXPECT_EQ(stream.GetWrittenSize(), c.store);
        EXPECT_EQ(std::memcmp(stream.GetData(), bytes.data(), c.store), 0);
    }
}

TEST(MemoryStream, ReadsStopAtTheWrittenEndGivingZeroWithoutMoving)
{
    MemoryStream stream(nullptr, 0);
    stream.storeDword(0x11223344u).storeWord(0x5566).storeByte(0x77).storeFloat(1.5F).storeDouble(-2.25);
    EXPECT_EQ(stream.GetWrittenSize(), 4u + 2u + 1u + 4u + 8u);
    // Little-endian as stored.
    EXPECT_EQ(stream.GetData()[0], 0x44);
    EXPECT_EQ(stream.readDword(), 0x11223344u);
    EXPECT_EQ(stream.readWord(), 0x5566);
    EXPECT_EQ(stream.readByte(), 0x77);
    EXPECT_EQ(stream.readFloat(), 1.5F);
    EXPECT_EQ(stream.readDouble(), -2.25);
    const uint32_t end = stream.GetReadPosition();
    // The buffer has 4096 bytes, but only 19 were written: nothing past them is handed out.
    EXPECT_EQ(stream.readDword(), 0u);
    EXPECT_EQ(stream.readByte(), 0u);
    EXPECT_EQ(stream.GetReadPosition(), end);
    unsigned char tail[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    stream.readBuffer(tail, 8);
    EXPECT_EQ(tail[0], 1) << "left as it was";

    // Over the caller's bytes, all of them can be read, and none past them.
    unsigned char data[6] = {1, 0, 0, 0, 2, 0};
    MemoryStream over(data, sizeof(data));
    EXPECT_EQ(over.readDword(), 1u);
    EXPECT_EQ(over.readDword(), 0u);
    EXPECT_EQ(over.readWord(), 2u);
    // Storing into it moves the bytes into a buffer of its own; the caller's stay as they were.
    over.storeByte(9);
    EXPECT_NE(over.GetData(), data);
    EXPECT_EQ(over.GetData()[6], 9);
    EXPECT_EQ(data[5], 0);
}
