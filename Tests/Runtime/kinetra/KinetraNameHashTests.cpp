/*
 * Checks kinetra's CRC32 hash against zlib, then uses zlib again to judge the ids in the keyword
 * table. Expected values go through ZlibCRC, so they are computed and not written down. The
 * keyword tests reach the table through ReserveKeywordTable, which must hand the same table to
 * repeated callers and to threads that ask at once, and CRCKey must agree with the ids stored
 * there.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/kinetra/CRC32.h"
#include "Runtime/kinetra/Keywords.h"

namespace
{
uint32_t ZlibCRC(const std::string& text)
{
    return uint32_t(crc32(0L, reinterpret_cast<const Bytef*>(text.data()), uInt(text.size())));
}
} // namespace

TEST(CRC32, MatchesZlib)
{
    const z_crc_t* reference = get_crc_table();
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(uint32_t(reference[i]), kinetra::crc32::table_type::table.entries[i]) << i;

    // Texts whose ids have the top bit set and clear, and UTF-8 bytes above 0x7F.
    const struct
    {
        // The last text is split after \xBC because a hex escape takes in all hex digits that
        // follow, and the f of the next piece is one.
        const char* text;
        bool highBit;
    } cases[] = {{"", false}, {"GravityWeight", false}, {"Spine", false}, {"T", true}, {"Root/Hips", true}, {"H\xC3\xBC" "fte/\xE9\xAA\xA8", true}};
    for (const auto& c : cases)
    {
        const uint32_t id = kinetra::CRC32(c.text);
        EXPECT_EQ(ZlibCRC(c.text), id) << c.text;
        EXPECT_EQ(c.highBit, (id & 0x80000000u) != 0) << c.text;
        EXPECT_EQ(id, kinetra::CRC32(c.text, std::strlen(c.text)));
    }
    // A null text hashes to 0, the same id as the empty text in the first case.
    EXPECT_EQ(0u, kinetra::CRC32(nullptr));
}

TEST(CRC32, RunningHashFedPieceByPiece)
{
    kinetra::crc32 fresh;
    EXPECT_EQ(0u, fresh.Checksum());
    EXPECT_EQ(0xFFFFFFFFu, fresh.GetState());

    kinetra::crc32 path;
    path.Feed("Root");
    path.Feed("/");
    path.Feed("Hips");
    EXPECT_EQ(ZlibCRC("Root/Hips"), path.Checksum());
    // An empty piece must change nothing, and neither may the Checksum call before it.
    path.Feed("");
    EXPECT_EQ(ZlibCRC("Root/Hips"), path.Checksum());
}

TEST(KeywordTable, EveryKeywordAndItsId)
{
    const kinetra::KeywordEntry* table = kinetra::ReserveKeywordTable();
    EXPECT_EQ(table, kinetra::ReserveKeywordTable());
    ASSERT_EQ(103, kinetra::eLastString);
    for (int i = 0; i < kinetra::eLastString; ++i)
    {
        // Stops here on a null name, because the next line builds a std::string from it.
        ASSERT_NE(nullptr, table[i].name) << i;
        EXPECT_EQ(ZlibCRC(table[i].name), table[i].id) << table[i].name;
        EXPECT_EQ(table[i].id, kinetra::CRCKey(kinetra::eString(i)));
    }
    // Names at the edges of the list and those the core looks up.
    const std::pair<kinetra::eString, const char*> names[] = {
        {kinetra::eT, "T"},
        {kinetra::eGravityWeight, "GravityWeight"},
        {kinetra::eLeftFootWeightT, "LeftFoot.WeightT"},
        {kinetra::eRightFootWeightR, "RightFoot.WeightR"},
        {kinetra::eDynamicCurve, "DynamicCurve"},
    };
    for (const auto& [index, name] : names)
        EXPECT_STREQ(name, table[index].name);
    // Pins the number as well as the name, so a keyword inserted before this one fails the test.
    EXPECT_EQ(43, kinetra::eGravityWeight);
    EXPECT_EQ(ZlibCRC("GravityWeight"), kinetra::CRCKey(kinetra::eString(43)));

    // Every name once.
    for (int i = 0; i < kinetra::eLastString; ++i)
        for (int j = i + 1; j < kinetra::eLastString; ++j)
            EXPECT_STRNE(table[i].name, table[j].name);
}

// Runs in a process of its own, so that these are the first calls.
TEST(KeywordTable, ConcurrentFirstCallersShareOneTable)
{
    // Sized before the threads start; a thread writes its own slot alone, so the table is all they
    // share.
    std::vector<const kinetra::KeywordEntry*> tables(8, nullptr);
    std::vector<uint32_t> gravity(8, 0);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < tables.size(); ++t)
        threads.emplace_back([&, t] {
            tables[t] = kinetra::ReserveKeywordTable();
            gravity[t] = tables[t][kinetra::eGravityWeight].id;
        });
    for (std::thread& thread : threads)
        thread.join();
    for (size_t t = 0; t < tables.size(); ++t)
    {
        EXPECT_EQ(tables[0], tables[t]);
        EXPECT_EQ(ZlibCRC("GravityWeight"), gravity[t]);
    }
}
