#pragma once

// Test stand-in for the scripting back end's wrapper fields and collector handles until the back end
// over the C# run time exists. A wrapper is a plain record with the two fields the engine reads.

#include <map>

#include "Runtime/Scripting/Backend/ScriptingTypes.h"

struct OxbindObject
{
    void* cachedPtr = nullptr;
    int instanceID = 0;
};

struct ScriptingSeam
{
    int handlesCreated = 0;
    int handlesFreed = 0;
    // Live handles and the wrapper each keeps.
    std::map<unsigned, ScriptingObject*> liveHandles;
};

ScriptingSeam& GetScriptingSeam();
void ResetScriptingSeam();
