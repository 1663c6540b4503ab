// What a call into scripts raised, for the UI library's test programs.
#pragma once

#include <string>

#include "Platform/Oxbind/Exception.h"

namespace UITestSupport
{
// Runs the call and names the script exception it raised ("<class>: <message>"), or "no exception".
template <class F>
std::string Outcome(F call)
{
    try
    {
        call();
        return "no exception";
    }
    catch (const Oxbind::ScriptException& exception)
    {
        return exception.Describe();
    }
}
} // namespace UITestSupport
