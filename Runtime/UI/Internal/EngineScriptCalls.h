#pragma once

// The class-wide script methods of the engine assembly that the canvas code calls by name.

class Object;

namespace UI
{
// Calls QuarnEngine.<className>.<methodName> with the script object of `argument` (none when null);
// nothing while no scripting manager exists or the scripts lack the method.
void InvokeEngineScriptStatic(const char* className, const char* methodName, Object* argument);
}
