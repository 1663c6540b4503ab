// QuarnEngine.HideFlags; the engine keeps the low four bits.
#pragma once

#include <cstdint>

#include "Platform/Oxbind/Object.h"

namespace QuarnEngine
{
enum class HideFlags : int32_t
{
    None = 0,
    HideInHierarchy = 1,
    HideInInspector = 2,
    DontSave = 4,
    NotEditable = 8,
    HideAndDontSave = 13
};
} // namespace QuarnEngine
OXBIND_ENUM(QuarnEngine::HideFlags)
