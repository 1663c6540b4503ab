/*
 * Drives QuarnWebStream from downloaded bytes to a filled storage, with the stream's own thread
 * doing the work behind FeedDownloadData. Input is collected in buffers of 131072 bytes that come
 * from CacheDownloadBuffers and go back to it. The tests feed a stream, wait with
 * WaitForThreadDecompression and then read its state. A cache URL together with the storage
 * factory selects the recording storage; without a URL the data goes to memory. The fixture sets
 * up and takes down the state all streams share.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

#include "PlatformDependent/CommonWebPlugin/CompressedFileStreamMemory.h"
#include "PlatformDependent/CommonWebPlugin/QuarnWebStream.h"
#include "PlatformDependent/CommonWebPlugin/UncompressedFileStreamMemory.h"
#include "PlatformDependent/CommonWebPlugin/Verification.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Tests/Support/ContainerScenarios.h"

namespace
{
// Replaces the sleep in the stream's wait loops, so a wait costs a time slice, not the requested
// interval.
void YieldInsteadOfSleeping(double)
{
    std::this_thread::yield();
}

// A stand-in disk-cache storage: records the pieces it is fed, or fails on its first data.
struct FeedLog
{
    std::mutex mutex;
    std::vector<unsigned long> lengths;
    // Raised after the length is stored, so a test that polls it without the lock and sees 2 knows
    // two lengths are present.
    std::atomic<int> count{0};
};
// Points at the current fixture's log. The factory is a plain function and cannot carry a log of
// its own.
FeedLog* s_FeedLog = nullptr;
bool s_FailFirstData = false;

// Feed runs on the stream's thread, which is why the log is locked. The base class gets the data
// first, and a refused piece is neither stored nor logged.
class RecordingStorage : public UncompressedFileStream
{
public:
    void Feed(unsigned char* data, unsigned long length) override
    {
        if (s_FailFirstData)
        {
            SetError("Not enough space in cache to write file.");
            return;
        }
        UncompressedFileStream::Feed(data, length);
        std::lock_guard<std::mutex> lock(s_FeedLog->mutex);
        s_FeedLog->lengths.push_back(length);
        s_FeedLog->count++;
    }
    // Reports the disk cache type although the bytes stay in memory, so the stream treats it as
    // its cache storage.
    int GetType() const override { return kUncompressedFileStreamDiskCache; }
};

FileStream* MakeRecordingStorage(bool, const std::string&, int)
{
    // The stream frees its storages with the file label.
    return QUARN_NEW(RecordingStorage, kMemFile)();
}

// A test has to release its stream before it ends: a recording storage still being fed would use
// s_FeedLog after TearDown has cleared it.
class QuarnWebStreamTest : public testing::Test
{
protected:
    void SetUp() override
    {
        InitializeQuarnWebStreams();
        CacheDownloadBuffers::StaticInitialize();
        QuarnWebStream::SetSleepFunction(YieldInsteadOfSleeping);
        s_FeedLog = &m_FeedLog;
    }
    // Hooks and flags are static and would carry over into the next test if they were not reset
    // here.
    void TearDown() override
    {
        CleanupQuarnWebStreams();
        CacheDownloadBuffers::StaticDestroy();
        QuarnWebStream::SetSleepFunction(nullptr);
        QuarnWebStream::SetDiskCacheStorageFactory(nullptr);
        s_FailFirstData = false;
        s_FeedLog = nullptr;
    }

    // Takes the reference that the test gives back with Release. A CRC of 0 means no check.
    static QuarnWebStream* NewStream(const char* cacheURL, unsigned int crc = 0)
    {
        QuarnWebStream* stream = QUARN_NEW(QuarnWebStream, kMemFile)(cacheURL, 0, crc);
        stream->Retain();
        return stream;
    }

    // Builds files that make the container exactly containerSize bytes, which must be at least the
    // 24 of the directory. For 300000 the files share 299976 bytes, 149988 each; the second takes
    // the remainder, so odd sizes add up too.
    static std::vector<ContainerFile> TwoFiles(size_t containerSize)
    {
        const size_t directory = 4 + 2 * (2 + 8);
        return {{"a", MakePatternBytes((containerSize - directory) / 2, 1)},
                {"b", MakePatternBytes(containerSize - directory - (containerSize - directory) / 2, 2)}};
    }

    // Covers the file contents in directory order, without the directory itself, as the storage's
    // own check does. The size must be the one the stream was built with.
    static unsigned int FilesCRC(size_t containerSize)
    {
        unsigned int crc = CRCBegin();
        for (const ContainerFile& file : TwoFiles(containerSize))
            crc = CRCFeed(crc, file.bytes.data(), file.bytes.size());
        return CRCDone(crc);
    }

    static Bytes CompressedStream(size_t containerSize, StreamHeaderFields fields = {})
    {
        Bytes data = MakeContainerData(TwoFiles(containerSize));
        // The last entry ends at the container size, so all three are ready only when everything
        // is decoded: 100, 150000 and 300000 for a container of 300000.
        if (fields.entries.empty())
            fields.entries = {{0, 100}, {0, uint32_t(containerSize / 2)}, {0, uint32_t(containerSize)}};
        return MakeStream(fields, LzmaCompress(data));
    }

    FeedLog m_FeedLog;
};

// Has no time limit: a condition that never comes true hangs the test.
void SpinUntil(const std::function<bool()>& condition)
{
    while (!condition())
        std::this_thread::yield();
}
} // namespace

TEST_F(QuarnWebStreamTest, OneFeedFillsWholeBuffersAndTheLastWaitsForCompletion)
{
    QuarnWebStream::SetDiskCacheStorageFactory(MakeRecordingStorage);
    StreamHeaderFields fields;
    fields.signature = "QuarnRaw";
    fields.entries = {{0, 1000}};
    // Built once with no payload just to learn its length, then again with the payload that brings
    // the whole stream to 300000 bytes.
    const Bytes header = MakeStreamHeader(fields, 300000 - MakeStreamHeader(fields, 0).size());
    Bytes bytes = header;
    const Bytes data = MakeContainerData({{"a", MakePatternBytes(300000 - header.size() - 4 - 2 - 8, 1)}});
    bytes.insert(bytes.end(), data.begin(), data.end());
    ASSERT_EQ(300000u, bytes.size());

    QuarnWebStream* stream = NewStream("http://host/a.bundle");
    stream->FeedDownloadData(bytes.data(), int(bytes.size()), false);
    // The two full buffers are consumed and given back; the partial third is held.
    SpinUntil([&] { return m_FeedLog.count.load() == 2 && stream->GetOutstandingBuffers() == 1; });
    // An empty feed with the completion flag is what releases the partial buffer.
    stream->FeedDownloadData(nullptr, 0, true);
    stream->WaitForThreadDecompression();
    {
        std::lock_guard<std::mutex> lock(m_FeedLog.mutex);
        // The first piece is shorter by the header, which is not passed on. The last is 300000 - 2
        // * 131072 = 37856.
        EXPECT_EQ((std::vector<unsigned long>{131072 - header.size(), 131072, 37856}), m_FeedLog.lengths);
    }
    EXPECT_FALSE(stream->HasFailed());
    EXPECT_TRUE(stream->IsDecompressionFinished());
    EXPECT_EQ(0, stream->GetOutstandingBuffers());
    stream->Release();
}

TEST_F(QuarnWebStreamTest, CompressedContainerIsDecodedAndReadyEntriesTracked)
{
    // The first pass runs without a CRC check, the second with the right value; both must end
    // alike.
    for (bool useCRC : {false, true})
    {
        StreamHeaderFields fields;
        fields.minimumReadyEntries = 1;
        const Bytes bytes = CompressedStream(300000, fields);
        QuarnWebStream* stream = NewStream(nullptr, useCRC ? FilesCRC(300000) : 0u);
        stream->FeedDownloadData(bytes.data(), int(bytes.size()), true);
        stream->WaitForThreadDecompression();
        ASSERT_NE(nullptr, stream->GetStorage());
        EXPECT_EQ(kCompressedFileStreamMemory, stream->GetStorage()->GetType());
        EXPECT_EQ(300000u, stream->GetStorage()->GetProcessedBytes());
        EXPECT_EQ(3, stream->GetEntriesReady());
        EXPECT_FALSE(stream->IsListed()) << "a stream with every entry ready needs no more updates";
        EXPECT_TRUE(stream->IsFinished());
        EXPECT_EQ("", stream->GetError());
        stream->Release();
    }
}

// Every failure must also finish the stream, or a caller waiting for the end would wait forever.
// The header must fit in the first buffer, so a parser that still asks for more bytes at that
// point becomes a parse error; the 1000 bytes without a NUL fail the same way.
TEST_F(QuarnWebStreamTest, FailuresOfHeaderLengthAndRawVersion)
{
    StreamHeaderFields hugeHeader;
    hugeHeader.extraHeaderBytes = 131072;
    const Bytes good = CompressedStream(300000);
    StreamHeaderFields rawVersion1;
    rawVersion1.signature = "QuarnRaw";
    // Version 1 has no complete size, and a raw stream is refused without one.
    rawVersion1.version = 1;
    rawVersion1.entries = {{0, 10}};

    char crcText[160];
    snprintf(crcText, sizeof(crcText), "CRC Mismatch. Provided %x, calculated %x from downloaded data. Will not load AssetBundle",
             FilesCRC(300000) ^ 1u, FilesCRC(300000));

    struct Case
    {
        const char* what;
        Bytes bytes;
        std::string error;
        unsigned int crc;
    };
    const Case cases[] = {
        {"header beyond the first buffer", CompressedStream(1000, hugeHeader), "Invalid Quarn Web File (Can't parse header).", 0},
        {"one byte short", Bytes(good.begin(), good.end() - 1), "Bad file length.", 0},
        {"not a container", Bytes(1000, 'x'), "Invalid Quarn Web File (Can't parse header).", 0},
        {"raw container without a complete size", MakeStream(rawVersion1, MakeContainerData({{"a", Bytes(10, 1)}})),
         "Invalid Quarn Web File (Can't parse header).", 0},
        {"wrong CRC", good, crcText, FilesCRC(300000) ^ 1u},
    };
    for (const Case& c : cases)
    {
        QuarnWebStream* stream = NewStream(nullptr, c.crc);
        stream->FeedDownloadData(c.bytes.data(), int(c.bytes.size()), true);
        stream->WaitForThreadDecompression();
        EXPECT_TRUE(stream->HasFailed()) << c.what;
        EXPECT_TRUE(stream->IsFinished()) << c.what;
        EXPECT_EQ(c.error, stream->GetError()) << c.what;
        stream->Release();
    }
}

TEST_F(QuarnWebStreamTest, LzmaDataShorterThanAnnouncedIsABadLength)
{
    const size_t directory = 4 + 2 + 8;
    Bytes data = MakeContainerData({{"a", MakePatternBytes(5000 - directory, 1)}});
    Bytes lzma = LzmaCompress(data);
    // Byte 5 is the lowest byte of the little-endian size after the five property bytes: 5000 is
    // 0x1388, so 0x88 becomes 0x89 without a carry. The stream's own length is unchanged, so only
    // the decoded length can reveal the difference.
    lzma[5] = uint8_t(lzma[5] + 1); // announces one byte more than it holds
    StreamHeaderFields fields;
    fields.entries = {{0, 5000}};
    const Bytes bytes = MakeStream(fields, lzma);
    QuarnWebStream* stream = NewStream(nullptr);
    stream->FeedDownloadData(bytes.data(), int(bytes.size()), true);
    stream->WaitForThreadDecompression();
    EXPECT_EQ("Bad file length.", stream->GetError());
    stream->Release();
}

// The storage refuses the first decoded piece. The stream must then switch to memory without
// losing that piece, drop its cache URL and keep the storage's error to itself.
TEST_F(QuarnWebStreamTest, CacheThatCannotTakeTheContainerFallsBackToMemory)
{
    QuarnWebStream::SetDiskCacheStorageFactory(MakeRecordingStorage);
    s_FailFirstData = true;
    const Bytes bytes = CompressedStream(300000);
    QuarnWebStream* stream = NewStream("http://host/a.bundle");
    stream->FeedDownloadData(bytes.data(), int(bytes.size()), true);
    stream->WaitForThreadDecompression();
    EXPECT_FALSE(stream->HasFailed()) << stream->GetError();
    EXPECT_EQ("", stream->GetCacheURL());
    ASSERT_NE(nullptr, stream->GetStorage());
    EXPECT_EQ(kCompressedFileStreamMemory, stream->GetStorage()->GetType());
    EXPECT_EQ(300000u, stream->GetStorage()->GetProcessedBytes());
    stream->Release();
}

TEST_F(QuarnWebStreamTest, ReleaseWhileDataArrivesStopsTheThreadAndReturnsBuffers)
{
    Bytes bytes = CompressedStream(300000);
    // 131072 bytes fill the first buffer and 68928 go into the second.
    bytes.resize(200000); // a full buffer and a partial one
    QuarnWebStream* stream = NewStream(nullptr);
    stream->FeedDownloadData(bytes.data(), int(bytes.size()), false);
    stream->Release();
    // Read without any wait, so Release must have stopped the thread and returned both buffers
    // before it came back.
    EXPECT_EQ(2, CacheDownloadBuffers::GetSpareCount());
}

TEST_F(QuarnWebStreamTest, TenthBufferWaitsForAReturnedOne)
{
    // Both belong to the caller: the limit of nine applies to this counter, and the flag is how a
    // failure ends a wait.
    std::atomic<int> outstanding{0};
    std::atomic<bool> failed{false};
    void* buffers[9];
    for (void*& buffer : buffers)
        buffer = CacheDownloadBuffers::AllocateBuffer(outstanding, failed);
    EXPECT_EQ(9, outstanding.load());

    // A failed stream gets nothing once it holds nine.
    failed = true;
    EXPECT_EQ(nullptr, CacheDownloadBuffers::AllocateBuffer(outstanding, failed));
    EXPECT_EQ(9, outstanding.load());
    failed = false;

    // The wait ends when a buffer comes back; the freed one is reused.
    static std::atomic<int>* s_Outstanding;
    static void* s_Returned;
    static int s_Waits;
    // The sleep hook captures nothing and so reaches its data through statics. They are assigned
    // here, not initialised, so that a repeated run starts afresh.
    s_Outstanding = &outstanding;
    s_Returned = buffers[8];
    s_Waits = 0;
    QuarnWebStream::SetSleepFunction([](double seconds) {
        EXPECT_DOUBLE_EQ(double(0.05f), seconds);
        // The first two waits change nothing. The third returns a buffer, the counter drops from 9
        // to 8, and the waiting call can take it.
        if (s_Waits++ == 2)
            CacheDownloadBuffers::DeallocateBuffer(*s_Outstanding, s_Returned);
    });
    void* tenth = CacheDownloadBuffers::AllocateBuffer(outstanding, failed);
    EXPECT_EQ(3, s_Waits);
    EXPECT_EQ(buffers[8], tenth);
    EXPECT_EQ(9, outstanding.load());
    buffers[8] = tenth;

    // At most four spares are kept.
    for (void* buffer : buffers)
        CacheDownloadBuffers::DeallocateBuffer(outstanding, buffer);
    EXPECT_EQ(0, outstanding.load());
    // Nine buffers come back, and the five beyond the limit are not kept.
    EXPECT_EQ(4, CacheDownloadBuffers::GetSpareCount());
}
