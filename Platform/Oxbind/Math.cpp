// System.Math and System.GC of the class library.
#include <cfenv>
#include <cmath>
#include <limits>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/GC.h"
#include "Platform/Oxbind/Internal/Gc.h"
#include "Platform/Oxbind/Internal/Runtime.h"
#include "Platform/Oxbind/Math.h"

using namespace Oxbind;
using namespace Oxbind::Internal;
using System::Math;

OXBIND_DEFINE_ENUM(System, MidpointRounding)
{
    c.Value("ToEven", System::MidpointRounding::ToEven);
    c.Value("AwayFromZero", System::MidpointRounding::AwayFromZero);
}

OXBIND_DEFINE_CLASS(System, Math)

void Math::Bind(ClassBuilder<Math>& c)
{
    c.Sealed();
    c.Constant("PI", PI, Access::Public);
    c.Constant("E", E, Access::Public);
    // Overload spells out the signature because the bare address of an overloaded function is
    // ambiguous; Floor, with its single form, needs none.
    c.Method("Abs", Overload<int32_t(int32_t)>(&Math::Abs));
    c.Method("Abs", Overload<float(float)>(&Math::Abs));
    c.Method("Abs", Overload<double(double)>(&Math::Abs));
    c.Method("Max", Overload<int32_t(int32_t, int32_t)>(&Math::Max));
    c.Method("Max", Overload<float(float, float)>(&Math::Max));
    c.Method("Max", Overload<double(double, double)>(&Math::Max));
    c.Method("Min", Overload<int32_t(int32_t, int32_t)>(&Math::Min));
    c.Method("Min", Overload<float(float, float)>(&Math::Min));
    c.Method("Min", Overload<double(double, double)>(&Math::Min));
    c.Method("Sign", Overload<int32_t(double)>(&Math::Sign));
    c.Method("Floor", &Math::Floor);
    c.Method("Ceiling", &Math::Ceiling);
    c.Method("Round", Overload<double(double)>(&Math::Round));
    c.Method("Round", Overload<double(double, int32_t)>(&Math::Round));
    c.Method("Sqrt", &Math::Sqrt);
    c.Method("Pow", &Math::Pow);
    c.Method("Sin", &Math::Sin);
    c.Method("Cos", &Math::Cos);
    c.Method("Atan2", &Math::Atan2);
}

int32_t Math::Abs(int32_t value)
{
    // The lowest value has no positive counterpart in 32 bits: -2147483648 negated would be
    // 2147483648, one past the maximum, and signed overflow is undefined in C++.
    if (value == std::numeric_limits<int32_t>::min())
        ThrowException(System::OverflowException::StaticClass(), "Value is too small.");
    return value < 0 ? -value : value;
}

int64_t Math::Abs(int64_t value)
{
    if (value == std::numeric_limits<int64_t>::min())
        ThrowException(System::OverflowException::StaticClass(), "Value is too small.");
    return value < 0 ? -value : value;
}

float Math::Abs(float value)
{
    return std::fabs(value);
}

double Math::Abs(double value)
{
    return std::fabs(value);
}

// NaN wins in both directions, as in the class library.
float Math::Max(float a, float b)
{
    // With a NaN on either side the comparison is false. Max(NaN, 1) then returns a, and Max(1,
    // NaN) falls through to b, so both give NaN.
    return a > b ? a : (std::isnan(a) ? a : b);
}

double Math::Max(double a, double b)
{
    return a > b ? a : (std::isnan(a) ? a : b);
}

float Math::Min(float a, float b)
{
    return a < b ? a : (std::isnan(a) ? a : b);
}

double Math::Min(double a, double b)
{
    // A plain a < b ? a : b would lose a NaN in a: Min(NaN, 1) would be 1.
    return a < b ? a : (std::isnan(a) ? a : b);
}

int32_t Math::Sign(int32_t value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

int32_t Math::Sign(int64_t value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

int32_t Math::Sign(float value)
{
    // A float converts to double exactly, so sign and NaN survive and the NaN check stays in one
    // place.
    return Sign(static_cast<double>(value));
}

int32_t Math::Sign(double value)
{
    // NaN compares false with everything, so without this test it would come out as 0.
    if (std::isnan(value))
        ThrowException(System::ArithmeticException::StaticClass(), "Function does not accept floating point Not-a-Number values.");
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

double Math::Floor(double d)
{
    return std::floor(d);
}

double Math::Ceiling(double a)
{
    return std::ceil(a);
}

double Math::Truncate(double d)
{
    return std::trunc(d);
}

double Math::Round(double a)
{
    // Halves go to the even neighbour whatever the floating-point environment says.
    double floor = std::floor(a);
    // Lies between 0 and 1 for negative numbers too, because floor goes down: -2.3 gives floor -3
    // and difference 0.7. For NaN and the infinities it is NaN, so both tests fail and the last
    // line hands the input back unchanged.
    double difference = a - floor;
    if (difference > 0.5)
        return floor + 1.0;
    if (difference < 0.5)
        return floor;
    // An exact half: 2.5 has floor 2, which is even and stays; 3.5 goes to 4; -2.5 has the odd
    // floor -3 and goes to -2.
    return std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1.0;
}

double Math::Round(double value, int32_t digits)
{
    return Round(value, digits, MidpointRounding::ToEven);
}

double Math::Round(double value, MidpointRounding mode)
{
    return Round(value, 0, mode);
}

double Math::Round(double value, int32_t digits, MidpointRounding mode)
{
    // Tested before the NaN case, so a bad digit count throws whatever the value is.
    if (digits < 0 || digits > 15)
        ThrowArgumentOutOfRange("digits");
    if (std::isnan(value) || std::isinf(value))
        return value;
    double power = std::pow(10.0, digits);
    double scaled = value * power;
    // Also catches a product that overflowed to infinity, which the division by power could not
    // bring back.
    if (std::fabs(scaled) >= 1e16)
        return value; // no fraction left to round at this precision
    // Works on the magnitude so that both signs move outward: 0.125 to two digits scales to 12.5,
    // becomes 13 and ends as 0.13, and -0.125 as -0.13. ToEven gives 12 and so 0.12.
    double rounded = mode == MidpointRounding::AwayFromZero ? std::copysign(std::floor(std::fabs(scaled) + 0.5), scaled)
                                                            : Round(scaled);
    return rounded / power;
}

// Like the wrappers below, this adds no checks: an argument outside the function's domain, here a
// negative one, gives NaN and no script exception.
double Math::Sqrt(double d) { return std::sqrt(d); }
double Math::Pow(double x, double y) { return std::pow(x, y); }
double Math::Exp(double d) { return std::exp(d); }
double Math::Log(double d) { return std::log(d); }
double Math::Log10(double d) { return std::log10(d); }
double Math::Sin(double a) { return std::sin(a); }
double Math::Cos(double d) { return std::cos(d); }
double Math::Tan(double a) { return std::tan(a); }
double Math::Asin(double d) { return std::asin(d); }
double Math::Acos(double d) { return std::acos(d); }
double Math::Atan(double d) { return std::atan(d); }
double Math::Atan2(double y, double x) { return std::atan2(y, x); }
double Math::Sinh(double value) { return std::sinh(value); }
double Math::Cosh(double value) { return std::cosh(value); }
double Math::Tanh(double value) { return std::tanh(value); }

double Math::Log(double a, double newBase)
{
    // The logarithm of 1 is 0, so the division below would give infinity for a = 8.
    if (newBase == 1.0)
        return std::numeric_limits<double>::quiet_NaN();
    return std::log(a) / std::log(newBase);
}

double Math::IEEERemainder(double x, double y)
{
    // The quotient is rounded to the nearest integer, not truncated: 5 / 3 counts as 2, which
    // leaves 5 - 6 = -1.
    return std::remainder(x, y);
}

int32_t Math::DivRem(int32_t a, int32_t b, int32_t& result)
{
    if (b == 0)
        ThrowException(System::DivideByZeroException::StaticClass(), nullptr);
    // Dividing the lowest int by -1 overflows, and in C++ the % is undefined for that pair as
    // well, so this divisor never reaches the operators. The remainder is stored before the throw
    // and is 0 even then.
    if (b == -1)
    {
        result = 0;
        if (a == std::numeric_limits<int32_t>::min())
            ThrowException(System::OverflowException::StaticClass(), nullptr);
        return -a;
    }
    // Division truncates toward zero and the remainder takes the sign of a: -7 and 2 give -3 and
    // -1.
    result = a % b;
    return a / b;
}

OXBIND_DEFINE_CLASS(System, GC)

void System::GC::Bind(ClassBuilder<GC>& c)
{
    c.Sealed();
    c.Method("Collect", &GC::Collect);
    c.Method("GetTotalMemory", &GC::GetTotalMemory);
    c.Method("SuppressFinalize", &GC::SuppressFinalize);
    c.Method("ReRegisterForFinalize", &GC::ReRegisterForFinalize);
    c.Method("WaitForPendingFinalizers", &GC::WaitForPendingFinalizers);
}

void System::GC::Collect()
{
    oxbind_gc_collect(0);
}

int64_t System::GC::GetTotalMemory(bool forceFullCollection)
{
    if (forceFullCollection)
        GC_gcollect();
    // Dead objects the collector has not yet reclaimed still count as used, which is why a caller
    // can ask for a collection first.
    return static_cast<int64_t>(GC_get_heap_size() - GC_get_free_bytes());
}

void System::GC::SuppressFinalize(Ref<Object> object)
{
    if (!object)
        ThrowNew<ArgumentNullException>("obj");
    // A null finalizer function removes the one registered for the object.
    GC_register_finalizer_no_order(object.GetObject(), nullptr, nullptr, nullptr, nullptr);
}

void System::GC::ReRegisterForFinalize(Ref<Object> object)
{
    if (!object)
        ThrowNew<ArgumentNullException>("obj");
    // An object whose class has no finalizer is accepted and left as it is.
    if (object->GetClass()->hasFinalizer)
        RegisterFinalizer(object.GetObject());
}

void System::GC::WaitForPendingFinalizers()
{
    if (IsMainThread())
        InvokeFinalizers();
}
