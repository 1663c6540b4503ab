#pragma once

// The methods a script assembly registers, held against tables of the members each class must have,
// by the names and parameter types the engine's scripting back end looks them up with:
//
//     const std::vector<ScriptClassMembers> kTable = {
//         {"vx.vxPolygon2D", {".ctor(EPolygonPrimitive)", "get_VertexCount()", "Raycast(Ray, float&, float)"}},
//     };
//     ExpectScriptMembers("VX.dll", kTable);
//
// A member is "Name(Types)": accessors as get_X/set_X, constructors as .ctor, a delegate's Invoke.
// Types are short: C# keywords for the built-in types, the class name without its namespace (a
// nested class after its outer one, "vxButton.HoldParameters"), List<Vector2>, Color[], float& for
// a reference parameter. The parameterless constructor is left out: the run time adds one to every
// class that can be made, as a C# compiler does.

#include <vector>

struct ScriptClassMembers
{
    const char* className; // "Namespace.Class", "Namespace.Outer.Nested"; one class may have several entries
    std::vector<const char*> members;
};

// Every listed class of the assembly registers exactly its listed members: a listed member it lacks
// and a registered member not listed both fail, as does a class with methods that no table lists.
// The assembly's registrar must be registered.
void ExpectScriptMembers(const char* assemblyName, const std::vector<ScriptClassMembers>& tables);
