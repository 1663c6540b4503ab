#pragma once

// Fields of a script-side engine object (implemented with the scripting back end).

#include "Runtime/Scripting/Backend/ScriptingTypes.h"

namespace Scripting
{
// The instance id the wrapper carries; 0 for a null wrapper.
int GetInstanceIDFromScriptingWrapper(ScriptingObject* wrapper);
// The native pointer the wrapper caches; null for a null wrapper.
void* GetCachedPtrFromScriptingWrapper(ScriptingObject* wrapper);
void SetCachedPtrOnScriptingWrapper(ScriptingObject* wrapper, void* cachedPtr);
}

class Object;

int GetScriptingArraySize(ScriptingArray* array);

namespace Scripting
{
ScriptingObject* GetScriptingArrayObjectElementNoRefImpl(ScriptingArray* array, int index);
// The object's wrapper: the cached one, else a new one connected to the object; script components
// only ever have the one their script made (null when none).
ScriptingObject* ScriptingWrapperFor(Object* object);
}
