// QuarnEngine.Color32: a value type laid out as the engine's own (ColorRGBA32); its members come with the math
// value types.
#pragma once

#include "Platform/Oxbind/Object.h"
#include <cstdint>

namespace QuarnEngine
{
struct Color32
{
    uint8_t r, g, b, a;
    OXBIND_STRUCT(Color32)
};
} // namespace QuarnEngine
