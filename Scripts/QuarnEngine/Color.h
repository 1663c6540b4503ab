// QuarnEngine.Color: a value type laid out as the engine's own (ColorRGBAf); its members come with the math
// value types.
#pragma once

#include "Platform/Oxbind/Object.h"

namespace QuarnEngine
{
struct Color
{
    float r, g, b, a;
    OXBIND_STRUCT(Color)
};
} // namespace QuarnEngine
