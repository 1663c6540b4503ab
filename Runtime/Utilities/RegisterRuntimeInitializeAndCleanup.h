#pragma once
// Static set-up and tear-down of modules. A module declares one static registration object per
// pair of functions; engine start runs the initialise functions sorted by ascending order, engine
// end runs the clean-ups in exactly the reverse order.

class RegisterRuntimeInitializeAndCleanup
{
public:
    typedef void (*CallbackFunction)();

    enum { kMaxCallbacks = 40 };

    RegisterRuntimeInitializeAndCleanup(CallbackFunction initialize, CallbackFunction cleanup, int order = 0);

    static void ExecuteInitializations();
    static void ExecuteCleanup();
    static int GetRegisteredCount();
};
