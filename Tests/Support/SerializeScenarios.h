// The small-object scenario shared by the serialization tests and benchmarks: objects of a few
// ints, a string and a vector of floats, written back to back with StreamedBinaryWrite, and a
// hand-written memcpy reader of the same bytes to compare against.
#pragma once

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Runtime/Serialize/CacheReaderBase.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"

struct SmallObject
{
    static const char* GetTypeString() { return "SmallObject"; }
    static constexpr bool kMightContainPPtr = false;

    int32_t id = 0;
    int32_t layer = 0;
    uint32_t flags = 0;
    std::string name;
    std::vector<float> weights;

    template<class T> void Transfer(T& transfer)
    {
        transfer.Transfer(id, "m_ID");
        transfer.Transfer(layer, "m_Layer");
        transfer.Transfer(flags, "m_Flags");
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(weights, "m_Weights");
    }
    bool operator==(const SmallObject&) const = default;
};

// Objects with names of 4 to 19 characters and 0 to 7 weights, from a fixed seed.
inline std::vector<SmallObject> MakeSmallObjects(size_t count)
{
    std::mt19937 random(1234);
    std::vector<SmallObject> objects(count);
    for (size_t i = 0; i < count; i++)
    {
        SmallObject& o = objects[i];
        o.id = int32_t(i);
        o.layer = int32_t(random() % 32);
        o.flags = uint32_t(random());
        o.name.assign(4 + random() % 16, char('a' + i % 26));
        o.weights.resize(random() % 8);
        for (float& w : o.weights)
            w = float(random() % 1000) / 8.0f;
    }
    return objects;
}

// A memory sink that appends blocks to one contiguous array.
class ContiguousMemoryWriter : public CacheWriterBase
{
public:
    explicit ContiguousMemoryWriter(size_t blockSize) : m_BlockSize(blockSize) {}
    bool CompleteWriting(size_t size) override
    {
        bytes.resize(size);
        return true;
    }
    void LockCacheBlock(int block, unsigned char** start, unsigned char** end) override
    {
        size_t offset = size_t(block) * m_BlockSize;
        if (bytes.size() < offset + m_BlockSize)
            bytes.resize(offset + m_BlockSize);
        *start = bytes.data() + offset;
        *end = *start + m_BlockSize;
    }
    void UnlockCacheBlock(int) override {}
    size_t GetCacheSize() const override { return m_BlockSize; }
    std::string GetPathName() const override { return "MemoryStream"; }
    size_t GetFileLength() const override { return bytes.size(); }

    std::vector<uint8_t> bytes;

private:
    size_t m_BlockSize;
};

// Writes the objects back to back; offsets[i] is where object i starts, offsets[count] the end.
inline std::vector<uint8_t> WriteSmallObjects(std::vector<SmallObject>& objects, std::vector<size_t>* offsets)
{
    ContiguousMemoryWriter sink(256);
    StreamedBinaryWrite<false> writer;
    CachedWriter& cache = writer.Init(0, BuildTargetSelection());
    cache.InitWrite(sink);
    for (SmallObject& o : objects)
    {
        if (offsets != nullptr)
            offsets->push_back(cache.GetPosition());
        writer.Transfer(o, "Base");
    }
    if (offsets != nullptr)
        offsets->push_back(cache.GetPosition());
    cache.CompleteWriting();
    return sink.bytes;
}

// The comparison: the same bytes read with plain memcpy and no checks at all.
inline const uint8_t* HandReadSmallObject(const uint8_t* p, SmallObject& o)
{
    std::memcpy(&o.id, p, 4);
    std::memcpy(&o.layer, p + 4, 4);
    std::memcpy(&o.flags, p + 8, 4);
    int32_t length;
    std::memcpy(&length, p + 12, 4);
    p += 16;
    o.name.assign(reinterpret_cast<const char*>(p), size_t(length));
    p += (size_t(length) + 3) & ~size_t(3);
    int32_t count;
    std::memcpy(&count, p, 4);
    p += 4;
    o.weights.resize(size_t(count));
    if (count != 0)
        std::memcpy(o.weights.data(), p, size_t(count) * 4);
    return p + size_t(count) * 4;
}
