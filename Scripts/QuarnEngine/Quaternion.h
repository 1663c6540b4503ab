// QuarnEngine.Quaternion: a value type laid out as the engine's own (Quaternionf); its members come with the math
// value types.
#pragma once

#include "Platform/Oxbind/Object.h"

namespace QuarnEngine
{
struct Quaternion
{
    float x, y, z, w;
    OXBIND_STRUCT(Quaternion)
};
} // namespace QuarnEngine
