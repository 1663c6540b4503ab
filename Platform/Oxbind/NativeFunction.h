// A native function a script binds by name (a plug-in's C entry in the run time's table, as a
// DllImport of the original): a missing one throws MissingMethodException, as a failed binding does.
#pragma once

#include <string>

#include "Platform/Oxbind/Exception.h"
#include "Platform/Oxbind/OxbindApi.h"

namespace Oxbind
{
template <class Function>
Function NativeFunction(const char* name)
{
    const void* function = oxbind_lookup_internal_call(name);
    if (function == nullptr)
        ThrowNew<System::MissingMethodException>(System::String::New(std::string("Unable to find an entry point named '") + name + "'"));
    return reinterpret_cast<Function>(const_cast<void*>(function));
}
} // namespace Oxbind
