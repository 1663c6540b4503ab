#include "Platform/UIKit/NSObject.h"

#include <cstdio>
#include <cstdlib>

namespace
{
void AbortingHandler(const char* text, const char* file, int line)
{
    fprintf(stderr, "*** Assertion failure: %s (%s:%d)\n", text, file, line);
    fflush(stderr);
    abort();
}
PlatformAssertionHandler s_Handler = AbortingHandler;
} // namespace

PlatformAssertionHandler SetPlatformAssertionHandler(PlatformAssertionHandler handler)
{
    PlatformAssertionHandler old = s_Handler;
    s_Handler = handler ? handler : AbortingHandler;
    return old;
}

void PlatformAssertionFailure(const char* text, const char* file, int line)
{
    s_Handler(text, file, line);
}
