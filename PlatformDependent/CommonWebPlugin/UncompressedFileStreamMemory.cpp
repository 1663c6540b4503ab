/*
 * Collects a raw container in fixed-size memory blocks allocated on the first Feed. The
 * decompression thread copies bytes in under the directory mutex, and LoadFiles takes the same
 * mutex before it lists files. SetTotalSize must come before the first Feed, because the block
 * count is derived from it.
 */
#include "PlatformDependent/CommonWebPlugin/UncompressedFileStreamMemory.h"

#include <cstdio>

#include "PlatformDependent/CommonWebPlugin/CompressedFileStreamMemory.h"
#include "Runtime/Utilities/LogAssert.h"

UncompressedFileStream::~UncompressedFileStream()
{
    FileStreamBlocks::Free(m_Blocks, m_BlockCount, false);
}

void UncompressedFileStream::AddFile(const std::string& name, unsigned long start, unsigned long end)
{
    // Only complete files: the persistent manager may read them at once.
    if (m_ProcessedBytes >= end)
        AppendFile(name, start, end, m_Blocks);
}

bool UncompressedFileStream::LoadFiles(bool probe)
{
    Mutex::AutoLock lock(m_DirectoryMutex);
    return FileStreamBlocks::LoadFiles(*this, m_Blocks, m_ProcessedBytes, probe);
}

void UncompressedFileStream::Finish()
{
    LoadFiles(false);
    CheckCRCIfNeeded();
}

void UncompressedFileStream::Feed(unsigned char* data, unsigned long length)
{
    if (HasError())
        return;
    Mutex::AutoLock lock(m_DirectoryMutex);
    if (m_Blocks == nullptr)
    {
        // Rounds up with one block to spare when the size is an exact multiple, and gives one
        // block for a size of 0.
        m_BlockCount = m_TotalSize / kFileStreamBlockSize + 1;
        if (!FileStreamBlocks::Allocate(*this, m_Blocks, m_BlockCount, false))
            return;
    }
    // Added in 64 bits: 4,294,967,000 plus 1,000 would wrap to 704 in 32 bits and pass the check.
    const unsigned long long next = (unsigned long long)m_ProcessedBytes + length;
    if (next > m_TotalSize)
    {
        char text[96];
        snprintf(text, sizeof(text), "Processing more than expected, %llu < %u", next, m_TotalSize);
        ErrorString(text);
        // The processed count never passes the total, so the length check cannot be fooled; the
        // stream fails instead.
        SetError("Bad file length.");
        return;
    }
    FileStreamBlocks::CopyIn(m_Blocks, m_ProcessedBytes, data, length);
    // Published after the copy, so progress never counts bytes that are not in the blocks yet.
    m_ProcessedBytes = (unsigned int)next;
}
