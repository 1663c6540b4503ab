// QuarnEngine.Debug: messages and exceptions into the engine log, each optionally tied to an object.
#pragma once

#include "Platform/Oxbind/Exception.h"
#include "Scripts/QuarnEngine/Object.h"

namespace QuarnEngine
{
class Debug final : public System::Object
{
    OXBIND_CLASS(Debug, System::Object)
public:
    // A null message logs "Null".
    static void Log(Ref<System::Object> message);
    static void LogError(Ref<System::Object> message);
    // A null message raises NullReferenceException and logs nothing.
    static void LogError(Ref<System::Object> message, Ref<QuarnEngine::Object> context);
    static void LogWarning(Ref<System::Object> message);
    static void LogWarning(Ref<System::Object> message, Ref<QuarnEngine::Object> context);
    static void LogException(Ref<System::Exception> exception);
    static void LogException(Ref<System::Exception> exception, Ref<QuarnEngine::Object> context);

private:
    // Levels: 0 log, 1 warning, 2 error.
    static void Internal_Log(int32_t level, Ref<System::String> msg, Ref<QuarnEngine::Object> obj);
    static void Internal_LogException(Ref<System::Exception> exception, Ref<QuarnEngine::Object> obj);
};
} // namespace QuarnEngine
