// The storage of a script System.Collections.Generic.List as bindings fill and read it: its backing
// array `_items`, the count `_size` and the version `_version`.
#pragma once

#include <cstdint>

#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingUtility.h"

struct ScriptingListFields
{
    ScriptingArray** items;
    int32_t* size;
    int32_t* version;
};

// The fields of `list`, which must not be null; an object that is no list raises an argument
// exception rather than being written at guessed offsets.
inline ScriptingListFields GetScriptingListFields(ScriptingObject* list)
{
    ScriptingClass* klass = scripting_object_get_class(list);
    const auto address = [&](const char* name) -> void* {
        ScriptingField* field = scripting_class_get_field_from_name(klass, name);
        return field != nullptr ? reinterpret_cast<char*>(list) + scripting_field_get_offset(field) : nullptr;
    };
    ScriptingListFields fields{static_cast<ScriptingArray**>(address("_items")), static_cast<int32_t*>(address("_size")),
                               static_cast<int32_t*>(address("_version"))};
    if (fields.items == nullptr || fields.size == nullptr || fields.version == nullptr)
        Scripting::RaiseArgumentException("The results list is not a System.Collections.Generic.List");
    return fields;
}
