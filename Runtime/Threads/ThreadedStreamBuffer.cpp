#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Threads/AtomicOps.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/SystemInfo.h"

#include <initializer_list>
#include <sched.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace
{
const unsigned kDataAlignment = 16;

// The published words are the only ones the other side reads. Their loads and stores, like
// every operation of AtomicOps, are sequentially consistent: each acts as the full barrier
// that publication, the waiting flags and the limit computations need.
inline uint32_t LoadPublished(const uint32_t* word)
{
    return __atomic_load_n(word, __ATOMIC_SEQ_CST);
}

inline void StorePublished(uint32_t* word, uint32_t value)
{
    __atomic_store_n(word, value, __ATOMIC_SEQ_CST);
}

// A side may use its lap up to: the end when the other side is in the same lap as the
// published pair, the published position when it is exactly one lap behind, else nothing;
// the reader, which runs behind, mirrors that.
inline uint32_t ComputeLimit(uint32_t ownLap, uint32_t otherPosition, uint32_t otherLap,
                             uint32_t bufferSize, bool writer)
{
    if (writer)
    {
        if (ownLap == otherLap)
            return bufferSize;
        return ownLap - otherLap == 1 ? otherPosition : 0;
    }
    if (otherLap == ownLap)
        return otherPosition;
    return otherLap - ownLap == 1 ? bufferSize : 0;
}

// A lap change publishes the position before the lap, and readers of the pair load the
// lap before the position: a pair seen half-updated then always errs on the side of less.
inline void LoadPublishedPair(const ThreadedStreamBuffer::BufferState& state, uint32_t& position, uint32_t& lap)
{
    lap = LoadPublished(&state.m_PublishedLap);
    position = LoadPublished(&state.m_PublishedPosition);
}

// A ring that can never make room: waiting would hang both sides.
[[noreturn]] __attribute__((format(printf, 1, 2))) void RingFatal(const char* format, ...)
{
    char text[192];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    ErrorString(text);
    fprintf(stderr, "Fatal: %s\n", text);
    abort();
}
} // namespace

ThreadedStreamBuffer::ThreadedStreamBuffer()
    : m_Mode(kModeReadOnly)
    , m_Buffer(nullptr)
    , m_BufferSize(0)
    , m_GrowStepSize(kDefaultGrowStep)
    , m_Reader(&m_ReaderState)
    , m_Writer(&m_WriterState)
    , m_ReaderState()
    , m_WriterState()
    , m_ReleasePosition(0)
    , m_EarlierReleasePosition(0)
    , m_EarlierReleaseLap(0)
    , m_Mutex(nullptr)
    , m_ReadSemaphore(nullptr)
    , m_WriteSemaphore(nullptr)
    , m_WriterWaiting(0)
    , m_ReaderWaiting(0)
    , m_ReadWaitTime(0.0)
    , m_WriteWaitTime(0.0)
    , m_OwnsBuffer(false)
{
}

ThreadedStreamBuffer::~ThreadedStreamBuffer()
{
    Destroy();
}

void ThreadedStreamBuffer::ResetState()
{
    // In external memory the other side may already poll the published words.
    for (BufferState* state : {m_Reader, m_Writer})
    {
        state->m_Position = 0;
        state->m_Limit = 0;
        state->m_Lap = 0;
        StorePublished(&state->m_PublishedPosition, 0);
        StorePublished(&state->m_PublishedLap, 0);
    }
    m_ReleasePosition = 0;
    m_EarlierReleasePosition = 0;
    m_EarlierReleaseLap = 0;
}

void ThreadedStreamBuffer::CreateSignals()
{
    m_Mutex = QUARN_NEW(Mutex, kMemThread)();
    m_ReadSemaphore = QUARN_NEW(Semaphore, kMemThread)();
    m_WriteSemaphore = QUARN_NEW(Semaphore, kMemThread)();
}

void ThreadedStreamBuffer::Create(Mode mode, unsigned size)
{
    Destroy();
    m_Reader = &m_ReaderState;
    m_Writer = &m_WriterState;
    m_Mode = mode;
    if (size != 0)
    {
        m_Buffer = static_cast<char*>(QUARN_MALLOC_ALIGNED(kMemUtility, size, kDataAlignment));
        m_OwnsBuffer = true;
    }
    m_BufferSize = size;
    ResetState();
    m_Writer->m_Limit = size;
    if (mode == kModeThreaded)
        CreateSignals();
}

void ThreadedStreamBuffer::CreateFromMemory(Mode mode, unsigned size, void* memory)
{
    AssertMsg(size >= kExternalHeaderSize, "ThreadedStreamBuffer: %u bytes cannot hold the two position records", size);
    Destroy();
    char* bytes = static_cast<char*>(memory);
    m_Mode = mode;
    m_Reader = reinterpret_cast<BufferState*>(bytes);
    m_Writer = reinterpret_cast<BufferState*>(bytes + kBufferStateSize);
    m_Buffer = bytes + kExternalHeaderSize;
    m_BufferSize = size >= kExternalHeaderSize ? size - kExternalHeaderSize : 0;
    m_OwnsBuffer = false;
    ResetState();
    m_Writer->m_Limit = m_BufferSize;
    if (mode == kModeThreaded)
        CreateSignals();
}

void ThreadedStreamBuffer::CreateReadOnly(const void* data, unsigned size)
{
    Destroy();
    m_Mode = kModeReadOnly;
    m_Reader = &m_ReaderState;
    m_Writer = &m_WriterState;
    m_Buffer = static_cast<char*>(const_cast<void*>(data));
    m_BufferSize = size;
    m_OwnsBuffer = false;
    ResetState();
    m_Reader->m_Limit = size;
}

void ThreadedStreamBuffer::ResetGrowable()
{
    ResetState();
    m_Writer->m_Limit = m_BufferSize;
}

void ThreadedStreamBuffer::Destroy()
{
    if (m_Buffer == nullptr && m_Mutex == nullptr)
        return;
    if (m_OwnsBuffer)
        QUARN_FREE(kMemUtility, m_Buffer);
    // Records in caller memory are left alone: the caller may already have released it.
    m_Reader = &m_ReaderState;
    m_Writer = &m_WriterState;
    ResetState();
    QUARN_DELETE(m_Mutex, kMemThread);
    QUARN_DELETE(m_ReadSemaphore, kMemThread);
    QUARN_DELETE(m_WriteSemaphore, kMemThread);

    m_Mode = kModeReadOnly;
    m_Buffer = nullptr;
    m_BufferSize = 0;
    m_GrowStepSize = kDefaultGrowStep;
    m_OwnsBuffer = false;
    m_WriterWaiting = 0;
    m_ReaderWaiting = 0;
    m_ReadWaitTime = 0.0;
    m_WriteWaitTime = 0.0;
}

unsigned ThreadedStreamBuffer::GetCurrentSize() const
{
    return m_Mode == kModeGrowable ? m_Writer->m_Position : m_BufferSize;
}

void ThreadedStreamBuffer::PublishPair(BufferState& state, uint32_t position, uint32_t lap)
{
    StorePublished(&state.m_PublishedPosition, position);
    if (state.m_PublishedLap != lap)
        StorePublished(&state.m_PublishedLap, lap);
}

void ThreadedStreamBuffer::Publish(BufferState& state)
{
    if (state.m_PublishedLap == state.m_Lap)
        StorePublished(&state.m_PublishedPosition, state.m_Position);
    else
    {
        if (m_Mutex != nullptr)
            m_Mutex->Lock();
        PublishPair(state, state.m_Position, state.m_Lap);
        if (m_Mutex != nullptr)
            m_Mutex->Unlock();
    }
}

void ThreadedStreamBuffer::WriteSubmitData()
{
    Publish(*m_Writer);
    SendWriteSignal();
}

void ThreadedStreamBuffer::ReadReleaseData()
{
    Publish(*m_Reader);
    ReadSetReleasePoint();
    SendReadSignal();
}

void ThreadedStreamBuffer::SendWriteSignal()
{
    if (AtomicCompareExchange(&m_ReaderWaiting, 0, 1))
        m_WriteSemaphore->Signal();
}

void ThreadedStreamBuffer::SendReadSignal()
{
    if (AtomicCompareExchange(&m_WriterWaiting, 0, 1))
        m_ReadSemaphore->Signal();
}

void ThreadedStreamBuffer::WaitForOtherSide(Semaphore* semaphore, double& waitTime)
{
    double start = GetTimeSinceStartup();
    if (semaphore != nullptr)
        semaphore->WaitForSignal();
    else
        sched_yield(); // external memory has no semaphores: poll
    waitTime += GetTimeSinceStartup() - start;
}

void ThreadedStreamBuffer::HandleWriteOverflow(uint32_t& dataPos, uint32_t& dataEnd)
{
    if (m_Mode == kModeGrowable)
    {
        uint32_t grow = dataEnd - dataPos > m_GrowStepSize ? dataEnd - dataPos : m_GrowStepSize;
        uint32_t newSize = m_BufferSize + grow;
        // Alignment padding before dataPos can reach past one step of growth.
        if (newSize < dataEnd)
            newSize = dataEnd;
        m_Buffer = static_cast<char*>(QUARN_REALLOC_ALIGNED(kMemUtility, m_OwnsBuffer ? m_Buffer : nullptr, newSize, kDataAlignment));
        m_OwnsBuffer = true;
        m_BufferSize = newSize;
        m_Writer->m_Limit = newSize;
        return;
    }
    if (m_Mode == kModeReadOnly)
    {
        AssertMsg(false, "ThreadedStreamBuffer: writing to a read-only stream");
        return;
    }

    WaitForRing(true, dataPos, dataEnd);
}

void ThreadedStreamBuffer::HandleReadOverflow(uint32_t& dataPos, uint32_t& dataEnd)
{
    if (m_Mode == kModeReadOnly || m_Mode == kModeGrowable)
    {
        AssertMsg(false, "ThreadedStreamBuffer: reading past the end of the stream");
        return;
    }
    WaitForRing(false, dataPos, dataEnd);
}

void ThreadedStreamBuffer::WaitForRing(bool writer, uint32_t& dataPos, uint32_t& dataEnd)
{
    BufferState& own = writer ? *m_Writer : *m_Reader;
    const BufferState& other = writer ? *m_Reader : *m_Writer;
    volatile int* ownWaiting = writer ? &m_WriterWaiting : &m_ReaderWaiting;
    double& waitTime = writer ? m_WriteWaitTime : m_ReadWaitTime;

    if (m_Mutex != nullptr)
        m_Mutex->Lock();
    // Where this side's finished items end: a writer publishing past a wrap before it may enter
    // the next lap would seem two laps ahead of the reader.
    const uint32_t doneLap = own.m_Lap;
    const uint32_t donePosition = own.m_Position;
    if (dataEnd > m_BufferSize)
    {
        dataEnd -= dataPos;
        dataPos = 0;
        if (!writer && m_ReleasePosition != kNoReleasePoint)
        {
            m_EarlierReleasePosition = m_ReleasePosition;
            m_EarlierReleaseLap = own.m_Lap;
            m_ReleasePosition = kNoReleasePoint;
        }
        own.m_Position = 0;
        own.m_Lap++;
    }
    if (dataEnd > m_BufferSize)
        RingFatal("ThreadedStreamBuffer: an item of %u bytes does not fit a ring of %u bytes", dataEnd, m_BufferSize);
    bool handedOver = false;
    for (;;)
    {
        uint32_t p, l;
        LoadPublishedPair(other, p, l);
        own.m_Limit = ComputeLimit(own.m_Lap, p, l, m_BufferSize, writer);
        if (dataEnd <= own.m_Limit)
            break;
        if (!handedOver)
        {
            // The other side may be waiting for exactly this: what was written and not submitted,
            // or read and not released.
            handedOver = true;
            if (writer)
                PublishPair(own, donePosition, doneLap);
            else
            {
                // The writer can go on only up to the release point one lap on.
                const bool earlier = m_ReleasePosition == kNoReleasePoint;
                const uint32_t releasePosition = earlier ? m_EarlierReleasePosition : m_ReleasePosition;
                const uint32_t releaseLap = earlier ? m_EarlierReleaseLap : own.m_Lap;
                const uint32_t laps = own.m_Lap - releaseLap;
                const uint32_t held = laps == 0   ? dataEnd - releasePosition
                                      : laps == 1 ? m_BufferSize - releasePosition + dataEnd
                                                  : m_BufferSize + 1;
                if (held > m_BufferSize)
                    RingFatal("ThreadedStreamBuffer: %u bytes read without a release do not fit a ring of %u bytes",
                              held, m_BufferSize);
                PublishPair(own, releasePosition, releaseLap);
            }
            continue; // our publication may have let the other side publish
        }
        if (m_Mutex == nullptr)
        {
            WaitForOtherSide(nullptr, waitTime);
            continue;
        }
        AtomicIncrement(ownWaiting);
        m_Mutex->Unlock();
        // A publication by the other side after the limit was computed posts for this side
        // itself, so the wait below cannot miss it; the other side, should it wait too, is
        // woken, so the two never wait for each other.
        uint32_t p2, l2;
        LoadPublishedPair(other, p2, l2);
        if (p2 != p || l2 != l)
            writer ? SendReadSignal() : SendWriteSignal();
        writer ? SendWriteSignal() : SendReadSignal();
        WaitForOtherSide(writer ? m_ReadSemaphore : m_WriteSemaphore, waitTime);
        m_Mutex->Lock();
    }
    if (m_Mutex != nullptr)
        m_Mutex->Unlock();
}

unsigned ThreadedStreamBuffer::StreamingChunkSize(unsigned chunkSize, unsigned alignment) const
{
    // A recording grows and its replay reads memory: only a ring limits chunks, the same on both sides.
    if (m_Mode != kModeThreaded && m_Mode != kModeExternalMemory)
        return chunkSize;
    const unsigned quarter = (m_BufferSize / 4) & ~(alignment - 1);
    return quarter > 0 && chunkSize > quarter ? quarter : chunkSize;
}

void ThreadedStreamBuffer::WriteStreamingData(const void* data, unsigned size, unsigned alignment, unsigned chunkSize)
{
    AssertMsg(chunkSize > 0, "ThreadedStreamBuffer: streaming needs a chunk size");
    chunkSize = StreamingChunkSize(chunkSize, alignment);
    WriteValue<uint32_t>(size);
    const char* bytes = static_cast<const char*>(data);
    for (unsigned offset = 0; offset < size && chunkSize > 0; offset += chunkSize)
    {
        unsigned length = size - offset < chunkSize ? size - offset : chunkSize;
        memcpy(WriteBytes(length, alignment), bytes + offset, length);
        WriteValue<uint32_t>(kStreamingMarker);
        WriteSubmitData();
    }
    WriteSubmitData();
}

void ThreadedStreamBuffer::ReadStreamingData(void* data, unsigned size, unsigned alignment, unsigned chunkSize)
{
    AssertMsg(chunkSize > 0, "ThreadedStreamBuffer: streaming needs a chunk size");
    chunkSize = StreamingChunkSize(chunkSize, alignment);
    ReadValue<uint32_t>(); // the caller already knows the size
    char* bytes = static_cast<char*>(data);
    for (unsigned offset = 0; offset < size && chunkSize > 0; offset += chunkSize)
    {
        unsigned length = size - offset < chunkSize ? size - offset : chunkSize;
        const void* source = ReadBytes(length, alignment);
        if (bytes != nullptr)
            memcpy(bytes + offset, source, length);
        ReadValue<uint32_t>(); // marker, not compared
        ReadReleaseData();
    }
}
