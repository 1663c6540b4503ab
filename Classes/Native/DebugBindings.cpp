// QuarnEngine.Debug: one engine log entry per message, or a script exception logged with its stack.
#include <string>

#include "Classes/Native/BindingSignature.h"
#include "Platform/Oxbind/Exception.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// 0x4000 asks the log for the script stack without the bracketed source line it adds to others:
// 0x4400 log, 0x4200 warning, 0x4100 error.
const int kNoSourceLine = 0x4000;

int InstanceIDOf(ReadOnlyScriptingObjectOfType<Object> object)
{
    return PPtr<Object>(object).GetInstanceID();
}

void Debug_CUSTOM_Internal_Log(int level, ICallString message, ReadOnlyScriptingObjectOfType<Object> context)
{
    const int mode = kNoSourceLine | (level == 0 ? kScriptingLog : level == 1 ? kWarning : kScriptingError);
    DebugStringToFile(message.AsUTF8().c_str(), 0, __FILE__, 56, mode, InstanceIDOf(context), 0);
}

void Debug_CUSTOM_Internal_LogException(ScriptingObject* exception, ReadOnlyScriptingObjectOfType<Object> context)
{
    Scripting::LogException(reinterpret_cast<ScriptingException*>(exception), InstanceIDOf(context), std::string());
}
} // namespace

QUARN_ICALLS_DEBUG(QUARN_DEFINE_ICALL_REGISTRAR)
