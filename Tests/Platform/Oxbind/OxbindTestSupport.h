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

// Clears the unused part of the stack (where dead pointers linger and keep objects alive for a
// conservative collector), then collects and runs the finaliser point until nothing more happens.
void CollectGarbage();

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
void ClearStack();
} // namespace OxbindTests
