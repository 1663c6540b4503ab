#include "Tests/Support/RuntimeFixture.h"

#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

ScopedRuntime::ScopedRuntime()
{
    Thread::mainThreadId = Thread::GetCurrentThreadID();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
}

ScopedRuntime::~ScopedRuntime()
{
    RegisterRuntimeInitializeAndCleanup::ExecuteCleanup();
}

void RuntimeFixture::SetUp()
{
    m_Runtime = new ScopedRuntime();
}

void RuntimeFixture::TearDown()
{
    delete m_Runtime;
    m_Runtime = nullptr;
}
