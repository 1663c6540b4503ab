/*
 * Turns the script-facing log members into two internal calls, one for text with a level and one
 * for exceptions. Each public member first opens a script frame naming itself, then turns its
 * message into text and passes it on with the context object or null. The binding at the end
 * registers the overloads by signature and marks the context parameters as writable.
 */
#include "Scripts/QuarnEngine/Debug.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/ICall.h"
#include "Platform/Oxbind/StackTrace.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/InternalCalls.h"
#include "Scripts/QuarnEngine/Markers.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Overload;
using Oxbind::Ref;
using QuarnEngine::Debug;
using System::String;
using namespace Oxbind::Literals;

namespace
{
// Used by Log and by LogError without a context. The other message forms call ToString on the
// message itself, so they need one that is not null.
Ref<String> TextOrNull(const Ref<System::Object>& message)
{
    return message == nullptr ? "Null"_s : message->ToString();
}

// Frames of their own, so traces show which log member the script called; they carry no location.
const Oxbind::FrameMethod kLog{"QuarnEngine", "Debug", "Log", "Object"};
// The last string lists the parameter types, which is what tells two overloads of one name apart
// in a trace.
const Oxbind::FrameMethod kLogError{"QuarnEngine", "Debug", "LogError", "Object"};
const Oxbind::FrameMethod kLogErrorContext{"QuarnEngine", "Debug", "LogError", "Object, Object"};
const Oxbind::FrameMethod kLogWarning{"QuarnEngine", "Debug", "LogWarning", "Object"};
const Oxbind::FrameMethod kLogWarningContext{"QuarnEngine", "Debug", "LogWarning", "Object, Object"};
const Oxbind::FrameMethod kLogException{"QuarnEngine", "Debug", "LogException", "Exception"};
const Oxbind::FrameMethod kLogExceptionContext{"QuarnEngine", "Debug", "LogException", "Exception, Object"};
} // namespace

void Debug::Internal_Log(int32_t level, Ref<String> msg, Ref<QuarnEngine::Object> obj)
{
    // Get() hands over bare pointers; the Ref parameters keep the objects referenced until the
    // call returns.
    QuarnEngine::ICalls::Debug_Internal_Log(level, msg.Get(), obj.Get());
}

void Debug::Internal_LogException(Ref<System::Exception> exception, Ref<QuarnEngine::Object> obj)
{
    QuarnEngine::ICalls::Debug_Internal_LogException(exception.Get(), obj.Get());
}

void Debug::Log(Ref<System::Object> message)
{
    // Opened before the message is converted, so the frame is already there while a script's own
    // ToString runs and when the log entry is made.
    OXBIND_SCRIPT_FRAME(kLog);
    Internal_Log(0, TextOrNull(message), nullptr);
}
void Debug::LogError(Ref<System::Object> message)
{
    OXBIND_SCRIPT_FRAME(kLogError);
    // The levels do not follow the order of the members here: error is 2 and warning is 1.
    Internal_Log(2, TextOrNull(message), nullptr);
}
void Debug::LogError(Ref<System::Object> message, Ref<QuarnEngine::Object> context)
{
    OXBIND_SCRIPT_FRAME(kLogErrorContext);
    // The conversion happens while the arguments are built, so an exception from ToString leaves
    // before Internal_Log is entered.
    Internal_Log(2, message->ToString(), context);
}
void Debug::LogWarning(Ref<System::Object> message)
{
    OXBIND_SCRIPT_FRAME(kLogWarning);
    Internal_Log(1, message->ToString(), nullptr);
}
void Debug::LogWarning(Ref<System::Object> message, Ref<QuarnEngine::Object> context)
{
    OXBIND_SCRIPT_FRAME(kLogWarningContext);
    Internal_Log(1, message->ToString(), context);
}
void Debug::LogException(Ref<System::Exception> exception)
{
    OXBIND_SCRIPT_FRAME(kLogException);
    // Exceptions take no level and are not turned into text here; the exception object itself goes
    // down to the engine.
    Internal_LogException(exception, nullptr);
}
void Debug::LogException(Ref<System::Exception> exception, Ref<QuarnEngine::Object> context)
{
    OXBIND_SCRIPT_FRAME(kLogExceptionContext);
    Internal_LogException(exception, context);
}

OXBIND_DEFINE_CLASS(QuarnEngine, Debug)
void Debug::Bind(ClassBuilder<Debug>& c)
{
    c.Sealed();
    // The context object is a proxy the internal call may write.
    c.Method("Internal_Log", &Debug::Internal_Log, Access::Private).Attribute<WrapperlessIcall>().ParameterAttribute<WritableAttribute>(2);
    // The attribute index counts from 0, so the context is parameter 1 here, after the exception,
    // but 2 in Internal_Log, after the level and the text.
    c.Method("Internal_LogException", &Debug::Internal_LogException, Access::Private)
        .Attribute<WrapperlessIcall>()
        .ParameterAttribute<WritableAttribute>(1);
    c.Method("Log", &Debug::Log);
    // LogError, LogWarning and LogException each have two overloads, so the signature must be
    // spelled out. They are static, hence no class argument to Overload.
    c.Method("LogError", Overload<void(Ref<System::Object>)>(&Debug::LogError));
    c.Method("LogError", Overload<void(Ref<System::Object>, Ref<QuarnEngine::Object>)>(&Debug::LogError));
    c.Method("LogWarning", Overload<void(Ref<System::Object>)>(&Debug::LogWarning));
    c.Method("LogWarning", Overload<void(Ref<System::Object>, Ref<QuarnEngine::Object>)>(&Debug::LogWarning));
    c.Method("LogException", Overload<void(Ref<System::Exception>)>(&Debug::LogException));
    c.Method("LogException", Overload<void(Ref<System::Exception>, Ref<QuarnEngine::Object>)>(&Debug::LogException));
}
