// The storage of a script System.Collections.Generic.List as bindings fill and read it: its backing
// array `_items`, the count `_size` and the version `_version`.
#pragma once

#include <cstdint>

#include "Runtime/Scripting/Backend/ScriptingTypes.h"

struct ScriptingListFields
{
    ScriptingArray** items;
    int32_t* size;
    int32_t* version;
};

// The fields of `list`, which must not be null; an object that is no list raises an argument
// exception rather than being written at guessed offsets. The offsets are looked up once per class
// (per thread), since list-taking bindings run for every element of a UI rebuild.
ScriptingListFields GetScriptingListFields(ScriptingObject* list);
