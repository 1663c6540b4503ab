#pragma once

// The scripting back end's garbage-collector handles (implemented with the back end over the C# run time).

#include <cstdint>

#include "Runtime/Scripting/Backend/ScriptingTypes.h"

// A handle that keeps the object alive (and in place) until it is freed.
uint32_t scripting_gchandle_new(ScriptingObject* object);
void scripting_gchandle_free(uint32_t handle);
