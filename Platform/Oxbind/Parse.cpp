// Character tests and invariant number reading of the class library.
#include "Platform/Oxbind/Parse.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <string>
#include <string_view>

using Oxbind::Ref;
using System::String;

namespace
{
// The text without surrounding white space, as ASCII; empty when a unit is not ASCII.
bool TrimmedAscii(const Ref<String>& text, std::string& out)
{
    if (text == nullptr)
        return false;
    std::u16string_view units = text->View();
    size_t b = 0, e = units.size();
    while (b < e && System::Char::IsWhiteSpace(units[b]))
        ++b;
    while (e > b && System::Char::IsWhiteSpace(units[e - 1]))
        --e;
    out.clear();
    out.reserve(e - b);
    for (size_t i = b; i < e; ++i)
    {
        if (units[i] > 0x7F)
            return false;
        out.push_back(static_cast<char>(units[i]));
    }
    return !out.empty();
}

// TrimmedAscii, then an optional sign: `start` is the index after it.
bool TrimmedSignedAscii(const Ref<String>& text, std::string& out, size_t& start, bool& negative)
{
    if (!TrimmedAscii(text, out))
        return false;
    start = 0;
    negative = false;
    if (out[0] == '+' || out[0] == '-')
        negative = out[start++] == '-';
    return true;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}
} // namespace

bool System::Char::IsWhiteSpace(char16_t c)
{
    return c == u' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool System::Int64::TryParse(Ref<String> text, int64_t& result)
{
    result = 0;
    std::string s;
    size_t i = 0;
    bool negative = false;
    if (!TrimmedSignedAscii(text, s, i, negative))
        return false;
    if (i == s.size())
        return false;
    // Accumulated as a negative number, whose range holds the minimum.
    int64_t value = 0;
    for (; i < s.size(); ++i)
    {
        if (!IsDigit(s[i]))
            return false;
        const int digit = s[i] - '0';
        if (value < (INT64_MIN + digit) / 10)
            return false;
        value = value * 10 - digit;
    }
    if (!negative)
    {
        if (value == INT64_MIN)
            return false;
        value = -value;
    }
    result = value;
    return true;
}

bool System::Double::TryParse(Ref<String> text, double& result)
{
    result = 0.0;
    std::string s;
    size_t i = 0;
    bool negative = false;
    if (!TrimmedSignedAscii(text, s, i, negative))
        return false;
    const size_t numberStart = i;
    size_t digits = 0;
    while (i < s.size() && IsDigit(s[i]))
        ++i, ++digits;
    if (i < s.size() && s[i] == '.')
    {
        ++i;
        while (i < s.size() && IsDigit(s[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E'))
    {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        const size_t exponentStart = i;
        while (i < s.size() && IsDigit(s[i]))
            ++i;
        if (i == exponentStart)
            return false;
    }
    if (i != s.size())
        return false;
    // Read in the C locale whatever the process's locale (the grammar was checked above).
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    errno = 0;
    char* end = nullptr;
    double value = strtod_l(s.c_str() + numberStart, &end, cLocale);
    if (end != s.c_str() + s.size())
        return false;
    // Underflow reads as (nearly) zero; overflow is a failure, as the class library reports it.
    if (errno == ERANGE && std::isinf(value))
        return false;
    result = negative ? -value : value;
    return true;
}
