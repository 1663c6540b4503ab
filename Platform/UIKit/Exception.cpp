/*
 * Hooks std::terminate so that a handler sees an uncaught exception before the process ends.
 * Setting a handler installs the hook once, and later calls only swap the handler.
 */
#include "Platform/UIKit/Exception.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <stdexcept>

namespace
{
NSUncaughtExceptionHandler s_Handler = nullptr;
std::terminate_handler s_Previous = nullptr;
bool s_Installed = false;

std::string CurrentExceptionName()
{
    std::type_info* type = abi::__cxa_current_exception_type();
    if (!type)
        return "unknown";
    int status = 0;
    // The demangled name is allocated with malloc, hence std::free.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type->name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? name.get() : type->name();
}

[[noreturn]] void Terminate()
{
    // Terminate can also be reached with no exception in flight; the handler is then skipped.
    if (s_Handler && std::current_exception())
    {
        NSException exception;
        exception.name = CurrentExceptionName();
        try
        {
            // Rethrowing is how the type is recovered; anything not derived from std::exception
            // leaves the reason empty.
            std::rethrow_exception(std::current_exception());
        }
        catch (const std::exception& error)
        {
            exception.reason = error.what();
        }
        catch (...)
        {
        }
        void* frames[128];
        int count = backtrace(frames, 128);
        char** symbols = backtrace_symbols(frames, count);
        for (int i = 0; symbols && i < count; ++i)
            exception.callStackSymbols.push_back(symbols[i]);
        free(symbols);
        s_Handler(exception);
    }
    if (s_Previous)
        s_Previous();
    abort();
}
} // namespace

NSUncaughtExceptionHandler NSGetUncaughtExceptionHandler()
{
    return s_Handler;
}

void NSSetUncaughtExceptionHandler(NSUncaughtExceptionHandler handler)
{
    s_Handler = handler;
    // A second installation would record Terminate as its own predecessor and recurse without end.
    if (!s_Installed)
    {
        s_Installed = true;
        s_Previous = std::set_terminate(Terminate);
    }
}
