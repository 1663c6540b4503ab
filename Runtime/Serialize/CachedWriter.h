// Writes a byte stream into a block sink while keeping one block locked; the mirror image of
// CachedReader. Values that fit in the locked block are an inline compare and copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

class CacheWriterBase;

class CachedWriter
{
public:
    CachedWriter() = default;
    CachedWriter(const CachedWriter&) = delete;
    CachedWriter& operator=(const CachedWriter&) = delete;

    void InitWrite(CacheWriterBase& cacher);

    template<class T>
    void Write(const T& data)
    {
        if (m_CacheEnd - m_CachePosition > ptrdiff_t(sizeof(T)))
        {
            std::memcpy(m_CachePosition, &data, sizeof(T));
            m_CachePosition += sizeof(T);
        }
        else
            UpdateWriteCache(&data, sizeof(T));
    }

    void Write(const void* data, size_t size)
    {
        if (m_CacheEnd - m_CachePosition > ptrdiff_t(size))
        {
            if (size != 0)
                std::memcpy(m_CachePosition, data, size);
            m_CachePosition += size;
        }
        else
            WriteSlow(data, size);
    }

    void Align4Write();
    size_t GetPosition() const
    {
        return m_Block < 0 ? 0 : size_t(m_Block) * m_CacheSize + size_t(m_CachePosition - m_CacheStart);
    }
    void SetPosition(size_t position);

    // Unlocks the current block and hands the final size to the sink.
    bool CompleteWriting();

    // The slow path of a write of at most one block size.
    void UpdateWriteCache(const void* data, size_t size);

    CacheWriterBase* GetCacheBase() const { return m_Cacher; }

private:
    void WriteSlow(const void* data, size_t size);

    uint8_t* m_CachePosition = nullptr;
    uint8_t* m_CacheStart = nullptr;
    uint8_t* m_CacheEnd = nullptr;
    int m_Block = -1;
    CacheWriterBase* m_Cacher = nullptr;
    size_t m_CacheSize = 0;
};
