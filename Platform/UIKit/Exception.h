#pragma once
// The platform's uncaught-exception handler. An exception nobody catches ends in
// std::terminate; before the process aborts, the installed handler receives the exception's
// name (its type), reason (its text) and the call stack.
//
// Implements: one process-wide handler, read and replaced; the terminate hook is installed with
// the first handler. The default assertion handler (NSObject.h) hands a failed assertion to it as
// "NSInternalInconsistencyException" before aborting.

#include <string>
#include <vector>

struct NSException
{
    std::string name, reason;
    std::vector<std::string> callStackSymbols;
};

typedef void (*NSUncaughtExceptionHandler)(const NSException& exception);
NSUncaughtExceptionHandler NSGetUncaughtExceptionHandler();
void NSSetUncaughtExceptionHandler(NSUncaughtExceptionHandler handler);
