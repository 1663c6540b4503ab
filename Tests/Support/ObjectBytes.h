#pragma once

// One object's stored bytes in memory, for tests of a class's serialized form: write an object with
// StreamedBinaryWrite, read bytes into an object with StreamedBinaryRead (references as instance
// ids), and build expected bytes by hand, little-endian.

#include <cstdint>
#include <cstring>
#include <string>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/MemoryCache.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Utilities/dynamic_array.h"

inline dynamic_array<uint8_t> WriteObjectBytes(Object& object)
{
    dynamic_array<uint8_t> bytes(kMemSerialization);
    MemoryCacheWriter sink(bytes);
    StreamedBinaryWrite<false> write;
    CachedWriter& writer = write.Init(0, BuildTargetSelection());
    writer.InitWrite(sink);
    object.VirtualRedirectTransfer(write);
    writer.CompleteWriting();
    return bytes;
}

// Answers the number of bytes the object read.
inline size_t ReadObjectBytes(Object& object, const dynamic_array<uint8_t>& bytes)
{
    MemoryCacheReader source(bytes);
    StreamedBinaryRead<false> read;
    CachedReader& reader = read.Init(0);
    reader.InitRead(source, 0, bytes.size());
    object.VirtualRedirectTransfer(read);
    return reader.End();
}

// Appends stored values the way the transfer functions lay them out.
class StoredBytes
{
public:
    StoredBytes& Int32(int32_t value) { return Raw(&value, sizeof(value)); }
    StoredBytes& UInt32(uint32_t value) { return Raw(&value, sizeof(value)); }
    StoredBytes& Int16(int16_t value) { return Raw(&value, sizeof(value)); }
    StoredBytes& Byte(uint8_t value) { return Raw(&value, sizeof(value)); }
    StoredBytes& Float(float value) { return Raw(&value, sizeof(value)); }
    // Length, characters, then alignment.
    StoredBytes& String(const std::string& text)
    {
        Int32(int32_t(text.size()));
        Raw(text.data(), text.size());
        return Align();
    }
    StoredBytes& Align()
    {
        while (m_Bytes.size() % 4 != 0)
            m_Bytes.push_back(0);
        return *this;
    }
    const dynamic_array<uint8_t>& Bytes() const { return m_Bytes; }

private:
    StoredBytes& Raw(const void* data, size_t size)
    {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < size; ++i)
            m_Bytes.push_back(p[i]);
        return *this;
    }

    dynamic_array<uint8_t> m_Bytes{kMemSerialization};
};
