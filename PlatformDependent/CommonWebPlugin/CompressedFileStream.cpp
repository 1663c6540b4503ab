/*
 * Turns LZMA bytes pushed in pieces into plain chunks. The first Feed sets up the decoder through
 * Init; Decompress then loops over the rest of that piece and over each later one, handing every
 * decoded chunk to the subclass before the progress counter moves. Decoder memory comes from two
 * callbacks that lend one process-wide dictionary block to a single decoder at a time, with a
 * mutex guarding the block and its in-use flag.
 */
#include "PlatformDependent/CommonWebPlugin/CompressedFileStream.h"

#include <cstdio>

extern "C" {
#include <lzma/LzmaDec.h>
}

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

struct LzmaDecoderState
{
    CLzmaDec decoder;
};

namespace
{
void* LZMABuffer = nullptr;
bool LZMABufferInUse = false;
Mutex LZMABufferLock;

void* SzAlloc(void*, size_t size)
{
    // Only a request of exactly 0x800000 bytes can borrow the shared block. Another one made while
    // it is lent out falls through to an ordinary allocation, which SzFree tells apart by address.
    if (size == kLZMASharedDictionarySize)
    {
        Mutex::AutoLock lock(LZMABufferLock);
        if (!LZMABufferInUse)
        {
            if (LZMABuffer == nullptr)
                LZMABuffer = QUARN_MALLOC_ALIGNED(kMemFile, size, 16);
            LZMABufferInUse = true;
            return LZMABuffer;
        }
    }
    return QUARN_MALLOC_ALIGNED(kMemFile, size, 16);
}

void SzFree(void*, void* address)
{
    // A null address must stop here, since it would equal LZMABuffer while no shared block exists.
    if (address == nullptr)
        return;
    {
        Mutex::AutoLock lock(LZMABufferLock);
        if (address == LZMABuffer)
        {
            // The block is kept for the next decoder; CleanupLZMASharedBuffer is what gives its
            // memory back.
            LZMABufferInUse = false;
            return;
        }
    }
    QUARN_FREE(kMemFile, address);
}

ISzAlloc alloc = {SzAlloc, SzFree};
RegisterRuntimeInitializeAndCleanup s_LZMACallbacks(nullptr, CleanupLZMASharedBuffer);
} // namespace

// Frees the block without looking at the in-use flag, so it must run after the last borrower has
// let go. A later SzAlloc can then create a new block.
void CleanupLZMASharedBuffer()
{
    Mutex::AutoLock lock(LZMABufferLock);
    if (LZMABuffer != nullptr)
        QUARN_FREE(kMemFile, LZMABuffer);
    LZMABuffer = nullptr;
    LZMABufferInUse = false;
}

bool IsLZMASharedBufferInUse()
{
    Mutex::AutoLock lock(LZMABufferLock);
    return LZMABufferInUse;
}

CompressedFileStream::CompressedFileStream()
    : m_DecoderInitialized(false), m_Decoder(new LzmaDecoderState), m_TotalSize(0), m_ProcessedBytes(0), m_OutputBuffer(nullptr)
{
    // Clears the decoder's pointers, so that CleanupBuffers may free a decoder that never
    // allocated anything.
    LzmaDec_Construct(&m_Decoder->decoder);
}

CompressedFileStream::~CompressedFileStream()
{
    CleanupBuffers();
    delete m_Decoder;
}

// May run repeatedly: Finish or Abort calls it and the destructor calls it again, hence the reset
// pointer and the freshly constructed decoder. The total and processed sizes survive for progress
// queries.
void CompressedFileStream::CleanupBuffers()
{
    if (m_OutputBuffer != nullptr)
        QUARN_FREE(kMemFile, m_OutputBuffer);
    m_OutputBuffer = nullptr;
    LzmaDec_Free(&m_Decoder->decoder, &alloc);
    LzmaDec_Construct(&m_Decoder->decoder);
    m_DecoderInitialized = false;
}

unsigned char* CompressedFileStream::Init(unsigned char* data, unsigned long* length)
{
    char text[160];
    if (*length < kLZMAHeaderSize)
    {
        snprintf(text, sizeof(text), "Invalid Quarn Web File (LZMA header to short, got %d, needed %d).", int(*length),
                 int(kLZMAHeaderSize));
        SetError(text);
        return nullptr;
    }
    LzmaDec_Construct(&m_Decoder->decoder);
    const SRes result = LzmaDec_Allocate(&m_Decoder->decoder, data, LZMA_PROPS_SIZE, &alloc);
    if (result != SZ_OK)
    {
        snprintf(text, sizeof(text),
                 "Invalid Quarn Web File (Couldn't Decode LZMA Header, Error %d, props: %02x%02x%02x%02x%02x)", int(result),
                 data[0], data[1], data[2], data[3], data[4]);
        SetError(text);
        return nullptr;
    }
    LzmaDec_Init(&m_Decoder->decoder);
    // The size field follows the five property bytes, low byte first: 00 00 04 00 gives 0x40000,
    // or 262144 bytes.
    m_TotalSize = (unsigned int)data[5] | (unsigned int)data[6] << 8 | (unsigned int)data[7] << 16 | (unsigned int)data[8] << 24;
    m_OutputBuffer = static_cast<unsigned char*>(QUARN_MALLOC_ALIGNED(kMemFile, kDecompressChunkSize, 16));
    if (m_OutputBuffer == nullptr)
        return nullptr;
    *length -= kLZMAHeaderSize;
    // Set last, because Feed takes a flag that is still false after Init as failure and drops the
    // piece.
    m_DecoderInitialized = true;
    return data + kLZMAHeaderSize;
}

void CompressedFileStream::Feed(unsigned char* data, unsigned long length)
{
    if (HasError())
        return;
    if (!m_DecoderInitialized)
    {
        data = Init(data, &length);
        if (!m_DecoderInitialized)
            return;
    }
    Decompress(data, length);
}

void CompressedFileStream::Decompress(unsigned char* data, unsigned long length)
{
    unsigned long consumed = 0;
    for (;;)
    {
        SizeT outRoom = kDecompressChunkSize;
        ELzmaFinishMode mode = LZMA_FINISH_ANY;
        // The last chunk is cut to what remains. With a total of 300000, the first pass asks for
        // 262144 bytes and the second for 37856 with LZMA_FINISH_END. The sum is 64-bit so that it
        // cannot wrap near 4 GiB.
        if ((unsigned long long)m_ProcessedBytes + kDecompressChunkSize > m_TotalSize)
        {
            outRoom = m_TotalSize - m_ProcessedBytes;
            mode = LZMA_FINISH_END;
        }
        SizeT inLength = length - consumed;
        ELzmaStatus status;
        const SRes result = LzmaDec_DecodeToBuf(&m_Decoder->decoder, m_OutputBuffer, &outRoom, data + consumed, &inLength, mode, &status);
        if (result != SZ_OK)
        {
            SetError("Invalid Quarn Web File (Decompression Failure).");
            return;
        }
        // No output means that this piece is used up or the total is reached. The decoder keeps a
        // partly read symbol in its own state, so the next Feed carries on from there.
        if (outRoom == 0)
            return;
        ProcessDecompressedData(outRoom);
        if (HasError())
            return;
        // Advanced after the hand-over, since the subclass uses the old value as the chunk's start
        // offset and readers must not count bytes that are not stored yet.
        m_ProcessedBytes = m_ProcessedBytes + (unsigned int)outRoom;
        consumed += inLength;
    }
}
