/*
 * Keeps text in a growing UTF-16 buffer and makes strings from its used part. The public Append
 * overloads turn their argument into UTF-16 units and pass them, directly or through the String
 * overload, to Append(units, count), the one place that writes text and moves `_length`. They
 * return a reference to the same builder, so calls can be chained. ToString reads the first
 * `_length` units and leaves the buffer as it was.
 */
#include "Platform/Oxbind/StringBuilder.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Exception.h"

using Oxbind::ClassBuilder;
using Oxbind::Overload;
using Oxbind::Ref;
using System::String;
using System::Text::StringBuilder;

StringBuilder::StringBuilder(int32_t capacity)
{
    if (capacity < 0)
        Oxbind::ThrowNew<System::ArgumentOutOfRangeException>("capacity", "Capacity must be positive.");
    // A capacity of 0 still gets one unit, so the doubling in Append starts from at least 1.
    _chars = Oxbind::Array<char16_t>::New(std::max(capacity, 1));
}

int32_t StringBuilder::get_Capacity() const { return _chars->get_Length(); }

void StringBuilder::Append(const char16_t* units, int32_t count)
{
    if (count <= 0)
        return;
    // With 14 units in an array of 16, adding 5 needs 19 and grows to max(19, 32) = 32; adding 40
    // needs 54, which beats 32 and is taken exactly.
    if (_length + count > _chars->get_Length())
    {
        // Doubling keeps appends amortised constant.
        int32_t capacity = std::max(_length + count, _chars->get_Length() * 2);
        Ref<Oxbind::Array<char16_t>> grown = Oxbind::Array<char16_t>::New(capacity);
        std::memcpy(grown->Data(), _chars->Data(), sizeof(char16_t) * static_cast<size_t>(_length));
        // The swap comes after the copy because the old array is the source of the text.
        _chars = grown;
    }
    std::memcpy(_chars->Data() + _length, units, sizeof(char16_t) * static_cast<size_t>(count));
    _length += count;
}

Ref<StringBuilder> StringBuilder::Append(Ref<String> value)
{
    if (value != nullptr)
        Append(value->Chars(), value->get_Length());
    return Ref<StringBuilder>(this);
}

Ref<StringBuilder> StringBuilder::Append(const char* utf8)
{
    return Append(String::New(utf8));
}

Ref<StringBuilder> StringBuilder::Append(char16_t value)
{
    Append(&value, 1);
    return Ref<StringBuilder>(this);
}

Ref<StringBuilder> StringBuilder::Append(int32_t value)
{
    const std::string digits = std::to_string(value);
    // The longest result is "-2147483648", 11 units, so 16 are enough. Digits and the minus sign
    // are ASCII, so a plain cast gives the right UTF-16 unit.
    char16_t units[16];
    for (size_t i = 0; i < digits.size(); ++i)
        units[i] = static_cast<char16_t>(digits[i]);
    Append(units, static_cast<int32_t>(digits.size()));
    return Ref<StringBuilder>(this);
}

Ref<String> StringBuilder::ToString()
{
    return String::NewUtf16(_chars->Data(), _length);
}

OXBIND_DEFINE_CLASS(System::Text, StringBuilder)
void StringBuilder::Bind(ClassBuilder<StringBuilder>& c)
{
    c.Sealed();
    c.Method("get_Length", &StringBuilder::get_Length);
    c.Method("get_Capacity", &StringBuilder::get_Capacity);
    // Overload picks one signature of the overloaded member. The `const char*` form is not
    // registered here.
    c.Method("Append", Overload<Ref<StringBuilder>(Ref<String>)>(&StringBuilder::Append));
    c.Method("Append", Overload<Ref<StringBuilder>(char16_t)>(&StringBuilder::Append));
    c.Method("Append", Overload<Ref<StringBuilder>(int32_t)>(&StringBuilder::Append));
    c.Override("ToString", &StringBuilder::ToString);
}
