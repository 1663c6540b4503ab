#include <gtest/gtest.h>
#include <cstring>
#include "Runtime/Utilities/MurmurHash.h"

namespace
{
// The published verification of the hash test suite: hash the keys {}, {0}, {0, 1}, ... of
// lengths 0 to 255 with seeds 256 − length, hash the concatenated results with seed 0, and read
// the first four bytes of that as a little-endian word.
template<class Hash>
uint32_t Verification(int hashBytes, Hash hash)
{
    unsigned char key[256];
    unsigned char hashes[256 * 8];
    for (int i = 0; i < 256; ++i)
    {
        key[i] = static_cast<unsigned char>(i);
        hash(key, i, 256 - i, hashes + i * hashBytes);
    }
    unsigned char final[8];
    hash(hashes, 256 * hashBytes, 0, final);
    return uint32_t(final[0]) | uint32_t(final[1]) << 8 | uint32_t(final[2]) << 16 | uint32_t(final[3]) << 24;
}

TEST(MurmurHash, MatchesThePublishedVerificationValues)
{
    EXPECT_EQ(Verification(4, [](const void* key, int length, uint32_t seed, unsigned char* out) {
                  const uint32_t h = MurmurHash2A(key, length, seed);
                  memcpy(out, &h, 4);
              }),
              0x7FBD4396u);
    EXPECT_EQ(Verification(8, [](const void* key, int length, uint32_t seed, unsigned char* out) {
                  const uint64_t h = MurmurHash64A(key, length, seed);
                  memcpy(out, &h, 8);
              }),
              0x1F0D3804u);
}

TEST(MurmurHash, ReadsUnalignedInput)
{
    alignas(8) unsigned char aligned[24] = {};
    alignas(8) unsigned char shifted[24] = {};
    for (int i = 0; i < 20; ++i)
        aligned[i] = shifted[i + 3] = static_cast<unsigned char>(i * 37 + 1);
    EXPECT_EQ(MurmurHash64A(aligned, 20, 7), MurmurHash64A(shifted + 3, 20, 7));
    EXPECT_EQ(MurmurHash2A(aligned, 19, 7), MurmurHash2A(shifted + 3, 19, 7));
}
} // namespace
