/*
 * Generates random 128-bit identifiers and writes them as hexadecimal text. Init draws 16 bytes
 * from a replaceable source, stamps the UUID bits and packs them into four words. The text form
 * then walks those words nibble by nibble.
 */
#include "Runtime/Utilities/QuarnGUID.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <sys/random.h>

namespace
{
void SystemRandomBytes(unsigned char bytes[16])
{
    size_t filled = 0;
    // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop
    // continues from where it stopped.
    while (filled < 16)
    {
        ssize_t got = getrandom(bytes + filled, 16 - filled, 0);
        if (got < 0)
        {
            if (errno == EINTR)
                continue;
            break;
        }
        filled += size_t(got);
    }
}

std::atomic<UUIDByteSource> s_ByteSource{SystemRandomBytes};
}

UUIDByteSource SetUUIDByteSource(UUIDByteSource source)
{
    // Returns the previous source so a caller can put it back; null selects the system one.
    return s_ByteSource.exchange(source ? source : SystemRandomBytes);
}

void QuarnGUID::Init()
{
    unsigned char bytes[16] = {};
    s_ByteSource.load()(bytes);
    // RFC 4122 random UUID: version 4, variant 10.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    // Keeps the low six bits: 0xFF becomes 0xBF.
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    for (int i = 0; i < 4; ++i)
        data[i] = unsigned(bytes[4 * i]) | unsigned(bytes[4 * i + 1]) << 8 | unsigned(bytes[4 * i + 2]) << 16 |
                  unsigned(bytes[4 * i + 3]) << 24;
}

void GUIDToString(const QuarnGUID& guid, char* out)
{
    static const char kDigits[] = "0123456789abcdef";
    for (int word = 0; word < 4; ++word)
    {
        unsigned value = guid.data[word];
        // Lowest nibble first, so the word 0x12345678 is written as "87654321".
        for (int nibble = 0; nibble < 8; ++nibble)
            out[word * 8 + nibble] = kDigits[(value >> (4 * nibble)) & 0xF];
    }
}

std::string GUIDToString(const QuarnGUID& guid)
{
    std::string text(kGUIDStringLength, '0');
    GUIDToString(guid, &text[0]);
    return text;
}
