// Formatting of numbers as the class library's ToString(format) does it, invariant culture:
// the standard formats C, D, E, F, G, N, P, R and X with an optional precision, and custom
// formats made of '0', '#', '.', ',', '%', literal text and quoted text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace System
{
class Object;
}

namespace Oxbind::Internal
{
// `byteWidth`: the size of the integer type (hexadecimal of negative values uses all its bits).
std::string FormatInteger(int64_t value, std::string_view format, int byteWidth = 8);
std::string FormatUnsigned(uint64_t value, std::string_view format);
// `single`: the value is a System.Single (7 significant digits by default, 9 for "R").
std::string FormatReal(double value, std::string_view format, bool single);
// A boxed number formatted with `format`; false when the object is not a boxed number.
bool FormatBoxedNumber(System::Object* object, std::string_view format, std::string& out);
} // namespace Oxbind::Internal
