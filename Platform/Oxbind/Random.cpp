#include "Platform/Oxbind/Random.h"

#include <cerrno>
#include <climits>
#include <sys/random.h>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Exception.h"

using namespace Oxbind;

namespace
{
constexpr int32_t MBIG = INT32_MAX;
constexpr int32_t MSEED = 161803398;

int32_t SystemSeed()
{
    int32_t seed = 0;
    while (getrandom(&seed, sizeof seed, 0) != static_cast<ssize_t>(sizeof seed))
        if (errno != EINTR)
            ThrowNew<System::InvalidOperationException>("The system's random source failed.");
    return seed;
}
// The class library's arithmetic here is unchecked: a large seed leaves negative entries, whose
// differences wrap around.
int32_t WrappingSubtract(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
} // namespace

OXBIND_DEFINE_CLASS(System, Random)

void System::Random::Bind(ClassBuilder<Random>& c)
{
    c.Serializable();
    c.Field("inext", &Random::inext, Access::Private);
    c.Field("inextp", &Random::inextp, Access::Private);
    c.Field("SeedArray", &Random::SeedArray, Access::Private);
    c.Virtual("Next", static_cast<int32_t (Random::*)()>(&Random::Next));
    c.Virtual("NextDouble", &Random::NextDouble);
    c.Virtual("NextBytes", &Random::NextBytes);
}

System::Random::Random()
{
    Seed(SystemSeed());
}

System::Random::Random(int32_t seed)
{
    Seed(seed);
}

void System::Random::Seed(int32_t seed)
{
    SeedArray = Oxbind::Array<int32_t>::New(56);
    int32_t* a = SeedArray->Data();
    const int32_t subtraction = seed == INT32_MIN ? INT32_MAX : (seed < 0 ? -seed : seed);
    int32_t mj = MSEED - subtraction;
    a[55] = mj;
    int32_t mk = 1;
    for (int32_t i = 1; i < 55; ++i)
    {
        const int32_t ii = (21 * i) % 55;
        a[ii] = mk;
        mk = WrappingSubtract(mj, mk);
        if (mk < 0)
            mk += MBIG;
        mj = a[ii];
    }
    for (int32_t k = 1; k < 5; ++k)
        for (int32_t i = 1; i < 56; ++i)
        {
            a[i] = WrappingSubtract(a[i], a[1 + (i + 30) % 55]);
            if (a[i] < 0)
                a[i] += MBIG;
        }
    inext = 0;
    inextp = 21;
}

int32_t System::Random::InternalSample()
{
    int32_t* a = SeedArray->Data();
    if (++inext >= 56)
        inext = 1;
    if (++inextp >= 56)
        inextp = 1;
    int32_t value = WrappingSubtract(a[inext], a[inextp]);
    if (value == MBIG)
        --value;
    if (value < 0)
        value += MBIG;
    a[inext] = value;
    return value;
}

double System::Random::Sample()
{
    return InternalSample() * (1.0 / MBIG);
}

double System::Random::GetSampleForLargeRange()
{
    int32_t result = InternalSample();
    if (InternalSample() % 2 == 0)
        result = -result;
    double d = result;
    d += (INT32_MAX - 1);
    d /= 2.0 * INT32_MAX - 1;
    return d;
}

int32_t System::Random::Next()
{
    return InternalSample();
}

int32_t System::Random::Next(int32_t maxValue)
{
    if (maxValue < 0)
        ThrowNew<ArgumentOutOfRangeException>("maxValue");
    return static_cast<int32_t>(Sample() * maxValue);
}

int32_t System::Random::Next(int32_t minValue, int32_t maxValue)
{
    if (minValue > maxValue)
        ThrowNew<ArgumentOutOfRangeException>("minValue");
    const int64_t range = static_cast<int64_t>(maxValue) - minValue;
    if (range <= INT32_MAX)
        return static_cast<int32_t>(Sample() * static_cast<double>(range)) + minValue;
    return static_cast<int32_t>(static_cast<int64_t>(GetSampleForLargeRange() * static_cast<double>(range)) + minValue);
}

double System::Random::NextDouble()
{
    return Sample();
}

void System::Random::NextBytes(Ref<Oxbind::Array<uint8_t>> buffer)
{
    if (buffer == nullptr)
        ThrowNew<ArgumentNullException>("buffer");
    for (int32_t i = 0; i < buffer->get_Length(); ++i)
        (*buffer)[i] = static_cast<uint8_t>(InternalSample() % 256);
}
