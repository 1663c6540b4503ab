/*
 * Builds, copies, borrows and compares counted UTF-16 text. Release and CopyUnits share the
 * ownership work: owned storage is freed, borrowed characters are merely let go. Replacing the
 * content means releasing first, then filling the empty object.
 */
#include "Runtime/IMGUI/TextUtil.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"

UTF16String::UTF16String(const char* utf8)
{
    const int bytes = utf8 != nullptr ? int(std::strlen(utf8)) : 0;
    if (bytes == 0)
        return;
    // At most one code unit per byte.
    text = static_cast<UTF16*>(QUARN_MALLOC_ALIGNED(kMemUTF16String, size_t(bytes) * sizeof(UTF16), 16));
    // Set before the conversion so that Release frees the buffer if decoding fails or yields
    // nothing.
    owns = true;
    if (!ConvertUTF8toUTF16(utf8, bytes, text, length) || length == 0)
        Release();
}

UTF16String::UTF16String(const UTF16* units, int count)
{
    CopyUnits(units, count);
}

UTF16String::UTF16String(const UTF16String& other)
{
    CopyUnits(other.text, other.length);
}

UTF16String::~UTF16String()
{
    Release();
}

void UTF16String::Release()
{
    if (owns)
        QUARN_FREE(kMemUTF16String, text);
    text = nullptr;
    length = 0;
    owns = false;
}

// Expects an empty object: it overwrites the pointer without freeing, and null or non-positive
// input leaves the fields as they were.
void UTF16String::CopyUnits(const UTF16* units, int count)
{
    if (units == nullptr || count <= 0)
        return;
    text = static_cast<UTF16*>(QUARN_MALLOC_ALIGNED(kMemUTF16String, size_t(count) * sizeof(UTF16), 16));
    std::memcpy(text, units, size_t(count) * sizeof(UTF16));
    length = count;
    owns = true;
}

void UTF16String::CopyString(const UTF16String& other)
{
    if (&other == this)
        return;
    Release();
    CopyUnits(other.text, other.length);
}

void UTF16String::BorrowString(ScriptingString* string)
{
    Release();
    const int count = string != nullptr ? scripting_string_length(string) : 0;
    if (count <= 0)
        return;
    text = const_cast<UTF16*>(scripting_string_chars(string));
    length = count;
}

bool UTF16String::operator==(const UTF16String& other) const
{
    // Ownership plays no part, so a borrowed text equals its owned copy; the zero test keeps null
    // pointers out of memcmp.
    return length == other.length && (length == 0 || std::memcmp(text, other.text, size_t(length) * sizeof(UTF16)) == 0);
}
