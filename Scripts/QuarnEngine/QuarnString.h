// QuarnEngine.QuarnString: the composite formatting the interface's ToString members use.
#pragma once

#include "Platform/Oxbind/Array.h"
#include "Platform/Oxbind/String.h"

namespace QuarnEngine
{
class QuarnString : public System::Object
{
    OXBIND_CLASS(QuarnString, System::Object)
public:
    static Oxbind::Ref<System::String> Format(Oxbind::Ref<System::String> fmt, Oxbind::Ref<Oxbind::Array<System::Object>> args);
};
} // namespace QuarnEngine
