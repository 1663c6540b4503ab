#pragma once
// Runs the engine's run-time start and clean-up around a test: the calling thread becomes the
// main thread and every registered initialise function runs; the clean-ups run in reverse at
// the end.

#include <gtest/gtest.h>

class ScopedRuntime
{
public:
    // Scope: the memory manager starts and stops with this object (tests of its life cycle).
    // Process: it starts once and stays up until the process ends, as in the engine, so blocks
    // that statics keep across engine restarts (the script run time's classes, a test's own
    // tables) stay valid when all tests of a program run in one process.
    // A manager already up is left as it is either way.
    enum class Memory
    {
        Scope,
        Process
    };

    explicit ScopedRuntime(Memory memory = Memory::Scope);
    ~ScopedRuntime();
    ScopedRuntime(const ScopedRuntime&) = delete;
    ScopedRuntime& operator=(const ScopedRuntime&) = delete;

private:
    bool m_StopsMemoryManager = false;
};

class RuntimeFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

private:
    ScopedRuntime* m_Runtime = nullptr;
};
