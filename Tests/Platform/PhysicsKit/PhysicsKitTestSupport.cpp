#include "Tests/Platform/PhysicsKit/PhysicsKitTestSupport.h"

#include <cstdlib>
#include <cstring>

namespace
{
template<class T>
T ReadValue(const BytesStream& stream)
{
    T value{};
    stream.readBuffer(&value, sizeof(value));
    return value;
}
} // namespace

uint8_t BytesStream::readByte() const
{
    return ReadValue<uint8_t>(*this);
}
uint16_t BytesStream::readWord() const
{
    return ReadValue<uint16_t>(*this);
}
uint32_t BytesStream::readDword() const
{
    return ReadValue<uint32_t>(*this);
}
float BytesStream::readFloat() const
{
    return ReadValue<float>(*this);
}
double BytesStream::readDouble() const
{
    return ReadValue<double>(*this);
}

void BytesStream::readBuffer(void* buffer, uint32_t size) const
{
    if (size > bytes.size() - position)
        return;
    std::memcpy(buffer, bytes.data() + position, size);
    position += size;
}

PhysicsKit::Stream& BytesStream::storeBuffer(const void* buffer, uint32_t size)
{
    const uint8_t* b = static_cast<const uint8_t*>(buffer);
    bytes.insert(bytes.end(), b, b + size);
    return *this;
}

void* AlignedAllocator::malloc(size_t size)
{
    return std::aligned_alloc(16, (size + 15) & ~size_t(15));
}

void* AlignedAllocator::realloc(void* memory, size_t size)
{
    return std::realloc(memory, size);
}

void AlignedAllocator::free(void* memory)
{
    std::free(memory);
}
