/*
 * Supplies the base classes' fallback answers and a read that spans cache blocks, locking one
 * block at a time.
 */
#include "Runtime/Serialize/CacheReaderBase.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Utilities/LogAssert.h"

void* CacheReaderBase::GetAddressOfMemory()
{
    ErrorString("GetAddressOfMemory called on CacheReaderBase which does not support it");
    return nullptr;
}

bool CacheWriterBase::WriteHeaderAndCloseFile(void*, size_t, size_t)
{
    return false;
}

void* CacheWriterBase::GetAddressOfMemory()
{
    ErrorString("GetAddressOfMemory called on CacheWriterBase which does not support it");
    return nullptr;
}

void ReadFileCache(CacheReaderBase& cacher, void* data, size_t position, size_t size)
{
    // Without this exit, size - 1 below would wrap at position 0.
    if (size == 0)
        return;
    size_t cacheSize = cacher.GetCacheSize();
    uint8_t* out = static_cast<uint8_t*>(data);
    // With 100-byte blocks, reading 100 bytes at 250 visits blocks 2 and 3 and copies 50 bytes
    // from each.
    int first = int(position / cacheSize);
    int last = int((position + size - 1) / cacheSize);
    for (int block = first; block <= last; block++)
    {
        unsigned char* start;
        unsigned char* end;
        cacher.LockCacheBlock(block, &start, &end);
        size_t blockStart = size_t(block) * cacheSize;
        size_t from = std::max(position, blockStart);
        // The end comes from the locked range, so a block shorter than the cache size yields only
        // the bytes it holds.
        size_t to = std::min(position + size, blockStart + size_t(end - start));
        if (to > from)
            std::memcpy(out + (from - position), start + (from - blockStart), to - from);
        cacher.UnlockCacheBlock(block);
    }
}
