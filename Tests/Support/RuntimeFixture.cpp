#include "Tests/Support/RuntimeFixture.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

ScopedRuntime::ScopedRuntime()
{
    Thread::mainThreadId = Thread::GetCurrentThreadID();
    MemoryManager::StaticInitialize();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
}

ScopedRuntime::~ScopedRuntime()
{
    RegisterRuntimeInitializeAndCleanup::ExecuteCleanup();
    GetMemoryManager().FrameMaintenance(true);
    MemoryManager::StaticDestroy();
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
