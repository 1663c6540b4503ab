#include "Classes/CrashReporter.h"

#include <string>

#include "Platform/SystemLog/SystemLog.h"
#include "Platform/UIKit/Exception.h"

namespace
{
NSUncaughtExceptionHandler gsCrashReporterUEHandler = nullptr;
}

void InitCrashHandling()
{
    gsCrashReporterUEHandler = NSGetUncaughtExceptionHandler();
    NSSetUncaughtExceptionHandler(&UncaughtExceptionHandler);
}

void UncaughtExceptionHandler(const NSException& exception)
{
    std::string stack = "(\n";
    for (const std::string& symbol : exception.callStackSymbols)
        stack += "    " + symbol + "\n";
    stack += ")";
    SystemLog("Uncaught exception: %s: %s\n%s", exception.name.c_str(), exception.reason.c_str(), stack.c_str());
    if (gsCrashReporterUEHandler)
        gsCrashReporterUEHandler(exception);
}
