/*
 * Holds one process-wide string; the setter replaces it and the getter returns a copy.
 */
#include "Runtime/Utilities/CopyPaste.h"

namespace
{
std::string gCopyBuffer;
}

std::string GetCopyBuffer()
{
    return gCopyBuffer;
}

void SetCopyBuffer(const std::string& text)
{
    gCopyBuffer = text;
}
