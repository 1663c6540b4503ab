// System.GC: the collector as scripts see it.
#pragma once

#include "Platform/Oxbind/Object.h"

namespace System
{
class GC final : public Object
{
    OXBIND_CLASS(GC, Object)
public:
    static void Collect();
    static int32_t get_MaxGeneration() { return 0; }
    static int64_t GetTotalMemory(bool forceFullCollection);
    // The finaliser of the object no longer runs.
    static void SuppressFinalize(Oxbind::Ref<Object> object);
    static void ReRegisterForFinalize(Oxbind::Ref<Object> object);
    // On the main thread: runs the pending finalisers now (elsewhere it does nothing; finalisers
    // run only on the main thread).
    static void WaitForPendingFinalizers();
};
} // namespace System
