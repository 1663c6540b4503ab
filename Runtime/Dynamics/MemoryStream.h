#pragma once

// The kit's stream over memory, for cooking: stores append at the written end and grow the buffer
// by at least 4096 bytes; reads go from the read position and never past the bytes written (what
// cannot be read is zero and the position stays).

#include <cstdint>

#include "Platform/PhysicsKit/PhysicsKit.h"

class MemoryStream : public PhysicsKit::Stream
{
public:
    // With data: reads the caller's size bytes (not owned, all counted as written); without:
    // allocates size bytes of its own.
    MemoryStream(unsigned char* data, unsigned int size);
    ~MemoryStream() override;
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    uint8_t readByte() const override;
    uint16_t readWord() const override;
    uint32_t readDword() const override;
    float readFloat() const override;
    double readDouble() const override;
    void readBuffer(void* buffer, uint32_t size) const override;
    PhysicsKit::Stream& storeByte(uint8_t value) override;
    PhysicsKit::Stream& storeWord(uint16_t value) override;
    PhysicsKit::Stream& storeDword(uint32_t value) override;
    PhysicsKit::Stream& storeFloat(float value) override;
    PhysicsKit::Stream& storeDouble(double value) override;
    PhysicsKit::Stream& storeBuffer(const void* buffer, uint32_t size) override;

    const unsigned char* GetData() const { return m_Data; }
    uint32_t GetReadPosition() const { return m_ReadPosition; }
    uint32_t GetWrittenSize() const { return m_WrittenSize; }
    uint32_t GetCapacity() const { return m_Capacity; }
    // Starts reading from the beginning again.
    void Rewind() const { m_ReadPosition = 0; }
    // False once a store could not be kept (the buffer could not grow).
    bool IsValid() const { return m_Valid; }

private:
    bool m_OwnsBuffer;
    mutable uint32_t m_ReadPosition;
    uint32_t m_WrittenSize;
    uint32_t m_Capacity;
    unsigned char* m_Data;
    bool m_Valid;
};
