/*
 * Both CRC32 overloads run one crc32 accumulator over their input and return its checksum.
 */
#include "Runtime/kinetra/CRC32.h"

#include <cstring>

namespace kinetra
{
void crc32::Feed(const char* text)
{
    Feed(text, std::strlen(text));
}

uint32_t CRC32(const char* text)
{
    // strlen needs a real text, so null returns early.
    if (!text)
        return 0;
    crc32 hash;
    hash.Feed(text);
    return hash.Checksum();
}

uint32_t CRC32(const void* data, size_t size)
{
    crc32 hash;
    hash.Feed(data, size);
    return hash.Checksum();
}
} // namespace kinetra
