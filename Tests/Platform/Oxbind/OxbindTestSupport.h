// The fixture of the run-time tests: the run time started on the main thread, the test assembly
// opened, and a collection that does not see stale stack words.
#pragma once

#include <gtest/gtest.h>

#include "Platform/Oxbind/OxbindApi.h"
#include "Tests/Platform/Oxbind/TestClasses.h"

namespace OxbindTests
{
class OxbindTest : public ::testing::Test
{
protected:
    void SetUp() override;
    static TypeInfo* FindClass(const char* namespaze, const char* name);
    static MethodInfo* FindMethod(TypeInfo* klass, const char* name, int parameterCount);
};

// ThreadSanitizer holds back asynchronous signals while a thread waits in one of its intercepted
// calls (pthread_mutex_lock, pthread_join), and the collector stops threads with signals: a
// collection on one thread while another attached thread waits there never completes and the
// collector aborts. Tests that collect on one thread while another waits skip under TSan.
#define OXBIND_SKIP_UNDER_THREAD_SANITIZER()                                                          \
    if (QUARN_SANITIZE_THREAD)                                                                        \
    GTEST_SKIP() << "under ThreadSanitizer the collector cannot stop a thread that waits in an "     \
                    "intercepted call"

// Zeroes the 256 KiB below the stack pointer: the dead frames of the calls made so far, where
// stale pointers would keep objects alive for a conservative collector. Inlined into its caller and
// written as one block of instructions, because a helper's own frame would leave a slot in between
// (alignment padding it never writes) that still holds what an earlier call put there; an
// optimiser also drops stores to a buffer that dies unread. The caller calls other functions, so
// nothing of its own lives below the stack pointer.
__attribute__((always_inline)) inline void ClearStack()
{
    asm volatile("sub $262144, %%rsp\n\t"
                 "mov %%rsp, %%rdi\n\t"
                 "mov $32768, %%ecx\n\t"
                 "xor %%eax, %%eax\n\t"
                 "rep stosq\n\t"
                 "add $262144, %%rsp"
                 :
                 :
                 : "rax", "rcx", "rdi", "memory", "cc");
}

// Collects on a cleared stack and runs the finaliser point, three times (inlined like ClearStack).
__attribute__((always_inline)) inline void CollectGarbage()
{
    for (int round = 0; round < 3; ++round)
    {
        ClearStack();
        oxbind_gc_collect(0);
        oxbind_gc_invoke_finalizers();
    }
}

// The class of the script exception `f` throws, or null.
template <class F>
TypeInfo* ThrownClass(F f)
{
    try
    {
        f();
    }
    catch (const ScriptException& e)
    {
        return e.Object()->GetClass();
    }
    return nullptr;
}
} // namespace OxbindTests
