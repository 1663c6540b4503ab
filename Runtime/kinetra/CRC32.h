#pragma once
// Names in the animation core (transform paths, muscles, parameters, reserved values) are 32-bit
// ids: the standard CRC-32 (reflected, polynomial 0x04C11DB7, as in IEEE 802.3 and zlib) of the
// name's UTF-8 bytes. crc32 is the running form, fed piece by piece as a path is walked.
#include <cstddef>
#include <cstdint>

namespace kinetra
{
namespace detail
{
struct CRC32Table
{
    uint32_t entries[256];
};

constexpr uint32_t ReflectBits(uint32_t value, int bits)
{
    uint32_t result = 0;
    for (int i = 0; i < bits; ++i)
        if (value & (1u << i))
            result |= 1u << (bits - 1 - i);
    return result;
}

// For each byte i: its bits fed from the most significant one into a 32-bit register, the register
// reflected and stored at the reflected byte.
template<uint32_t Polynomial>
constexpr CRC32Table BuildCRC32Table()
{
    CRC32Table table{};
    for (uint32_t i = 0; i < 256; ++i)
    {
        uint32_t r = 0;
        for (uint32_t bit = 0x80; bit != 0; bit >>= 1)
        {
            if (i & bit)
                r ^= 0x80000000u;
            r = (r & 0x80000000u) ? (r << 1) ^ Polynomial : r << 1;
        }
        table.entries[ReflectBits(i, 8)] = ReflectBits(r, 32);
    }
    return table;
}
} // namespace detail

// The byte-wise lookup table of the reflected CRC-32 with the given generator polynomial, built at
// compile time, so that no id can be computed before it exists.
template<uint32_t Polynomial>
struct crc32_table_t
{
    static constexpr detail::CRC32Table table = detail::BuildCRC32Table<Polynomial>();
    static constexpr bool isInitialized = true;
    // Start-up calls this before any id is computed; the table exists from the start, so it has
    // nothing left to do.
    static void init_table() {}
};

class crc32
{
public:
    typedef crc32_table_t<79764919> table_type; // 0x04C11DB7

    crc32() = default;

    void Feed(const void* data, size_t size)
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        uint32_t state = m_State;
        for (size_t i = 0; i < size; ++i)
            state = table_type::table.entries[(state ^ bytes[i]) & 0xFF] ^ (state >> 8);
        m_State = state;
    }
    // A zero-terminated text, without its terminator.
    void Feed(const char* text);

    // 0 while nothing has been fed.
    uint32_t Checksum() const { return ~m_State; }
    uint32_t GetState() const { return m_State; }

private:
    uint32_t m_State = 0xFFFFFFFFu;
};

// The id of a zero-terminated UTF-8 text; 0 for the empty text and for null.
uint32_t CRC32(const char* text);
uint32_t CRC32(const void* data, size_t size);
} // namespace kinetra
