// System.Console: the line writer of the class library, on the process's standard output.
#pragma once

#include "Platform/Oxbind/String.h"

namespace System
{
struct Console
{
    // The text as UTF-8 and a line feed, flushed; null writes an empty line.
    static void WriteLine(Oxbind::Ref<String> value);
};
} // namespace System
