/*
 * Registers the constants of both enumerations with the Oxbind type system, each under its name as
 * a string, so an enumerator added in the header needs a matching line here.
 */
#include "Scripts/QuarnEngine.UI/EventSystems/MoveDirection.h"

#include "Platform/Oxbind/ClassBuilder.h"

OXBIND_DEFINE_ENUM(QuarnEngine::EventSystems, MoveDirection)
{
    using QuarnEngine::EventSystems::MoveDirection;
    c.Value("Left", MoveDirection::Left);
    c.Value("Up", MoveDirection::Up);
    c.Value("Right", MoveDirection::Right);
    c.Value("Down", MoveDirection::Down);
    c.Value("None", MoveDirection::None);
}

OXBIND_DEFINE_ENUM(QuarnEngine::EventSystems, EventHandle)
{
    using QuarnEngine::EventSystems::EventHandle;
    c.Value("Unused", EventHandle::Unused);
    c.Value("Used", EventHandle::Used);
}
