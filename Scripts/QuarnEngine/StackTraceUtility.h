// QuarnEngine.StackTraceUtility: the text of script stack traces that goes with log entries, and the
// cleaning of traces in the run time's own format into "Type:Method(Args) (at file:line)" lines.
#pragma once

#include "Platform/Oxbind/StackTrace.h"

namespace QuarnEngine
{
class StackTraceUtility : public System::Object
{
    OXBIND_CLASS(StackTraceUtility, System::Object)
public:
    StackTraceUtility() = default;

    static void SetProjectFolder(Ref<System::String> folder);
    // The calling script frames, innermost first, one line each.
    static Ref<System::String> ExtractStackTrace();
    static Ref<System::String> ExtractFormattedStackTrace(Ref<System::Diagnostics::StackTrace> stackTrace);
    // Message, "\n" and stack text of an exception.
    static Ref<System::String> ExtractStringFromException(Ref<System::Object> exception);
    // ArgumentException for null or a non-exception.
    static void ExtractStringFromExceptionInternal(Ref<System::Object> exceptiono, Ref<System::String>& message,
                                                   Ref<System::String>& stackTrace);
    static Ref<System::String> PostprocessStacktrace(Ref<System::String> oldString, bool stripEngineInternalInformation);

private:
    static bool IsSystemStacktraceType(Ref<System::Object> name);

    static Ref<System::String> projectFolder;
};
} // namespace QuarnEngine
