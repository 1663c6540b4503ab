/*
 * Declares the raw storage that also serves as base of the disk-cache variant, which overrides the
 * feeding and finishing and reuses the protected counters.
 */
#pragma once
// Raw container kept in memory blocks of kFileStreamBlockSize bytes.
#include <atomic>

#include "PlatformDependent/CommonWebPlugin/FileStream.h"

class UncompressedFileStream : public FileStream
{
public:
    UncompressedFileStream() = default;
    ~UncompressedFileStream() override;

    void AddFile(const std::string& name, unsigned long start, unsigned long end) override;
    void Finish() override;
    // Nothing to undo: the blocks stay until the destructor frees them.
    void Abort() override {}
    void Feed(unsigned char* data, unsigned long length) override;
    int GetType() const override { return kUncompressedFileStream; }
    unsigned long GetTotalSize() override { return m_TotalSize; }
    unsigned long GetProcessedBytes() override { return m_ProcessedBytes; }

    bool LoadFiles(bool probe);
    // Stored in 32 bits, and needed before any data is fed, since both the allocation and the
    // length check use it.
    void SetTotalSize(unsigned long size) { m_TotalSize = (unsigned int)size; }
    unsigned char** GetBlocks() const { return m_Blocks; }
    unsigned int GetBlockCount() const { return m_BlockCount; }

protected:
    unsigned int m_TotalSize = 0;
    std::atomic<unsigned int> m_ProcessedBytes{0}; // read by the main thread for progress
    unsigned int m_BlockCount = 0;
    unsigned char** m_Blocks = nullptr;
};
