// Block sources and sinks under the cached reader and writer. Block i covers the bytes
// [i * block size, min((i + 1) * block size, length)) of the source.
#pragma once

#include <cstddef>
#include <string>

class CacheReaderBase
{
public:
    virtual ~CacheReaderBase() = default;
    // Copies size bytes at position into the buffer, bypassing the block cache.
    virtual void DirectRead(void* data, size_t position, size_t size) = 0;
    // Makes block i available; it stays valid until unlocked.
    virtual void LockCacheBlock(int block, unsigned char** startPos, unsigned char** endPos) = 0;
    virtual void UnlockCacheBlock(int block) = 0;
    virtual size_t GetCacheSize() const = 0;
    virtual std::string GetPathName() const = 0;
    virtual size_t GetFileLength() const = 0;
    // Only sources over one contiguous memory area support this; the others log and return null.
    virtual void* GetAddressOfMemory();
};

class CacheWriterBase
{
public:
    virtual ~CacheWriterBase() = default;
    virtual bool CompleteWriting(size_t size) = 0;
    virtual bool WriteHeaderAndCloseFile(void* header, size_t position, size_t size);
    virtual void LockCacheBlock(int block, unsigned char** startPos, unsigned char** endPos) = 0;
    virtual void UnlockCacheBlock(int block) = 0;
    virtual size_t GetCacheSize() const = 0;
    virtual std::string GetPathName() const = 0;
    virtual size_t GetFileLength() const = 0;
    virtual void* GetAddressOfMemory();
};

// Copies [position, position + size) out of a source block by block.
void ReadFileCache(CacheReaderBase& cacher, void* data, size_t position, size_t size);
