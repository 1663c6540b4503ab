/*
 * Converts between UTF-8 and UTF-16 one character at a time. The pointer-based functions work on
 * local cursors and store them back when they stop, so source and target end up just before the
 * first character that was not converted and the caller can resume there. The length-based
 * overloads run these converters in lenient mode over a whole text and reduce the result to
 * success and a count.
 */
#include "Runtime/Utilities/UTF8.h"

namespace
{
const unsigned kReplacementCharacter = 0xFFFD;
const unsigned kMaxCodePoint = 0x10FFFF;
const unsigned kSurrogateHighStart = 0xD800;
const unsigned kSurrogateHighEnd = 0xDBFF;
const unsigned kSurrogateLowStart = 0xDC00;
const unsigned kSurrogateLowEnd = 0xDFFF;

// Judges by the lead byte alone: 0xE2 gives 2. A stray continuation byte (0x80 to 0xBF) gives 0,
// and leads from 0xF8 up give 4 or 5; IsWellFormed refuses both kinds afterwards.
int TrailingBytesFor(UTF8 lead)
{
    if (lead < 0xC0)
        return 0;
    if (lead < 0xE0)
        return 1;
    if (lead < 0xF0)
        return 2;
    if (lead < 0xF8)
        return 3;
    if (lead < 0xFC)
        return 4;
    return 5;
}

// Reads length bytes from s, so the caller must first make sure that they all lie before the end
// of the input. length is at least 1.
bool IsWellFormed(const UTF8* s, int length)
{
    UTF8 lead = s[0];
    if (length > 4)
        return false;
    if (lead >= 0x80 && (lead < 0xC2 || lead > 0xF4))
        return false;
    for (int i = 1; i < length; ++i)
        if (s[i] < 0x80 || s[i] > 0xBF)
            return false;
    if (length >= 2)
    {
        // The second byte has a narrower range after four leads. 0xE0 and 0xF0 would otherwise
        // admit overlong forms of values below 0x800 and 0x10000, 0xED would admit surrogates, and
        // 0xF4 would admit values above 0x10FFFF.
        switch (lead)
        {
            case 0xE0: if (s[1] < 0xA0) return false; break;
            case 0xED: if (s[1] > 0x9F) return false; break;
            case 0xF0: if (s[1] < 0x90) return false; break;
            case 0xF4: if (s[1] > 0x8F) return false; break;
            default: break;
        }
    }
    return true;
}

// A lone surrogate falls into the three-byte range, which the lenient UTF-16 path relies on.
int UTF8LengthOf(unsigned codePoint)
{
    if (codePoint < 0x80)
        return 1;
    if (codePoint < 0x800)
        return 2;
    if (codePoint < 0x10000)
        return 3;
    return 4;
}
}

ConversionResult ConvertUTF8toUTF16(const UTF8*& source, const UTF8* sourceEnd, UTF16*& target,
                                    UTF16* targetEnd, ConversionFlags flags)
{
    ConversionResult result = conversionOK;
    const UTF8* s = source;
    UTF16* t = target;
    while (s < sourceEnd)
    {
        int trailing = TrailingBytesFor(*s);
        // This must come before IsWellFormed, which reads the trailing bytes. With E2 82 at the
        // end, 2 trailing bytes are wanted and 2 bytes remain including the lead, so the
        // conversion stops here.
        if (trailing >= sourceEnd - s)
        {
            // A sequence cut short by the end is left for more input, whatever its bytes.
            result = sourceExhausted;
            break;
        }
        if (!IsWellFormed(s, trailing + 1))
        {
            result = sourceIllegal;
            break;
        }

        // The shift leaves the payload bits of the lead: mask 0x1F, 0x0F or 0x07 for 1, 2 or 3
        // trailing bytes. E2 82 AC starts as 0x2, becomes 0x82 and ends as 0x20AC.
        unsigned codePoint = trailing == 0 ? *s : (*s & (0x7Fu >> (trailing + 1)));
        for (int i = 1; i <= trailing; ++i)
            codePoint = (codePoint << 6) | (s[i] & 0x3Fu);

        if (codePoint <= 0xFFFF)
        {
            if (t >= targetEnd)
            {
                result = targetExhausted;
                break;
            }
            if (codePoint >= kSurrogateHighStart && codePoint <= kSurrogateLowEnd)
            {
                if (flags == strictConversion)
                {
                    result = sourceIllegal;
                    break;
                }
                codePoint = kReplacementCharacter;
            }
            *t++ = UTF16(codePoint);
        }
        else if (codePoint > kMaxCodePoint)
        {
            if (flags == strictConversion)
            {
                result = sourceIllegal;
                break;
            }
            if (t >= targetEnd)
            {
                result = targetExhausted;
                break;
            }
            *t++ = UTF16(kReplacementCharacter);
        }
        else
        {
            // Both halves must fit, so a pair is never split across two target buffers.
            if (targetEnd - t < 2)
            {
                result = targetExhausted;
                break;
            }
            // U+1F600 leaves 0xF600 here. Its upper ten bits, 0x3D, give 0xD83D and its lower ten,
            // 0x200, give 0xDE00.
            codePoint -= 0x10000;
            *t++ = UTF16(kSurrogateHighStart + (codePoint >> 10));
            *t++ = UTF16(kSurrogateLowStart + (codePoint & 0x3FF));
        }
        // Reached only once the character is written; each break above leaves s on the first byte
        // of the character it stopped at.
        s += trailing + 1;
    }
    source = s;
    target = t;
    return result;
}

ConversionResult ConvertUTF16toUTF8(const UTF16*& source, const UTF16* sourceEnd, UTF8*& target,
                                    UTF8* targetEnd, ConversionFlags flags)
{
    ConversionResult result = conversionOK;
    const UTF16* s = source;
    UTF8* t = target;
    while (s < sourceEnd)
    {
        unsigned codePoint = *s;
        // Stays 1 for an unpaired surrogate in lenient mode, so the unit after it is examined on
        // its own in the next round. 0xD800 alone is written as ED A0 80.
        int units = 1;
        if (codePoint >= kSurrogateHighStart && codePoint <= kSurrogateHighEnd)
        {
            if (s + 1 < sourceEnd)
            {
                unsigned next = s[1];
                if (next >= kSurrogateLowStart && next <= kSurrogateLowEnd)
                {
                    // 0xD83D 0xDE00 gives 0xF400 + 0x200 + 0x10000 = 0x1F600.
                    codePoint = ((codePoint - kSurrogateHighStart) << 10) + (next - kSurrogateLowStart) + 0x10000;
                    units = 2;
                }
                else if (flags == strictConversion)
                {
                    result = sourceIllegal;
                    break;
                }
            }
            // A high surrogate that ends the input is written on its own in both modes.
        }
        else if (codePoint >= kSurrogateLowStart && codePoint <= kSurrogateLowEnd && flags == strictConversion)
        {
            result = sourceIllegal;
            break;
        }

        int length = UTF8LengthOf(codePoint);
        // Checked for the whole character before the first byte is stored, so the output never
        // ends in a partial sequence.
        if (targetEnd - t < length)
        {
            result = targetExhausted;
            break;
        }
        switch (length)
        {
            case 1:
                t[0] = UTF8(codePoint);
                break;
            case 2:
                t[0] = UTF8(0xC0 | (codePoint >> 6));
                t[1] = UTF8(0x80 | (codePoint & 0x3F));
                break;
            case 3:
                t[0] = UTF8(0xE0 | (codePoint >> 12));
                t[1] = UTF8(0x80 | ((codePoint >> 6) & 0x3F));
                t[2] = UTF8(0x80 | (codePoint & 0x3F));
                break;
            default:
                t[0] = UTF8(0xF0 | (codePoint >> 18));
                t[1] = UTF8(0x80 | ((codePoint >> 12) & 0x3F));
                t[2] = UTF8(0x80 | ((codePoint >> 6) & 0x3F));
                t[3] = UTF8(0x80 | (codePoint & 0x3F));
                break;
        }
        t += length;
        s += units;
    }
    source = s;
    target = t;
    return result;
}

// length units are enough: one to three bytes yield one unit, and four bytes yield two. On failure
// out may already hold converted units although outLength is 0.
bool ConvertUTF8toUTF16(const char* utf8, int length, UTF16* out, int& outLength)
{
    const UTF8* source = reinterpret_cast<const UTF8*>(utf8);
    UTF16* target = out;
    ConversionResult result = ConvertUTF8toUTF16(source, source + length, target, out + length, lenientConversion);
    // sourceExhausted still counts as success; outLength then covers the characters before the cut
    // sequence.
    if (result == sourceIllegal)
    {
        outLength = 0;
        return false;
    }
    outLength = int(target - out);
    return true;
}

bool ConvertUTF16toUTF8(const UTF16* utf16, int length, char* out, int& outLength)
{
    const UTF16* source = utf16;
    UTF8* begin = reinterpret_cast<UTF8*>(out);
    UTF8* target = begin;
    // Four bytes per unit is an upper bound: a single unit needs at most three, and a surrogate
    // pair needs four for its two units.
    ConversionResult result = ConvertUTF16toUTF8(source, source + length, target, begin + 4 * length, lenientConversion);
    if (result == sourceIllegal)
    {
        outLength = 0;
        return false;
    }
    outLength = int(target - begin);
    return true;
}
