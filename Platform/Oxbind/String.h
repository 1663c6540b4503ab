// System.String: an immutable sequence of UTF-16 code units in the collected heap (header,
// int32 length, the units, a terminating zero unit). Comparisons are ordinal; `==` on two
// string references compares their contents, as in C#.
#pragma once

#include <string>
#include <string_view>

#include "Platform/Oxbind/Object.h"

namespace Oxbind
{
template <class T>
class Array;
}

namespace System
{
class String final : public Object
{
    OXBIND_CLASS(String, Object)
public:
    // A new string from UTF-8 (invalid sequences become U+FFFD); the bytes may contain zeros.
    static Oxbind::Ref<String> New(const char* utf8);
    static Oxbind::Ref<String> New(const char* utf8, size_t byteCount);
    static Oxbind::Ref<String> New(std::string_view utf8) { return New(utf8.data(), utf8.size()); }
    static Oxbind::Ref<String> NewUtf16(const char16_t* units, int32_t count);
    static Oxbind::Ref<String> NewUtf16(std::u16string_view units)
    {
        return NewUtf16(units.data(), static_cast<int32_t>(units.size()));
    }
    static Oxbind::Ref<String> get_Empty();

    int32_t get_Length() const { return m_Length; }
    // Indexer `s[i]`; System.IndexOutOfRangeException outside [0, Length).
    char16_t get_Chars(int32_t index) const;
    const char16_t* Chars() const { return &m_FirstChar; }
    std::u16string_view View() const { return std::u16string_view(&m_FirstChar, static_cast<size_t>(m_Length)); }
    // UTF-8; a lone surrogate is written as the 3-byte form of its own value.
    std::string ToUTF8() const;

    bool Equals(Oxbind::Ref<Object> other) override;
    bool Equals(Oxbind::Ref<String> other);
    int32_t GetHashCode() override;
    Oxbind::Ref<String> ToString() override;

    static bool Equals(Oxbind::Ref<String> a, Oxbind::Ref<String> b);
    static bool IsNullOrEmpty(Oxbind::Ref<String> value);
    static int32_t CompareOrdinal(Oxbind::Ref<String> a, Oxbind::Ref<String> b);
    static Oxbind::Ref<String> Concat(Oxbind::Ref<String> a, Oxbind::Ref<String> b);
    static Oxbind::Ref<String> Concat(Oxbind::Ref<String> a, Oxbind::Ref<String> b, Oxbind::Ref<String> c);
    // String.Concat(object, ...): null becomes "", anything else its ToString().
    static Oxbind::Ref<String> Concat(Oxbind::Ref<Object> a, Oxbind::Ref<Object> b);
    static Oxbind::Ref<String> Join(Oxbind::Ref<String> separator, Oxbind::Ref<Oxbind::Array<String>> values);

    // Composite formatting "{index[,alignment][:format]}" of the class library, invariant culture.
    static Oxbind::Ref<String> Format(Oxbind::Ref<String> format, Oxbind::Ref<Oxbind::Array<Object>> args);
    template <class... A>
    static Oxbind::Ref<String> Format(const char* format, A&&... args);

    Oxbind::Ref<String> Substring(int32_t startIndex);
    Oxbind::Ref<String> Substring(int32_t startIndex, int32_t length);
    int32_t IndexOf(char16_t value) const;
    int32_t IndexOf(char16_t value, int32_t startIndex) const;
    int32_t IndexOf(Oxbind::Ref<String> value) const;
    int32_t IndexOf(Oxbind::Ref<String> value, int32_t startIndex) const;
    int32_t LastIndexOf(char16_t value) const;
    bool Contains(Oxbind::Ref<String> value) const;
    bool StartsWith(Oxbind::Ref<String> value) const;
    bool EndsWith(Oxbind::Ref<String> value) const;
    Oxbind::Ref<String> Replace(char16_t oldChar, char16_t newChar);
    Oxbind::Ref<String> Replace(Oxbind::Ref<String> oldValue, Oxbind::Ref<String> newValue);
    Oxbind::Ref<Oxbind::Array<String>> Split(char16_t separator);
    Oxbind::Ref<String> Trim();
    Oxbind::Ref<String> TrimStart();
    Oxbind::Ref<String> TrimEnd();
    // Case mapping of the invariant culture: ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic letters.
    Oxbind::Ref<String> ToLower();
    Oxbind::Ref<String> ToUpper();
    Oxbind::Ref<String> PadLeft(int32_t totalWidth, char16_t paddingChar = u' ');
    Oxbind::Ref<String> PadRight(int32_t totalWidth, char16_t paddingChar = u' ');

private:
    friend struct Oxbind::Internal::ObjectAccess;
    int32_t m_Length;
    char16_t m_FirstChar;
};
} // namespace System

namespace Oxbind
{
using System::String;

// Offset of the first UTF-16 unit from the start of a string object.
inline constexpr int32_t kStringCharsOffset = kObjectHeaderSize + static_cast<int32_t>(sizeof(int32_t));

namespace Internal
{
Ref<String> FormatObjects(const char* format, Ref<System::Object>* args, int count);
}

// C# string ==: ordinal comparison of the contents; null equals only null.
inline bool operator==(const Ref<String>& a, const Ref<String>& b)
{
    return String::Equals(a, b);
}
bool operator==(const Ref<String>& a, const char* utf8);
inline Ref<String> operator+(const Ref<String>& a, const Ref<String>& b)
{
    return String::Concat(a, b);
}
Ref<String> operator+(const Ref<String>& a, const char* utf8);
Ref<String> operator+(const char* utf8, const Ref<String>& b);

// C# `value.ToString(format)` of a float (System.Single), invariant culture; null or empty: "G".
Ref<String> ToString(float value, const Ref<String>& format);

inline namespace Literals
{
// "text"_s: a script string from a UTF-8 literal.
inline Ref<String> operator""_s(const char* utf8, size_t byteCount)
{
    return String::New(utf8, byteCount);
}
} // namespace Literals
} // namespace Oxbind

template <class... A>
Oxbind::Ref<System::String> System::String::Format(const char* format, A&&... args)
{
    Oxbind::Ref<Object> objects[sizeof...(A) + 1] = {Oxbind::ToObject(std::forward<A>(args))...};
    return Oxbind::Internal::FormatObjects(format, objects, static_cast<int>(sizeof...(A)));
}
