// Number formatting of the class library (invariant culture). Real numbers are first reduced to
// their significant digits (7 for System.Single, 15 for System.Double) and then rounded half away
// from zero to the requested position, which is how the class library rounds ("F2" of 2.675 is
// "2.68").
#include "Platform/Oxbind/Internal/NumberFormat.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Platform/Oxbind/Internal/Runtime.h"

namespace Oxbind::Internal
{
namespace
{
// A non-negative number as significant digits and a decimal exponent: 0.<digits> * 10^exponent.
struct Decimal
{
    // Trailing zeros are dropped as well, so 1250 is "125" with exponent 4 and 0.05 is "5" with
    // exponent -1.
    std::string digits; // no leading zeros; empty for zero
    int exponent = 0;
};

Decimal FromUnsigned(uint64_t value)
{
    Decimal d;
    if (value == 0)
        return d;
    d.digits = std::to_string(value);
    // Taken before the zeros are trimmed, because it counts the integer digits of the full number.
    d.exponent = static_cast<int>(d.digits.size());
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    return d;
}

Decimal FromReal(double value, int significantDigits)
{
    Decimal d;
    if (value == 0.0)
        return d;
    char buffer[64];
    // The sign is dropped here and passed separately by the callers. 2.675 at 15 digits prints as
    // 2.67500000000000e+00, which hides the binary error of the double and leaves "2675".
    std::snprintf(buffer, sizeof buffer, "%.*e", significantDigits - 1, std::fabs(value));
    const char* e = std::strchr(buffer, 'e');
    for (const char* p = buffer; p < e; ++p)
        if (*p != '.')
            d.digits += *p;
    // The printed exponent belongs to the form d.ddd; the form 0.dddd needs one more.
    d.exponent = std::atoi(e + 1) + 1;
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    return d;
}

// Rounds half away from zero, keeping the digits before position `keep` (counted from the first digit).
void RoundTo(Decimal& d, int keep)
{
    if (keep >= static_cast<int>(d.digits.size()))
        return;
    // The value is below a tenth of the last kept place, so it can't round up: 0.004 to one
    // decimal has exponent -2 and keep -1. With keep 0 the first digit still decides, and 0.05
    // becomes 0.1.
    if (keep < 0)
    {
        d.digits.clear();
        return;
    }
    bool up = d.digits[static_cast<size_t>(keep)] >= '5';
    d.digits.resize(static_cast<size_t>(keep));
    if (up)
    {
        // Carries through nines. 9.996 to two decimals keeps "999", which turns into "000"; the
        // inserted 1 and the raised exponent make it 10.
        int i = keep - 1;
        while (i >= 0 && d.digits[static_cast<size_t>(i)] == '9')
            d.digits[static_cast<size_t>(i--)] = '0';
        if (i >= 0)
            ++d.digits[static_cast<size_t>(i)];
        else
        {
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    if (d.digits.empty())
        d.exponent = 0;
}

char DigitAt(const Decimal& d, int position) // position 0 is the first significant digit
{
    // Positions outside the stored digits read as 0. This restores trimmed zeros on the right and,
    // for negative positions, the zeros between the point and the first digit.
    return position >= 0 && position < static_cast<int>(d.digits.size()) ? d.digits[static_cast<size_t>(position)] : '0';
}

std::string IntegerPart(const Decimal& d, bool group)
{
    std::string s;
    for (int i = 0; i < d.exponent; ++i)
        s += DigitAt(d, i);
    if (s.empty())
        s = "0";
    // Works from the right so that an insertion does not shift the places still to come: 1234567
    // gets a comma at 4, then at 1. Stopping above 0 avoids a leading comma.
    if (group)
        for (int i = static_cast<int>(s.size()) - 3; i > 0; i -= 3)
            s.insert(static_cast<size_t>(i), 1, ',');
    return s;
}

std::string FractionPart(const Decimal& d, int decimals)
{
    std::string s;
    // For 0.05 the exponent is -1, so two decimals read positions -1 and 0 and give "05".
    for (int i = 0; i < decimals; ++i)
        s += DigitAt(d, d.exponent + i);
    return s;
}

std::string Fixed(Decimal d, int decimals, bool group)
{
    // The exponent counts the digits before the point, so this keeps all of them plus the
    // decimals. The integer part is built afterwards because a carry can lengthen it.
    RoundTo(d, d.exponent + decimals);
    std::string s = IntegerPart(d, group);
    if (decimals > 0)
        s += "." + FractionPart(d, decimals);
    return s;
}

std::string Exponential(Decimal d, int decimals, char e, int minimumExponentDigits)
{
    RoundTo(d, decimals + 1);
    // Read after the rounding, which may have raised it. Scientific notation has one digit before
    // the point, hence the 1 less; zero is written with exponent 0.
    int exponent = d.digits.empty() ? 0 : d.exponent - 1;
    std::string s(1, DigitAt(d, 0));
    if (decimals > 0)
    {
        s += '.';
        for (int i = 1; i <= decimals; ++i)
            s += DigitAt(d, i);
    }
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%c%c%0*d", e, exponent < 0 ? '-' : '+', minimumExponentDigits, std::abs(exponent));
    return s + buffer;
}

// The general format: fixed notation when the exponent fits, else scientific ("1.5E+20").
std::string General(Decimal d, int precision, char e)
{
    RoundTo(d, precision);
    if (d.digits.empty())
        return "0";
    int exponent = d.exponent - 1;
    int count = static_cast<int>(d.digits.size());
    // 0.0001 has exponent -4 and stays fixed, while 0.00001 becomes "1E-05". At the upper end, a
    // number with more integer digits than the precision goes scientific.
    if (exponent > -5 && exponent < precision)
    {
        std::string s = IntegerPart(d, false);
        // Digits left over after the integer part: 12.5 has 3 digits and exponent 2, so one
        // decimal. For 1250 it is negative and no point is written.
        int decimals = count - d.exponent;
        if (decimals > 0)
            s += "." + FractionPart(d, decimals);
        return s;
    }
    return Exponential(d, count - 1, e, 2);
}

struct Standard
{
    char letter = 0;
    // -1 means the format gave no precision, which differs from an explicit 0 as in "F0".
    int precision = -1;
};

// Accepts a letter with up to two digits, and the empty format as G. False sends the caller to the
// custom format; an unknown letter passes here and is rejected in FormatDecimal.
bool ParseStandard(std::string_view format, Standard& out)
{
    if (format.empty())
    {
        out.letter = 'G';
        return true;
    }
    if (!std::isalpha(static_cast<unsigned char>(format[0])) || format.size() > 3)
        return false;
    int precision = -1;
    for (size_t i = 1; i < format.size(); ++i)
    {
        if (!std::isdigit(static_cast<unsigned char>(format[i])))
            return false;
        // The first digit replaces the -1 and later ones shift it: "F12" goes through 1 to 12.
        precision = (precision < 0 ? 0 : precision * 10) + (format[i] - '0');
    }
    out.letter = format[0];
    out.precision = precision;
    return true;
}

[[noreturn]] void ThrowBadFormat()
{
    ThrowException(System::FormatException::StaticClass(), "Invalid format specifier.");
}

// A custom format such as "0.00", "#,##0", "0%" or "'x'0": placeholders with the text around them.
std::string Custom(Decimal d, bool negative, std::string_view format)
{
    // With "0.0;(0.0)", -1.5 uses the second section and gives "(1.5)". If the negative section is
    // empty, the first one is used with a minus sign.
    size_t semicolon = format.find(';');
    if (semicolon != std::string_view::npos)
    {
        std::string_view negativeSection = format.substr(semicolon + 1);
        negativeSection = negativeSection.substr(0, negativeSection.find(';'));
        format = format.substr(0, semicolon);
        if (negative && !negativeSection.empty())
        {
            format = negativeSection;
            negative = false; // the section writes its own sign
        }
    }
    std::string prefix, suffix;
    // For "0.0##" these end as 1, 1 and 3: the least integer digits, the least decimals and the
    // most decimals.
    int integerZeros = 0, decimalZeros = 0, decimalPlaces = 0;
    bool seenPlaceholder = false, inDecimals = false, group = false, percent = false;
    for (size_t i = 0; i < format.size(); ++i)
    {
        char c = format[i];
        std::string* literal = seenPlaceholder ? &suffix : &prefix;
        if (c == '0' || c == '#')
        {
            seenPlaceholder = true;
            suffix.clear(); // text between placeholders is dropped
            if (inDecimals)
            {
                ++decimalPlaces;
                // The last 0 sets the minimum, so a # before it counts too: "0.#0" always shows
                // two decimals.
                decimalZeros = c == '0' ? decimalPlaces : decimalZeros;
            }
            else if (c == '0')
                ++integerZeros;
        }
        else if (c == '.' && !inDecimals)
            inDecimals = true;
        else if (c == ',' && !inDecimals)
            group = seenPlaceholder || group;
        else if (c == '%')
        {
            percent = true;
            *literal += '%';
        }
        else if (c == '\\' && i + 1 < format.size())
            *literal += format[++i];
        else if (c == '\'' || c == '"')
        {
            // An unclosed quote takes the rest of the format as literal text.
            size_t end = format.find(c, i + 1);
            if (end == std::string_view::npos)
                end = format.size();
            *literal += format.substr(i + 1, end - i - 1);
            i = end;
        }
        else
            *literal += c;
    }
    // Raising the exponent by 2 multiplies by 100. Zero is left alone, as it would otherwise gain
    // two integer digits and print as "00".
    if (percent)
        d.exponent += d.digits.empty() ? 0 : 2;
    // Has to follow the percent scaling: 0.125 with "0%" becomes 12.5 and then 13. It also
    // precedes the integer digits, since a carry can add one.
    RoundTo(d, d.exponent + decimalPlaces);
    std::string integer;
    for (int i = 0; i < d.exponent; ++i)
        integer += DigitAt(d, i);
    // Only 0 placeholders force integer digits, so "#.##" writes 0.5 as ".5".
    if (static_cast<int>(integer.size()) < integerZeros)
        integer.insert(0, static_cast<size_t>(integerZeros) - integer.size(), '0');
    if (group)
        for (int i = static_cast<int>(integer.size()) - 3; i > 0; i -= 3)
            integer.insert(static_cast<size_t>(i), 1, ',');
    std::string fraction = FractionPart(d, decimalPlaces);
    // Drops zeros that only # placeholders asked for: 1.5 with "0.0##" starts as "500" and ends as
    // "5".
    while (static_cast<int>(fraction.size()) > decimalZeros && !fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    std::string number = integer;
    if (!fraction.empty())
        number += "." + fraction;
    // Tested after rounding, so -0.001 with "0.00" gets no minus sign.
    bool zero = d.digits.empty();
    return (negative && !zero ? "-" : "") + prefix + number + suffix;
}

std::string FormatDecimal(const Decimal& d, bool negative, std::string_view format, int defaultPrecision,
                          bool integer, const std::string& hex)
{
    Standard s;
    if (!ParseStandard(format, s))
        return Custom(d, negative, format);
    std::string sign = negative ? "-" : "";
    switch (s.letter)
    {
    case 'D':
    case 'd':
    {
        if (!integer)
            ThrowBadFormat();
        std::string digits = IntegerPart(d, false);
        // Pads the digits without the sign, so -42 with "D5" is "-00042". A missing precision is
        // -1 and adds nothing.
        if (static_cast<int>(digits.size()) < s.precision)
            digits.insert(0, static_cast<size_t>(s.precision) - digits.size(), '0');
        return sign + digits;
    }
    case 'X':
    case 'x':
    {
        if (!integer)
            ThrowBadFormat();
        // The string already holds the two's complement bits of a negative number, so no sign is
        // written.
        std::string digits = hex;
        if (s.letter == 'x')
            for (char& c : digits)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (static_cast<int>(digits.size()) < s.precision)
            digits.insert(0, static_cast<size_t>(s.precision) - digits.size(), '0');
        return digits;
    }
    case 'F':
    case 'f':
    {
        std::string text = Fixed(d, s.precision < 0 ? 2 : s.precision, false);
        // The minus sign needs a nonzero digit in the result: -0.001 with "F2" is "0.00".
        return (negative && text.find_first_not_of("0.") != std::string::npos ? "-" : "") + text;
    }
    case 'N':
    case 'n':
    {
        std::string text = Fixed(d, s.precision < 0 ? 2 : s.precision, true);
        return (negative && text.find_first_not_of("0.,") != std::string::npos ? "-" : "") + text;
    }
    case 'C':
    case 'c':
        return sign + "\xC2\xA4" + Fixed(d, s.precision < 0 ? 2 : s.precision, true);
    case 'P':
    case 'p':
    {
        Decimal scaled = d;
        scaled.exponent += scaled.digits.empty() ? 0 : 2;
        return sign + Fixed(scaled, s.precision < 0 ? 2 : s.precision, true) + " %";
    }
    case 'E':
    case 'e':
        return sign + Exponential(d, s.precision < 0 ? 6 : s.precision, s.letter, 3);
    case 'G':
    case 'g':
    case 'R':
    case 'r':
    {
        // An integer without a precision shows all its digits and never turns scientific; a
        // precision of 0 counts as none.
        if (integer && s.precision <= 0)
            return sign + IntegerPart(d, false);
        int precision = s.precision <= 0 ? defaultPrecision : s.precision;
        return sign + General(d, precision, s.letter == 'g' ? 'e' : 'E');
    }
    default:
        ThrowBadFormat();
    }
}

std::string Hex(uint64_t bits)
{
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%llX", static_cast<unsigned long long>(bits));
    return buffer;
}
} // namespace

std::string FormatInteger(int64_t value, std::string_view format, int byteWidth)
{
    // Negating as unsigned also works for the lowest int64, whose magnitude 2^63 does not fit the
    // signed type.
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    uint64_t bits = static_cast<uint64_t>(value);
    // Cuts the sign extension off, so an int16 of -1 is "FFFF" in hex. Eight bytes are left out
    // because a shift by 64 is undefined.
    if (byteWidth < 8)
        bits &= (uint64_t(1) << (8 * byteWidth)) - 1;
    return FormatDecimal(FromUnsigned(magnitude), value < 0, format, 19, true, Hex(bits));
}

std::string FormatUnsigned(uint64_t value, std::string_view format)
{
    return FormatDecimal(FromUnsigned(value), false, format, 20, true, Hex(value));
}

std::string FormatReal(double value, std::string_view format, bool single)
{
    // NaN and the infinities ignore the format, and they must leave here because FromReal searches
    // the printed text for an exponent they do not have.
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    int precision = single ? 7 : 15;
    Standard s;
    if (ParseStandard(format, s) && (s.letter == 'R' || s.letter == 'r'))
    {
        // Round-trip: the shortest of the default and the full precision that reads back equal.
        std::string shortText = FormatReal(value, "G", single);
        double back = std::strtod(shortText.c_str(), nullptr);
        // A float is compared as a float: 0.1f widened to double is not equal to the double read
        // from "0.1", but both narrow to the same float.
        if (single ? static_cast<float>(back) == static_cast<float>(value) : back == value)
            return shortText;
        // 9 and 17 digits are enough to identify any float or double. 0.1 + 0.2 reads "0.3" at 15
        // digits, which is another double, so it is written as 0.30000000000000004.
        int full = single ? 9 : 17;
        return (value < 0 ? "-" : "") + General(FromReal(value, full), full, 'E');
    }
    // "G17" must raise the number of digits extracted as well, or FromReal would already have cut
    // the value to 15.
    if (ParseStandard(format, s) && (s.letter == 'G' || s.letter == 'g') && s.precision > precision)
        precision = s.precision;
    // Negative zero has its sign bit set but is printed without a minus.
    return FormatDecimal(FromReal(value, precision), std::signbit(value) && value != 0.0, format, precision, false, "");
}

bool FormatBoxedNumber(System::Object* object, std::string_view format, std::string& out)
{
    const CoreClasses& core = Core();
    TypeInfo* k = object->GetClass();
    // The value of a boxed number lies directly behind the object header. Its class selects the
    // type it may be read as, and for signed types the byte width that limits hex output.
    const void* v = reinterpret_cast<const char*>(object) + kObjectHeaderSize;
    if (k == core.int32)
        out = FormatInteger(*static_cast<const int32_t*>(v), format, 4);
    else if (k == core.int64)
        out = FormatInteger(*static_cast<const int64_t*>(v), format, 8);
    else if (k == core.int16)
        out = FormatInteger(*static_cast<const int16_t*>(v), format, 2);
    else if (k == core.sbyte)
        out = FormatInteger(*static_cast<const int8_t*>(v), format, 1);
    else if (k == core.uint32)
        out = FormatUnsigned(*static_cast<const uint32_t*>(v), format);
    else if (k == core.uint64)
        out = FormatUnsigned(*static_cast<const uint64_t*>(v), format);
    else if (k == core.uint16)
        out = FormatUnsigned(*static_cast<const uint16_t*>(v), format);
    else if (k == core.byte)
        out = FormatUnsigned(*static_cast<const uint8_t*>(v), format);
    else if (k == core.single)
        out = FormatReal(*static_cast<const float*>(v), format, true);
    else if (k == core.doubleClass)
        out = FormatReal(*static_cast<const double*>(v), format, false);
    else
        return false;
    return true;
}
} // namespace Oxbind::Internal

Oxbind::Ref<System::String> Oxbind::ToString(float value, const Ref<String>& format)
{
    // A null format becomes the empty one, which means the general format with 7 digits.
    const std::string text = format ? format->ToUTF8() : std::string();
    return String::New(Internal::FormatReal(value, text, true));
}
