// QuarnEngine.Vector2: a value type laid out as the engine's own (Vector2f); its members come with the math
// value types.
#pragma once

#include "Platform/Oxbind/Object.h"

namespace QuarnEngine
{
struct Vector2
{
    float x, y;
    OXBIND_STRUCT(Vector2)
};
} // namespace QuarnEngine
