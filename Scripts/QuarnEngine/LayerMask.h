// QuarnEngine.LayerMask: a value type of one 32-bit mask; its members come with the math
// value types.
#pragma once

#include "Platform/Oxbind/Object.h"
#include <cstdint>

namespace QuarnEngine
{
struct LayerMask
{
    int32_t m_Mask;
    OXBIND_STRUCT(LayerMask)
};
} // namespace QuarnEngine
