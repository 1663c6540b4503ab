#include "Runtime/Serialize/MemoryCache.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Utilities/LogAssert.h"

MemoryCacheReader::~MemoryCacheReader()
{
    AssertMsg(m_LockCount == 0, "MemoryCacheReader destroyed with %d blocks locked", m_LockCount);
}

void MemoryCacheReader::LockCacheBlock(int block, unsigned char** startPos, unsigned char** endPos)
{
    size_t offset = size_t(block) * kMemoryCacheBlockSize;
    if (offset < m_Data.size())
    {
        *startPos = const_cast<uint8_t*>(m_Data.data()) + offset;
        *endPos = *startPos + std::min<size_t>(m_Data.size() - offset, kMemoryCacheBlockSize);
    }
    else
        *startPos = *endPos = nullptr;
    m_LockCount++;
}

void MemoryCacheReader::DirectRead(void* data, size_t position, size_t size)
{
    AssertMsg(position <= m_Data.size() && size <= m_Data.size() - position, "MemoryCacheReader::DirectRead of %zu bytes at %zu beyond %zu", size, position, m_Data.size());
    if (position <= m_Data.size() && size <= m_Data.size() - position && size != 0)
        std::memcpy(data, m_Data.data() + position, size);
}

MemoryCacheWriter::~MemoryCacheWriter()
{
    AssertMsg(m_LockCount == 0, "MemoryCacheWriter destroyed with %d blocks locked", m_LockCount);
}

void MemoryCacheWriter::LockCacheBlock(int block, unsigned char** startPos, unsigned char** endPos)
{
    size_t offset = size_t(block) * kMemoryCacheBlockSize;
    size_t size = std::max(m_Data.size(), offset + kMemoryCacheBlockSize);
    if (size > m_Data.capacity())
        m_Data.reserve(std::max(m_Data.capacity() * 2, size));
    m_Data.resize_uninitialized(size);
    *startPos = m_Data.data() + offset;
    *endPos = *startPos + kMemoryCacheBlockSize;
    m_LockCount++;
}

bool MemoryCacheWriter::CompleteWriting(size_t size)
{
    m_Data.resize_uninitialized(size);
    if (m_Data.owns_data() && m_Data.capacity() > size)
    {
        dynamic_array<uint8_t> trimmed(m_Data.get_memory_label());
        trimmed.reserve(size);
        trimmed.assign(m_Data.begin(), m_Data.end());
        m_Data.swap(trimmed);
    }
    return true;
}
