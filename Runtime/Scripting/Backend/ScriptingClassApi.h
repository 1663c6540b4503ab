#pragma once

// Class queries of the scripting back end (implemented with the back end over the C# run time).

#include "Runtime/Scripting/Backend/ScriptingTypes.h"

ScriptingTypeRegistry& GetScriptingTypeRegistry();

const char* scripting_class_get_name(ScriptingClass* klass);
const char* scripting_class_get_namespace(ScriptingClass* klass);
// The class's type object (a System.Type instance).
ScriptingObject* scripting_class_get_object(ScriptingClass* klass);
// True when klass is parent or derives from it; for an interface as parent, also when klass or one
// of its bases implements it.
bool scripting_class_is_subclass_of(ScriptingClass* klass, ScriptingClass* parent);
ScriptingClass* scripting_object_get_class(ScriptingObject* object, ScriptingTypeRegistry& registry);
// The class a type object stands for, or null.
ScriptingClass* scripting_class_from_systemtypeinstance(ScriptingObject* type, ScriptingTypeRegistry& registry);
