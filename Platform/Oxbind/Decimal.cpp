#include "Platform/Oxbind/Decimal.h"

#include <cerrno>
#include <cstdlib>
#include <locale.h>
#include <string>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Exception.h"

using namespace Oxbind;
using System::Decimal;

OXBIND_DEFINE_STRUCT(System, Decimal)

void Decimal::Bind(ClassBuilder<Decimal>& c)
{
    c.Field("flags", &Decimal::flags, Access::Private);
    c.Field("hi", &Decimal::hi, Access::Private);
    c.Field("lo", &Decimal::lo, Access::Private);
    c.Field("mid", &Decimal::mid, Access::Private);
}

Decimal::Decimal(int64_t value)
{
    // Negating in unsigned arithmetic keeps INT64_MIN defined: its magnitude 2^63 fits uint64_t
    // but not int64_t.
    const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    lo = static_cast<int32_t>(static_cast<uint32_t>(magnitude));
    mid = static_cast<int32_t>(static_cast<uint32_t>(magnitude >> 32));
    flags = value < 0 ? INT32_MIN : 0;
}

Decimal::Decimal(int32_t lo_, int32_t mid_, int32_t hi_, bool isNegative, uint8_t scale) : hi(hi_), lo(lo_), mid(mid_)
{
    if (scale > 28)
        ThrowNew<ArgumentOutOfRangeException>("scale", "Decimal's scale value must be between 0 and 28, inclusive.");
    flags = static_cast<int32_t>((static_cast<uint32_t>(scale) << 16) | (isNegative ? 0x80000000u : 0u));
}

double Decimal::ToDouble(const Decimal& d)
{
    // The 96-bit integer as decimal digits (repeated division by 10), then read with the scale as
    // the exponent: strtod rounds the exact text correctly.
    uint32_t parts[3] = {static_cast<uint32_t>(d.hi), static_cast<uint32_t>(d.mid), static_cast<uint32_t>(d.lo)};
    std::string digits;
    while (parts[0] != 0 || parts[1] != 0 || parts[2] != 0)
    {
        uint64_t remainder = 0;
        for (uint32_t& part : parts)
        {
            // The remainder is below 10, so the quotient fits 32 bits. For mid 1 and lo 0
            // (4294967296), the low word becomes 429496729 and the first digit found is 6.
            const uint64_t current = (remainder << 32) | part;
            part = static_cast<uint32_t>(current / 10);
            remainder = current % 10;
        }
        digits.insert(digits.begin(), static_cast<char>('0' + remainder));
    }
    if (digits.empty())
        digits = "0";
    const int scale = (static_cast<uint32_t>(d.flags) >> 16) & 0xFF;
    std::string text = (d.flags < 0 ? "-" : "") + digits + "e-" + std::to_string(scale);
    // Created once and kept, so parsing does not depend on the process's locale.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return strtod_l(text.c_str(), nullptr, cLocale);
}
