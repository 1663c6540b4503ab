#pragma once
// Libraries the device builds from source, the functions taken from them and the error objects a
// build hands back.
//
// Implements: a library keeps its source; a build fails when the braces do not balance (comments
// skipped) or the source holds kMTLStandInBuildFailMarker, and a source holding
// kMTLStandInBuildWarnMarker builds with an error object as well, as compiler warnings do; a function
// (MTLFunction, Metal.h) is found only when the source declares it at file scope after "vertex",
// "fragment" or "kernel", and reads, of each "constant T& ... [[buffer(N)]]" parameter, the bytes of
// structure T laid out with Metal's sizes and alignments (what the hazard check compares).
// Does not implement: parsing beyond that, types, running functions.

#include <cstdint>
#include <string>

#include "Platform/Metal/Metal.h"

// Fails the build of any source holding it.
constexpr const char* kMTLStandInBuildFailMarker = "#error";
// Builds, with an error object carrying the warning.
constexpr const char* kMTLStandInBuildWarnMarker = "#warning";

// What a build reports; an empty text is a missing one.
class MTLCompileError : public MTLObject
{
public:
    std::string localizedDescription;
    std::string localizedFailureReason;
};

class MTLLibrary : public MTLObject
{
public:
    explicit MTLLibrary(std::string source) : source(std::move(source)) {}
    // A new function (+1) of that name; null unless the source declares it as an entry point.
    MTLFunction* NewFunctionWithName(const std::string& name);
    const std::string source;
    // Functions handed out, for tests.
    int functionsMade = 0;
};

// The build the device runs for NewLibraryWithSource: a library (+1) or null; *error (+1, may be
// null) gets an error object whenever the build has something to report.
MTLLibrary* MTLBuildLibrary(const std::string& source, MTLCompileError** error);
