// System.Math of the class library: the C# rules for rounding (to even), NaN, overflow and signs.
#pragma once

#include <cstdint>

#include "Platform/Oxbind/Object.h"

namespace System
{
enum class MidpointRounding : int32_t
{
    // 2.5 becomes 2 and 3.5 becomes 4.
    ToEven = 0,
    // 2.5 becomes 3 and -2.5 becomes -3.
    AwayFromZero = 1,
};

class Math final : public Object
{
    OXBIND_CLASS(Math, Object)
public:
    static constexpr double PI = 3.14159265358979323846;
    static constexpr double E = 2.7182818284590452354;

    static int32_t Abs(int32_t value); // System.OverflowException for int.MinValue
    // Throws System.OverflowException for the lowest 64-bit value; the real forms below have no
    // such case.
    static int64_t Abs(int64_t value);
    static float Abs(float value);
    static double Abs(double value);
    // Integers have no NaN, so a plain comparison is enough here, while the real forms are defined
    // out of line with a NaN test.
    static int32_t Max(int32_t a, int32_t b) { return a > b ? a : b; }
    static int64_t Max(int64_t a, int64_t b) { return a > b ? a : b; }
    static uint32_t Max(uint32_t a, uint32_t b) { return a > b ? a : b; }
    static float Max(float a, float b);
    static double Max(double a, double b);
    static int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }
    static int64_t Min(int64_t a, int64_t b) { return a < b ? a : b; }
    static uint32_t Min(uint32_t a, uint32_t b) { return a < b ? a : b; }
    static float Min(float a, float b);
    static double Min(double a, double b);
    // -1, 0 or 1; System.ArithmeticException for NaN.
    static int32_t Sign(int32_t value);
    static int32_t Sign(int64_t value);
    static int32_t Sign(float value);
    static int32_t Sign(double value);

    // For -1.5, Floor gives -2 while Ceiling and Truncate give -1.
    static double Floor(double d);
    static double Ceiling(double a);
    static double Truncate(double d);
    // Rounds to the nearest integer, halves to the even neighbour.
    static double Round(double a);
    // Takes 0 to 15 digits and throws an out-of-range exception for others; halves go to the even
    // neighbour.
    static double Round(double value, int32_t digits);
    static double Round(double value, MidpointRounding mode);
    static double Round(double value, int32_t digits, MidpointRounding mode);

    static double Sqrt(double d);
    static double Pow(double x, double y);
    static double Exp(double d);
    static double Log(double d);
    // The logarithm of a to the base newBase; NaN when the base is 1.
    static double Log(double a, double newBase);
    static double Log10(double d);
    static double Sin(double a);
    static double Cos(double d);
    static double Tan(double a);
    static double Asin(double d);
    static double Acos(double d);
    static double Atan(double d);
    static double Atan2(double y, double x);
    static double Sinh(double value);
    static double Cosh(double value);
    static double Tanh(double value);
    // Unlike std::fmod, the result can have the opposite sign to x: IEEERemainder(5, 3) is -1.
    static double IEEERemainder(double x, double y);
    // One operand is widened before the multiplication, so 100000 * 100000 gives 10000000000
    // instead of overflowing 32 bits.
    static int64_t BigMul(int32_t a, int32_t b) { return static_cast<int64_t>(a) * b; }
    // System.DivideByZeroException for a zero divisor.
    static int32_t DivRem(int32_t a, int32_t b, int32_t& result);
};
} // namespace System
OXBIND_ENUM(System::MidpointRounding)
