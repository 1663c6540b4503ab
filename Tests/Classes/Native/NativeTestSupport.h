// What the binding tests share: the outcome of a call as a script would see it, and proxies in each
// state a binding must tell apart.
#pragma once

#include <string>

#include "Platform/Oxbind/Exception.h"
#include "Platform/Oxbind/OxbindApi.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"

// "ok", or "<exception class>|<message>" for a script exception the call raised.
template<class F>
std::string Outcome(F&& call)
{
    try
    {
        call();
        return "ok";
    }
    catch (const Oxbind::ScriptException& e)
    {
        Oxbind::Ref<System::Exception> exception = e.Object();
        Oxbind::Ref<System::String> message = exception->get_Message();
        return std::string(oxbind_class_get_namespace(exception->GetClass())) + "." +
               oxbind_class_get_name(exception->GetClass()) + "|" + (message ? message->ToUTF8() : std::string("null"));
    }
}

inline const char kNullReference[] = "System.NullReferenceException|";
inline const char kNullArgument[] = "System.NullReferenceException|(null)";
