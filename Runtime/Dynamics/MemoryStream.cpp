/*
 * Keeps raw bytes in one buffer that serves both as the target of the kit's stores and as the
 * source of its reads. The typed calls go through storeBuffer or readBuffer, which copy bytes in
 * the machine's own order with no conversion or padding. Reads and stores have separate positions,
 * so a stream just filled can be read from its start without a rewind.
 */
#include "Runtime/Dynamics/MemoryStream.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
const uint32_t kGrowth = 4096;

// The value starts as zero because readBuffer leaves it untouched when too few bytes remain. With
// 2 bytes left, readDword gives 0 and a following readWord still gets those 2 bytes.
template<class T>
T ReadValue(const MemoryStream& stream)
{
    T value{};
    stream.readBuffer(&value, sizeof(value));
    return value;
}
} // namespace

MemoryStream::MemoryStream(unsigned char* data, unsigned int size)
    : m_OwnsBuffer(data == nullptr), m_ReadPosition(0), m_WrittenSize(0), m_Capacity(size), m_Data(data), m_Valid(true)
{
    if (data != nullptr)
        m_WrittenSize = size;
    else if (size > 0)
        m_Data = static_cast<unsigned char*>(QUARN_MALLOC_ALIGNED(kMemFile, size, 16));
}

MemoryStream::~MemoryStream()
{
    if (m_OwnsBuffer && m_Data != nullptr)
        QUARN_FREE(kMemFile, m_Data);
}

uint8_t MemoryStream::readByte() const
{
    return ReadValue<uint8_t>(*this);
}
uint16_t MemoryStream::readWord() const
{
    return ReadValue<uint16_t>(*this);
}
uint32_t MemoryStream::readDword() const
{
    return ReadValue<uint32_t>(*this);
}
float MemoryStream::readFloat() const
{
    return ReadValue<float>(*this);
}
double MemoryStream::readDouble() const
{
    return ReadValue<double>(*this);
}

void MemoryStream::readBuffer(void* buffer, uint32_t size) const
{
    // Bounded by what was written: the rest of the buffer was never filled.
    if (size > m_WrittenSize - m_ReadPosition)
        return;
    std::memcpy(buffer, m_Data + m_ReadPosition, size);
    m_ReadPosition += size;
}

PhysicsKit::Stream& MemoryStream::storeByte(uint8_t value)
{
    return storeBuffer(&value, sizeof(value));
}
PhysicsKit::Stream& MemoryStream::storeWord(uint16_t value)
{
    return storeBuffer(&value, sizeof(value));
}
PhysicsKit::Stream& MemoryStream::storeDword(uint32_t value)
{
    return storeBuffer(&value, sizeof(value));
}
PhysicsKit::Stream& MemoryStream::storeFloat(float value)
{
    return storeBuffer(&value, sizeof(value));
}
PhysicsKit::Stream& MemoryStream::storeDouble(double value)
{
    return storeBuffer(&value, sizeof(value));
}

PhysicsKit::Stream& MemoryStream::storeBuffer(const void* buffer, uint32_t size)
{
    // Growth starts already when the store would exactly fill the buffer. A stream over the
    // caller's data is full from the start, so its first store moves to an owned copy and leaves
    // the caller's bytes unchanged.
    if (m_WrittenSize + uint64_t(size) >= m_Capacity)
    {
        // From capacity 0, a 4-byte store gives 4096 bytes and a 5000-byte store gives 10000. The
        // sum is 64-bit so that passing the 32-bit limit is seen instead of wrapping.
        const uint64_t increment = size <= kGrowth ? kGrowth : 2 * uint64_t(size);
        const uint64_t capacity = m_Capacity + increment;
        if (capacity > 0xFFFFFFFFu)
        {
            // The store is dropped whole and the flag is never set back, so checking IsValid once
            // after the last store is enough.
            m_Valid = false;
            return *this;
        }
        unsigned char* data = static_cast<unsigned char*>(QUARN_MALLOC_ALIGNED(kMemFile, size_t(capacity), 16));
        if (m_WrittenSize > 0)
            std::memcpy(data, m_Data, m_WrittenSize);
        if (m_OwnsBuffer && m_Data != nullptr)
            QUARN_FREE(kMemFile, m_Data);
        m_Data = data;
        m_OwnsBuffer = true;
        m_Capacity = uint32_t(capacity);
    }
    if (size > 0)
        std::memcpy(m_Data + m_WrittenSize, buffer, size);
    m_WrittenSize += size;
    return *this;
}
