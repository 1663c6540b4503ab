/*
 * Converts text between UTF-8 and UTF-16. For UTF-8 input, Utf16LengthOfUtf8 first measures and
 * Utf8ToUtf16 then writes; both step through the bytes with Decode, so they agree on the number of
 * units even for invalid input. AppendUtf16AsUtf8 goes the other way and adds to a string the
 * caller owns.
 */
#include "Platform/Oxbind/Internal/Unicode.h"

#include <cstdint>

namespace Oxbind::Internal
{
namespace
{
// Decodes one code point at `p`; returns the bytes used (U+FFFD for an invalid sequence, one byte).
size_t Decode(const unsigned char* p, size_t available, uint32_t& codePoint)
{
    unsigned char b = p[0];
    if (b < 0x80)
    {
        codePoint = b;
        return 1;
    }
    size_t length;
    // The smallest code point that needs this length. It exposes overlong forms: C0 AF decodes to
    // 0x2F, below 0x80, and is refused.
    uint32_t minimum;
    if ((b & 0xE0) == 0xC0)
    {
        length = 2;
        codePoint = b & 0x1F;
        minimum = 0x80;
    }
    else if ((b & 0xF0) == 0xE0)
    {
        length = 3;
        codePoint = b & 0x0F;
        minimum = 0x800;
    }
    else if ((b & 0xF8) == 0xF0)
    {
        length = 4;
        codePoint = b & 0x07;
        minimum = 0x10000;
    }
    else
    {
        // A continuation byte (80 to BF) or F8 and above cannot start a sequence.
        codePoint = 0xFFFD;
        return 1;
    }
    // Checked before the loop so that no byte past `available` is read.
    if (length > available)
    {
        codePoint = 0xFFFD;
        return 1;
    }
    for (size_t i = 1; i < length; ++i)
    {
        if ((p[i] & 0xC0) != 0x80)
        {
            codePoint = 0xFFFD;
            // Using up just one byte lets decoding resume at the next: C3 41 gives U+FFFD and then
            // "A".
            return 1;
        }
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        codePoint = (codePoint << 6) | (p[i] & 0x3F);
    }
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
    {
        codePoint = 0xFFFD;
        return 1;
    }
    return length;
}
} // namespace

// Code points from 0x10000 up count as two units, a surrogate pair.
size_t Utf16LengthOfUtf8(const char* utf8, size_t byteCount)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8);
    size_t units = 0;
    for (size_t i = 0; i < byteCount;)
    {
        uint32_t cp;
        i += Decode(p + i, byteCount - i, cp);
        units += cp >= 0x10000 ? 2 : 1;
    }
    return units;
}

// Writes no terminator and checks no bound: `out` needs room for the count Utf16LengthOfUtf8 gives
// for the same bytes.
void Utf8ToUtf16(const char* utf8, size_t byteCount, char16_t* out)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8);
    for (size_t i = 0; i < byteCount;)
    {
        uint32_t cp;
        i += Decode(p + i, byteCount - i, cp);
        if (cp >= 0x10000)
        {
            // The remaining 20 bits are split in two halves of ten. U+1F600 leaves 0xF600, which
            // gives D83D and DE00.
            cp -= 0x10000;
            *out++ = static_cast<char16_t>(0xD800 + (cp >> 10));
            *out++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        }
        else
            *out++ = static_cast<char16_t>(cp);
    }
}

void AppendUtf16AsUtf8(const char16_t* units, size_t count, std::string& out)
{
    // A lower bound, as a unit yields at least one byte; other text than ASCII may grow the string
    // further.
    out.reserve(out.size() + count);
    for (size_t i = 0; i < count; ++i)
    {
        uint32_t cp = units[i];
        // The `i + 1 < count` test keeps a high surrogate at the very end from reading beyond the
        // input.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF)
        {
            // Reverses the split: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra
            // step of `i` skips the low half.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        }
        if (cp < 0x80)
            out += static_cast<char>(cp);
        else if (cp < 0x800)
        {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
        else if (cp < 0x10000)
        {
            // The lead byte holds the top four bits and two more bytes hold six each: 0x20AC
            // becomes E2 82 AC.
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
        else
        {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
}
} // namespace Oxbind::Internal
