// QuarnEngine.QuarnException: what the engine raises into scripts for its refusals.
#pragma once

#include "Platform/Oxbind/Exception.h"

namespace QuarnEngine
{
class QuarnException : public System::Exception
{
    OXBIND_CLASS(QuarnException, System::Exception)
public:
    // E_POINTER, the result code of every exception the engine raises into scripts.
    static constexpr int32_t Result = -2147467261;

    QuarnException() : Exception("A Quarn Runtime error occurred!") { set_HResult(Result); }
    explicit QuarnException(Oxbind::Ref<System::String> message) : Exception(message) { set_HResult(Result); }
    QuarnException(Oxbind::Ref<System::String> message, Oxbind::Ref<System::Exception> innerException)
        : Exception(message, innerException)
    {
        set_HResult(Result);
    }

private:
    Oxbind::Ref<System::String> quarnStackTrace;
};
} // namespace QuarnEngine
