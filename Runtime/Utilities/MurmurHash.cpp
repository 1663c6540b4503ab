/*
 * Computes 32-bit and 64-bit MurmurHash values of a byte range, for hashing and not for
 * cryptography. Both functions mix whole words first, then the leftover bytes, then scramble the
 * result. The same bytes, length and seed give the same value, so changing a constant, shift or
 * step order changes the hashes.
 */
#include "Runtime/Utilities/MurmurHash.h"

#include <cstring>

namespace
{
// x86_64 is little-endian, so a copy of the bytes is the little-endian word.
uint32_t ReadWord32(const unsigned char* p)
{
    // Copying through memcpy allows keys at any alignment.
    uint32_t word;
    memcpy(&word, p, sizeof(word));
    return word;
}

uint64_t ReadWord64(const unsigned char* p)
{
    uint64_t word;
    memcpy(&word, p, sizeof(word));
    return word;
}

const uint32_t kMurmur2M = 0x5bd1e995;
const int kMurmur2R = 24;

void Mix2A(uint32_t& h, uint32_t k)
{
    k *= kMurmur2M;
    k ^= k >> kMurmur2R;
    k *= kMurmur2M;
    h *= kMurmur2M;
    h ^= k;
}
} // namespace

uint32_t MurmurHash2A(const void* key, int length, uint32_t seed)
{
    const unsigned char* data = static_cast<const unsigned char*>(key);
    // Kept because the loop counts length down, and the full length is mixed in at the end.
    const uint32_t totalLength = uint32_t(length);
    uint32_t h = seed;
    while (length >= 4)
    {
        Mix2A(h, ReadWord32(data));
        data += 4;
        length -= 4;
    }
    uint32_t tail = 0;
    switch (length)
    {
        // After 7 bytes, data points at byte 4, so bytes 4, 5 and 6 land in bits 0, 8 and 16. With
        // no bytes left, tail stays 0 and is still mixed in.
        case 3: tail ^= uint32_t(data[2]) << 16; [[fallthrough]];
        case 2: tail ^= uint32_t(data[1]) << 8; [[fallthrough]];
        case 1: tail ^= data[0];
    }
    Mix2A(h, tail);
    Mix2A(h, totalLength);
    h ^= h >> 13;
    h *= kMurmur2M;
    h ^= h >> 15;
    return h;
}

uint64_t MurmurHash64A(const void* key, int length, uint64_t seed)
{
    const uint64_t m = 0xc6a4a7935bd1e995ull;
    const int r = 47;
    const unsigned char* data = static_cast<const unsigned char*>(key);
    // Widened before multiplying, so the product is not cut to 32 bits.
    uint64_t h = seed ^ (uint64_t(length) * m);
    for (int blocks = length / 8; blocks > 0; --blocks, data += 8)
    {
        uint64_t k = ReadWord64(data);
        k *= m;
        k ^= k >> r;
        k *= m;
        h ^= k;
        h *= m;
    }
    // The cases fall through to the single multiplication in case 1; a length divisible by 8 skips
    // it. For 11 bytes, one block is followed by bytes 8 to 10.
    switch (length & 7)
    {
        case 7: h ^= uint64_t(data[6]) << 48; [[fallthrough]];
        case 6: h ^= uint64_t(data[5]) << 40; [[fallthrough]];
        case 5: h ^= uint64_t(data[4]) << 32; [[fallthrough]];
        case 4: h ^= uint64_t(data[3]) << 24; [[fallthrough]];
        case 3: h ^= uint64_t(data[2]) << 16; [[fallthrough]];
        case 2: h ^= uint64_t(data[1]) << 8; [[fallthrough]];
        case 1:
            h ^= uint64_t(data[0]);
            h *= m;
    }
    h ^= h >> r;
    h *= m;
    h ^= h >> r;
    return h;
}
