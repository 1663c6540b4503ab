/*
 * Turns an absolute position into a block index and an offset, and moves the lock when a read or
 * seek leaves the current block. InitRead comes first; inline reads then advance m_CachePosition
 * and fall back to UpdateReadCache or ReadSlow when too few bytes are left before m_CacheEnd. Both
 * consult OutOfBoundsError, whose m_OutOfBoundsRead flag turns later slow reads into zeroes and
 * seeks into no-ops. End closes the pass.
 */
#include "Runtime/Serialize/CachedReader.h"

#include <algorithm>

#include "Runtime/Serialize/CacheReaderBase.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

// With 256-byte blocks, position 100 and readSize 50, block 0 is locked, its end is pulled back to
// offset 150 and the cursor starts at offset 100. The cacher is kept by pointer and must outlive
// the pass; a block held from an earlier pass is not unlocked here, so End must have run.
void CachedReader::InitRead(CacheReaderBase& cacher, size_t position, size_t readSize)
{
    m_Cacher = &cacher;
    m_CacheSize = cacher.GetCacheSize();
    AssertMsg(m_CacheSize != 0, "CachedReader: block source '%s' has a block size of 0", cacher.GetPathName().c_str());
    m_MinimumPosition = position;
    m_MaximumPosition = position + readSize;

    LockBlock(int(position / m_CacheSize));
    // Only the first block is clamped to the range: later blocks end where the source's blocks end.
    size_t blockStart = size_t(m_Block) * m_CacheSize;
    if (m_MaximumPosition >= blockStart && size_t(m_CacheEnd - m_CacheStart) > m_MaximumPosition - blockStart)
        m_CacheEnd = m_CacheStart + (m_MaximumPosition - blockStart);
    SetPosition(position);
}

void CachedReader::LockBlock(int block)
{
    m_Block = block;
    m_Cacher->LockCacheBlock(block, &m_CacheStart, &m_CacheEnd);
    m_CachePosition = m_CacheStart;
}

// Nulling the pointers leaves the inline reads no bytes to serve, and block -1 makes GetPosition
// answer 0.
void CachedReader::UnlockBlock()
{
    if (m_Block != -1)
        m_Cacher->UnlockCacheBlock(m_Block);
    m_Block = -1;
    m_CachePosition = m_CacheStart = m_CacheEnd = nullptr;
}

void CachedReader::OutOfBoundsError(size_t position, size_t size)
{
    if (m_OutOfBoundsRead)
        return;
    // Each violated condition is reported. Reads inside the locked block still take the fast path
    // afterwards; only reads that leave it give zeroes.
    const char* const kFormat = "The file '%s' is corrupted! Remove it and launch quarn again!\n[Position out of bounds! %zu %s %zu]";
    const size_t end = position + size;
    const std::string pathName = m_Cacher->GetPathName();
    const char* path = pathName.c_str();
    auto report = [this](const std::string& message) {
        m_OutOfBoundsRead = true;
        DebugStringToFile(message.c_str(), 0, "", __LINE__, kError | kFatal);
    };
    if (end > m_Cacher->GetFileLength())
        report(Format(kFormat, path, end, ">", m_Cacher->GetFileLength()));
    if (end > m_MaximumPosition)
        report(Format(kFormat, path, end, ">", m_MaximumPosition));
    if (position < m_MinimumPosition)
        report(Format(kFormat, path, position, "<", m_MinimumPosition));
}

void CachedReader::SetPosition(size_t position)
{
    // Checked with size 0, so the exact end of the range is an accepted position.
    OutOfBoundsError(position, 0);
    if (m_OutOfBoundsRead)
        return;
    int block = int(position / m_CacheSize);
    if (block != m_Block)
    {
        UnlockBlock();
        LockBlock(block);
    }
    m_CachePosition = m_CacheStart + (position - size_t(block) * m_CacheSize);
}

// A negative size wraps when cast to size_t and the unsigned addition wraps back: from position
// 100, -20 gives 80.
void CachedReader::Skip(int size)
{
    if (size >= 0 && m_CacheEnd - m_CachePosition >= ptrdiff_t(size))
        m_CachePosition += size;
    else
        SetPosition(GetPosition() + size_t(size));
}

// Rounds the offset within the block, so 5 becomes 8; this equals alignment in the file when the
// block size is a multiple of 4. The cursor may pass m_CacheEnd, which sends the next read down
// the slow path.
void CachedReader::Align4Read()
{
    size_t offset = size_t(m_CachePosition - m_CacheStart);
    m_CachePosition = m_CacheStart + ((offset + 3) & ~size_t(3));
}

void CachedReader::UpdateReadCache(void* data, size_t size)
{
    size_t position = GetPosition();
    OutOfBoundsError(position, size);
    if (m_OutOfBoundsRead)
    {
        std::memset(data, 0, size);
        return;
    }
    // A cursor at or past the block's end moves into the block that really holds the position.
    SetPosition(position);

    uint8_t* out = static_cast<uint8_t*>(data);
    // With 256-byte blocks, 4 bytes at position 254 take 2 from this block; seeking to 258 then
    // locks the next block with the cursor already behind the value, and the other 2 come from
    // that block's start.
    size_t inBlock = std::min(size, size_t(std::max<ptrdiff_t>(m_CacheEnd - m_CachePosition, 0)));
    std::memcpy(out, m_CachePosition, inBlock);
    if (inBlock < size)
    {
        // The value continues at the start of the next block.
        SetPosition(position + size);
        std::memcpy(out + inBlock, m_CacheStart, size - inBlock);
    }
    else
        m_CachePosition += size;
}

// For 700 bytes at position 200 with 256-byte blocks, the head takes 56, two whole blocks take 512
// and the tail takes 132.
void CachedReader::ReadSlow(void* data, size_t size)
{
    size_t position = GetPosition();
    OutOfBoundsError(position, size);
    // An empty array's storage may be null: nothing is copied for it.
    if (size == 0)
        return;
    if (m_OutOfBoundsRead)
    {
        std::memset(data, 0, size);
        return;
    }

    uint8_t* out = static_cast<uint8_t*>(data);
    size_t done = 0;
    // The rest of the current block goes through the cache.
    if (position % m_CacheSize != 0)
    {
        size_t head = std::min(size, m_CacheSize - position % m_CacheSize);
        UpdateReadCache(out, head);
        done = head;
    }

    // Whole blocks in the middle bypass the cache.
    size_t current = position + done;
    size_t directEnd = std::min(m_Cacher->GetFileLength(), position + size);
    size_t blocks = directEnd > current ? (directEnd - current) / m_CacheSize : 0;
    if (blocks >= 1)
    {
        size_t bytes = blocks * m_CacheSize;
        m_Cacher->DirectRead(out + done, current, bytes);
        done += bytes;
        // The cursor moves past the locked block; the position arithmetic stays right.
        m_CachePosition += bytes;
    }

    while (done < size)
    {
        size_t piece = std::min(size - done, m_CacheSize);
        UpdateReadCache(out + done, piece);
        done += piece;
    }
}

// Dividing the remaining bytes avoids an overflowing product: with 100 bytes left and 8 per
// element, 12 passes and 13 is refused. A negative count is reported as a huge unsigned one. After
// a violation only a count of 0 passes.
bool CachedReader::CheckStoredCount(int32_t count, size_t minElementSize)
{
    if (count == 0)
        return true;
    if (count > 0 && !m_OutOfBoundsRead)
    {
        size_t position = GetPosition();
        size_t remaining = m_MaximumPosition > position ? m_MaximumPosition - position : 0;
        if (minElementSize == 0 || size_t(count) <= remaining / minElementSize)
            return true;
    }
    // Report the refused count as the read it would have taken.
    OutOfBoundsError(GetPosition(), size_t(uint32_t(count)) * std::max<size_t>(minElementSize, 1));
    return false;
}

size_t CachedReader::End()
{
    // Taken before unlocking, after which GetPosition would give 0.
    size_t position = GetPosition();
    if (m_Cacher != nullptr)
        OutOfBoundsError(position, 0);
    UnlockBlock();
    return position;
}

uint8_t* CachedReader::FetchResourceImageData(size_t offset, size_t size)
{
    ResourceImage* image = m_ActiveResourceImage;
    // Comparing size with what is left after offset keeps offset + size from wrapping: in a
    // 100-byte image, offset 90 with size 20 fails because 20 exceeds 10.
    if (image == nullptr || image->GetData() == nullptr || offset > image->GetSize() || size > image->GetSize() - offset)
    {
        std::string path = m_Cacher != nullptr ? m_Cacher->GetPathName() : std::string();
        ErrorString("Resource image for '" + path + "' couldn't be loaded!");
        return nullptr;
    }
    return image->GetData() + offset;
}

void CachedReader::GetStreamingInfo(size_t offset, size_t size, StreamingInfo* info) const
{
    info->offset = uint32_t(offset);
    info->size = uint32_t(size);
    info->path = m_ActiveResourceImage != nullptr ? m_ActiveResourceImage->GetPath() : std::string();
}
