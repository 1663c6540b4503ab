// The class library's character tests and invariant-culture number reading: Char.IsWhiteSpace,
// Char.IsDigit, Int64.TryParse and Double.TryParse. Static helpers only; the primitives' records
// stay those of the core library.
#pragma once

#include <cstdint>

#include "Platform/Oxbind/String.h"

namespace System
{
struct Char
{
    // The Unicode white-space test (Zs, Zl, Zp and the controls 9 to 13, 0x85).
    static bool IsWhiteSpace(char16_t c);
    // Decimal digits 0 to 9 (the other Unicode digit blocks are not needed yet).
    static bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
};

struct Int64
{
    // White space around an optional sign and decimal digits; false for null, any other character
    // or a value outside the 64-bit range.
    static bool TryParse(Oxbind::Ref<String> text, int64_t& result);
};

struct Double
{
    // White space around an optional sign, digits with an optional "." and fraction, and an optional
    // exponent ("e" or "E", optional sign, digits); at least one digit before the exponent. False for
    // null, any other character or a value beyond the double range. The result is correctly rounded.
    static bool TryParse(Oxbind::Ref<String> text, double& result);
};
} // namespace System
