#pragma once
// Compressed container decoded into memory blocks of kFileStreamBlockSize bytes, which the
// persistent manager reads in place.
#include "PlatformDependent/CommonWebPlugin/CompressedFileStream.h"

class CompressedFileStreamMemory : public CompressedFileStream
{
public:
    CompressedFileStreamMemory() = default;
    ~CompressedFileStreamMemory() override;

    void AddFile(const std::string& name, unsigned long start, unsigned long end) override;
    void Finish() override;
    int GetType() const override { return kCompressedFileStreamMemory; }
    void ProcessDecompressedData(unsigned long length) override;

    bool LoadFiles(bool probe);
    unsigned char** GetBlocks() const { return m_Blocks; }
    unsigned int GetBlockCount() const { return m_BlockCount; }

private:
    unsigned char** m_Blocks = nullptr;
    unsigned int m_BlockCount = 0;
};

// Shared by the memory storages.
namespace FileStreamBlocks
{
// Allocates count blocks; on a failed block reports it on the console, sets the storage's error
// and returns false (the blocks made so far stay for Free).
bool Allocate(FileStream& owner, unsigned char**& blocks, unsigned int count, bool aligned);
void Free(unsigned char**& blocks, unsigned int count, bool aligned);
void CopyIn(unsigned char** blocks, unsigned long offset, const unsigned char* data, unsigned long length);
bool LoadFiles(FileStream& owner, unsigned char** blocks, unsigned long processed, bool probe);
} // namespace FileStreamBlocks
