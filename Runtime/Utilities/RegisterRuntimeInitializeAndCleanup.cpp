/*
 * Collects pairs of start-up and clean-up functions in a fixed table and runs them in order.
 * Constructors of static objects append entries. ExecuteInitializations then sorts the table in
 * place, and ExecuteCleanup walks that same table backwards, so the clean-up order relies on the
 * earlier sort.
 */
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace
{
// One registration; either function may be null and is then skipped.
struct OrderedCallback
{
    int order;
    RegisterRuntimeInitializeAndCleanup::CallbackFunction initialize;
    RegisterRuntimeInitializeAndCleanup::CallbackFunction cleanup;
};

// Filled by static constructors before main, so zero-initialised plain data only.
OrderedCallback s_Callbacks[RegisterRuntimeInitializeAndCleanup::kMaxCallbacks];
// Number of used slots, which are always the first ones in the table.
int s_NumCallbacks;
}

RegisterRuntimeInitializeAndCleanup::RegisterRuntimeInitializeAndCleanup(CallbackFunction initialize,
                                                                         CallbackFunction cleanup, int order)
{
    if (s_NumCallbacks >= kMaxCallbacks)
    {
        // Runs before main and before the log sink may be used: say so and stop, rather than
        // write past the table.
        fprintf(stderr, "RegisterRuntimeInitializeAndCleanup: more than %d registrations\n", int(kMaxCallbacks));
        abort();
    }
    s_Callbacks[s_NumCallbacks].order = order;
    s_Callbacks[s_NumCallbacks].initialize = initialize;
    s_Callbacks[s_NumCallbacks].cleanup = cleanup;
    ++s_NumCallbacks;
}

void RegisterRuntimeInitializeAndCleanup::ExecuteInitializations()
{
    if (s_NumCallbacks == 0)
        return;
    // std::sort is not stable, so entries of equal order may run in any sequence among themselves.
    // Modules that depend on each other need different order values.
    std::sort(s_Callbacks, s_Callbacks + s_NumCallbacks,
              [](const OrderedCallback& a, const OrderedCallback& b) { return a.order < b.order; });
    for (int i = 0; i < s_NumCallbacks; ++i)
        if (s_Callbacks[i].initialize != nullptr)
            s_Callbacks[i].initialize();
}

void RegisterRuntimeInitializeAndCleanup::ExecuteCleanup()
{
    // Without a preceding sort this is simply the reverse of registration.
    for (int i = s_NumCallbacks - 1; i >= 0; --i)
        if (s_Callbacks[i].cleanup != nullptr)
            s_Callbacks[i].cleanup();
}

int RegisterRuntimeInitializeAndCleanup::GetRegisteredCount()
{
    return s_NumCallbacks;
}
