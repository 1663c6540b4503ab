#pragma once

// Stored bytes of single objects: what an object writes, and expected bytes built by hand,
// little-endian, the way the transfer functions lay values out (to compare, or to read back with
// ReadObjectFromVector).

#include <cstdint>
#include <string>

#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/dynamic_array.h"

// The object's stored bytes (references as instance ids).
inline dynamic_array<uint8_t> WrittenBytes(Object& object)
{
    dynamic_array<uint8_t> bytes(kMemSerialization);
    WriteObjectToVector(object, &bytes);
    return bytes;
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
