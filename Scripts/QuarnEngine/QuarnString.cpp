/*
 * Formats text by handing the format string and its argument array unchanged to String::Format,
 * and registers that one method with the binding.
 */
#include "Scripts/QuarnEngine/QuarnString.h"

#include "Platform/Oxbind/ClassBuilder.h"

using Oxbind::Array;
using Oxbind::Ref;
using System::String;

Ref<String> QuarnEngine::QuarnString::Format(Ref<String> fmt, Ref<Array<System::Object>> args)
{
    return String::Format(fmt, args);
}

OXBIND_DEFINE_CLASS(QuarnEngine, QuarnString)
void QuarnEngine::QuarnString::Bind(Oxbind::ClassBuilder<QuarnString>& c)
{
    c.Method("Format", &QuarnString::Format);
}
