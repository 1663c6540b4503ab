/*
 * Tracks collector handles in one global record and reads wrapper fields directly, so tests can
 * compare handles created, freed and still live.
 */
#include "Tests/Support/ScriptingSeam.h"

#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingUtility.h"

namespace
{
ScriptingSeam gSeam;
unsigned gNextHandle = 1;
}

ScriptingSeam& GetScriptingSeam()
{
    return gSeam;
}

// Numbering restarts at 1, so a handle from before the reset must not be freed afterwards: its
// number may belong to a new one.
void ResetScriptingSeam()
{
    gSeam = ScriptingSeam();
    gNextHandle = 1;
}

uint32_t scripting_gchandle_new(ScriptingObject* object)
{
    ++gSeam.handlesCreated;
    const unsigned handle = gNextHandle++;
    gSeam.liveHandles[handle] = object;
    return handle;
}

void scripting_gchandle_free(uint32_t handle)
{
    // Counts each call, even for an unknown handle, which erase ignores.
    ++gSeam.handlesFreed;
    gSeam.liveHandles.erase(handle);
}

int Scripting::GetInstanceIDFromScriptingWrapper(ScriptingObject* wrapper)
{
    return wrapper != nullptr ? wrapper->instanceID : 0;
}

void* Scripting::GetCachedPtrFromScriptingWrapper(ScriptingObject* wrapper)
{
    return wrapper != nullptr ? wrapper->cachedPtr : nullptr;
}

void Scripting::SetCachedPtrOnScriptingWrapper(ScriptingObject* wrapper, void* cachedPtr)
{
    wrapper->cachedPtr = cachedPtr;
}
