/*
 * Splits a byte stream over the sink's blocks, from InitWrite through the writes to
 * CompleteWriting. An inline write needs more room than its size, so one that exactly fills the
 * block comes here and the following block is locked at once.
 */
#include "Runtime/Serialize/CachedWriter.h"

#include <algorithm>

#include "Runtime/Serialize/CacheReaderBase.h"
#include "Runtime/Utilities/LogAssert.h"

void CachedWriter::InitWrite(CacheWriterBase& cacher)
{
    m_Cacher = &cacher;
    m_CacheSize = cacher.GetCacheSize();
    AssertMsg(m_CacheSize != 0, "CachedWriter: block sink '%s' has a block size of 0", cacher.GetPathName().c_str());
    m_Block = 0;
    m_Cacher->LockCacheBlock(0, &m_CacheStart, &m_CacheEnd);
    m_CachePosition = m_CacheStart;
}

void CachedWriter::SetPosition(size_t position)
{
    int block = int(position / m_CacheSize);
    if (block != m_Block)
    {
        if (m_Block != -1)
            m_Cacher->UnlockCacheBlock(m_Block);
        m_Block = block;
        m_Cacher->LockCacheBlock(block, &m_CacheStart, &m_CacheEnd);
    }
    m_CachePosition = m_CacheStart + (position - size_t(block) * m_CacheSize);
}

// With 256-byte blocks, 4 bytes at position 254 put 2 into this block and, after the seek to 258,
// 2 at the start of the next. The first copy must precede SetPosition, which unlocks the old
// block.
void CachedWriter::UpdateWriteCache(const void* data, size_t size)
{
    const uint8_t* in = static_cast<const uint8_t*>(data);
    size_t position = GetPosition();
    size_t inBlock = std::min(size, size_t(std::max<ptrdiff_t>(m_CacheEnd - m_CachePosition, 0)));
    if (inBlock != 0)
        std::memcpy(m_CachePosition, in, inBlock);
    // Locks the block that holds the end position, even when no byte falls into it.
    SetPosition(position + size);
    if (size > inBlock)
        std::memcpy(m_CacheStart, in + inBlock, size - inBlock);
}

void CachedWriter::WriteSlow(const void* data, size_t size)
{
    const uint8_t* in = static_cast<const uint8_t*>(data);
    while (size != 0)
    {
        size_t piece = std::min(size, m_CacheSize);
        UpdateWriteCache(in, piece);
        in += piece;
        size -= piece;
    }
}

// Going through Write lets the padding cross a block end: from offset 253 of 256, three zeroes
// lead to offset 0 of the next block, which ends the loop.
void CachedWriter::Align4Write()
{
    const uint8_t zero = 0;
    while (((m_CachePosition - m_CacheStart) & 3) != 0)
        Write(zero);
}

bool CachedWriter::CompleteWriting()
{
    // The cursor's position becomes the final size, so it must stand at the end of the data, and
    // it is read before the reset that would make it 0.
    size_t position = GetPosition();
    if (m_Block != -1)
        m_Cacher->UnlockCacheBlock(m_Block);
    m_Block = -1;
    m_CachePosition = m_CacheStart = m_CacheEnd = nullptr;
    return m_Cacher->CompleteWriting(position);
}
