// QuarnEngine.Random: numbers from the engine's script random generator.
#pragma once

#include <cstdint>

#include "Platform/Oxbind/Object.h"

namespace QuarnEngine
{
class Random : public System::Object
{
    OXBIND_CLASS(Random, System::Object)
public:
    // In [min, max], both ends reachable.
    static float Range(float min, float max);
    // [min, max) for min < max, min when equal, (max, min] when min > max.
    static int32_t Range(int32_t min, int32_t max);

private:
    static int32_t RandomRangeInt(int32_t min, int32_t max);
};
} // namespace QuarnEngine
