#pragma once
// Small text toolkit: printf-style formatting, C-string comparison and number conversion,
// hexadecimal bytes, concatenation and the packed form of release version strings.

#include <cstdarg>
#include <cstddef>
#include <string>
#include "Runtime/Allocator/MemoryMacros.h"

enum { kFormatBufferSize = 10240 };

// Formats into a 10240-byte stack buffer; longer results are cut to 10239 characters.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string VFormat(const char* format, va_list args);
// vsnprintf into the caller's buffer; returns its result.
int VFormatBuffer(char* buffer, int size, const char* format, va_list args);
// Format, as a scratch string of label TempAlloc.
TempString FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

bool BeginsWith(const char* text, const char* prefix);
inline bool BeginsWith(const std::string& text, const char* prefix) { return BeginsWith(text.c_str(), prefix); }
// Byte-wise; the difference of the first differing bytes as signed chars, else 0.
int StrCmp(const char* a, const char* b);
// As StrCmp after folding only 'A'..'Z' to lower case.
int StrICmp(const char* a, const char* b);
inline int StrICmp(const std::string& a, const std::string& b) { return StrICmp(a.c_str(), b.c_str()); }
// Folds only 'A'..'Z' to lower case; every other byte stays.
void ToLowerInPlace(char* text, size_t length);
std::string ToLower(const std::string& text);

long StringToInt(const char* text);
inline long StringToInt(const std::string& text) { return StringToInt(text.c_str()); }
std::string IntToString(int n);
// Sign, digits and an optional fraction; no exponent. consumed (may be null) receives the
// number of characters read.
float SimpleStringToFloat(const char* text, int* consumed = nullptr);

// 2 * count hexadecimal characters (either case, not validated) into count bytes.
void HexStringToBytes(const char* text, size_t count, void* out);
// 2 * count lower-case hexadecimal characters, no terminating zero.
void BytesToHexString(const void* data, size_t count, char* out);
std::string BytesToHexString(const void* data, size_t count);

std::string Append(const char* a, const char* b);
std::string Append(const std::string& text, const char* b);

// Release strings such as "3.2.1f1" packed into nibbles: major (two digits), minor, patch,
// release type, three build digits.
unsigned int GetNumericVersion(const char* version);
inline unsigned int GetNumericVersion(const std::string& version) { return GetNumericVersion(version.c_str()); }
