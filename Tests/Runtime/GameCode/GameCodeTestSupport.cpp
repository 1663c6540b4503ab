/*
 * Brings up an engine for a test and lets the test measure and observe it. SetUp leaves
 * MeshFilter's id to the probe class before it starts the engine with the remaining classes, which
 * is why Probe can add a probe under that id. The counters and the recorder work on the running
 * engine, so they are used between SetUp and TearDown.
 */
#include "Tests/Runtime/GameCode/GameCodeTestSupport.h"

#include <algorithm>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Tests/Support/ClassCatalogue.h"
#include "Tests/Support/SceneBuilder.h"

EngineBootstrapOptions AllClassesExcept(const std::vector<int>& excluded)
{
    EngineBootstrapOptions options;
    for (int classID : AllCatalogueClassIDs())
        if (std::find(excluded.begin(), excluded.end(), classID) == excluded.end())
            options.classIDs.push_back(classID);
    return options;
}

void ProbeEngineTest::SetUp()
{
    // The log is process-wide: a test sees only its own engine's events.
    ProbeLog().clear();
    LeaveProbeClass<ClassID_MeshFilter>(ClassID_Component, ProbeInit());
    std::vector<int> excluded = LeaveOwnClasses();
    // Without this the id would be listed for the engine's own class as well as for the probe.
    excluded.push_back(ClassID_MeshFilter);
    m_Engine = new ScopedEngine(AllClassesExcept(excluded));
}

ProbeComponentBase& ProbeEngineTest::Probe(Quarn::GameObject& gameObject)
{
    return AddComponentOfClass<ProbeComponentBase>(gameObject, ClassID_MeshFilter);
}

AllocationCounters ReadAllocationCounters()
{
    MemoryManager& manager = GetMemoryManager();
    AllocationCounters counters{0, 0};
    for (int i = 0; i < manager.GetAllocatorCount(); ++i)
    {
        BaseAllocator* allocator = manager.GetAllocatorAtIndex(i);
        counters.allocations += allocator->GetNumberOfAllocations();
        counters.bytes += allocator->GetAllocatedMemorySize();
    }
    if (BaseAllocator* fallback = manager.GetFallbackAllocator())
    {
        counters.allocations += fallback->GetNumberOfAllocations();
        counters.bytes += fallback->GetAllocatedMemorySize();
    }
    return counters;
}

DeletionRecorder::~DeletionRecorder()
{
    // Looked up by id because a watched object may be gone. Those still alive must drop the
    // callback, which would otherwise reach a dead recorder.
    for (int instanceID : m_Watched)
        if (Object* object = Object::IDToPointerNoThreadCheck(instanceID))
            object->RemoveEvent(&DeletionRecorder::OnEvent, this);
}

void DeletionRecorder::Watch(Object& object)
{
    object.AddEvent(&DeletionRecorder::OnEvent, this);
    m_Watched.push_back(object.GetInstanceID());
}

void DeletionRecorder::OnEvent(void* userData, void* sender, int eventCode)
{
    // The event comes before the deletion, so the sender's id can still be read.
    if (eventCode == kObjectEventWillDestroy)
        static_cast<DeletionRecorder*>(userData)->m_Deleted.push_back(static_cast<Object*>(sender)->GetInstanceID());
}
