#pragma once

// Script exceptions as log texts, and the log preprocessor that adds the script stack trace to
// entries made on the main thread while scripts run.

#include <string>

#include "Runtime/Scripting/Backend/ScriptingTypes.h"

struct StackTraceInfo
{
    std::string condition;
    // Post-processed (engine-internal frames removed): the form script log callbacks get.
    std::string strippedStacktrace;
    // As the script side produced it: the form written to the console.
    std::string stacktrace;
    int errorNum = 0;
    std::string file;
    int line = 0;
};

// Leaves result unchanged when post-processing is unavailable or fails.
void PostprocessStacktrace(const char* stacktrace, std::string& result);
// The engine log's preprocessor (registered by the script manager).
void ExtractStacktrace(const std::string& condition, std::string& strippedStacktrace, std::string& stacktrace,
                       int errorNum, std::string& file, int* line, int mode, int instanceID);
// Mode bits of a log entry that leave out the bracketed source line, or the whole trace.
enum
{
    kDontExtractStacktraceLine = 0x4000,
    kDontExtractStacktrace = 0x40000
};
