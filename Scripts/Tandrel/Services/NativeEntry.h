// The game's native entries, bound by name from the run time's table (a missing one throws
// MissingMethodException, as a failed binding does).
#pragma once

#include <string>

#include "Platform/Oxbind/Exception.h"
#include "Platform/Oxbind/OxbindApi.h"

namespace vx
{
template <class Function>
Function NativeEntry(const char* name)
{
    const void* function = oxbind_lookup_internal_call(name);
    if (function == nullptr)
        Oxbind::ThrowNew<System::MissingMethodException>(
            System::String::New(std::string("Unable to find an entry point named '") + name + "'"));
    return reinterpret_cast<Function>(function);
}
} // namespace vx
