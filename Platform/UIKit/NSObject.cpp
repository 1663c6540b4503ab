/*
 * Routes failed assertions to a replaceable handler and creates objects by class name from
 * registered factories. The default handler prints the failure, passes it to the
 * uncaught-exception handler if one is set, and aborts.
 */
#include "Platform/UIKit/NSObject.h"

#include <execinfo.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "Platform/UIKit/Exception.h"

namespace
{
// The platform raises a failed assertion as an internal-inconsistency exception that nobody
// catches: the installed uncaught-exception handler (the crash handler) sees it before the abort.
void PrintAssertionFailure(const char* text, const char* file, int line)
{
    fprintf(stderr, "*** Assertion failure: %s (%s:%d)\n", text, file, line);
    fflush(stderr);
}

void AbortingHandler(const char* text, const char* file, int line)
{
    PrintAssertionFailure(text, file, line);
    if (NSUncaughtExceptionHandler handler = NSGetUncaughtExceptionHandler())
    {
        NSException exception;
        exception.name = "NSInternalInconsistencyException";
        exception.reason = text;
        void* frames[128];
        const int count = backtrace(frames, 128);
        char** symbols = backtrace_symbols(frames, count);
        // If no symbols could be obtained, the loop is skipped and the handler gets an empty
        // stack.
        for (int i = 0; symbols && i < count; ++i)
            exception.callStackSymbols.push_back(symbols[i]);
        free(symbols);
        handler(exception);
    }
    abort();
}
PlatformAssertionHandler s_Handler = AbortingHandler;
} // namespace

PlatformAssertionHandler SetPlatformAssertionHandler(PlatformAssertionHandler handler)
{
    PlatformAssertionHandler old = s_Handler;
    // Null restores the default, so s_Handler is never null and the returned handler can be passed
    // back later.
    s_Handler = handler ? handler : AbortingHandler;
    return old;
}

void PlatformAssertionFailure(const char* text, const char* file, int line)
{
    s_Handler(text, file, line);
}

void PlatformAssertionReport(const char* text, const char* file, int line)
{
    // The default handler would abort, so a report only prints; a replacement handler receives
    // reports and failures alike.
    if (s_Handler == AbortingHandler)
        PrintAssertionFailure(text, file, line);
    else
        s_Handler(text, file, line);
}

namespace
{
std::map<std::string, NSClassFactory>& Classes()
{
    // Created on first use, so classes can register during static initialization in any order.
    static std::map<std::string, NSClassFactory> s_Classes;
    return s_Classes;
}
} // namespace

void NSRegisterClass(const char* name, NSClassFactory factory)
{
    // Registering a name again replaces its factory.
    Classes()[name] = factory;
}

NSObject* NSNewInstanceOfClass(const char* name)
{
    auto found = name ? Classes().find(name) : Classes().end();
    // A null or unregistered name gives null.
    return found == Classes().end() ? nullptr : found->second();
}
