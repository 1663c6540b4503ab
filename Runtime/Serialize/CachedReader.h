// Reads a byte range of a block source while keeping exactly one block locked. Reads served
// from that block are an inline compare and copy; crossing a block, moving the cursor and
// ending the pass go out of line, where bounds are checked. The first bounds violation is
// reported once (the file is corrupted); from then on every read yields zero bytes and the
// cursor no longer moves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Serialize/ResourceImage.h"

class CacheReaderBase;

class CachedReader
{
public:
    CachedReader() = default;
    CachedReader(const CachedReader&) = delete;
    CachedReader& operator=(const CachedReader&) = delete;
    // Does nothing: the owner must call End().
    ~CachedReader() = default;

    // Attaches to [position, position + readSize) of the source and positions the cursor at its start.
    void InitRead(CacheReaderBase& cacher, size_t position, size_t readSize);
    void InitResourceImages(const ResourceImageGroup& group) { m_ResourceImageGroup = group; }

    template<class T>
    void Read(T& data)
    {
        if (m_CacheEnd - m_CachePosition >= ptrdiff_t(sizeof(T)))
        {
            std::memcpy(&data, m_CachePosition, sizeof(T));
            m_CachePosition += sizeof(T);
        }
        else
            UpdateReadCache(&data, sizeof(T));
    }

    void Read(void* data, size_t size)
    {
        if (m_CacheEnd - m_CachePosition >= ptrdiff_t(size))
        {
            if (size != 0)
                std::memcpy(data, m_CachePosition, size);
            m_CachePosition += size;
        }
        else
            ReadSlow(data, size);
    }

    // Reads only when all `size` bytes (at least 8) lie in the locked block, exactly as Read would
    // serve them inline; otherwise reads nothing and answers false. The copy is in 8-byte words,
    // the last one overlapping, so short runs of a size known only at run time need no call.
    bool ReadFromBlock(void* data, size_t size)
    {
        if (size < 8 || m_CacheEnd - m_CachePosition < ptrdiff_t(size))
            return false;
        uint8_t* out = static_cast<uint8_t*>(data);
        uint64_t word;
        for (size_t done = 0; done + 8 < size; done += 8)
        {
            std::memcpy(&word, m_CachePosition + done, 8);
            std::memcpy(out + done, &word, 8);
        }
        std::memcpy(&word, m_CachePosition + size - 8, 8);
        std::memcpy(out + size - 8, &word, 8);
        m_CachePosition += size;
        return true;
    }
    // ReadFromBlock followed by Align4Read.
    bool ReadFromBlockAndAlign4(void* data, size_t size)
    {
        if (!ReadFromBlock(data, size))
            return false;
        m_CachePosition = m_CacheStart + ((size_t(m_CachePosition - m_CacheStart) + 3) & ~size_t(3));
        return true;
    }

    void Skip(int size);
    void Align4Read();
    void SetPosition(size_t position);
    size_t GetPosition() const
    {
        return m_Block < 0 ? 0 : size_t(m_Block) * m_CacheSize + size_t(m_CachePosition - m_CacheStart);
    }

    // The slow path of a read of at most one block size.
    void UpdateReadCache(void* data, size_t size);

    // Checks a stored element count before anything is allocated for it: the count must be
    // non-negative and count * minElementSize bytes must fit before the end of the range.
    // A refused count is reported like any other out-of-range read.
    bool CheckStoredCount(int32_t count, size_t minElementSize);

    // Unlocks the block and returns the absolute position reached; reports when it lies outside the range.
    size_t End();

    bool IsOutOfBounds() const { return m_OutOfBoundsRead; }
    size_t GetMinimumPosition() const { return m_MinimumPosition; }
    size_t GetMaximumPosition() const { return m_MaximumPosition; }
    CacheReaderBase* GetCacher() const { return m_Cacher; }

    // The resource-image request of the class being read.
    void SetActiveResourceImage(ResourceImageKind kind) { m_ActiveResourceImage = m_ResourceImageGroup.resourceImages[kind]; }
    void ClearActiveResourceImage() { m_ActiveResourceImage = nullptr; }
    ResourceImage* GetActiveResourceImage() const { return m_ActiveResourceImage; }
    // The address of [offset, offset + size) of the active image; null (with an error) when there
    // is no active image or the range does not lie inside it.
    uint8_t* FetchResourceImageData(size_t offset, size_t size);
    void GetStreamingInfo(size_t offset, size_t size, StreamingInfo* info) const;

private:
    void ReadSlow(void* data, size_t size);
    void OutOfBoundsError(size_t position, size_t size);
    void LockBlock(int block);
    void UnlockBlock();

    uint8_t* m_CachePosition = nullptr;
    uint8_t* m_CacheStart = nullptr;
    uint8_t* m_CacheEnd = nullptr;
    CacheReaderBase* m_Cacher = nullptr;
    int m_Block = -1;
    size_t m_CacheSize = 0;
    size_t m_MinimumPosition = 0;
    size_t m_MaximumPosition = 0;
    bool m_OutOfBoundsRead = false;
    ResourceImage* m_ActiveResourceImage = nullptr;
    ResourceImageGroup m_ResourceImageGroup;
};
