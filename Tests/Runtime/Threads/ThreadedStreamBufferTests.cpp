#include <gtest/gtest.h>

#include "Runtime/Threads/ThreadedStreamBuffer.h"
#include "Tests/Runtime/Threads/MixHash.h"

#include <stdint.h>
#include <string.h>
#include <thread>
#include <vector>

namespace
{
typedef ThreadedStreamBuffer TSB;

struct SixBytes
{
    uint16_t a, b, c;
};
static_assert(sizeof(SixBytes) == 6, "a 6-byte value");

// ---------------------------------------------------------------------------------------
// Layout, growth and replay (single thread)

TEST(ThreadedStreamBuffer, ValuesStartAtMultiplesOfFourAndTakeTheirPaddedSize)
{
    TSB stream;
    stream.Create(TSB::kModeGrowable, 0);
    stream.WriteValue<uint32_t>(0xCAFEF00D);
    EXPECT_EQ(4u, stream.GetCurrentSize());

    stream.ResetGrowable();
    memset(stream.WriteBytes(13, 1), 0xEE, 13);
    EXPECT_EQ(13u, stream.GetCurrentSize());
    SixBytes six = {1, 2, 3};
    stream.WriteValue(six);
    EXPECT_EQ(24u, stream.GetCurrentSize());
    EXPECT_EQ(0, memcmp(stream.GetBuffer() + 16, &six, 6));

    // Runs of bytes align to their own alignment and pad to it.
    stream.WriteBytes(3, 16);
    EXPECT_EQ(48u, stream.GetCurrentSize());
    stream.WriteBytes(1, 1);
    EXPECT_EQ(49u, stream.GetCurrentSize());
    // Values aligned to more than 4 bytes on this target start at their own alignment.
    stream.WriteValue<double>(2.5);
    EXPECT_EQ(64u, stream.GetCurrentSize());
}

TEST(ThreadedStreamBuffer, GrowableBuffersGrowAndKeepTheirContent)
{
    TSB stream;
    stream.Create(TSB::kModeGrowable, 0);
    EXPECT_EQ(nullptr, stream.GetBuffer());
    stream.WriteValue<uint32_t>(1);
    ASSERT_NE(nullptr, stream.GetBuffer());

    // A run larger than one growth step, then one aligned far beyond the current end.
    unsigned char* big = static_cast<unsigned char*>(stream.WriteBytes(20000, 4));
    for (unsigned i = 0; i < 20000; ++i)
        big[i] = static_cast<unsigned char>(Mix(i));
    char* far = static_cast<char*>(stream.WriteBytes(16, 32768));
    EXPECT_EQ(stream.GetBuffer() + 32768, far);
    memset(far, 0x5A, 16);
    EXPECT_EQ(65536u, stream.GetCurrentSize());
    for (int i = 0; i < 5000; ++i)
        stream.WriteValue<uint32_t>(Mix(i + 7));

    TSB reader;
    reader.CreateReadOnly(stream.GetBuffer(), stream.GetCurrentSize());
    EXPECT_EQ(1u, reader.ReadValue<uint32_t>());
    const unsigned char* back = static_cast<const unsigned char*>(reader.ReadBytes(20000, 4));
    int mismatches = 0;
    for (unsigned i = 0; i < 20000; ++i)
        mismatches += back[i] != static_cast<unsigned char>(Mix(i));
    EXPECT_EQ(0, mismatches);
    EXPECT_EQ(0x5A, *static_cast<const char*>(reader.ReadBytes(16, 32768)));
    for (int i = 0; i < 5000; ++i)
        mismatches += reader.ReadValue<uint32_t>() != Mix(i + 7);
    EXPECT_EQ(0, mismatches);
}

TEST(ThreadedStreamBuffer, ARecordingReplaysThroughAReadOnlyViewAndCanBeRecordedAgain)
{
    TSB recording;
    recording.Create(TSB::kModeGrowable, 64);
    for (int pass = 0; pass < 2; ++pass)
    {
        recording.ResetGrowable();
        EXPECT_EQ(0u, recording.GetCurrentSize());
        for (int i = 0; i < 100; ++i)
        {
            recording.WriteValue<int>(i * (pass + 1));
            memset(recording.WriteBytes(i % 7, 8), i, i % 7);
            recording.WriteValue<SixBytes>({uint16_t(i), uint16_t(pass), 9});
        }
        recording.WriteSubmitData();

        TSB replay;
        replay.CreateReadOnly(recording.GetBuffer(), recording.GetCurrentSize());
        for (int i = 0; i < 100; ++i)
        {
            ASSERT_EQ(i * (pass + 1), replay.ReadValue<int>());
            const char* run = static_cast<const char*>(replay.ReadBytes(i % 7, 8));
            for (int j = 0; j < i % 7; ++j)
                ASSERT_EQ(i, run[j]);
            SixBytes six = replay.ReadValue<SixBytes>();
            ASSERT_EQ(i, six.a);
            ASSERT_EQ(pass, six.b);
        }
        replay.ReadReleaseData();
    }
}

TEST(ThreadedStreamBuffer, StreamedDataIsChunkedWithMarkers)
{
    std::vector<unsigned char> data(10000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<unsigned char>(Mix(static_cast<uint32_t>(i)));

    TSB stream;
    stream.Create(TSB::kModeGrowable, 0);
    stream.WriteStreamingData(data.data(), 10000, 4, 4096);
    stream.WriteValue<uint32_t>(77);
    ASSERT_EQ(10020u, stream.GetCurrentSize());

    auto word = [&](unsigned offset) {
        uint32_t w;
        memcpy(&w, stream.GetBuffer() + offset, 4);
        return w;
    };
    EXPECT_EQ(10000u, word(0));
    EXPECT_EQ(0, memcmp(stream.GetBuffer() + 4, data.data(), 4096));
    EXPECT_EQ(1234u, word(4100));
    EXPECT_EQ(0, memcmp(stream.GetBuffer() + 4104, data.data() + 4096, 4096));
    EXPECT_EQ(1234u, word(8200));
    EXPECT_EQ(0, memcmp(stream.GetBuffer() + 8204, data.data() + 8192, 1808));
    EXPECT_EQ(1234u, word(10012));

    for (bool copy : {true, false})
    {
        TSB reader;
        reader.CreateReadOnly(stream.GetBuffer(), stream.GetCurrentSize());
        std::vector<unsigned char> back(10000, 0);
        reader.ReadStreamingData(copy ? back.data() : nullptr, 10000, 4, 4096);
        EXPECT_EQ(copy, back == data);
        EXPECT_EQ(77u, reader.ReadValue<uint32_t>());
    }

    // An empty stream is the size word alone.
    stream.ResetGrowable();
    stream.WriteStreamingData(nullptr, 0, 4, 4096);
    EXPECT_EQ(4u, stream.GetCurrentSize());
}

TEST(ThreadedStreamBuffer, DestroyReturnsToTheConstructedState)
{
    TSB stream;
    stream.Create(TSB::kModeThreaded, 256);
    stream.WriteValue<int>(3);
    stream.WriteSubmitData();
    stream.Destroy();
    EXPECT_EQ(TSB::kModeReadOnly, stream.GetMode());
    EXPECT_EQ(nullptr, stream.GetBuffer());
    EXPECT_EQ(0u, stream.GetCurrentSize());
    stream.Create(TSB::kModeGrowable, 0);
    stream.WriteValue<int>(4);
    EXPECT_EQ(4u, stream.GetCurrentSize());
}

TEST(ThreadedStreamBuffer, ExternalMemoryHoldsThePositionRecords)
{
    alignas(16) unsigned char memory[40 + 256];
    memset(memory, 0xFF, sizeof(memory));
    TSB stream;
    stream.CreateFromMemory(TSB::kModeExternalMemory, sizeof(memory), memory);
    EXPECT_EQ(reinterpret_cast<char*>(memory + 40), stream.GetBuffer());
    EXPECT_EQ(256u, stream.GetCurrentSize());

    auto word = [&](unsigned index) {
        uint32_t w;
        memcpy(&w, memory + index * 4, 4);
        return w;
    };
    // Reader record words 0-4, writer record words 5-9: position, limit, lap, published position, published lap.
    EXPECT_EQ((std::vector<uint32_t>{0, 0, 0, 0, 0, 0, 256, 0, 0, 0}),
              (std::vector<uint32_t>{word(0), word(1), word(2), word(3), word(4), word(5), word(6), word(7), word(8), word(9)}));

    stream.WriteValue<uint32_t>(7);
    stream.WriteValue<uint32_t>(8);
    EXPECT_EQ(0u, word(8)); // not published before the submission
    stream.WriteSubmitData();
    EXPECT_EQ(8u, word(5));
    EXPECT_EQ(8u, word(8));
    EXPECT_EQ(7u, stream.ReadValue<uint32_t>());
    EXPECT_EQ(8u, word(1)); // the reader's limit: what was submitted
    stream.ReadReleaseData();
    EXPECT_EQ(4u, word(0));
    EXPECT_EQ(4u, word(3));
    uint32_t first;
    memcpy(&first, memory + 40, 4);
    EXPECT_EQ(7u, first);
    stream.Destroy();
}

// ---------------------------------------------------------------------------------------
// Two threads

// A value that does not fit before the end goes to offset 0 of the next lap on both sides;
// the writer, one lap ahead, waits until the reader releases the space.
TEST(ThreadedStreamBuffer, AValueThatDoesNotFitWrapsToTheNextLapOnBothSides)
{
    struct Pair
    {
        uint32_t x, y;
    };
    TSB stream;
    stream.Create(TSB::kModeThreaded, 64);
    std::thread writer([&] {
        memset(stream.WriteBytes(60, 4), 0x11, 60);
        stream.WriteSubmitData();
        stream.WriteValue(Pair{5, 6}); // 60 + 8 > 64: wraps, then waits for the release below
        stream.WriteSubmitData();
    });
    const char* run = static_cast<const char*>(stream.ReadBytes(60, 4));
    EXPECT_EQ(stream.GetBuffer(), run);
    EXPECT_EQ(0x11, run[59]);
    stream.ReadReleaseData();
    Pair& pair = stream.ReadValue<Pair>();
    EXPECT_EQ(static_cast<void*>(stream.GetBuffer()), static_cast<void*>(&pair));
    EXPECT_EQ(5u, pair.x);
    EXPECT_EQ(6u, pair.y);
    stream.ReadReleaseData();
    writer.join();
}

// What can never pass the ring stops with a message instead of leaving both sides waiting: an
// item larger than the ring, and a run the reader reads without a release point that the writer
// could only go on with by overwriting it.
TEST(ThreadedStreamBufferDeathTest, WhatCanNeverFitTheRingIsFatalInsteadOfAHang)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            TSB stream;
            stream.Create(TSB::kModeThreaded, 4096);
            stream.WriteBytes(4097, 1);
        },
        "an item of 4097 bytes does not fit a ring of 4096 bytes");
    EXPECT_DEATH(
        {
            TSB stream;
            stream.Create(TSB::kModeThreaded, 4096);
            std::thread writer([&] {
                for (int i = 0; i < 3; ++i)
                    memset(stream.WriteBytes(2000, 4), i, 2000);
                stream.WriteSubmitData();
            });
            for (int i = 0; i < 3; ++i)
                stream.ReadBytes(2000, 4);
            writer.join();
        },
        "6096 bytes read without a release do not fit a ring of 4096 bytes");
}

enum OpKind
{
    kOpWord,
    kOpDouble,
    kOpSix,
    kOpRun,
    kOpStream,
};

struct Op
{
    OpKind kind;
    unsigned size;
    unsigned alignment;
    bool endsBatch;
};

// Both sides derive the same sequence of calls from the op index.
Op MakeOp(uint32_t index, uint32_t& batchLength)
{
    uint32_t r = Mix(index * 2654435761U + 1);
    Op op;
    switch (r % 16)
    {
    case 0: case 1: case 2: case 3: case 4: op = {kOpWord, 4, 4, false}; break;
    case 5: case 6: op = {kOpDouble, 8, 8, false}; break;
    case 7: case 8: op = {kOpSix, 6, 4, false}; break;
    case 15: op = {kOpStream, (r >> 8) % 600, 4, false}; break;
    default: op = {kOpRun, 1 + (r >> 8) % 40, 1u << ((r >> 16) % 5), false}; break;
    }
    // Batches of 1 to 3 ops: never more than a fraction of the ring unsubmitted or unreleased.
    ++batchLength;
    op.endsBatch = batchLength == 3 || ((r >> 24) & 1) != 0;
    if (op.endsBatch)
        batchLength = 0;
    return op;
}

unsigned char ContentByte(uint32_t index, unsigned i)
{
    return static_cast<unsigned char>(Mix(index * 977 + i));
}

struct ExchangeResult
{
    uint64_t writerChecksum = 0;
    uint64_t readerChecksum = 0;
    int mismatches = 0;
};

// `handOver`: submit and release at the end of each batch; otherwise only the waits hand data
// over, and the reader marks each batch's start as its release point.
void RunWriter(TSB& stream, uint32_t ops, bool handOver, ExchangeResult& result)
{
    uint32_t batch = 0;
    unsigned char scratch[600];
    for (uint32_t i = 0; i < ops; ++i)
    {
        Op op = MakeOp(i, batch);
        switch (op.kind)
        {
        case kOpWord:
            stream.WriteValue<uint32_t>(Mix(i));
            result.writerChecksum += Mix(i);
            break;
        case kOpDouble:
            stream.WriteValue<double>(i * 0.5);
            result.writerChecksum += i;
            break;
        case kOpSix:
            stream.WriteValue<SixBytes>({uint16_t(i), uint16_t(i >> 16), uint16_t(Mix(i))});
            result.writerChecksum += uint16_t(Mix(i));
            break;
        case kOpRun:
        case kOpStream:
        {
            unsigned char* out = scratch;
            if (op.kind == kOpRun)
                out = static_cast<unsigned char*>(stream.WriteBytes(op.size, op.alignment));
            for (unsigned b = 0; b < op.size; ++b)
            {
                out[b] = ContentByte(i, b);
                result.writerChecksum += out[b];
            }
            if (op.kind == kOpStream)
                stream.WriteStreamingData(scratch, op.size, op.alignment, 64);
            break;
        }
        }
        if (op.endsBatch && handOver)
            stream.WriteSubmitData();
    }
    stream.WriteSubmitData();
}

void RunReader(TSB& stream, uint32_t ops, bool handOver, ExchangeResult& result)
{
    uint32_t batch = 0;
    unsigned char scratch[600];
    // Runs read in place, checked only at the end of their batch: a release before then would
    // let the writer overwrite them.
    struct Held
    {
        const unsigned char* bytes;
        uint32_t index;
        unsigned size;
    };
    std::vector<Held> held;
    auto check = [&] {
        for (const Held& h : held)
            for (unsigned b = 0; b < h.size; ++b)
            {
                result.mismatches += h.bytes[b] != ContentByte(h.index, b);
                result.readerChecksum += h.bytes[b];
            }
        held.clear();
    };
    if (!handOver)
        stream.ReadSetReleasePoint();
    for (uint32_t i = 0; i < ops; ++i)
    {
        Op op = MakeOp(i, batch);
        switch (op.kind)
        {
        case kOpWord:
        {
            uint32_t v = stream.ReadValue<uint32_t>();
            result.mismatches += v != Mix(i);
            result.readerChecksum += v;
            break;
        }
        case kOpDouble:
        {
            double v = stream.ReadValue<double>();
            result.mismatches += v != i * 0.5;
            result.readerChecksum += static_cast<uint32_t>(v * 2);
            break;
        }
        case kOpSix:
        {
            SixBytes v = stream.ReadValue<SixBytes>();
            result.mismatches += v.a != uint16_t(i) || v.b != uint16_t(i >> 16) || v.c != uint16_t(Mix(i));
            result.readerChecksum += v.c;
            break;
        }
        case kOpRun:
        case kOpStream:
        {
            if (op.kind == kOpRun)
            {
                held.push_back({static_cast<const unsigned char*>(stream.ReadBytes(op.size, op.alignment)), i, op.size});
                break;
            }
            // Streaming releases as it goes: what is held is checked before.
            check();
            stream.ReadStreamingData(scratch, op.size, op.alignment, 64);
            held.push_back({scratch, i, op.size});
            check();
            break;
        }
        }
        if (op.endsBatch)
        {
            check();
            if (handOver)
                stream.ReadReleaseData();
            else
                stream.ReadSetReleasePoint();
        }
    }
}

struct ExchangeMode
{
    const char* name;
    TSB::Mode mode;
    bool callerMemory;
    bool handOver;
};

void PrintTo(const ExchangeMode& mode, std::ostream* os)
{
    *os << mode.name;
}

class ThreadedStreamBufferExchange : public testing::TestWithParam<ExchangeMode>
{
};

INSTANTIATE_TEST_SUITE_P(Modes, ThreadedStreamBufferExchange,
                         testing::Values(ExchangeMode{"Threaded", TSB::kModeThreaded, false, true},
                                         ExchangeMode{"ThreadedInCallerMemory", TSB::kModeThreaded, true, true},
                                         ExchangeMode{"ExternalMemory", TSB::kModeExternalMemory, true, true},
                                         ExchangeMode{"ThreadedOnlyWaitsHandOver", TSB::kModeThreaded, false, false},
                                         ExchangeMode{"ExternalMemoryOnlyWaitsHandOver", TSB::kModeExternalMemory, true, false}),
                         [](const testing::TestParamInfo<ExchangeMode>& info) { return std::string(info.param.name); });

// A long random sequence of values, aligned runs and streamed data through a ring of 1 KiB:
// thousands of laps, with both sides waiting for each other again and again; without hand-over
// in batches, all of it is handed over by the waits alone.
TEST_P(ThreadedStreamBufferExchange, WriterAndReaderAgreeOverManyLaps)
{
    const unsigned kRing = 1024;
    const uint32_t kOps = 40000;
    alignas(16) static char memory[TSB::kExternalHeaderSize + kRing];
    TSB stream;
    if (GetParam().callerMemory)
        stream.CreateFromMemory(GetParam().mode, sizeof(memory), memory);
    else
        stream.Create(GetParam().mode, kRing);

    ExchangeResult result;
    std::thread writer([&] { RunWriter(stream, kOps, GetParam().handOver, result); });
    RunReader(stream, kOps, GetParam().handOver, result);
    writer.join();
    stream.ReadReleaseData();

    EXPECT_EQ(0, result.mismatches);
    EXPECT_EQ(result.writerChecksum, result.readerChecksum);
    EXPECT_GE(stream.GetReadWaitTime(), 0.0);
    EXPECT_GE(stream.GetWriteWaitTime(), 0.0);
}
} // namespace
