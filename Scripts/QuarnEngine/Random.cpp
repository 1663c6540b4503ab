/*
 * Passes requests for random numbers straight to the engine and keeps no generator state here. The
 * argument types choose between the float and the integer range.
 */
#include "Scripts/QuarnEngine/Random.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/ICall.h"
#include "Scripts/QuarnEngine/InternalCalls.h"
#include "Scripts/QuarnEngine/Markers.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Overload;
using QuarnEngine::Random;

float Random::Range(float min, float max)
{
    return QuarnEngine::ICalls::Random_Range(min, max);
}

int32_t Random::Range(int32_t min, int32_t max)
{
    // Calls the engine directly, not through the private RandomRangeInt. The upper end is left
    // out, so Range(0, 1) with integers gives 0.
    return QuarnEngine::ICalls::Random_RandomRangeInt(min, max);
}

int32_t Random::RandomRangeInt(int32_t min, int32_t max)
{
    return QuarnEngine::ICalls::Random_RandomRangeInt(min, max);
}

OXBIND_DEFINE_CLASS(QuarnEngine, Random)
void Random::Bind(ClassBuilder<Random>& c)
{
    c.Method("Range", Overload<float(float, float)>(&Random::Range)).Attribute<WrapperlessIcall>();
    c.Method("Range", Overload<int32_t(int32_t, int32_t)>(&Random::Range));
    c.Method("RandomRangeInt", &Random::RandomRangeInt, Access::Private).Attribute<WrapperlessIcall>();
}
