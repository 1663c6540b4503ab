#pragma once

// The coordinator between procedural materials and the generation of their textures: the queues
// a material travels through, the main-thread integration of generated outputs, the time input of
// animated materials, and the worker thread that links and generates.
//
// Lock order: ProceduralMaterial's input mutex before every lock here; then m_AnimatedMaterials
// -> m_Processing -> m_LoadingQueue; m_InputQueue -> m_GenerationQueue -> m_CurrentEntry ->
// m_IntegrationQueue.

#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "Platform/SubstanceKit/SubstanceKit.h"
#include "Runtime/Graphics/SubstanceInput.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"

class ProceduralMaterial;
class ProceduralTexture;
class Thread;
struct LoadProgress;

struct SubstanceQueueEntry
{
    ProceduralMaterial* material = nullptr;
    std::map<std::string, SubstanceValue> inputs;
    std::map<ProceduralTexture*, SubstanceTexture_> outputs;
};

class SubstanceSystem
{
public:
    SubstanceSystem();
    ~SubstanceSystem();
    SubstanceSystem(const SubstanceSystem&) = delete;
    SubstanceSystem& operator=(const SubstanceSystem&) = delete;

    // The worker thread; without it tests drive generation with ProcessWork.
    void StartWorker();
    void StopWorker();
    // One pass of the worker's work: links the loading queue, then generates every queued entry.
    void ProcessWork();

    bool AreQueuesEmpty() const;
    bool AreIntegratingQueuesEmpty();
    void WaitFinished(LoadProgress* progress);
    void Update(bool stopping);

    void QueueInput(ProceduralMaterial* material, std::string name, SubstanceValue& value);
    void QueueSubstance(ProceduralMaterial* material);
    void QueueLoading(ProceduralMaterial* material);
    void NotifySubstanceCreation(ProceduralMaterial* material);
    void NotifySubstanceDestruction(ProceduralMaterial* material);
    void NotifyTextureDestruction(ProceduralTexture* texture);

    SubstanceContext* GetContext() const { return m_Context; }
    int GetLoadGeneration() const { return m_LoadGeneration; }
    // Level loading starts a new generation so WaitFinished waits only for its own materials.
    void BeginLoadGeneration() { ++m_LoadGeneration; }

    // Counts for tests and the worker's wake-up hint.
    int GetGenerationQueueSize() const { return m_GenerationCount.load(); }
    int GetIntegrationQueueSize() const { return m_IntegrationCount.load(); }
    int GetLoadingQueueSize() const { return m_LoadingCount.load(); }
    int GetInputQueueSize() const { return m_InputCount.load(); }
    bool IsAnimated(ProceduralMaterial* material);
    // Queues a generated entry for integration (the worker's hand-over; tests feed it directly).
    void QueueIntegration(SubstanceQueueEntry* entry);
    const std::list<SubstanceQueueEntry*>& GetGenerationQueue() const { return m_GenerationQueue; }

    // Waits sleep through this (1 ms); tests replace it.
    void (*m_Sleep)(double seconds);

    static int s_maximumSubstancePerFrame;

private:
    static void* WorkerEntry(void* self);
    void LinkLoadingQueue();
    bool GenerateNextEntry();
    void GenerateEntry(SubstanceQueueEntry& entry);
    static void DestroyEntry(SubstanceQueueEntry* entry);
    static SubstanceQueueEntry* FindEntry(std::list<SubstanceQueueEntry*>& queue, ProceduralMaterial* material);
    bool Refuses(ProceduralMaterial* material) const;

    SubstanceContext* m_Context = nullptr;
    int m_LoadGeneration = 0;
    std::list<SubstanceQueueEntry*> m_InputQueue;
    Mutex m_InputQueueMutex;
    std::list<SubstanceQueueEntry*> m_GenerationQueue;
    Mutex m_GenerationQueueMutex;
    std::list<SubstanceQueueEntry*> m_IntegrationQueue;
    Mutex m_IntegrationQueueMutex;
    std::vector<ProceduralMaterial*> m_LoadingQueue;
    Mutex m_LoadingQueueMutex;
    SubstanceQueueEntry* m_CurrentEntry = nullptr;
    Mutex m_CurrentEntryMutex;
    ProceduralMaterial* m_WorkerMaterial = nullptr;
    Mutex m_WorkerMaterialMutex;
    std::vector<ProceduralMaterial*> m_AnimatedMaterials;
    Mutex m_AnimatedMaterialsMutex;
    Mutex m_ProcessingMutex;
    std::atomic<bool> m_WaitingForCompletion{false};
    Semaphore m_WakeSemaphore;
    std::atomic<int> m_WakePending{0};
    std::atomic<int> m_InputCount{0}, m_GenerationCount{0}, m_IntegrationCount{0}, m_LoadingCount{0};
    std::atomic<bool> m_HasCurrentEntry{false};
    Thread* m_Worker = nullptr;
    std::atomic<bool> m_StopWorker{false};
};

// The instance; GetSubstanceSystem requires one.
SubstanceSystem& GetSubstanceSystem();
SubstanceSystem* GetSubstanceSystemPtr();
// Creation and destruction of the one instance (engine start-up and clean-up, tests).
void CreateSubstanceSystem(bool startWorker);
void DestroySubstanceSystem();
