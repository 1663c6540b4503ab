/*
 * Keeps decoded container bytes in a table of fixed-size blocks and reads the directory from the
 * first of them. The table is made when the first decoded chunk arrives, and each chunk is copied
 * in at the current progress position. LoadFiles can probe for finished files during the download;
 * Finish parses once more, this time keeping any error, then checks the CRC and releases the
 * decoder. The blocks live until the destructor because the file entries point into them.
 */
#include "PlatformDependent/CommonWebPlugin/CompressedFileStreamMemory.h"

#include <cstdio>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/LogAssert.h"

bool FileStreamBlocks::Allocate(FileStream& owner, unsigned char**& blocks, unsigned int count, bool aligned)
{
    blocks = static_cast<unsigned char**>(QUARN_MALLOC_NULL(kMemFile, sizeof(unsigned char*) * count));
    if (blocks == nullptr)
    {
        owner.SetError("Could not allocate small decompress buffer block table");
        return false;
    }
    // Zeroed first, so that Free can skip the slots left empty when a later block fails.
    memset(blocks, 0, sizeof(unsigned char*) * count);
    for (unsigned int i = 0; i < count; i++)
    {
        blocks[i] = static_cast<unsigned char*>(aligned ? malloc_internal(kFileStreamBlockSize, 16, kMemFile, kAllowNullResult, __FILE__, __LINE__)
                                                        : QUARN_MALLOC_NULL(kMemFile, kFileStreamBlockSize));
        if (blocks[i] == nullptr)
        {
            char text[96];
            snprintf(text, sizeof(text), "Could not allocate small decompress buffer block (size %d)\n", int(kFileStreamBlockSize));
            printf_console("%s", text);
            // Copying into a missing block would crash: the stream stops here.
            text[strlen(text) - 1] = 0;
            // The newline was for the console; the stored error goes without it.
            owner.SetError(text);
            return false;
        }
    }
    return true;
}

void FileStreamBlocks::Free(unsigned char**& blocks, unsigned int count, bool)
{
    if (blocks == nullptr)
        return;
    for (unsigned int i = 0; i < count; i++)
    {
        if (blocks[i] != nullptr)
            QUARN_FREE(kMemFile, blocks[i]);
    }
    QUARN_FREE(kMemFile, blocks);
    blocks = nullptr;
}

// Splits the copy at block borders: 1000 bytes at offset 102000 put 400 at the end of block 0 and
// 600 at the start of block 1. Nothing is checked against the table size, so the caller must keep
// the range inside it.
void FileStreamBlocks::CopyIn(unsigned char** blocks, unsigned long offset, const unsigned char* data, unsigned long length)
{
    while (length > 0)
    {
        const unsigned long inBlock = offset % kFileStreamBlockSize;
        unsigned long piece = kFileStreamBlockSize - inBlock;
        if (piece > length)
            piece = length;
        memcpy(blocks[offset / kFileStreamBlockSize] + inBlock, data, piece);
        offset += piece;
        data += piece;
        length -= piece;
    }
}

bool FileStreamBlocks::LoadFiles(FileStream& owner, unsigned char** blocks, unsigned long processed, bool probe)
{
    if (blocks == nullptr)
        return true;
    // Held throughout, so that the feeding thread never sees the probe's passing error and never
    // writes the blocks while they are parsed.
    Mutex::AutoLock lock(owner.GetDirectoryMutex());
    // An error that was there before the probe is a real one and has to survive it.
    const bool hadNoError = owner.GetError().empty();
    // The parser needs contiguous memory, so the directory must fit in block 0, and bytes not
    // decoded yet are kept out of its reach.
    const unsigned long length = processed < (unsigned long)kFileStreamBlockSize ? processed : (unsigned long)kFileStreamBlockSize;
    const bool parsed = owner.ParseDirectoryHeaders(blocks[0], length);
    // A probe meets directories that have not fully arrived yet; that is no failure.
    if (probe && hadNoError)
        owner.ClearError();
    return parsed;
}

CompressedFileStreamMemory::~CompressedFileStreamMemory()
{
    FileStreamBlocks::Free(m_Blocks, m_BlockCount, true);
}

// Called back by ParseDirectoryHeaders for each entry. A file ending at 5000 is left out while
// 4999 bytes are decoded; a later parse, which rebuilds the list, picks it up.
void CompressedFileStreamMemory::AddFile(const std::string& name, unsigned long start, unsigned long end)
{
    // Only complete files: the persistent manager may read them at once.
    if (m_ProcessedBytes >= end)
        AppendFile(name, start, end, m_Blocks);
}

bool CompressedFileStreamMemory::LoadFiles(bool probe)
{
    Mutex::AutoLock lock(m_DirectoryMutex);
    return FileStreamBlocks::LoadFiles(*this, m_Blocks, m_ProcessedBytes, probe);
}

void CompressedFileStreamMemory::Finish()
{
    // Must come before the CRC check, which walks the list filled here.
    LoadFiles(false);
    CheckCRCIfNeeded();
    CleanupBuffers();
}

void CompressedFileStreamMemory::ProcessDecompressedData(unsigned long length)
{
    Mutex::AutoLock lock(m_DirectoryMutex);
    if (m_Blocks == nullptr)
    {
        // The extra block holds the remainder: a total of 250000 gives 3 blocks. An exact multiple
        // such as 204800 also gives 3, the last one spare.
        m_BlockCount = m_TotalSize / kFileStreamBlockSize + 1;
        if (!FileStreamBlocks::Allocate(*this, m_Blocks, m_BlockCount, true))
            return;
    }
    FileStreamBlocks::CopyIn(m_Blocks, m_ProcessedBytes, m_OutputBuffer, length);
}
