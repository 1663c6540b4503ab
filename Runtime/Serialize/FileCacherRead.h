// Block sources of the cached reader: FileCacherRead keeps a bounded set of blocks of one
// open file and evicts the least recently locked unlocked block; MemoryCacherReadBlocks reads
// memory that is already cut into equal blocks.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Serialize/CacheReaderBase.h"

class SerializeFile;

class FileCacherRead : public CacheReaderBase
{
public:
    struct CacheBlock
    {
        uint8_t* data = nullptr;
        int block = 0;
        int lockCount = 0;
        uint32_t lastLockStamp = 0;
    };

    // Opens the file for reading; when that fails it logs and the object is still made (its
    // blocks then hold zero bytes).
    FileCacherRead(const std::string& pathName, size_t cacheSize, size_t cacheCount);
    ~FileCacherRead() override;
    FileCacherRead(const FileCacherRead&) = delete;
    FileCacherRead& operator=(const FileCacherRead&) = delete;

    void DirectRead(void* data, size_t position, size_t size) override;
    void LockCacheBlock(int block, unsigned char** startPos, unsigned char** endPos) override;
    void UnlockCacheBlock(int block) override;
    size_t GetCacheSize() const override { return m_CacheSize; }
    std::string GetPathName() const override { return m_Path; }
    size_t GetFileLength() const override { return m_FileSize; }

    // The system's errno when the file did not open, else 0.
    int GetOpenError() const;

    size_t GetHeldBlockCount() const { return m_Cache.size(); }
    bool IsBlockHeld(int block) const { return m_Cache.find(block) != m_Cache.end(); }

private:
    // Frees the least recently locked unlocked block; false when every block is locked.
    bool FreeSingleCache();
    size_t BlockLength(int block) const;

    typedef std::map<int, CacheBlock, std::less<int>, stl_allocator<std::pair<const int, CacheBlock>, kMemFileId> > CacheMap;
    CacheMap m_Cache;
    size_t m_CacheSize;
    size_t m_CacheCount;
    size_t m_FileSize;
    uint32_t m_LockCounter = 0;
    std::string m_Path;
    SerializeFile* m_File;
};

class MemoryCacherReadBlocks : public CacheReaderBase
{
public:
    MemoryCacherReadBlocks(uint8_t** blocks, size_t size, size_t cacheBlockSize)
        : m_Memory(blocks), m_FileLength(size), m_CacheBlockSize(cacheBlockSize) {}

    void DirectRead(void* data, size_t position, size_t size) override;
    void LockCacheBlock(int block, unsigned char** startPos, unsigned char** endPos) override;
    void UnlockCacheBlock(int) override {}
    size_t GetCacheSize() const override { return m_CacheBlockSize; }
    std::string GetPathName() const override { return "none"; }
    size_t GetFileLength() const override { return m_FileLength; }
    void* GetAddressOfMemory() override { return m_Memory[0]; }

private:
    uint8_t** m_Memory;
    size_t m_FileLength;
    size_t m_CacheBlockSize;
};
