/*
 * Makes one static-style call with two integers: the manager is tested before its method table is
 * read, and the result is dropped.
 */
#include "Runtime/Scripting/ScriptMouseEvents.h"

#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"

void InvokeSendMouseEvents(int mouseUsed, int skipRenderTextureCameras)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager == nullptr || manager->GetCommonClasses().sendMouseEvents_DoSendMouseEvents.IsNull())
        return;
    ScriptingInvocation invocation(manager->GetCommonClasses().sendMouseEvents_DoSendMouseEvents);
    // Arguments are positional, so the mouse flag has to be added first.
    invocation.AddInt(mouseUsed);
    invocation.AddInt(skipRenderTextureCameras);
    invocation.Invoke();
}
