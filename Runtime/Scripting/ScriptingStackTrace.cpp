#include "Runtime/Scripting/ScriptingStackTrace.h"

#include <atomic>

#include "Platform/Oxbind/OxbindApi.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// The project folder is handed to the script side once per process, by whichever thread
// post-processes first.
std::atomic<bool> s_ProjectFolderSet{false};
// Set while the preprocessor runs on this thread: an entry logged meanwhile gets no trace.
thread_local bool t_ExtractingStacktrace = false;

class ExtractingStacktrace
{
public:
    ExtractingStacktrace() { t_ExtractingStacktrace = true; }
    ~ExtractingStacktrace() { t_ExtractingStacktrace = false; }
};

CommonScriptingClasses* CommonClasses()
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    return manager != nullptr ? &manager->GetCommonClasses() : nullptr;
}
}

void scripting_stack_trace_info_for(ScriptingException* exception, StackTraceInfo& info)
{
    std::string raw;
    CommonScriptingClasses* common = CommonClasses();
    if (common != nullptr && !common->stackTraceUtility_ExtractStringFromExceptionInternal.IsNull())
    {
        ScriptingString* message = nullptr;
        ScriptingString* trace = nullptr;
        void* arguments[3] = {exception, &message, &trace};
        OxbindException* second = nullptr;
        oxbind_runtime_invoke(common->stackTraceUtility_ExtractStringFromExceptionInternal.method, nullptr, arguments, &second);
        if (second != nullptr)
        {
            ErrorString(std::string("Couldn't extract exception string from exception (another exception of class '") +
                        scripting_class_get_name(scripting_object_get_class(reinterpret_cast<ScriptingObject*>(second))) +
                        "' was thrown while processing the stack trace)");
            return;
        }
        if (message != nullptr)
            info.condition = scripting_cpp_string_for(message);
        if (trace != nullptr)
            raw = scripting_cpp_string_for(trace);
    }
    std::string processed;
    PostprocessStacktrace(raw.c_str(), processed);
    info.strippedStacktrace = processed;
    info.stacktrace = raw;
    info.errorNum = 0;
    info.file = "currently not available on oxbind";
    info.line = -1;
}

void PostprocessStacktrace(const char* stacktrace, std::string& result)
{
    CommonScriptingClasses* common = CommonClasses();
    if (!s_ProjectFolderSet.exchange(true))
    {
        if (common != nullptr && !common->stackTraceUtility_SetProjectFolder.IsNull())
        {
            ScriptingInvocation invocation(common->stackTraceUtility_SetProjectFolder);
            invocation.logExceptions = false;
            invocation.AddString("OxbindTOBEIMPLEMENTED");
            ScriptingException* exception = nullptr;
            invocation.Invoke(&exception);
            if (exception != nullptr)
                Scripting::LogException(exception, 0, std::string());
        }
    }
    if (common == nullptr || common->stackTraceUtility_PostprocessStacktrace.IsNull())
        return;
    ScriptingInvocation invocation(common->stackTraceUtility_PostprocessStacktrace);
    invocation.logExceptions = false;
    invocation.AddString(stacktrace);
    invocation.AddBoolean(true);
    ScriptingException* exception = nullptr;
    ScriptingObject* processed = invocation.Invoke(&exception);
    if (exception != nullptr)
    {
        printf_console("Failed to postprocess stacktrace\n");
        return;
    }
    result = scripting_cpp_string_for(reinterpret_cast<ScriptingString*>(processed));
}

void ExtractStacktrace(const std::string&, std::string& strippedStacktrace, std::string& stacktrace, int,
                       std::string& file, int* line, int mode, int)
{
    if (t_ExtractingStacktrace || (mode & kDontExtractStacktrace) || !Thread::CurrentThreadIsMainThread() ||
        oxbind_thread_current() == nullptr)
        return;
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr)
        return;
    ExtractingStacktrace extracting;
    ScriptingClass* klass = manager->GetScriptingClass(kEngineAssemblyName, kEngineNameSpace, "StackTraceUtility");
    if (klass == nullptr)
        return;
    ScriptingMethodOxbind method = scripting_class_get_method_from_name_filter(klass, "ExtractStackTrace", 0, 0);
    if (method.IsNull())
        return;
    ScriptingInvocationNoArgs invocation(method);
    invocation.logExceptions = false;
    ScriptingException* exception = nullptr;
    ScriptingObject* trace = invocation.Invoke(&exception);
    if (exception != nullptr)
    {
        printf_console("Failed to extract oxbind stacktrace from Log message\n");
        return;
    }
    stacktrace = scripting_cpp_string_for(reinterpret_cast<ScriptingString*>(trace));
    if (stacktrace.empty())
        return;
    if (!(mode & kDontExtractStacktraceLine))
        stacktrace = Format("%s\n[%s line %d]", stacktrace.c_str(), file.c_str(), *line);
    PostprocessStacktrace(stacktrace.c_str(), strippedStacktrace);
}
