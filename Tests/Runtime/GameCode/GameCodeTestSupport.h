#pragma once

// Engine set-up shared by the behaviour, game object utility, destruction and cloning tests: every
// catalogue class registered (probe components in place of the ids a test names), and helpers that
// read the allocators' counters and watch objects being deleted.

#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Tests/Support/EngineBootstrap.h"
#include "Tests/Support/ProbeComponent.h"

// Every catalogue class except the listed ids (left to registrations of the test's own).
EngineBootstrapOptions AllClassesExcept(const std::vector<int>& excluded);

class GameCodeTest : public ::testing::Test
{
protected:
    void SetUp() override { m_Engine = new ScopedEngine(AllClassesExcept({})); }
    void TearDown() override { delete m_Engine; }

    ScopedEngine* m_Engine = nullptr;
};

// The same with probe components (ProbeComponent.h) under MeshFilter's id, a plain component that
// requires a Transform.
class ProbeEngineTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override { delete m_Engine; }

    // The probe class's initialise hook (where message callbacks are registered).
    virtual ProbeInitFunction* ProbeInit() const { return nullptr; }
    // Leaves the registrations of further classes of the test's own and returns their ids.
    virtual std::vector<int> LeaveOwnClasses() { return {}; }

    static ProbeComponentBase& Probe(Quarn::GameObject& gameObject);

    ScopedEngine* m_Engine = nullptr;
};

// Live allocations and bytes over every allocator of the memory manager.
struct AllocationCounters
{
    size_t allocations;
    size_t bytes;
    bool operator==(const AllocationCounters& other) const { return allocations == other.allocations && bytes == other.bytes; }
};
AllocationCounters ReadAllocationCounters();

// Records the instance ids of objects in the order they are deleted.
class DeletionRecorder
{
public:
    DeletionRecorder() = default;
    // Stops watching the objects still alive.
    ~DeletionRecorder();
    DeletionRecorder(const DeletionRecorder&) = delete;
    DeletionRecorder& operator=(const DeletionRecorder&) = delete;

    void Watch(Object& object);
    const std::vector<int>& Deleted() const { return m_Deleted; }

private:
    static void OnEvent(void* userData, void* sender, int eventCode);
    std::vector<int> m_Watched;
    std::vector<int> m_Deleted;
};
