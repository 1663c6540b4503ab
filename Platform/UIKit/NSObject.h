#pragma once
// The root of the platform's object classes. Objects are held by std::shared_ptr where the
// platform retains them and by plain pointers where it does not; a protocol is an interface
// class, and "conforms to" is a dynamic_cast.

class NSObject
{
public:
    virtual ~NSObject() = default;
};

// The platform's assertion handler: reports a programming error with its fixed text. The
// default prints "*** Assertion failure: <text> (<file>:<line>)" on standard error, hands the
// failure to the uncaught-exception handler as "NSInternalInconsistencyException" and aborts;
// tests may install a recorder, after which the caller continues as the platform's release
// build does.
typedef void (*PlatformAssertionHandler)(const char* text, const char* file, int line);
PlatformAssertionHandler SetPlatformAssertionHandler(PlatformAssertionHandler handler);
void PlatformAssertionFailure(const char* text, const char* file, int line);
// A failed check whose cause is the device, not the program, and after which the caller goes on
// with its fallback: an installed handler sees it as any failure; the default prints the same line
// and returns.
void PlatformAssertionReport(const char* text, const char* file, int line);

#define PLATFORM_ASSERT(cond, text)                                   \
    do                                                                \
    {                                                                 \
        if (!(cond))                                                  \
            PlatformAssertionFailure((text), __FILE__, __LINE__);     \
    } while (0)

// Classes looked up by name at run time: a plug-in registers a class under its name, and the code
// that reads a class-name variable makes an instance of whatever class the name stands for.
typedef NSObject* (*NSClassFactory)();
void NSRegisterClass(const char* name, NSClassFactory factory);
// A new instance (owned by the caller), or null when no class has that name.
NSObject* NSNewInstanceOfClass(const char* name);
