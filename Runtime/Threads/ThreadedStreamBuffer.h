#pragma once
// A byte stream with exactly one writer and one reader. Threaded: a ring shared by two
// threads; the writer publishes in batches (WriteSubmitData) and waits only when the ring
// is full, the reader releases in batches (ReadReleaseData) and waits only when it has
// caught up. Growable: a single-thread recording buffer that grows instead of wrapping.
// Read-only: a view over existing memory. External memory: a ring, position records
// included, in memory the caller supplies; its two sides wait for each other by polling.
//
// A side that must wait for the other first hands over what it is done with: the writer submits
// what it has written, the reader releases up to its release point (the start of what it may
// still reference in place). So a batch larger than the ring passes; a single item, or a run the
// reader holds unreleased, larger than the ring can never pass and is fatal instead of a hang.
// Streamed chunks are cut to a quarter of a ring so that each fits beside what is held.
//
// Both sides make the same sequence of calls with the same sizes and alignments: every
// value starts at the next multiple of 4 and takes its size padded to 4; a run of bytes
// with alignment a starts at the next multiple of a and takes its size padded to a;
// nothing straddles the end of the ring (it goes to offset 0 of the next lap instead).
// A value type aligned to more than 4 bytes (a pointer, a double on this target) starts
// at a multiple of its own alignment, so that the reference ReadValue returns is sound.

#include <new>
#include <stdint.h>

class Mutex;
class Semaphore;

class ThreadedStreamBuffer
{
public:
    enum Mode
    {
        kModeThreaded = 0,
        kModeReadOnly = 1,
        kModeGrowable = 2,
        kModeExternalMemory = 3,
    };

    // The position record of one side; also its layout inside external memory.
    struct BufferState
    {
        uint32_t m_Position;
        uint32_t m_Limit;              // this side may advance to here without its overflow routine
        uint32_t m_Lap;
        uint32_t m_PublishedPosition;  // writer: submitted up to here; reader: released up to here
        uint32_t m_PublishedLap;
    };
    static constexpr unsigned kBufferStateSize = 20;
    static constexpr unsigned kExternalHeaderSize = 2 * kBufferStateSize;
    static constexpr unsigned kDefaultGrowStep = 8192;
    static constexpr uint32_t kStreamingMarker = 1234;

    ThreadedStreamBuffer();
    ~ThreadedStreamBuffer();
    ThreadedStreamBuffer(const ThreadedStreamBuffer&) = delete;
    ThreadedStreamBuffer& operator=(const ThreadedStreamBuffer&) = delete;

    void Create(Mode mode, unsigned size);
    // The reader's record in the first 20 bytes of memory, the writer's in the next 20,
    // data from byte 40 on.
    void CreateFromMemory(Mode mode, unsigned size, void* memory);
    void CreateReadOnly(const void* data, unsigned size);
    // Growable: forget what was recorded but keep the data area.
    void ResetGrowable();
    void Destroy();

    // Growable: the bytes recorded so far; otherwise the size of the data area.
    unsigned GetCurrentSize() const;
    char* GetBuffer() const { return m_Buffer; }
    Mode GetMode() const { return m_Mode; }
    double GetReadWaitTime() const { return m_ReadWaitTime; }
    double GetWriteWaitTime() const { return m_WriteWaitTime; }
    void ResetReadWaitTime() { m_ReadWaitTime = 0.0; }
    void ResetWriteWaitTime() { m_WriteWaitTime = 0.0; }

    // Writer.
    template<class T> void WriteValue(const T& value);
    void* WriteBytes(unsigned size, unsigned alignment);
    void WriteSubmitData();
    void WriteStreamingData(const void* data, unsigned size, unsigned alignment, unsigned chunkSize);

    // Reader. Read data stays reserved until ReadReleaseData, or until a wait for the writer
    // releases it up to the release point.
    template<class T> T& ReadValue();
    void* ReadBytes(unsigned size, unsigned alignment);
    void ReadReleaseData();
    // Nothing read so far is referenced any more: a wait may release it. Called once per
    // command, so it stores the position only: its lap is the reader's own unless a wrap since.
    void ReadSetReleasePoint() { m_ReleasePosition = m_Reader->m_Position; }
    // A null destination consumes the bytes without copying them.
    void ReadStreamingData(void* data, unsigned size, unsigned alignment, unsigned chunkSize);

private:
    static uint32_t Align(uint32_t value, uint32_t alignment) { return (value + alignment - 1) & ~(alignment - 1); }
    template<class T> static constexpr unsigned ValueAlignment() { return alignof(T) > 4 ? alignof(T) : 4; }

    void HandleWriteOverflow(uint32_t& dataPos, uint32_t& dataEnd);
    void HandleReadOverflow(uint32_t& dataPos, uint32_t& dataEnd);
    // Wraps a side to the next lap when the item passes the end of the ring, then waits
    // until the other side's publications leave room for it.
    void WaitForRing(bool writer, uint32_t& dataPos, uint32_t& dataEnd);
    void SendWriteSignal();
    void SendReadSignal();
    void Publish(BufferState& state);
    static void PublishPair(BufferState& state, uint32_t position, uint32_t lap);
    unsigned StreamingChunkSize(unsigned chunkSize, unsigned alignment) const;
    void ResetState();
    void CreateSignals();
    void WaitForOtherSide(Semaphore* semaphore, double& waitTime);

    Mode m_Mode;
    char* m_Buffer;
    uint32_t m_BufferSize;
    uint32_t m_GrowStepSize;
    BufferState* m_Reader;
    BufferState* m_Writer;
    BufferState m_ReaderState;
    BufferState m_WriterState;
    // The reader's release point: a position in its current lap, or kNoReleasePoint after a
    // wrap, the point then being the earlier one.
    static constexpr uint32_t kNoReleasePoint = 0xFFFFFFFFu;
    uint32_t m_ReleasePosition;
    uint32_t m_EarlierReleasePosition;
    uint32_t m_EarlierReleaseLap;
    Mutex* m_Mutex;
    Semaphore* m_ReadSemaphore;   // signalled by the reader, waited on by the writer
    Semaphore* m_WriteSemaphore;  // signalled by the writer, waited on by the reader
    volatile int m_WriterWaiting;
    volatile int m_ReaderWaiting;
    double m_ReadWaitTime;
    double m_WriteWaitTime;
    bool m_OwnsBuffer;
};

static_assert(sizeof(ThreadedStreamBuffer::BufferState) == ThreadedStreamBuffer::kBufferStateSize,
              "the position record is stored in external memory");

inline void* ThreadedStreamBuffer::WriteBytes(unsigned size, unsigned alignment)
{
    uint32_t dataPos = Align(m_Writer->m_Position, alignment);
    uint32_t dataEnd = dataPos + Align(size, alignment);
    if (dataEnd > m_Writer->m_Limit)
        HandleWriteOverflow(dataPos, dataEnd);
    m_Writer->m_Position = dataEnd;
    return m_Buffer + dataPos;
}

template<class T>
inline void ThreadedStreamBuffer::WriteValue(const T& value)
{
    new (WriteBytes(sizeof(T), ValueAlignment<T>())) T(value);
}

inline void* ThreadedStreamBuffer::ReadBytes(unsigned size, unsigned alignment)
{
    uint32_t dataPos = Align(m_Reader->m_Position, alignment);
    uint32_t dataEnd = dataPos + Align(size, alignment);
    if (dataEnd > m_Reader->m_Limit)
        HandleReadOverflow(dataPos, dataEnd);
    m_Reader->m_Position = dataEnd;
    return m_Buffer + dataPos;
}

template<class T>
inline T& ThreadedStreamBuffer::ReadValue()
{
    return *static_cast<T*>(ReadBytes(sizeof(T), ValueAlignment<T>()));
}
