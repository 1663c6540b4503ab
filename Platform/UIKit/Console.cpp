#include "Platform/UIKit/Console.h"

#include <cstdarg>
#include <cstdio>

void UIConsoleLine(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::fputc('\n', stdout);
    // Between the engine's own lines, in order, whatever the stream's buffering.
    std::fflush(stdout);
}
