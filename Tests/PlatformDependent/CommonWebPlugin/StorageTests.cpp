/*
 * Tests the two in-memory storages directly, without a stream or a thread. Containers of known
 * size are fed in, compressed or raw, and the files are read back through MemoryCacherReadBlocks,
 * the block reader, to compare them with the originals. Finish is what completes the file list and
 * checks the CRC, so the expected CRC has to be set before it.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>

#include "PlatformDependent/CommonWebPlugin/CompressedFileStreamMemory.h"
#include "PlatformDependent/CommonWebPlugin/UncompressedFileStreamMemory.h"
#include "Runtime/Serialize/FileCacherRead.h"
#include "Tests/Support/ContainerScenarios.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// Records the decoded chunk sizes the LZMA front hands over.
class ChunkRecorder : public CompressedFileStreamMemory
{
public:
    void ProcessDecompressedData(unsigned long length) override
    {
        // Only notes the length; the base class must still run, or nothing would reach the blocks.
        chunks.push_back(length);
        CompressedFileStreamMemory::ProcessDecompressedData(length);
    }
    std::vector<unsigned long> chunks;
};

// The directory is 4 + 3 * 16 = 52 bytes because each name has seven characters and a NUL; a name
// of another length would break the exact total. For 300000 the files get 149974, 74987 and 74987
// bytes, the last one taking what the divisions leave over.
std::vector<ContainerFile> ThreeFiles(size_t containerSize)
{
    // Sizes chosen so that the directory plus files give exactly containerSize bytes.
    const size_t directory = 4 + 3 * (8 + 8);
    const size_t rest = containerSize - directory;
    return {{"level0\0"[0] ? "level00" : "", MakePatternBytes(rest / 2, 1)},
            {"shared0", MakePatternBytes(rest / 4, 2)},
            {"res0000", MakePatternBytes(rest - rest / 2 - rest / 4, 3)}};
}

Bytes ReadThroughBlockReader(unsigned char** blocks, const FileStream::Data& file)
{
    MemoryCacherReadBlocks reader(blocks, file.end, kFileStreamBlockSize);
    Bytes out(file.end - file.start);
    reader.DirectRead(out.data(), file.start, out.size());
    return out;
}

// Uses zlib directly, so the storage's check is compared with an independent calculation. The
// directory is left out.
unsigned int FilesCRC(const std::vector<ContainerFile>& files)
{
    uLong crc = crc32(0, nullptr, 0);
    for (const ContainerFile& file : files)
        crc = crc32(crc, file.bytes.data(), uInt(file.bytes.size()));
    return (unsigned int)crc;
}
} // namespace

TEST(CompressedFileStreamMemory, DecodesInChunksIntoBlocksAndReadsFilesBack)
{
    const std::vector<ContainerFile> files = ThreeFiles(300000);
    const Bytes data = MakeContainerData(files);
    ASSERT_EQ(300000u, data.size());
    Bytes lzma = LzmaCompress(data);

    ChunkRecorder storage;
    storage.SetExpectedCRC(FilesCRC(files));
    storage.Feed(lzma.data(), lzma.size());
    // Decoded data is handed over in chunks of at most 262144 bytes, which is independent of the
    // block size of 102400.
    EXPECT_EQ((std::vector<unsigned long>{262144, 37856}), storage.chunks);
    EXPECT_EQ(3u, storage.GetBlockCount());
    EXPECT_EQ(300000u, storage.GetProcessedBytes());
    storage.Finish();
    EXPECT_EQ("", storage.GetError());
    EXPECT_FALSE(storage.IsDecoderInitialized());
    ASSERT_EQ(3u, storage.GetFiles().size());
    for (size_t i = 0; i < files.size(); i++)
    {
        EXPECT_EQ(files[i].name, storage.GetFiles()[i].name);
        EXPECT_EQ(files[i].bytes, ReadThroughBlockReader(storage.GetBlocks(), storage.GetFiles()[i])) << files[i].name;
    }
}

// 204800 is two blocks of 102400. The third holds no container bytes, so the amount of data must
// be taken from the processed count, not from the number of blocks.
TEST(CompressedFileStreamMemory, ExactMultipleOfTheBlockStillGetsOneMoreBlock)
{
    const Bytes data = MakeContainerData(ThreeFiles(204800));
    Bytes lzma = LzmaCompress(data);
    CompressedFileStreamMemory storage;
    storage.Feed(lzma.data(), lzma.size());
    EXPECT_EQ(3u, storage.GetBlockCount());
    EXPECT_EQ(204800u, storage.GetProcessedBytes());
}

// The 13 header bytes, five of properties and eight of size, must all be in the first piece; they
// are not collected across calls. Exactly 13 set up the decoder and produce no output.
TEST(CompressedFileStreamMemory, HeaderAndDecoderFailures)
{
    const std::vector<ContainerFile> files = ThreeFiles(300000);
    Bytes lzma = LzmaCompress(MakeContainerData(files));

    CompressedFileStreamMemory shortPiece;
    shortPiece.Feed(lzma.data(), 12);
    EXPECT_EQ("Invalid Quarn Web File (LZMA header to short, got 12, needed 13).", shortPiece.GetError());
    shortPiece.Feed(lzma.data(), lzma.size());
    EXPECT_EQ(0u, shortPiece.GetProcessedBytes()) << "a failed storage ignores later pieces";

    CompressedFileStreamMemory headerOnly;
    headerOnly.Feed(lzma.data(), 13);
    EXPECT_TRUE(headerOnly.IsDecoderInitialized());
    EXPECT_EQ(0u, headerOnly.GetProcessedBytes());
    EXPECT_EQ("", headerOnly.GetError());

    Bytes badProps = lzma;
    // The byte packs (pb * 5 + lp) * 9 + lc, whose largest valid value is (4 * 5 + 4) * 9 + 8 =
    // 224. It appears as e1 in the message, followed by the four dictionary size bytes.
    badProps[0] = 225; // lc/lp/pb out of range
    CompressedFileStreamMemory props;
    props.Feed(badProps.data(), badProps.size());
    char text[160];
    snprintf(text, sizeof(text), "Invalid Quarn Web File (Couldn't Decode LZMA Header, Error 4, props: e1%02x%02x%02x%02x)",
             badProps[1], badProps[2], badProps[3], badProps[4]);
    EXPECT_EQ(text, props.GetError());

    CompressedFileStreamMemory wrongCRC;
    wrongCRC.SetExpectedCRC(FilesCRC(files) + 1);
    wrongCRC.Feed(lzma.data(), lzma.size());
    wrongCRC.Finish();
    snprintf(text, sizeof(text), "CRC Mismatch. Provided %x, calculated %x from downloaded data. Will not load AssetBundle",
             FilesCRC(files) + 1, FilesCRC(files));
    EXPECT_EQ(text, wrongCRC.GetError());
}

TEST(CompressedFileStreamMemory, ProbeOnIncompleteDirectoryLeavesNoError)
{
    // A directory longer than the first 100 bytes of decoded data.
    std::vector<ContainerFile> files;
    // The directory takes 4 + 10 * 14 + 10 * 15 = 294 bytes, as the names from file10 on are one
    // longer.
    for (int i = 0; i < 20; i++)
        files.push_back({"file" + std::to_string(i), MakePatternBytes(300, uint32_t(i))});
    const Bytes data = MakeContainerData(files);
    Bytes lzma = LzmaCompress(data);

    // Feed the compressed bytes one by one until a little of the container data has been decoded.
    CompressedFileStreamMemory storage;
    size_t fed = 0;
    // The first feed carries the whole 13-byte header, the later ones a single byte, so decoding
    // stops soon after the first output and well inside the directory.
    while (storage.GetProcessedBytes() == 0 && fed < lzma.size())
    {
        storage.Feed(lzma.data() + fed, fed == 0 ? 13 : 1);
        fed += fed == 0 ? 13 : 1;
    }
    ASSERT_GT(storage.GetProcessedBytes(), 0u);
    ASSERT_LT(storage.GetProcessedBytes(), 100u);
    // With true this is a probe during download: an unfinished directory returns false but sets no
    // error, which would make the storage ignore later pieces. With false the same state is final
    // and becomes an error.
    EXPECT_FALSE(storage.LoadFiles(true));
    EXPECT_EQ("", storage.GetError());
    EXPECT_FALSE(storage.LoadFiles(false));
    EXPECT_EQ("Invalid Quarn Web File (Can't read Directory).", storage.GetError());
}

TEST(UncompressedFileStream, ListsCompleteFilesOnlyAndRefusesExtraBytes)
{
    const std::vector<ContainerFile> files = ThreeFiles(250000);
    Bytes data = MakeContainerData(files);
    UncompressedFileStream storage;
    storage.SetTotalSize(data.size());
    storage.SetExpectedCRC(FilesCRC(files));

    const size_t firstPiece = 4 + 48 + files[0].bytes.size() + 10; // the first file and a bit of the second
    storage.Feed(data.data(), firstPiece);
    // Only 125036 bytes have arrived, enough for two blocks. The third is there because the blocks
    // are laid out from the total size, which is why SetTotalSize comes before the first Feed.
    EXPECT_EQ(3u, storage.GetBlockCount());
    EXPECT_TRUE(storage.LoadFiles(true));
    // The second file has only ten bytes so far and must not be listed, although its directory
    // entry is readable.
    ASSERT_EQ(1u, storage.GetFiles().size());
    EXPECT_EQ(files[0].bytes, ReadThroughBlockReader(storage.GetBlocks(), storage.GetFiles()[0]));

    storage.Feed(data.data() + firstPiece, data.size() - firstPiece);
    storage.Finish();
    EXPECT_EQ("", storage.GetError());
    // Three and not four: the final load must not list the first file twice.
    ASSERT_EQ(3u, storage.GetFiles().size());
    EXPECT_EQ(files[2].bytes, ReadThroughBlockReader(storage.GetBlocks(), storage.GetFiles()[2]));

    // Ten bytes more than the total: logged, nothing stored, the count stays at the total and the
    // storage fails, so a length check cannot pass.
    LogCapture log;
    Bytes extra(10, 0xAB);
    storage.Feed(extra.data(), extra.size());
    EXPECT_TRUE(log.HasEntry("Processing more than expected, 250010 < 250000", kError));
    EXPECT_EQ(250000u, storage.GetProcessedBytes());
    EXPECT_EQ("Bad file length.", storage.GetError());
}
