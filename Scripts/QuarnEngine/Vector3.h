// QuarnEngine.Vector3: a value type laid out as the engine's own (Vector3f); its members come with the math
// value types.
#pragma once

#include "Platform/Oxbind/Object.h"

namespace QuarnEngine
{
struct Vector3
{
    float x, y, z;
    OXBIND_STRUCT(Vector3)
};
} // namespace QuarnEngine
