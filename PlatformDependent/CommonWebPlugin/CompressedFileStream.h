#pragma once
// The LZMA front of the compressed storages: reads the 13-byte LZMA header from the first piece,
// then decodes in chunks of at most kDecompressChunkSize bytes into one reused output buffer and
// hands each chunk, in order, to ProcessDecompressedData.
#include <atomic>

#include "PlatformDependent/CommonWebPlugin/FileStream.h"

struct LzmaDecoderState; // the SDK's CLzmaDec

enum
{
    kDecompressChunkSize = 0x40000,
    kLZMAHeaderSize = 13,
    kLZMASharedDictionarySize = 0x800000,
};

class CompressedFileStream : public FileStream
{
public:
    CompressedFileStream();
    ~CompressedFileStream() override;

    void Finish() override { CleanupBuffers(); }
    void Abort() override { CleanupBuffers(); }
    void Feed(unsigned char* data, unsigned long length) override;
    unsigned long GetTotalSize() override { return m_TotalSize; }
    unsigned long GetProcessedBytes() override { return m_ProcessedBytes; }
    virtual void ProcessDecompressedData(unsigned long length) = 0;

    unsigned char* Init(unsigned char* data, unsigned long* length);
    void Decompress(unsigned char* data, unsigned long length);
    void CleanupBuffers();

    bool IsDecoderInitialized() const { return m_DecoderInitialized; }

protected:
    bool m_DecoderInitialized;
    LzmaDecoderState* m_Decoder;
    unsigned int m_TotalSize;
    std::atomic<unsigned int> m_ProcessedBytes; // read by the main thread for progress
    unsigned char* m_OutputBuffer;
};

// Frees the shared 8 MiB dictionary block (engine clean-up).
void CleanupLZMASharedBuffer();
// True while a decoder owns the shared dictionary block.
bool IsLZMASharedBufferInUse();
