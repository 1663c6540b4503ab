/*
 * Keeps the first fault as text; vsnprintf cuts a longer message to 191 characters plus the
 * terminator.
 */
#include "Runtime/kinetra/Validation.h"

#include <cstdarg>
#include <cstdio>

namespace kinetra
{
void ValidationError::Set(const char* format, ...)
{
    if (IsSet())
        return;
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(m_Text, sizeof(m_Text), format, arguments);
    va_end(arguments);
}
} // namespace kinetra
