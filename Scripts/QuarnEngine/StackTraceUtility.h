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

    static void SetProjectFolder(Oxbind::Ref<System::String> folder);
    // The calling script frames, innermost first, one line each.
    static Oxbind::Ref<System::String> ExtractStackTrace();
    static Oxbind::Ref<System::String> ExtractFormattedStackTrace(Oxbind::Ref<System::Diagnostics::StackTrace> stackTrace);
    // Message, "\n" and stack text of an exception.
    static Oxbind::Ref<System::String> ExtractStringFromException(Oxbind::Ref<System::Object> exception);
    // ArgumentException for null or a non-exception.
    static void ExtractStringFromExceptionInternal(Oxbind::Ref<System::Object> exceptiono, Oxbind::Ref<System::String>& message,
                                                   Oxbind::Ref<System::String>& stackTrace);
    static Oxbind::Ref<System::String> PostprocessStacktrace(Oxbind::Ref<System::String> oldString, bool stripEngineInternalInformation);

private:
    static bool IsSystemStacktraceType(Oxbind::Ref<System::Object> name);

    static Oxbind::Ref<System::String> projectFolder;
};
} // namespace QuarnEngine
