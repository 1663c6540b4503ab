/*
 * Checks two sources of identifiers: a counter that hands out small numbers and takes them back,
 * and 128-bit GUIDs with their text form. Generation is made repeatable by swapping the byte
 * source for a fixed one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include "Runtime/Utilities/QuarnGUID.h"
#include "Runtime/Utilities/UniqueIDGenerator.h"

TEST(UniqueIDGenerator, CountsUpAndReusesLastFreedFirst)
{
    UniqueIDGenerator ids;
    EXPECT_EQ(1u, ids.AllocateID());
    EXPECT_EQ(2u, ids.AllocateID());
    EXPECT_EQ(3u, ids.AllocateID());
    ids.RemoveID(2);
    EXPECT_EQ(2u, ids.AllocateID());
    EXPECT_EQ(4u, ids.AllocateID());

    UniqueIDGenerator other;
    for (int i = 0; i < 3; ++i)
        other.AllocateID();
    // Freed ids come back last in, first out: 1 and then 3 are freed, so 3 is handed out before 1,
    // and 4 only once both are used.
    other.RemoveID(1);
    other.RemoveID(3);
    EXPECT_EQ(3u, other.AllocateID());
    EXPECT_EQ(1u, other.AllocateID());
    EXPECT_EQ(4u, other.AllocateID());
}

TEST(QuarnGUID, TextIsEachWordLeastSignificantNibbleFirst)
{
    struct Case { QuarnGUID guid; const char* text; };
    const Case cases[] = {
        {QuarnGUID(0x00000001, 0, 0, 0xFFFFFFFF), "10000000" "00000000" "00000000" "ffffffff"},
        {QuarnGUID(0x12345678, 0x9ABCDEF0, 0, 1), "87654321" "0fedcba9" "00000000" "10000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, GUIDToString(c.guid));

    // One byte more than the text needs; the '#' left in it shows that this overload writes no
    // terminating null.
    char out[kGUIDStringLength + 1];
    memset(out, '#', sizeof(out));
    GUIDToString(cases[1].guid, out);
    EXPECT_EQ('#', out[kGUIDStringLength]);
}

namespace
{
void CountingBytes(unsigned char bytes[16])
{
    for (int i = 0; i < 16; ++i)
        bytes[i] = static_cast<unsigned char>(0xF0 + i);
}
}

TEST(QuarnGUID, InitReadsWordsLittleEndianWithVersion4Bits)
{
    UUIDByteSource previous = SetUUIDByteSource(CountingBytes);
    QuarnGUID guid;
    guid.Init();
    // Back to the real source before the loop below, where the fixed bytes would produce the same
    // GUID 64 times.
    SetUUIDByteSource(previous);
    // Bytes F0..FF; byte 6 becomes 0x46 (version 4) and byte 8 0xB8 (variant 10).
    EXPECT_EQ(0xF3F2F1F0u, guid.data[0]);
    // Bytes 4 to 7 are F4 F5 46 F7, lowest first, which makes 0xF746F5F4.
    EXPECT_EQ(0xF7460000u | 0xF5F4u, guid.data[1]);
    EXPECT_EQ(0xFBFAF9B8u, guid.data[2]);
    EXPECT_EQ(0xFFFEFDFCu, guid.data[3]);

    std::set<std::string> seen;
    for (int i = 0; i < 64; ++i)
    {
        QuarnGUID fresh;
        fresh.Init();
        EXPECT_TRUE(fresh.IsValid());
        seen.insert(GUIDToString(fresh));
    }
    EXPECT_EQ(64u, seen.size());
}
