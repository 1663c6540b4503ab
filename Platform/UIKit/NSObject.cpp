#include "Platform/UIKit/NSObject.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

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

namespace
{
std::map<std::string, NSClassFactory>& Classes()
{
    static std::map<std::string, NSClassFactory> s_Classes;
    return s_Classes;
}
} // namespace

void NSRegisterClass(const char* name, NSClassFactory factory)
{
    Classes()[name] = factory;
}

NSObject* NSNewInstanceOfClass(const char* name)
{
    auto found = name ? Classes().find(name) : Classes().end();
    return found == Classes().end() ? nullptr : found->second();
}
