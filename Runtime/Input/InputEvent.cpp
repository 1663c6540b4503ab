/*
 * Gives each event sole ownership of its command name. Copies duplicate the string, and
 * assignment, Init, SetCommandString and the destructor free the one held through the same helper.
 */
#include "Runtime/Input/InputEvent.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
char* CopyCommandString(const char* source)
{
    if (source == nullptr)
        return nullptr;
    const size_t length = std::strlen(source);
    // One extra byte carries the terminator.
    char* copy = static_cast<char*>(QUARN_MALLOC(kMemInput, length + 1));
    std::memcpy(copy, source, length + 1);
    return copy;
}

void FreeCommandString(char*& name)
{
    if (name != nullptr)
        QUARN_FREE(kMemInput, name);
    // The reference clears the caller's pointer, so a later free, such as the destructor's after
    // Init, does nothing.
    name = nullptr;
}
} // namespace

InputEvent::InputEvent(const InputEvent& other)
    : type(other.type), mousePosition(other.mousePosition), delta(other.delta), button(other.button), modifiers(other.modifiers),
      pressure(other.pressure), clickCount(other.clickCount), character(other.character), keycode(other.keycode),
      commandString(CopyCommandString(other.commandString))
{
}

InputEvent& InputEvent::operator=(const InputEvent& other)
{
    // Without this test, self-assignment would free the command name before copying it.
    if (this == &other)
        return *this;
    FreeCommandString(commandString);
    type = other.type;
    mousePosition = other.mousePosition;
    delta = other.delta;
    button = other.button;
    modifiers = other.modifiers;
    pressure = other.pressure;
    clickCount = other.clickCount;
    character = other.character;
    keycode = other.keycode;
    commandString = CopyCommandString(other.commandString);
    return *this;
}

InputEvent::~InputEvent()
{
    FreeCommandString(commandString);
}

void InputEvent::Init()
{
    FreeCommandString(commandString);
    type = kIgnore;
    mousePosition = Vector2f(0.0f, 0.0f);
    delta = Vector2f(0.0f, 0.0f);
    button = 0;
    modifiers = 0;
    pressure = 0.0f;
    clickCount = 0;
    character = 0;
    keycode = 0;
}

void InputEvent::SetCommandString(const char* name)
{
    // Copied before the old name is freed, so an event may be given its own current name.
    char* copy = CopyCommandString(name);
    FreeCommandString(commandString);
    commandString = copy;
}
