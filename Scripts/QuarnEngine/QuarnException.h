// QuarnEngine.QuarnException: what the engine raises into scripts for its refusals.
#pragma once

#include "Platform/Oxbind/Exception.h"

namespace QuarnEngine
{
class QuarnException : public System::Exception
{
    OXBIND_CLASS(QuarnException, System::Exception)
public:
    QuarnException() = default;
    explicit QuarnException(Oxbind::Ref<System::String> message) : Exception(message) {}
};
} // namespace QuarnEngine
