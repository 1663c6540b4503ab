#pragma once
// The public-domain MurmurHash functions used for hashing keys: MurmurHash2A (32-bit,
// incremental-friendly variant) and MurmurHash64A (64-bit, for 64-bit machines). Both read
// their input as little-endian words, whatever its alignment.

#include <cstdint>

uint32_t MurmurHash2A(const void* key, int length, uint32_t seed);
uint64_t MurmurHash64A(const void* key, int length, uint64_t seed);
