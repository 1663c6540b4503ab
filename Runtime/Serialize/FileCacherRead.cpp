/*
 * Serves file blocks from a map keyed by block index, loading a block on its first lock and
 * counting locks so that a block in use is not evicted. Unlocked blocks stay in the map for reuse
 * until room is needed. The block limit is soft: when all held blocks are locked the map grows
 * past it, and later unlocks shrink it again. The memory source needs none of this, as it hands
 * out pointers into the blocks it was given.
 */
#include "Runtime/Serialize/FileCacherRead.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Serialize/Internal/SerializeFile.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

enum { kCacheBlockAlignment = 16 };

FileCacherRead::FileCacherRead(const std::string& pathName, size_t cacheSize, size_t cacheCount)
    : m_CacheSize(cacheSize), m_CacheCount(cacheCount)
{
    m_Path = SerializePathToAbsolutePath(pathName);
    m_FileSize = SerializeGetFileLength(m_Path);
    // The file object exists even when opening fails, so GetOpenError and later reads can still
    // use it.
    m_File = QUARN_NEW(SerializeFile, kMemFile)();
    if (!m_File->OpenForRead(m_Path))
        ErrorString(Format("Could not open file %s for read", m_Path.c_str()));
}

int FileCacherRead::GetOpenError() const
{
    return m_File->OpenError();
}

// Buffers are freed whatever their lock count, so pointers from LockCacheBlock must no longer be
// in use.
FileCacherRead::~FileCacherRead()
{
    for (CacheMap::iterator i = m_Cache.begin(); i != m_Cache.end(); ++i)
        QUARN_FREE(kMemFile, i->second.data);
    m_Cache.clear();
    QUARN_DELETE(m_File, kMemFile);
}

// A 1000-byte file in 256-byte blocks gives 232 for block 3, which starts at 768, and 0 for block
// 4. Testing start first keeps the subtraction from wrapping.
size_t FileCacherRead::BlockLength(int block) const
{
    size_t start = size_t(block) * m_CacheSize;
    return start < m_FileSize ? std::min(m_CacheSize, m_FileSize - start) : 0;
}

void FileCacherRead::DirectRead(void* data, size_t position, size_t size)
{
    // The range error is logged and the read still goes ahead, delivering the bytes that exist.
    if (position > m_FileSize || m_FileSize - position < size)
        ErrorString("m_FileSize - position < size");
    size_t got = m_File->Read(position, data, size);
    // Whatever the file could not give reads as zeroes.
    if (got < size)
        std::memset(static_cast<uint8_t*>(data) + got, 0, size - got);
}

void FileCacherRead::LockCacheBlock(int block, unsigned char** startPos, unsigned char** endPos)
{
    CacheMap::iterator found = m_Cache.find(block);
    if (found == m_Cache.end())
    {
        // Room is made before the new block is inserted; if everything is locked nothing is freed
        // and the block is added anyway.
        if (m_Cache.size() >= m_CacheCount)
            FreeSingleCache();
        CacheBlock record;
        record.data = static_cast<uint8_t*>(QUARN_MALLOC_ALIGNED(kMemFile, m_CacheSize, kCacheBlockAlignment));
        record.block = block;
        size_t length = BlockLength(block);
        size_t got = length != 0 ? m_File->Read(size_t(block) * m_CacheSize, record.data, length) : 0;
        // Clears the buffer behind the bytes read, so a short last block or a failed read leaves
        // no uninitialised memory.
        std::memset(record.data + got, 0, m_CacheSize - got);
        found = m_Cache.insert(std::make_pair(block, record)).first;
    }
    CacheBlock& cached = found->second;
    cached.lastLockStamp = ++m_LockCounter;
    cached.lockCount++;
    *startPos = cached.data;
    *endPos = cached.data + BlockLength(block);
}

void FileCacherRead::UnlockCacheBlock(int block)
{
    CacheMap::iterator found = m_Cache.find(block);
    AssertMsg(found != m_Cache.end() && found->second.lockCount > 0, "FileCacherRead: block %d of '%s' unlocked but not locked", block, m_Path.c_str());
    if (found == m_Cache.end())
        return;
    found->second.lockCount--;
    // With a limit of 2 and blocks 0, 1 and 2 locked, unlocking block 1 frees it; within the limit
    // it would stay cached.
    if (found->second.lockCount == 0 && m_Cache.size() > m_CacheCount)
        FreeSingleCache();
}

bool FileCacherRead::FreeSingleCache()
{
    CacheMap::iterator victim = m_Cache.end();
    // The map walks in block order, so on equal stamps the lowest block index wins.
    for (CacheMap::iterator i = m_Cache.begin(); i != m_Cache.end(); ++i)
    {
        // A locked block is passed over because a reader still holds pointers into its buffer.
        if (i->second.lockCount != 0)
            continue;
        if (victim == m_Cache.end() || i->second.lastLockStamp < victim->second.lastLockStamp)
            victim = i;
    }
    if (victim == m_Cache.end())
        return false;
    QUARN_FREE(kMemFile, victim->second.data);
    m_Cache.erase(victim);
    return true;
}

void MemoryCacherReadBlocks::DirectRead(void* data, size_t position, size_t size)
{
    // Neighbouring blocks need not be adjacent in memory, so a range cannot be copied in one
    // piece.
    ReadFileCache(*this, data, position, size);
}

void MemoryCacherReadBlocks::LockCacheBlock(int block, unsigned char** startPos, unsigned char** endPos)
{
    size_t start = size_t(block) * m_CacheBlockSize;
    if (block < 0 || start >= m_FileLength)
    {
        // Past the end there is no block to point into.
        *startPos = *endPos = nullptr;
        return;
    }
    *startPos = m_Memory[block];
    *endPos = *startPos + std::min(m_CacheBlockSize, m_FileLength - start);
}
