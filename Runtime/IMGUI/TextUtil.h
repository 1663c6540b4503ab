#pragma once
// The text buffer of layout: a counted array of UTF-16 code units (not terminated) that either owns
// its storage or borrows a script string's characters.

#include "Runtime/Scripting/Backend/ScriptingTypes.h"
#include "Runtime/Utilities/UTF8.h"

struct UTF16String
{
    UTF16* text = nullptr;
    int length = 0;
    bool owns = false;

    UTF16String() = default;
    // Decoded from UTF-8 into a buffer of its own; null, empty or ill-formed input gives the empty string.
    explicit UTF16String(const char* utf8);
    // An owned copy of count units.
    UTF16String(const UTF16* units, int count);
    UTF16String(const UTF16String& other);
    UTF16String& operator=(const UTF16String& other)
    {
        CopyString(other);
        return *this;
    }
    ~UTF16String();

    // Becomes an owned copy of the other (itself: unchanged).
    void CopyString(const UTF16String& other);
    // Points at the script string's characters, owning nothing: they must outlive every use. Null
    // or empty gives the empty string.
    void BorrowString(ScriptingString* string);

    bool operator==(const UTF16String& other) const;
    bool operator!=(const UTF16String& other) const { return !(*this == other); }

private:
    void Release();
    void CopyUnits(const UTF16* units, int count);
};
