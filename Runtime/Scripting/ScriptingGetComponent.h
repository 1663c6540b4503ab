#pragma once

// Component search for scripts: the first, all, the subtree's or the parent chain's components of a
// game object whose class matches a script-side type. An engine class matches its own and derived
// engine classes (cameras and animations only themselves); a script class matches the script
// components of that class or a class derived from it.

#include "Runtime/Scripting/Backend/ScriptingTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace Quarn
{
class GameObject;
class Component;
}

enum ComponentSearchKind
{
    kSearchByClassID = 0,
    kSearchByScriptClass = 1
};

// Kind 0 with the engine class id in *classID when the class stands for an engine class; kind 1
// (data: the class itself) otherwise.
void DetermineSearchMethod(ScriptingClass* klass, int* kind, void** data);

// Raises "Type cannot be null." for a null type. The game object's active state is not consulted.
ScriptingObject* ScriptingGetComponentOfType(Quarn::GameObject& gameObject, ScriptingObject* systemType, bool unused);
ScriptingObject* ScriptingGetComponentOfType(Quarn::GameObject& gameObject, ScriptingClass* klass);

// Collects the matches in walk order and returns the element class of an array of them.
ScriptingClass* ScriptingGetComponentsOfType(Quarn::GameObject& gameObject, ScriptingObject* systemType, bool isGenericTypeArray,
                                             bool recursive, bool includeInactive, bool reverse,
                                             dynamic_array<Quarn::Component*>& result);
ScriptingArray* ScriptingGetComponentsOfType(Quarn::GameObject& gameObject, ScriptingObject* systemType, bool isGenericTypeArray,
                                             bool recursive, bool includeInactive, bool reverse);
// Into a caller's System.Collections.Generic.List<T>; raises "The results list cannot be null".
void ScriptingGetComponentsOfType(Quarn::GameObject& gameObject, ScriptingObject* searchType, ScriptingObject* listElementType,
                                  bool recursive, bool includeInactive, bool reverse, ScriptingObject* resultList);
