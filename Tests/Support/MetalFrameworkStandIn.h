#pragma once
// The Platform/Metal stand-in as the Metal framework the shell's Metal check loads: a bundle for any
// path and the stand-in's MTLCreateSystemDefaultDevice among the loaded functions.

#include <cstring>

#include "Classes/QuarnAppController.h"
#include "Platform/Metal/Metal.h"

namespace QuarnTest
{
inline MTLBundle* StandInMetalBundle(const char*)
{
    return new MTLBundle;
}

inline void* StandInMetalFunction(const char* name)
{
    return std::strcmp(name, "MTLCreateSystemDefaultDevice") == 0 ? reinterpret_cast<void*>(&MTLCreateSystemDefaultDevice) : nullptr;
}

inline const MetalFrameworkLoader kStandInMetalFramework = {&StandInMetalBundle, &StandInMetalFunction};
} // namespace QuarnTest
