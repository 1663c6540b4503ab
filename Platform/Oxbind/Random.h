// System.Random: the class library's subtractive pseudo-random generator (Knuth's algorithm): one
// seed gives one sequence, whatever its sign. The default constructor seeds from the system's
// random source.
#pragma once

#include "Platform/Oxbind/Array.h"

namespace System
{
class Random : public Object
{
    OXBIND_CLASS(Random, Object)
public:
    Random();
    explicit Random(int32_t Seed);

    // [0, Int32.MaxValue).
    virtual int32_t Next();
    // [0, maxValue); ArgumentOutOfRangeException for a negative bound.
    virtual int32_t Next(int32_t maxValue);
    // [minValue, maxValue); ArgumentOutOfRangeException when minValue > maxValue.
    virtual int32_t Next(int32_t minValue, int32_t maxValue);
    virtual double NextDouble();
    // ArgumentNullException for null.
    virtual void NextBytes(Oxbind::Ref<Oxbind::Array<uint8_t>> buffer);

protected:
    virtual double Sample();

private:
    int32_t inext = 0;
    int32_t inextp = 0;
    Oxbind::Ref<Oxbind::Array<int32_t>> SeedArray;

    void Seed(int32_t seed);
    int32_t InternalSample();
    double GetSampleForLargeRange();
};
} // namespace System
