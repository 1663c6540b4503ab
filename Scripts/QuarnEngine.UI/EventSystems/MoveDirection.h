// QuarnEngine.EventSystems.MoveDirection, the direction of a navigation move, and EventHandle, the
// two states of an event's used flag.
#pragma once

#include <cstdint>

#include "Platform/Oxbind/Object.h"

namespace QuarnEngine::EventSystems
{
enum class MoveDirection : int32_t
{
    Left = 0,
    Up = 1,
    Right = 2,
    Down = 3,
    None = 4
};

enum class EventHandle : int32_t
{
    Unused = 0,
    Used = 1
};
} // namespace QuarnEngine::EventSystems
OXBIND_ENUM(QuarnEngine::EventSystems::MoveDirection)
OXBIND_ENUM(QuarnEngine::EventSystems::EventHandle)
