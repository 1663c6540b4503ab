// In-memory block sources and sinks with a chosen block size for the serialization tests. Every
// block is its own heap allocation of exactly its length, so a read or write past a block end is
// caught by the address sanitizer. The source records what the reader asks of it.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Serialize/CacheReaderBase.h"

// Serves a fixed byte vector as separate blocks and keeps a record of locks, unlocks and direct
// reads for the tests to inspect.
class TestBlockReader : public CacheReaderBase
{
public:
    // Copies the bytes, so the caller's vector may go away. The last block can be shorter: 20
    // bytes in blocks of 8 give 8, 8 and 4. blockSize must not be 0, or the loop would not
    // advance.
    TestBlockReader(const std::vector<uint8_t>& bytes, size_t blockSize, std::string path = "TestStream")
        : m_Length(bytes.size()), m_BlockSize(blockSize), m_Path(std::move(path))
    {
        for (size_t start = 0; start < bytes.size(); start += blockSize)
        {
            size_t length = std::min(blockSize, bytes.size() - start);
            m_Blocks.emplace_back(new uint8_t[length]);
            std::memcpy(m_Blocks.back().get(), bytes.data() + start, length);
        }
    }

    // Works across block borders: position 6 and size 4 with blocks of 8 take the last two bytes
    // of block 0 and the first two of block 1. The range must lie within the data.
    void DirectRead(void* data, size_t position, size_t size) override
    {
        directReads.push_back(std::make_pair(position, size));
        uint8_t* out = static_cast<uint8_t*>(data);
        for (size_t i = 0; i < size; i++)
            out[i] = m_Blocks[(position + i) / m_BlockSize][(position + i) % m_BlockSize];
    }
    void LockCacheBlock(int block, unsigned char** start, unsigned char** end) override
    {
        locks.push_back(block);
        lockedNow.insert(block);
        size_t offset = size_t(block) * m_BlockSize;
        // A block at or past the end yields null pointers, as block 2 does for 16 bytes in blocks
        // of 8. It was still recorded as locked above, so it needs its unlock too.
        if (offset >= m_Length)
        {
            *start = *end = nullptr;
            return;
        }
        *start = m_Blocks[block].get();
        *end = *start + std::min(m_BlockSize, m_Length - offset);
    }
    void UnlockCacheBlock(int block) override
    {
        unlocks.push_back(block);
        lockedNow.erase(block);
    }
    size_t GetCacheSize() const override { return m_BlockSize; }
    std::string GetPathName() const override { return m_Path; }
    size_t GetFileLength() const override { return m_Length; }

    std::vector<int> locks;
    std::vector<int> unlocks;
    std::multiset<int> lockedNow;
    std::vector<std::pair<size_t, size_t> > directReads;

private:
    std::vector<std::unique_ptr<uint8_t[]> > m_Blocks;
    size_t m_Length;
    size_t m_BlockSize;
    std::string m_Path;
};

// Collects written blocks, created on demand, and joins them into bytes on completion.
class TestBlockWriter : public CacheWriterBase
{
public:
    explicit TestBlockWriter(size_t blockSize) : m_BlockSize(blockSize) {}

    // The given size cuts off the unused tail: 20 bytes in blocks of 8 copy 8, 8 and 4.
    bool CompleteWriting(size_t size) override
    {
        bytes.assign(size, 0);
        for (size_t i = 0; i < m_Blocks.size() && i * m_BlockSize < size; i++)
            std::memcpy(bytes.data() + i * m_BlockSize, m_Blocks[i].get(), std::min(m_BlockSize, size - i * m_BlockSize));
        completed = true;
        return true;
    }
    void LockCacheBlock(int block, unsigned char** start, unsigned char** end) override
    {
        // Growing the vector moves the owning pointers, not the blocks, so addresses handed out
        // earlier stay valid.
        while (m_Blocks.size() <= size_t(block))
        {
            m_Blocks.emplace_back(new uint8_t[m_BlockSize]);
            // The non-zero fill exposes skipped bytes: padding the writer fails to write appears
            // as 0xCD, not as the expected 0.
            std::memset(m_Blocks.back().get(), 0xCD, m_BlockSize);
        }
        lockedNow.insert(block);
        *start = m_Blocks[block].get();
        *end = *start + m_BlockSize;
    }
    void UnlockCacheBlock(int block) override { lockedNow.erase(block); }
    size_t GetCacheSize() const override { return m_BlockSize; }
    std::string GetPathName() const override { return "TestSink"; }
    // Counts whole blocks, so it can exceed the number of bytes written.
    size_t GetFileLength() const override { return m_Blocks.size() * m_BlockSize; }

    std::vector<uint8_t> bytes;
    std::multiset<int> lockedNow;
    bool completed = false;

private:
    std::vector<std::unique_ptr<uint8_t[]> > m_Blocks;
    size_t m_BlockSize;
};
