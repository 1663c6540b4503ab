#pragma once
// Runs the engine's run-time start and clean-up around a test: the calling thread becomes the
// main thread and every registered initialise function runs; the clean-ups run in reverse at
// the end.

#include <gtest/gtest.h>

class ScopedRuntime
{
public:
    ScopedRuntime();
    ~ScopedRuntime();
    ScopedRuntime(const ScopedRuntime&) = delete;
    ScopedRuntime& operator=(const ScopedRuntime&) = delete;
};

class RuntimeFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

private:
    ScopedRuntime* m_Runtime = nullptr;
};
