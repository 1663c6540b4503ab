#pragma once

// What the object model asks of the scripting manager (implemented with the scripting runtime
// bridge): the script classes of engine classes and the cached script methods it calls.

#include "Runtime/Scripting/Backend/ScriptingTypes.h"

class ScriptingManager
{
public:
    // The script class of an engine class id, or null; class id 0 gives the scripting interface's
    // base object class.
    ScriptingClass* ClassIDToScriptingClass(int classID);
    // The class every script component class derives from.
    ScriptingClass* GetMonoBehaviourClass();
    // AttributeHelperEngine.GetParentTypeDisallowingMultipleInclusion(Type): the base type (or the
    // type itself) that forbids a second instance on one game object, or null.
    ScriptingMethod* GetParentTypeDisallowingMultipleInclusionMethod();
};

ScriptingManager& GetScriptingManager();
