/*
 * Packs floats, unsigned integers and unit quaternions into a continuous bit stream and restores
 * them. A Pack method sizes and zero-fills m_Data, then pushes integer codes through a BitWriter;
 * the matching Unpack method reads them back in the same order through a BitReader. Neither helper
 * checks bounds, so IsConsistent has to pass before a reader is created. Floats and quaternion
 * components share Quantise, which maps 0..1 to a code.
 */
#include "Runtime/Math/PackedBitVector.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Math/Quaternion.h"

namespace
{
// 2^bits − 1 for bits 0..32, in 64 bits so that 32 bits do not overflow.
uint64_t MaxValue(int bits)
{
    return (uint64_t(1) << bits) - 1;
}

uint64_t ByteCount(uint64_t items, int bits)
{
    // Rounds up to whole bytes: three 10-bit items are 30 bits, so (30 + 7) / 8 = 4. The 64-bit
    // product cannot overflow for a 32-bit item count and 32 bits.
    return (items * uint64_t(bits) + 7) / 8;
}

bool DataMatches(uint32_t items, int bits, size_t bytes)
{
    // The width is tested too because m_BitSize is a byte that can hold up to 255, and MaxValue
    // must not shift by 64 or more.
    return bits <= 32 && ByteCount(items, bits) == bytes;
}

// Values least significant bit first, each starting where the previous ended.
class BitWriter
{
public:
    explicit BitWriter(uint8_t* data) : m_Data(data) {}
    void Write(uint64_t value, int bits)
    {
        for (int written = 0; written < bits;)
        {
            const int room = 8 - m_Bit;
            const int take = bits - written < room ? bits - written : room;
            // Bits are ORed in, so the target bytes must be zero beforehand. After a 3-bit value,
            // a 10-bit one puts its low 5 bits into bits 3 to 7 of the first byte and its high 5
            // bits into bits 0 to 4 of the next.
            m_Data[m_Byte] |= uint8_t(((value >> written) & ((1u << take) - 1)) << m_Bit);
            written += take;
            m_Bit += take;
            if (m_Bit == 8)
                m_Bit = 0, ++m_Byte;
        }
    }

private:
    uint8_t* m_Data;
    size_t m_Byte = 0;
    int m_Bit = 0;
};

class BitReader
{
public:
    // Can start in the middle of a byte: item 3 of a 10-bit stream begins at bit 30, which is byte
    // 3, bit 6.
    BitReader(const uint8_t* data, uint64_t firstBit) : m_Data(data), m_Byte(size_t(firstBit / 8)), m_Bit(int(firstBit % 8)) {}
    // Mirrors BitWriter::Write. The caller must know that the bits exist; a width of 0 touches no
    // data and gives 0.
    uint32_t Read(int bits)
    {
        uint64_t value = 0;
        for (int read = 0; read < bits;)
        {
            const int room = 8 - m_Bit;
            const int take = bits - read < room ? bits - read : room;
            value |= uint64_t((m_Data[m_Byte] >> m_Bit) & ((1u << take) - 1)) << read;
            read += take;
            m_Bit += take;
            if (m_Bit == 8)
                m_Bit = 0, ++m_Byte;
        }
        return uint32_t(value);
    }

private:
    const uint8_t* m_Data;
    size_t m_Byte;
    int m_Bit;
};

// NaN clamps to 0.
float Clamp01(float x)
{
    return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f;
}

// Truncates instead of rounding: 0.5 in 10 bits is 511.5 and is stored as 511. Above 24 bits
// float(maxValue) rounds up to 2^bits, so a unit of 1 in 32 bits gives 2^32; the 64-bit q can hold
// that, and the last line caps it at maxValue.
uint32_t Quantise(float unit, int bits)
{
    const uint64_t maxValue = MaxValue(bits);
    const uint64_t q = uint64_t(float(maxValue) * Clamp01(unit));
    return uint32_t(q < maxValue ? q : maxValue);
}
} // namespace

// ---- Floats ------------------------------------------------------------------------------------

void PackedFloatVector::PackFloats(const float* data, int itemCountInChunk, int chunkStride, int chunkCount, int bitSize,
                                   bool adjustBitSize)
{
    float minimum = std::numeric_limits<float>::infinity();
    float maximum = -std::numeric_limits<float>::infinity();
    for (int chunk = 0; chunk < chunkCount; ++chunk)
    {
        const float* values = reinterpret_cast<const float*>(reinterpret_cast<const uint8_t*>(data) + size_t(chunk) * size_t(chunkStride));
        for (int i = 0; i < itemCountInChunk; ++i)
        {
            // Both comparisons are false for NaN, so a NaN does not affect the range; it is stored
            // as code 0.
            minimum = values[i] < minimum ? values[i] : minimum;
            maximum = values[i] > maximum ? values[i] : maximum;
        }
    }
    m_Range = maximum - minimum;
    m_Start = minimum;

    if (adjustBitSize && m_Range > 0.0f && std::isfinite(m_Range))
    {
        // Here bitSize is the precision for a range of 1, and the range's power of two is added so
        // that the step size stays about the same: 10 bits become 10 + 3 = 13 for a range of 6,
        // and 10 − 3 = 7 for a range of 0.1.
        bitSize += int(std::ceil(std::log2(double(m_Range))));
        // A tiny range would leave no bits at all: keep one.
        bitSize = bitSize < 1 ? 1 : bitSize;
    }
    bitSize = bitSize < 0 ? 0 : (bitSize > 32 ? 32 : bitSize);

    m_NumItems = uint32_t(itemCountInChunk) * uint32_t(chunkCount);
    m_BitSize = uint8_t(bitSize);
    m_Data.clear();
    m_Data.resize_initialized(size_t(ByteCount(m_NumItems, bitSize)), 0);
    // With zero bits only m_Start is kept, and UnpackFloats returns it for every item.
    if (bitSize == 0)
        return;

    // If all values are equal, scale is infinite and 0 · infinity is NaN, which Clamp01 turns into
    // code 0. UnpackFloats then divides 0 by an infinite scale and gets exactly m_Start.
    const float scale = 1.0f / m_Range;
    BitWriter writer(m_Data.data());
    for (int chunk = 0; chunk < chunkCount; ++chunk)
    {
        const float* values = reinterpret_cast<const float*>(reinterpret_cast<const uint8_t*>(data) + size_t(chunk) * size_t(chunkStride));
        for (int i = 0; i < itemCountInChunk; ++i)
            writer.Write(Quantise((values[i] - m_Start) * scale, bitSize), bitSize);
    }
}

bool PackedFloatVector::IsConsistent() const
{
    return DataMatches(m_NumItems, m_BitSize, m_Data.size());
}

bool PackedFloatVector::UnpackFloats(float* data, int itemCountInChunk, int chunkStride, int firstItem, int chunkCount) const
{
    if (!IsConsistent() || itemCountInChunk <= 0 || firstItem < 0)
        return false;
    // Only whole chunks count: 10 items in chunks of 3 give 3 chunks.
    if (chunkCount == -1)
        chunkCount = int(m_NumItems / uint32_t(itemCountInChunk));
    // Computed in 64 bits so that a huge chunk count cannot wrap around and pass the test.
    if (chunkCount < 0 || uint64_t(firstItem) + uint64_t(chunkCount) * uint64_t(itemCountInChunk) > m_NumItems)
        return false;

    const int bits = m_BitSize;
    // Codes per unit of value. 8 bits over a range of 2 give 127.5, so with m_Start = −1 code 255
    // decodes to 1 and code 127 to about −0.004.
    const float scale = (1.0f / m_Range) * float(MaxValue(bits));
    BitReader reader(m_Data.data(), uint64_t(firstItem) * uint64_t(bits));
    for (int chunk = 0; chunk < chunkCount; ++chunk)
    {
        float* values = reinterpret_cast<float*>(reinterpret_cast<uint8_t*>(data) + size_t(chunk) * size_t(chunkStride));
        for (int i = 0; i < itemCountInChunk; ++i)
            values[i] = bits == 0 ? m_Start : float(reader.Read(bits)) / scale + m_Start;
    }
    return true;
}

// ---- Integers ----------------------------------------------------------------------------------

template<class T>
void PackedIntVector::PackInts(const T* data, int count)
{
    uint32_t maximum = 0;
    for (int i = 0; i < count; ++i)
        maximum = uint32_t(data[i]) > maximum ? uint32_t(data[i]) : maximum;
    // The largest value sets the width for all: 300 needs 9 bits, so five items take 45 bits, or 6
    // bytes. If every value is 0 the width is 0, no bytes are stored, and UnpackInts still yields
    // zeros.
    const int bits = std::bit_width(maximum);
    m_NumItems = uint32_t(count < 0 ? 0 : count);
    m_BitSize = uint8_t(bits);
    m_Data.clear();
    m_Data.resize_initialized(size_t(ByteCount(m_NumItems, bits)), 0);
    BitWriter writer(m_Data.data());
    for (int i = 0; i < count; ++i)
        writer.Write(uint32_t(data[i]), bits);
}

bool PackedIntVector::IsConsistent() const
{
    return DataMatches(m_NumItems, m_BitSize, m_Data.size());
}

template<class T>
bool PackedIntVector::UnpackInts(T* data) const
{
    if (!IsConsistent())
        return false;
    BitReader reader(m_Data.data(), 0);
    // data must have room for m_NumItems values. A T narrower than the stored width keeps only the
    // low bits.
    for (uint32_t i = 0; i < m_NumItems; ++i)
        data[i] = T(reader.Read(m_BitSize));
    return true;
}

// The template bodies are visible only in this source file, so an element type used elsewhere
// needs its instantiation here.
template void PackedIntVector::PackInts<uint16_t>(const uint16_t*, int);
template void PackedIntVector::PackInts<uint32_t>(const uint32_t*, int);
template bool PackedIntVector::UnpackInts<uint16_t>(uint16_t*) const;
template bool PackedIntVector::UnpackInts<uint32_t>(uint32_t*) const;

// ---- Quaternions -------------------------------------------------------------------------------

void PackedQuatVector::PackQuats(const Quaternionf* data, int count)
{
    m_NumItems = uint32_t(count < 0 ? 0 : count);
    m_Data.clear();
    m_Data.resize_initialized(size_t(m_NumItems) * 4, 0);
    BitWriter writer(m_Data.data());
    for (int q = 0; q < count; ++q)
    {
        const Quaternionf& value = data[q];
        int largest = 0;
        for (int i = 1; i < 4; ++i)
            if (std::fabs(value[i]) > std::fabs(value[largest]))
                largest = i;
        // The largest component is not stored, as the unit length gives its magnitude; its index
        // and sign are enough. 3 + 9 + 10 + 10 = 32 bits, so each quaternion fills exactly four
        // bytes. The identity writes code 3, then 255 for x and 511 for y and z.
        writer.Write(uint32_t(largest) | (value[largest] < 0.0f ? 4u : 0u), 3);
        for (int i = 0; i < 4; ++i)
        {
            if (i == largest)
                continue;
            // The component cyclically after the largest gets the 9-bit field. UnpackQuats must
            // follow the same rule, or the fields behind it are misread.
            const int bits = i == (largest + 1) % 4 ? 9 : 10;
            writer.Write(Quantise((value[i] + 1.0f) * 0.5f, bits), bits);
        }
    }
}

bool PackedQuatVector::IsConsistent() const
{
    return m_Data.size() == size_t(m_NumItems) * 4;
}

bool PackedQuatVector::UnpackQuats(Quaternionf* data) const
{
    if (!IsConsistent())
        return false;
    BitReader reader(m_Data.data(), 0);
    for (uint32_t q = 0; q < m_NumItems; ++q)
    {
        const uint32_t code = reader.Read(3);
        const int largest = int(code & 3);
        Quaternionf value;
        float sumOfSquares = 0.0f;
        for (int i = 0; i < 4; ++i)
        {
            if (i == largest)
                continue;
            const int bits = i == (largest + 1) % 4 ? 9 : 10;
            // Undoes the mapping of −1..1 to 0..maxValue. A packed 0 does not return exactly: code
            // 511 in 10 bits gives 511 / 511.5 − 1, about −0.001.
            value[i] = float(double(reader.Read(bits)) / (double(MaxValue(bits)) * 0.5) - 1.0);
            sumOfSquares += value[i] * value[i];
        }
        // Damaged data may leave no room for the fourth component: it becomes 0, never NaN.
        const float rest = 1.0f - sumOfSquares;
        value[largest] = std::sqrt(rest > 0.0f ? rest : 0.0f);
        if (code & 4)
            value[largest] = -value[largest];
        data[q] = value;
    }
    return true;
}
