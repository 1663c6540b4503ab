/*
 * Computes a table-driven CRC-32 and a SHA-1 text. A checksum starts with CRCBegin, passes through
 * CRCFeed once per piece in order, and is inverted once by CRCDone. With no data the result is 0.
 */
#include "PlatformDependent/CommonWebPlugin/Verification.h"

#include <cstdio>
#include <mutex>
#include <nettle/sha1.h>

namespace
{
unsigned int crc32_table[256];
std::once_flag s_TableOnce;

// Mirrors the lowest bits of a value: 0x06 over 8 bits becomes 0x60.
unsigned int Reflect(unsigned int value, int bits)
{
    unsigned int result = 0;
    for (int i = 0; i < bits; i++)
    {
        if (value & (1u << i))
            result |= 1u << (bits - 1 - i);
    }
    return result;
}

void BuildTable()
{
    const unsigned int polynomial = 0x04C11DB7u;
    for (unsigned int i = 0; i < 256; i++)
    {
        // Each entry is computed highest bit first and then mirrored, to suit the right-shifting
        // loop in CRCFeed. Entry 1 starts as 0x80000000 and ends as 0x77073096.
        unsigned int entry = Reflect(i, 8) << 24;
        for (int step = 0; step < 8; step++)
            entry = (entry << 1) ^ ((entry & 0x80000000u) ? polynomial : 0u);
        crc32_table[i] = Reflect(entry, 32);
    }
}
} // namespace

unsigned int CRCBegin()
{
    // Built before the first feed on any thread.
    std::call_once(s_TableOnce, BuildTable);
    return 0xFFFFFFFFu;
}

unsigned int CRCFeed(unsigned int crc, const unsigned char* data, unsigned long length)
{
    std::call_once(s_TableOnce, BuildTable);
    for (unsigned long i = 0; i < length; i++)
        crc = crc32_table[(crc & 0xFF) ^ data[i]] ^ (crc >> 8);
    return crc;
}

unsigned int CRCDone(unsigned int crc)
{
    return ~crc;
}

std::string GenerateHash(const unsigned char* data, unsigned long length)
{
    sha1_ctx context;
    sha1_init(&context);
    sha1_update(&context, length, data);
    unsigned char digest[SHA1_DIGEST_SIZE];
    sha1_digest(&context, SHA1_DIGEST_SIZE, digest);
    std::string text;
    // Two digits and the terminator; a byte of 10 gives "0a".
    char pair[3];
    for (unsigned char byte : digest)
    {
        snprintf(pair, sizeof(pair), "%02x", byte);
        text += pair;
    }
    return text;
}
