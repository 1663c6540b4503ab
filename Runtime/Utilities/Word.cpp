/*
 * Text helpers built on plain C strings and byte loops. The formatting functions render through
 * vsnprintf, all but VFormatBuffer into a fixed stack buffer, while the case-insensitive
 * comparison and the lower-casing share one ASCII fold. The hexadecimal functions work on
 * caller-sized buffers. GetNumericVersion packs a release string so that comparing the unsigned
 * results orders releases from the major number down to the build.
 */
#include "Runtime/Utilities/Word.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

std::string Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string result = VFormat(format, args);
    va_end(args);
    return result;
}

// Consumes args: the caller may only pass it to va_end afterwards. A formatting error gives an
// empty string.
std::string VFormat(const char* format, va_list args)
{
    char buffer[kFormatBufferSize];
    int written = vsnprintf(buffer, sizeof(buffer), format, args);
    if (written < 0)
        return std::string();
    // vsnprintf returns the length the full text would have had, not what it stored. A result of
    // 12000 must therefore be cut to 10239, or the string would read past the buffer.
    return std::string(buffer, written < int(sizeof(buffer)) ? size_t(written) : sizeof(buffer) - 1);
}

int VFormatBuffer(char* buffer, int size, const char* format, va_list args)
{
    return vsnprintf(buffer, size_t(size), format, args);
}

TempString FormatString(const char* format, ...)
{
    char buffer[kFormatBufferSize];
    va_list args;
    va_start(args, format);
    int written = vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    if (written < 0)
        return TempString();
    return TempString(buffer, written < int(sizeof(buffer)) ? size_t(written) : sizeof(buffer) - 1);
}

bool BeginsWith(const char* text, const char* prefix)
{
    // A text shorter than the prefix differs at its terminating zero, so the comparison does not
    // run past it. An empty prefix matches every text.
    return strncmp(text, prefix, strlen(prefix)) == 0;
}

int StrCmp(const char* a, const char* b)
{
    // Testing the end of a is enough: if b ends first, its zero differs from *a and stops the
    // loop.
    while (*a != '\0' && *a == *b)
    {
        ++a;
        ++b;
    }
    // The signed view makes bytes from 0x80 up negative, so 0xC3 (-61) sorts before 'A' (65)
    // whatever the platform's plain char is.
    return int(static_cast<signed char>(*a)) - int(static_cast<signed char>(*b));
}

// The result is the lower-case form; bytes outside 'A' to 'Z' pass unchanged, independent of the
// locale.
static inline signed char FoldAsciiUpper(char c)
{
    if (c >= 'A' && c <= 'Z')
        c = char(c + ('a' - 'A'));
    return static_cast<signed char>(c);
}

int StrICmp(const char* a, const char* b)
{
    while (*a != '\0' && FoldAsciiUpper(*a) == FoldAsciiUpper(*b))
    {
        ++a;
        ++b;
    }
    return int(FoldAsciiUpper(*a)) - int(FoldAsciiUpper(*b));
}

void ToLowerInPlace(char* text, size_t length)
{
    for (size_t i = 0; i < length; ++i)
        text[i] = FoldAsciiUpper(text[i]);
}

std::string ToLower(const std::string& text)
{
    std::string result(text);
    ToLowerInPlace(result.data(), result.size());
    return result;
}

long StringToInt(const char* text)
{
    return atol(text);
}

std::string IntToString(int n)
{
    char buffer[255];
    snprintf(buffer, sizeof(buffer), "%i", n);
    return std::string(buffer);
}

// Skips no leading blanks and stops at the first character that does not fit. "-12.5e3" returns
// -12.5 with consumed 5; text without digits returns zero.
float SimpleStringToFloat(const char* text, int* consumed)
{
    const char* p = text;
    bool negative = false;
    if (*p == '+' || *p == '-')
    {
        negative = *p == '-';
        ++p;
    }
    double value = 0.0;
    while (*p >= '0' && *p <= '9')
    {
        value = value * 10.0 + double(*p - '0');
        ++p;
    }
    if (*p == '.')
    {
        ++p;
        double scale = 0.1;
        while (*p >= '0' && *p <= '9')
        {
            value += double(*p - '0') * scale;
            scale *= 0.1;
            ++p;
        }
    }
    if (consumed != nullptr)
        *consumed = int(p - text);
    return float(negative ? -value : value);
}

// The mask keeps the result for any other character within 0 to 15, so it cannot spill into the
// neighbouring digit's half of the byte.
static inline unsigned HexDigitValue(char c)
{
    if (c >= 'a' && c <= 'f')
        return unsigned(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return unsigned(c - 'A' + 10);
    return unsigned(c - '0') & 0xF;
}

// text must hold 2 * count characters, high digit first: "1a" becomes 0x1A.
void HexStringToBytes(const char* text, size_t count, void* out)
{
    unsigned char* bytes = static_cast<unsigned char*>(out);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<unsigned char>((HexDigitValue(text[2 * i]) << 4) | HexDigitValue(text[2 * i + 1]));
}

void BytesToHexString(const void* data, size_t count, char* out)
{
    static const char kDigits[] = "0123456789abcdef";
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < count; ++i)
    {
        out[2 * i] = kDigits[bytes[i] >> 4];
        out[2 * i + 1] = kDigits[bytes[i] & 0xF];
    }
}

std::string BytesToHexString(const void* data, size_t count)
{
    std::string result(count * 2, '\0');
    BytesToHexString(data, count, &result[0]);
    return result;
}

std::string Append(const char* a, const char* b)
{
    size_t lengthA = strlen(a);
    size_t lengthB = strlen(b);
    std::string result;
    result.reserve(lengthA + lengthB);
    result.append(a, lengthA);
    result.append(b, lengthB);
    return result;
}

std::string Append(const std::string& text, const char* b)
{
    size_t lengthB = strlen(b);
    std::string result;
    result.reserve(text.size() + lengthB);
    result.append(text);
    result.append(b, lengthB);
    return result;
}

// The codes rise in release order, d, a, b, then f or r, then p, so that packed versions compare
// correctly. Unknown letters give 0 and sort lowest.
static unsigned ReleaseTypeNibble(char c)
{
    switch (c)
    {
        case 'd': case 'D': return 2;
        case 'a': case 'A': return 4;
        case 'b': case 'B': return 6;
        case 'f': case 'F': case 'r': case 'R': return 8;
        case 'p': case 'P': return 10;
        default: return 0;
    }
}

// Taking the value modulo 10 keeps each field inside its four bits, even when a non-digit made the
// subtraction wrap.
static inline unsigned DigitNibble(unsigned value)
{
    return value % 10;
}

// "3.2.1f1" gives 0x03218001, and "10.4" gives 0x10408000 because the missing patch is 0 and the
// missing suffix counts as type 8. An empty string gives 0.
unsigned int GetNumericVersion(const char* version)
{
    const char* p = version;
    if (*p == '\0')
        return 0;

    // Characters are not checked: the arithmetic below is done modulo 2^32 and then per nibble.
    unsigned major = unsigned(p[0] - '0');
    ++p;
    if (*p >= '0' && *p <= '9')
    {
        major = major * 10 + unsigned(*p - '0');
        ++p;
    }
    unsigned minor = 0;
    unsigned patch = 0;
    // Minor and patch take one character each, and a dot counts only when something follows it.
    // What remains is read as the suffix.
    if (p[0] == '.' && p[1] != '\0')
    {
        minor = unsigned(p[1] - '0');
        p += 2;
        if (p[0] == '.' && p[1] != '\0')
        {
            patch = unsigned(p[1] - '0');
            p += 2;
        }
    }
    unsigned type = 8; // no suffix: a final release
    unsigned build = 0;
    if (*p != '\0')
    {
        type = ReleaseTypeNibble(*p);
        ++p;
        // Reads at most three build characters, matching the three nibbles reserved for them;
        // later text is ignored.
        for (int i = 0; i < 3 && *p != '\0'; ++i, ++p)
            build = build * 10 + unsigned(*p - '0');
    }
    return DigitNibble(major / 10) << 28 | DigitNibble(major) << 24 | DigitNibble(minor) << 20 |
           DigitNibble(patch) << 16 | type << 12 | DigitNibble(build / 100) << 8 | DigitNibble(build / 10) << 4 |
           DigitNibble(build);
}
