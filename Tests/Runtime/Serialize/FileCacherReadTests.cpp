/*
 * Checks how file bytes travel from disk through a block cache into the typed binary reader. The
 * lower tests lock and unlock blocks of a FileCacherRead and compare the ranges, the held count
 * and the logged messages. The upper ones place a StreamedBinaryRead on such a cacher, with its
 * CachedReader set up in order: InitRead, then the resource images, then the active image request.
 * An active request makes the stream supply a size and offset pair, while the payload comes from
 * the image. Files are written through the fixture, so they exist before a cacher opens them and
 * are removed afterwards.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/FileCacherRead.h"
#include "Runtime/Serialize/ResourceImage.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// Gives each test a temporary folder of its own. Files written through WriteFile are remembered in
// m_Files, because the folder can be removed only once it is empty.
class FileCacherReadTest : public testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quarn-filecacher-XXXXXX").string();
        // mkdtemp replaces the trailing X characters in place, so it needs the string's writable
        // buffer, and m_Folder is taken from it afterwards.
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        m_Folder = pattern;
    }
    void TearDown() override
    {
        // A name written more than once is listed more than once. The later remove then fails,
        // which does no harm since its result is ignored.
        for (const std::string& path : m_Files)
            std::remove(path.c_str());
        rmdir(m_Folder.c_str());
    }

    // Replaces an existing file of the same name. The stream is closed on return, so the bytes are
    // flushed before the caller opens the returned path.
    std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        std::string path = m_Folder + "/" + name;
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        m_Files.push_back(path);
        return path;
    }

    // Neighbouring bytes differ by 13 modulo 256, and values repeat only after 256 bytes, so data
    // taken from a slightly wrong offset does not match. Byte 32, for example, is 417 modulo 256,
    // which is 161.
    static std::vector<uint8_t> Pattern(size_t length)
    {
        std::vector<uint8_t> bytes(length);
        for (size_t i = 0; i < length; i++)
            bytes[i] = uint8_t(i * 13 + 1);
        return bytes;
    }

    std::string m_Folder;
    std::vector<std::string> m_Files;
};

// Copies the block before unlocking it, since an unlocked block may be freed and its pointers left
// dangling. The call also counts as one use of the block, which the eviction test relies on.
std::vector<uint8_t> BlockBytes(FileCacherRead& cacher, int block)
{
    unsigned char* start;
    unsigned char* end;
    cacher.LockCacheBlock(block, &start, &end);
    std::vector<uint8_t> bytes(start, end);
    cacher.UnlockCacheBlock(block);
    return bytes;
}
}

TEST_F(FileCacherReadTest, LockedBlocksAreKeptBeyondTheBudget)
{
    // Blocks of 16 bytes with a budget of two. The budget limits what is kept unlocked: three
    // locked blocks are all held.
    FileCacherRead cacher(WriteFile("blocks", Pattern(64)), 16, 2);
    unsigned char *start, *end;
    cacher.LockCacheBlock(0, &start, &end);
    cacher.LockCacheBlock(1, &start, &end);
    cacher.LockCacheBlock(2, &start, &end);
    EXPECT_EQ(3u, cacher.GetHeldBlockCount());

    // Unlocking the first frees it at once: the cache is over its budget.
    cacher.UnlockCacheBlock(0);
    EXPECT_EQ(2u, cacher.GetHeldBlockCount());
    EXPECT_FALSE(cacher.IsBlockHeld(0));
    cacher.UnlockCacheBlock(1);
    cacher.UnlockCacheBlock(2);
    // At the budget, unlocking frees nothing, so blocks 1 and 2 stay cached for later use.
    EXPECT_EQ(2u, cacher.GetHeldBlockCount());
}

TEST_F(FileCacherReadTest, EvictsTheLeastRecentlyLockedBlock)
{
    FileCacherRead cacher(WriteFile("lru", Pattern(64)), 16, 2);
    BlockBytes(cacher, 0);
    BlockBytes(cacher, 1);
    BlockBytes(cacher, 0); // block 1 is now the least recently locked
    BlockBytes(cacher, 2);
    EXPECT_TRUE(cacher.IsBlockHeld(0));
    EXPECT_FALSE(cacher.IsBlockHeld(1));
    EXPECT_TRUE(cacher.IsBlockHeld(2));

    // A locked block is never the victim, however old.
    unsigned char *start, *end;
    cacher.LockCacheBlock(0, &start, &end);
    // Locking block 2 again makes block 0 the oldest. By age alone block 0 would give way to block
    // 3, but it is locked, so block 2 goes instead.
    BlockBytes(cacher, 2);
    BlockBytes(cacher, 3);
    EXPECT_TRUE(cacher.IsBlockHeld(0));
    EXPECT_FALSE(cacher.IsBlockHeld(2));
    EXPECT_TRUE(cacher.IsBlockHeld(3));
    cacher.UnlockCacheBlock(0);
}

TEST_F(FileCacherReadTest, LastBlockEndsWithTheFile)
{
    std::vector<uint8_t> bytes = Pattern(40);
    FileCacherRead cacher(WriteFile("short", bytes), 16, 4);
    // With 16-byte blocks, 40 bytes fill blocks 0 and 1 and leave bytes 32 to 39 for block 2.
    // Block 3 would start at 48, past the end, and gives an empty range.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 32, bytes.end()), BlockBytes(cacher, 2));
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 16, bytes.begin() + 32), BlockBytes(cacher, 1));
    EXPECT_TRUE(BlockBytes(cacher, 3).empty());
    EXPECT_EQ(40u, cacher.GetFileLength());
    // The cache size is the length of one block, not the block length times the budget of four.
    EXPECT_EQ(16u, cacher.GetCacheSize());
}

TEST_F(FileCacherReadTest, RelativePathIsMadeAbsolute)
{
    WriteFile("relative", Pattern(8));
    char cwd[4096];
    ASSERT_NE(nullptr, getcwd(cwd, sizeof(cwd)));
    ASSERT_EQ(0, chdir(m_Folder.c_str()));
    FileCacherRead cacher("relative", 16, 1);
    // The working directory belongs to the whole process, so it is restored before the checks. The
    // stored path must not depend on it any more.
    ASSERT_EQ(0, chdir(cwd));
    EXPECT_EQ(m_Folder + "/relative", cacher.GetPathName());
    EXPECT_EQ(Pattern(8), BlockBytes(cacher, 0));
}

TEST_F(FileCacherReadTest, MissingFileLogsOnceAndReadsAsEmpty)
{
    // Capturing starts before the cacher is built, because the failed open is reported from the
    // constructor.
    LogCapture log;
    std::string path = m_Folder + "/missing";
    FileCacherRead cacher(path, 16, 2);
    EXPECT_THAT(log.Messages(), testing::ElementsAre("Could not open file " + path + " for read"));
    EXPECT_EQ(kError, log.Entries()[0].mode);
    EXPECT_EQ(0u, cacher.GetFileLength());
    EXPECT_TRUE(BlockBytes(cacher, 0).empty());
    EXPECT_EQ(nullptr, cacher.GetAddressOfMemory());
    EXPECT_EQ("GetAddressOfMemory called on CacheReaderBase which does not support it", log.Messages().back());
}

TEST_F(FileCacherReadTest, DirectReadBeyondTheFileLogsAndFillsZeroes)
{
    std::vector<uint8_t> bytes = Pattern(20);
    FileCacherRead cacher(WriteFile("direct", bytes), 16, 2);
    LogCapture log;
    // The filler 0xAA tells bytes that were set to zero from bytes that were left untouched.
    std::vector<uint8_t> out(8, 0xAA);
    // Four bytes remain after position 16 of the 20, fewer than the 8 requested. Those four are
    // still delivered and the other four become zero.
    cacher.DirectRead(out.data(), 16, 8);
    EXPECT_THAT(log.Messages(), testing::ElementsAre("m_FileSize - position < size"));
    EXPECT_EQ((std::vector<uint8_t>{ bytes[16], bytes[17], bytes[18], bytes[19], 0, 0, 0, 0 }), out);
}

TEST_F(FileCacherReadTest, CachedReaderOverTheFileReadsObjectsAtAnyOffset)
{
    // Three int32 "objects" of 8 bytes each, read one reader per object as the loader does.
    std::vector<uint8_t> bytes;
    for (int32_t i = 0; i < 6; i++)
        for (int b = 0; b < 4; b++)
            bytes.push_back(uint8_t((i * 1000 + 7) >> (8 * b)));
    // Blocks of 12 bytes do not line up with objects of 8. Object 1 covers bytes 8 to 15, so its
    // first value ends block 0 and its second starts block 1, with a budget of one block.
    FileCacherRead cacher(WriteFile("objects", bytes), 12, 1);
    LogCapture log;
    for (int object = 0; object < 3; object++)
    {
        StreamedBinaryRead<false> reader;
        reader.Init(kReadWriteFromSerializedFile).InitRead(cacher, size_t(object) * 8, 8);
        int32_t a = 0, b = 0;
        reader.Transfer(a, "a");
        reader.Transfer(b, "b");
        // End gives a position in the whole file, not within the object: 16 for object 1, whose
        // values are 2007 and 3007.
        EXPECT_EQ(size_t(object) * 8 + 8, reader.GetCachedReader().End());
        EXPECT_EQ(object * 2000 + 7, a);
        EXPECT_EQ(object * 2000 + 1007, b);
    }
    EXPECT_THAT(log.Messages(), testing::IsEmpty());
    EXPECT_LE(cacher.GetHeldBlockCount(), 1u);
}

TEST_F(FileCacherReadTest, ResourceImageHoldsTheWholeFileUnlessStreamed)
{
    std::vector<uint8_t> bytes = Pattern(300);
    std::string path = WriteFile("data.resS", bytes);
    ResourceImage loaded(path, false);
    ASSERT_EQ(300u, loaded.GetSize());
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), loaded.GetData()));

    // A streamed image keeps the path but loads nothing, so data is null and size is zero even
    // though the file has 300 bytes.
    ResourceImage streamed(path, true);
    EXPECT_EQ(nullptr, streamed.GetData());
    EXPECT_EQ(0u, streamed.GetSize());
    EXPECT_EQ(path, streamed.GetPath());

    LogCapture log;
    ResourceImage missing(m_Folder + "/none.res", false);
    EXPECT_THAT(log.Messages(), testing::ElementsAre("Resource image couldn't be loaded completely"));
}

TEST_F(FileCacherReadTest, ArrayReadFromTheActiveResourceImage)
{
    std::vector<uint8_t> image = Pattern(64);
    std::string imagePath = WriteFile("data.res", image);
    ResourceImage resource(imagePath, false);
    ResourceImageGroup group;
    // The group stores a plain pointer, so the image has to outlive the reads made through the
    // group.
    group.resourceImages[kResourceImageDefault] = &resource;

    // count 4, offset 10; then an ordinary array that is read inline again; then a byte array
    // of the engine's own kind from the image, which points into the image's memory.
    std::vector<uint8_t> stream = { 4, 0, 0, 0, 10, 0, 0, 0, 2, 0, 0, 0, 7, 8, 0, 0, 3, 0, 0, 0, 20, 0, 0, 0 };
    FileCacherRead cacher(WriteFile("object", stream), 16, 2);
    StreamedBinaryRead<false> reader;
    CachedReader& cache = reader.Init(0);
    cache.InitRead(cacher, 0, stream.size());
    cache.InitResourceImages(group);
    cache.SetActiveResourceImage(kResourceImageDefault);
    std::vector<uint8_t> fromImage, inline_;
    reader.Transfer(fromImage, "fromImage");
    reader.Transfer(inline_, "inline");
    // The inline array has its count at 8 and its two bytes at 12 and 13. The cursor must move
    // from 14 to 16, where the last pair starts.
    reader.Align();
    // One array read uses up the request, which is why the array before this was read inline and
    // the request must be made again.
    cache.SetActiveResourceImage(kResourceImageDefault);
    dynamic_array<uint8_t> external;
    reader.Transfer(external, "external");
    EXPECT_EQ(stream.size(), cache.End());
    // The array shares the image's memory instead of copying it, so it is valid only while the
    // image lives.
    EXPECT_EQ(resource.GetData() + 20, external.data());
    EXPECT_EQ(3u, external.size());
    EXPECT_FALSE(external.owns_data());
    EXPECT_EQ(std::vector<uint8_t>(image.begin() + 10, image.begin() + 14), fromImage);
    EXPECT_EQ((std::vector<uint8_t>{ 7, 8 }), inline_);
}

TEST_F(FileCacherReadTest, TypelessBlockReadFromTheActiveResourceImage)
{
    std::vector<uint8_t> image = Pattern(64);
    ResourceImage resource(WriteFile("data.resG", image), false);
    ResourceImageGroup group;
    group.resourceImages[kResourceImageGpu] = &resource;
    struct Case
    {
        const char* name;
        int32_t size, offset;
        bool refused;
    };
    // The image has 64 bytes. Size 8 at offset 56 ends exactly at 64 and is accepted, while size 9
    // is refused. An offset of 64 is valid for an empty block, but 65 is refused even with size
    // zero.
    const Case cases[] = {
        {"inside", 6, 16, false},
        {"ending at the image's end", 8, 56, false},
        {"empty", 0, 64, false},
        {"beyond the end", 9, 56, true},
        {"offset beyond the end", 0, 65, true},
        {"negative size", -4, 0, true},
        {"negative offset", 4, -16, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // size, offset; then a typeless block of 2 bytes inline again.
        std::vector<uint8_t> stream(8);
        std::memcpy(stream.data(), &c.size, 4);
        std::memcpy(stream.data() + 4, &c.offset, 4);
        stream.insert(stream.end(), {2, 0, 0, 0, 7, 8, 0, 0});
        FileCacherRead cacher(WriteFile("object", stream), 16, 2);
        StreamedBinaryRead<false> reader;
        CachedReader& cache = reader.Init(0);
        cache.InitRead(cacher, 0, stream.size());
        cache.InitResourceImages(group);
        cache.SetActiveResourceImage(kResourceImageGpu);
        LogCapture log;
        // Starts at a value no case uses, so a refusal has to write the zero itself.
        unsigned size = 99;
        reader.TransferTypeless(&size, "block");
        std::vector<uint8_t> bytes(size, 0xEE);
        reader.TransferTypelessData(size, bytes.data());
        // Even a refused pair is consumed, and the request is cleared either way. Otherwise the
        // inline block at position 8 would be read from the wrong place or from the image.
        EXPECT_EQ(8u, cache.GetPosition()) << "the pair only, no padding";
        EXPECT_EQ(nullptr, cache.GetActiveResourceImage());
        if (c.refused)
        {
            EXPECT_EQ(0u, size);
            EXPECT_THAT(log.Messages(), testing::ElementsAre("Resource image for '" + m_Folder + "/object' couldn't be loaded!"));
        }
        else
        {
            EXPECT_EQ(unsigned(c.size), size);
            EXPECT_EQ(std::vector<uint8_t>(image.begin() + c.offset, image.begin() + c.offset + c.size), bytes);
            EXPECT_EQ(0u, log.EntryCount());
        }
        unsigned inlineSize = 0;
        reader.TransferTypeless(&inlineSize, "inline");
        std::vector<uint8_t> inlineBytes(inlineSize);
        reader.TransferTypelessData(inlineSize, inlineBytes.data());
        EXPECT_EQ((std::vector<uint8_t>{7, 8}), inlineBytes);
        // The inline bytes end at 14 but the stream at 16, and there is no Align call here: inline
        // typeless data skips its own padding.
        EXPECT_EQ(stream.size(), cache.End());
    }
}

TEST(MemoryCacherReadBlocks, ServesEqualBlocksAndAShortLastOne)
{
    uint8_t a[8] = { 0, 1, 2, 3, 4, 5, 6, 7 };
    uint8_t b[8] = { 8, 9, 10, 11, 0, 0, 0, 0 };
    uint8_t* blocks[] = { a, b };
    MemoryCacherReadBlocks cacher(blocks, 12, 8);
    unsigned char *start, *end;
    cacher.LockCacheBlock(1, &start, &end);
    EXPECT_EQ(b, start);
    EXPECT_EQ(4, end - start);
    // Block 2 starts at 16, beyond the 12 bytes and beyond the two entries of the table, so the
    // range must be empty without a third entry being read.
    cacher.LockCacheBlock(2, &start, &end);
    EXPECT_EQ(start, end);
    EXPECT_EQ("none", cacher.GetPathName());
    EXPECT_EQ(a, cacher.GetAddressOfMemory());

    uint8_t out[6];
    // Crosses the block border: 5, 6 and 7 come from the first block, 8, 9 and 10 from the second.
    cacher.DirectRead(out, 5, 6);
    EXPECT_THAT(out, testing::ElementsAre(5, 6, 7, 8, 9, 10));
}

TEST_F(FileCacherReadTest, StreamingInfoIsReadOnlyWithAnActiveRequest)
{
    std::string imagePath = WriteFile("clip.resS", Pattern(32));
    ResourceImage streamed(imagePath, true);
    ResourceImageGroup group;
    group.resourceImages[kResourceImageStreamed] = &streamed;

    // size 1000, offset 64.
    std::vector<uint8_t> stream = { 0xE8, 0x03, 0, 0, 64, 0, 0, 0 };
    FileCacherRead cacher(WriteFile("clip", stream), 16, 2);
    StreamedBinaryRead<false> reader;
    CachedReader& cache = reader.Init(0);
    cache.InitRead(cacher, 0, stream.size());
    cache.InitResourceImages(group);

    StreamingInfo info;
    // Without a request the call returns false and consumes nothing, so the same eight bytes can
    // be read after the request is set.
    EXPECT_FALSE(reader.ReadStreamingInfo(&info));
    EXPECT_EQ(0u, cache.GetPosition());
    cache.SetActiveResourceImage(kResourceImageStreamed);
    ASSERT_TRUE(reader.ReadStreamingInfo(&info));
    EXPECT_EQ(64u, info.offset);
    // 0xE8 0x03 is 0x03E8, or 1000. The range lies beyond the 32-byte file and is still handed
    // out, as this call gives a location and does not read the data.
    EXPECT_EQ(1000u, info.size);
    EXPECT_EQ(imagePath, info.path);
    // The request stays active.
    EXPECT_EQ(&streamed, cache.GetActiveResourceImage());
    EXPECT_EQ(stream.size(), cache.End());
}
