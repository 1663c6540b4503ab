// UTF-8 <-> UTF-16 conversion for script strings.
#pragma once

#include <cstddef>
#include <string>

namespace Oxbind::Internal
{
// Number of UTF-16 units of a UTF-8 byte sequence; invalid sequences count as one U+FFFD each.
size_t Utf16LengthOfUtf8(const char* utf8, size_t byteCount);
// Writes the units (the count Utf16LengthOfUtf8 gives) to `out`.
void Utf8ToUtf16(const char* utf8, size_t byteCount, char16_t* out);
// A valid surrogate pair becomes one 4-byte sequence; a lone surrogate the 3-byte form of its value.
void AppendUtf16AsUtf8(const char16_t* units, size_t count, std::string& out);
} // namespace Oxbind::Internal
