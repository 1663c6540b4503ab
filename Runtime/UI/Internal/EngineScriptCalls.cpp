/*
 * Looks up a static script method of the engine assembly by class and method name on every call,
 * and invokes it with at most one object.
 */
#include "Runtime/UI/Internal/EngineScriptCalls.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"

namespace UI
{
void InvokeEngineScriptStatic(const char* className, const char* methodName, Object* argument)
{
    if (!IsManagerContextAvailable(kMonoManager))
        return;
    ScriptingMethodOxbind method = GetScriptingMethodRegistry().GetMethod(kEngineAssemblyName, kEngineNameSpace, className, methodName,
                                                                          ScriptingMethodFiltering::kFilterStaticOnly);
    // A missing method is silently dropped. The lookup admits static methods only, so an instance
    // method of the same name counts as missing too.
    if (method.IsNull())
        return;
    ScriptingInvocation invocation(method);
    if (argument != nullptr)
    {
        invocation.AddObject(Scripting::ScriptingWrapperFor(argument));
        invocation.logContextInstanceID = argument->GetInstanceID();
    }
    invocation.Invoke();
}
} // namespace UI
