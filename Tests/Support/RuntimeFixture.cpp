/*
 * Starts the engine's run time in a constructor and ends it in the destructor, with the fixture
 * holding one such object per test.
 */
#include "Tests/Support/RuntimeFixture.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

ScopedRuntime::ScopedRuntime(Memory memory)
{
    Thread::mainThreadId = Thread::GetCurrentThreadID();
    if (!GetMemoryManager().IsActive())
    {
        MemoryManager::StaticInitialize();
        // Stays false for a manager that was already up, so the destructor leaves that one
        // running.
        m_StopsMemoryManager = memory == Memory::Scope;
    }
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
}

ScopedRuntime::~ScopedRuntime()
{
    // Clean-ups come before the memory manager stops.
    RegisterRuntimeInitializeAndCleanup::ExecuteCleanup();
    GetMemoryManager().FrameMaintenance(true);
    if (m_StopsMemoryManager)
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
