// QuarnEngine.Vector4: a value type laid out as the engine's own (Vector4f); its members come with the math
// value types.
#pragma once

#include "Platform/Oxbind/Object.h"

namespace QuarnEngine
{
struct Vector4
{
    float x, y, z, w;
    OXBIND_STRUCT(Vector4)
};
} // namespace QuarnEngine
