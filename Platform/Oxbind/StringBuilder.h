// System.Text.StringBuilder: a growable UTF-16 text buffer (`_chars`, `_length`).
#pragma once

#include "Platform/Oxbind/Array.h"
#include "Platform/Oxbind/String.h"

namespace System::Text
{
class StringBuilder : public Object
{
    OXBIND_CLASS(StringBuilder, Object)
public:
    StringBuilder() : StringBuilder(16) {}
    explicit StringBuilder(int32_t capacity);

    int32_t get_Length() const { return _length; }
    int32_t get_Capacity() const;
    // A null string appends nothing.
    Oxbind::Ref<StringBuilder> Append(Oxbind::Ref<String> value);
    // The bytes become a String first and then go through the overload above.
    Oxbind::Ref<StringBuilder> Append(const char* utf8);
    Oxbind::Ref<StringBuilder> Append(char16_t value);
    Oxbind::Ref<StringBuilder> Append(int32_t value);
    Oxbind::Ref<String> ToString() override;

private:
    // The other overloads end here; a count of zero or less changes nothing.
    void Append(const char16_t* units, int32_t count);

    // The array length is the capacity and only the first `_length` units are text. Growth
    // replaces the array, so do not keep its Data() pointer across an Append.
    Oxbind::Ref<Oxbind::Array<char16_t>> _chars;
    int32_t _length = 0;
};
} // namespace System::Text
