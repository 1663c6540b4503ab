#pragma once
// Conversion between UTF-8 and UTF-16 (well-formed UTF-8 as the Unicode standard defines it).

#include <cstddef>
#include <string>

typedef unsigned char UTF8;
typedef unsigned short UTF16;

enum ConversionFlags
{
    strictConversion = 0,
    lenientConversion = 1,
};

enum ConversionResult
{
    conversionOK = 0,
    sourceExhausted = 1, // the input ends inside a multi-byte sequence
    targetExhausted = 2, // no room for the next character
    sourceIllegal = 3,
};

// source and target advance past what was converted; the result says why conversion stopped.
ConversionResult ConvertUTF8toUTF16(const UTF8*& source, const UTF8* sourceEnd, UTF16*& target,
                                    UTF16* targetEnd, ConversionFlags flags);
ConversionResult ConvertUTF16toUTF8(const UTF16*& source, const UTF16* sourceEnd, UTF8*& target,
                                    UTF8* targetEnd, ConversionFlags flags);

// Lenient conversions of whole texts. out holds length units (UTF-8 to UTF-16) or 4 * length
// bytes (UTF-16 to UTF-8). Illegal input: false with outLength 0. An incomplete sequence at
// the end is dropped; one whose bytes are already ill-formed is illegal.
bool ConvertUTF8toUTF16(const char* utf8, int length, UTF16* out, int& outLength);
bool ConvertUTF16toUTF8(const UTF16* utf16, int length, char* out, int& outLength);

// Into a growable array of 16-bit units (dynamic_array, std::vector): sized to the byte count
// first, then to the number of units written.
template<class UnitArray>
bool ConvertUTF8toUTF16(const std::string& utf8, UnitArray& out)
{
    // dynamic_array sizes without initialising; std::vector has only resize.
    auto setSize = [&out](size_t size) {
        if constexpr (requires { out.resize_uninitialized(size); })
            out.resize_uninitialized(size);
        else
            out.resize(size);
    };
    setSize(utf8.size());
    int written = 0;
    bool ok = ConvertUTF8toUTF16(utf8.data(), int(utf8.size()), out.data(), written);
    setSize(size_t(written));
    return ok;
}
