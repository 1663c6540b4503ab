// The engine with the serialized test classes, a fresh data folder as the current directory and a
// persistent data folder of its own; log entries are captured.
#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "Platform/SearchPaths/SearchPaths.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Utilities/File.h"
#include "Tests/Runtime/File/TempFolder.h"
#include "Tests/Support/EngineBootstrap.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/SerializedFileScenarios.h"

class SerializedFileFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterSerializedTestClasses();
        EngineBootstrapOptions options;
        options.classIDs = {ClassID_EditorExtension, ClassID_MonoBehaviour};
        m_Engine = std::make_unique<ScopedEngine>(options);
        File::SetCurrentDirectory(m_DataFolder.Path());
        SearchPathRoots roots;
        roots.documents = m_PersistentFolder.Path();
        SetSearchPathRoots(roots);
        m_Log = std::make_unique<LogCapture>();
    }

    void TearDown() override
    {
        m_Log.reset();
        m_Engine.reset();
        ResetSearchPathRoots();
        File::SetCurrentDirectory(std::string());
    }

    std::vector<std::string> Messages() const { return m_Log->Messages(); }
    void ClearLog() { m_Log->Clear(); }

    TempFolder m_DataFolder;
    TempFolder m_PersistentFolder;
    std::unique_ptr<ScopedEngine> m_Engine;
    std::unique_ptr<LogCapture> m_Log;
};

// Watches the allocator behind the serialization label: no request while it lives may raise its
// peak by more than the limit above what was allocated when it started.
class AllocationWatch
{
public:
    AllocationWatch() : m_Allocator(GetMemoryManager().GetAllocator(kMemSerialization))
    {
        m_Allocated = m_Allocator->GetAllocatedMemorySize();
        m_PeakBefore = m_Allocator->GetPeakAllocatedMemorySize();
    }
    // The largest amount the watched code held at once beyond what was there before (0 when the
    // peak did not move, which bounds it by the earlier peak).
    bool StayedWithin(size_t limit) const
    {
        const size_t peak = m_Allocator->GetPeakAllocatedMemorySize();
        return peak <= m_PeakBefore || peak - m_Allocated <= limit;
    }

private:
    BaseAllocator* m_Allocator;
    size_t m_Allocated;
    size_t m_PeakBefore;
};
