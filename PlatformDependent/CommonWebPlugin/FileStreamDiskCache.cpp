/*
 * Writes container data through a DiskCacheWriter as it arrives, with one storage for compressed
 * containers and one for raw ones. Both parse the directory from the first piece and ask the
 * writer to check the space, then pass data on with m_ProcessedBytes as its offset. Files are
 * registered without a block table, since their bytes do not stay in memory. Finish or Abort on
 * the storage ends the writer's work.
 */
#include "PlatformDependent/CommonWebPlugin/CompressedFileStreamDiskCache.h"
#include "PlatformDependent/CommonWebPlugin/UncompressedFileStreamDiskCache.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Misc/CachingManager.h"

namespace
{
const unsigned long kStagingBlockSize = kDecompressChunkSize;
} // namespace

// A raw result has to be an UncompressedFileStream, because the web stream casts it to that type
// to set the total size.
FileStream* CreateDiskCacheStorage(bool compressed, const std::string& url, int version)
{
    if (GetPlatformCachePath().empty())
        return nullptr;
    GetCachingManager();
    if (compressed)
        return QUARN_NEW(CompressedFileStreamDiskCache, kMemFile)(url, version);
    return QUARN_NEW(UncompressedFileStreamDiskCache, kMemFile)(url, version);
}

// ---- Compressed --------------------------------------------------------------------------------

void CompressedFileStreamDiskCache::AddFile(const std::string& name, unsigned long start, unsigned long end)
{
    AppendFile(name, start, end, nullptr);
}

void CompressedFileStreamDiskCache::ProcessDecompressedData(unsigned long length)
{
    if (m_ProcessedBytes == 0)
    {
        if (!m_Writer.CheckSpace(*this, m_TotalSize) || !ParseDirectoryHeaders(m_OutputBuffer, length))
            return;
    }
    // The sum is taken in 64 bits so that it cannot wrap. With 100 of 120 bytes processed, a
    // 50-byte chunk is cut to 20.
    if ((unsigned long long)m_ProcessedBytes + length > m_TotalSize)
        length = m_TotalSize - m_ProcessedBytes;
    m_Writer.WriteChunk(*this, m_ProcessedBytes, m_OutputBuffer, length);
}

void CompressedFileStreamDiskCache::Finish()
{
    m_Writer.Finish(*this);
    CleanupBuffers();
}

void CompressedFileStreamDiskCache::Abort()
{
    m_Writer.Abort(*this);
    CleanupBuffers();
}

// ---- Raw ---------------------------------------------------------------------------------------

UncompressedFileStreamDiskCache::~UncompressedFileStreamDiskCache()
{
    // The table is freed and cleared here because the base destructor runs next and hands m_Blocks
    // and m_BlockCount to FileStreamBlocks::Free, which must not get the staging block.
    if (m_Blocks != nullptr)
    {
        QUARN_FREE(kMemFile, m_Blocks[0]);
        QUARN_FREE(kMemFile, m_Blocks);
        m_Blocks = nullptr;
    }
    m_BlockCount = 0;
}

void UncompressedFileStreamDiskCache::AddFile(const std::string& name, unsigned long start, unsigned long end)
{
    AppendFile(name, start, end, nullptr);
}

void UncompressedFileStreamDiskCache::Feed(unsigned char* data, unsigned long length)
{
    if (HasError())
        return;
    if (m_Blocks == nullptr)
    {
        m_Blocks = static_cast<unsigned char**>(QUARN_MALLOC(kMemFile, sizeof(unsigned char*)));
        m_Blocks[0] = static_cast<unsigned char*>(QUARN_MALLOC_NULL(kMemFile, kStagingBlockSize));
        m_BlockCount = 1;
        if (m_Blocks[0] == nullptr)
        {
            SetError("Could not allocate small decompress buffer block (size 262144)");
            return;
        }
    }
    if (m_ProcessedBytes > m_TotalSize || length == 0)
        return;
    if ((unsigned long long)m_ProcessedBytes + length > m_TotalSize)
    {
        // More bytes than the header announced: the length check must fail, not pass.
        SetError("Bad file length.");
        return;
    }
    // m_ProcessedBytes moves on only after ProcessData, which uses it as the write offset of the
    // piece. An error ends the loop and leaves the rest of the data unread.
    while (length > 0 && !HasError())
    {
        const unsigned long piece = length < kStagingBlockSize ? length : kStagingBlockSize;
        memcpy(m_Blocks[0], data, piece);
        ProcessData(m_Blocks[0], piece);
        m_ProcessedBytes = m_ProcessedBytes + (unsigned int)piece;
        data += piece;
        length -= piece;
    }
}

void UncompressedFileStreamDiskCache::ProcessData(unsigned char* data, unsigned long length)
{
    // Nothing is written until the directory has been parsed and the writer has accepted the total
    // size.
    if (!m_DirectoryParsed)
    {
        if (!ParseDirectoryHeaders(data, length) || !m_Writer.CheckSpace(*this, m_TotalSize))
            return;
        m_DirectoryParsed = true;
    }
    m_Writer.WriteChunk(*this, m_ProcessedBytes, data, length);
}

void UncompressedFileStreamDiskCache::Finish()
{
    m_Writer.Finish(*this);
}

void UncompressedFileStreamDiskCache::Abort()
{
    m_Writer.Abort(*this);
}
