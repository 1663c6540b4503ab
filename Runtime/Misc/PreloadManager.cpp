/*
 * Loads scenes and assets in the background. A loading thread takes the queued operation of
 * highest priority, runs its Perform to read objects, and hands it to the main thread, which
 * integrates it in UpdatePreloadingSingleStep and lets the thread go on. Finished operations pass
 * through a list to the main thread, which runs their callbacks and drops the queue's reference.
 * The queue mutex guards the queue, the finished list and the current operation; the processing
 * mutex marks work in progress. The loading thread must have left before the manager's semaphores
 * are deleted, so the destructor calls Stop first.
 */
#include "Runtime/Misc/PreloadManager.h"

#include <condition_variable>
#include <mutex>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Graphics/SubstanceSystem.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/LevelLoadingNeighbours.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Serialize/LoadProgress.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Threads/EventCount.h"

namespace
{
const size_t kLoadingThreadTempAllocatorSize = 262144;
const unsigned kLoadingThreadStackSize = 524288;
const int kLoadingThreadProcessor = 1;
// This and the next two pauses are in seconds, so 0.001 is one millisecond.
const double kSlowDeviceStepPause = 0.001;
const double kLevelLoadingLoopPause = 0.02;
const double kStopPollPause = 0.01;
// The share of the progress that reading may fill; the last tenth comes when the main thread has
// integrated the scene.
const float kLoadedProgress = 0.9f;
// Device generations that pause before each step: "iPhone2,1" and the "iPhone3," models.
const int kPausingDeviceGenerations[] = {3, 8};

// Null: steps never pause for the device.
PreloadManager::DeviceGenerationFunction* gDeviceGeneration = nullptr;
// Null: pauses sleep on the thread, and the level-loading loop waits for the loading thread.
PreloadManager::SleepFunction* gInjectedSleep = nullptr;
// Null: the level-loading loop's wait is timed on the monotonic clock.
PreloadManager::TimeFunction* gWaitClock = nullptr;

void Pause(double seconds)
{
    if (gInjectedSleep != nullptr)
        gInjectedSleep(seconds);
    else
        Thread::Sleep(seconds);
}

// Created by the first GetPreloadManager call and owned here until ReleasePreloadManager.
PreloadManager* gPreloadManager = nullptr;
// The manager whose loading thread this is.
thread_local PreloadManager* tLoadingManager = nullptr;

// Marks where the loading thread reads objects that the main thread may not integrate yet: it may
// only while the loading thread waits in AllowIntegrationWithTimeoutAndWait.
class ReadingAheadSpan
{
public:
    ReadingAheadSpan() { Begin(); }
    ~ReadingAheadSpan() { End(); }
    ReadingAheadSpan(const ReadingAheadSpan&) = delete;
    ReadingAheadSpan& operator=(const ReadingAheadSpan&) = delete;

    // Begin and End may be repeated in either state: m_Open lets just the first of a row reach the
    // manager, so the destructor does no harm after an explicit End.
    void Begin()
    {
        if (m_Manager != nullptr && !m_Open)
            m_Manager->BeginReadingAhead();
        m_Open = m_Manager != nullptr;
    }
    void End()
    {
        if (m_Open)
            m_Manager->EndReadingAhead();
        m_Open = false;
    }

private:
    // Taken from the constructing thread. On a thread that is not a loading thread it is null, and
    // the whole span does nothing.
    PreloadManager* m_Manager = tLoadingManager;
    bool m_Open = false;
};
} // namespace

// ---- Operations --------------------------------------------------------------------------------------

PreloadLevelOperation::PreloadLevelOperation() : m_PreloadList(kMemSerialization), m_AwakeQueue(kMemSerialization)
{
}

PreloadLevelOperation* PreloadLevelOperation::LoadLevel(const std::string& levelPath, const std::string& assetPath, int levelIndex,
                                                        LoadingMode mode, bool mustCompleteNextFrame)
{
    PreloadLevelOperation* operation = new PreloadLevelOperation();
    operation->m_LevelPath = levelPath;
    operation->m_AssetPath = assetPath;
    operation->m_LevelIndex = levelIndex;
    operation->m_LoadingMode = mode;
    operation->m_MustCompleteNextFrame = mustCompleteNextFrame;
    // Comes after the fields are set, because a running loading thread may take the operation and
    // start Perform before this call returns.
    GetPreloadManager().AddToQueue(operation);
    return operation;
}

// Runs on the loading thread in stages: collect the ids to preload, choose the scene's objects,
// read the preload objects, then the rest of the shared assets and the scene. Scene objects end up
// in m_AwakeQueue for IntegrateMainThread; without a scene the operation already counts as done
// here.
void PreloadLevelOperation::Perform()
{
    PersistentManager& manager = GetPersistentManager();
    if (SubstanceSystem* substances = GetSubstanceSystemPtr())
        substances->BeginLoadGeneration();
    ReadingAheadSpan readingAhead;

    if (!m_AssetPath.empty())
    {
        const int preloadID = manager.GetInstanceIDFromPathAndFileID(m_AssetPath, 1);
        // An object already in memory is used as it is and read only if missing; id 0 means there
        // is none. The class test below is what makes the cast to PreloadData valid, and any other
        // object leaves the preload list empty.
        Object* found = preloadID != 0 ? Object::IDToPointerThreadSafe(preloadID) : nullptr;
        if (found == nullptr && preloadID != 0)
            found = manager.ReadObjectThreaded(preloadID);
        if (found != nullptr && found->IsDerivedFrom(ClassID_PreloadData))
            for (const PPtr<Object>& asset : static_cast<PreloadData*>(found)->m_Assets)
                m_PreloadList.push_back(asset.GetInstanceID());
    }

    // Bit 2 of the mode (the asset-bundle variants) does not change what a scene loads.
    const int sceneMode = int(m_LoadingMode) & ~4;
    std::vector<int> loadPathIDs;
    if (!m_LevelPath.empty())
    {
        // Held while the file's object map is walked. Only ids are gathered here; the reading
        // comes later.
        manager.Lock();
        if (SerializedFile* file = manager.GetSerializedFileInternal(m_LevelPath))
        {
            for (const SerializedFile::ObjectMap::value_type& entry : file->GetObjects())
            {
                const int classID = file->GetClassID(entry.first);
                if (Object::IsDerivedFromClassID(classID, ClassID_GlobalGameManager))
                    continue;
                // An additive scene brings no level managers apart from its lightmap settings.
                if (Object::IsDerivedFromClassID(classID, ClassID_LevelGameManager) && sceneMode == kLoadAdditiveLevel &&
                    classID != ClassID_LightmapSettings)
                    continue;
                loadPathIDs.push_back(entry.first);
            }
        }
        manager.Unlock();
    }

    // The persistent manager writes progress from this thread; readers see it at each stage's end.
    float loadingProgress = 0.0f;
    LoadProgress progress;
    progress.progress = &loadingProgress;
    progress.share = kLoadedProgress;
    // Preload and scene objects count towards one total, so 30 of the former and 70 of the latter
    // make 100 items and the first stage alone does not stand for the whole load.
    progress.totalItems = float(m_PreloadList.size() + loadPathIDs.size());
    manager.LoadObjectsThreaded(m_PreloadList.data(), int(m_PreloadList.size()), &progress);
    m_Progress.store(loadingProgress);

    if (!m_LevelPath.empty())
    {
        if (!m_AssetPath.empty())
            manager.LoadFileCompletelyThreaded(m_AssetPath, nullptr, nullptr, -1, false, &progress);
        m_Progress.store(loadingProgress);
        // Must close before the wait: a main thread held in WaitForEnd could not do the
        // integrating that this wait gives it time for.
        readingAhead.End();
        manager.AllowIntegrationWithTimeoutAndWait(PreloadManager::GetLoadingThreadHandOver());
        readingAhead.Begin();
        // One lock spans reading the scene and moving its objects to the awake queue, so nothing
        // else that takes this lock comes between the two.
        manager.Lock();
        // As long as loadPathIDs, since the call below takes a single count for both arrays.
        std::vector<int> instanceIDs(loadPathIDs.size(), 0);
        if (!loadPathIDs.empty())
            manager.LoadFileCompletelyThreaded(m_LevelPath, loadPathIDs.data(), instanceIDs.data(), int(loadPathIDs.size()), true,
                                               &progress);
        manager.PrepareAllThreadedObjectsStep1(m_AwakeQueue);
        manager.Unlock();
        // Closed before waiting for the substances, whose Update is run by the main thread's
        // steps; those must not be held up by the span.
        readingAhead.End();
        if (SubstanceSystem* substances = GetSubstanceSystemPtr())
            substances->WaitFinished(&progress);
        // Sets the stage's end exactly, whatever the item count came to.
        m_Progress.store(kLoadedProgress);
    }
    else
    {
        readingAhead.End();
        manager.AllowIntegrationWithTimeoutAndWait(PreloadManager::GetLoadingThreadHandOver());
        if (SubstanceSystem* substances = GetSubstanceSystemPtr())
            substances->WaitFinished(&progress);
        m_Progress.store(1.0f);
        m_Done.store(true);
    }
}

void PreloadLevelOperation::IntegrateMainThread()
{
    // Loaded textures are integrated before any object of the operation is awakened.
    Texture2D::IntegrateLoadedImmediately();
    if (!m_LevelPath.empty())
    {
        switch (m_LoadingMode)
        {
            case kLoadLevel:
                PlayerLoadLevelFromThread(m_LevelIndex, m_LevelPath, m_AwakeQueue);
                break;
            case kLoadAdditiveLevel:
                PostLoadLevelAdditive(m_LevelPath, m_AwakeQueue);
                break;
            case kLoadMainData:
                CompletePreloadMainData(m_AwakeQueue);
                break;
            case kLoadEditorAdditiveLevel:
                PostEditorLoadLevelAdditive(m_LevelPath, m_AwakeQueue);
                break;
            case kLoadAssetBundle:
            case kOpenAssetBundle:
                break;
        }
        VerifyNothingIsPersistentInLoadedScene(m_LevelPath);
    }
    else
    {
        // Without a scene the objects are integrated in one go, not within the time budget of a
        // step.
        GetPersistentManager().IntegrateAllThreadedObjects();
    }
    m_PreloadList.clear();
    m_AwakeQueue.Clear();
    // Progress is stored before the done flag, so a reader that sees the operation done also sees
    // 1.0.
    m_Progress.store(1.0f);
    m_Done.store(true);
}

// ---- The queue semaphore -----------------------------------------------------------------------------

class PreloadManager::DrainableCounter
{
public:
    void Signal();
    void Wait();
    void Drain();

private:
    std::mutex m_Mutex;
    std::condition_variable m_Condition;
    int m_Count = 0;
};

void PreloadManager::DrainableCounter::Signal()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    ++m_Count;
    m_Condition.notify_one();
}

// The predicate covers both a signal given before the wait began and a wake-up without a signal.
void PreloadManager::DrainableCounter::Wait()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Condition.wait(lock, [this] { return m_Count > 0; });
    --m_Count;
}

// The loading thread takes queued operations without waiting, so signals pile up: three operations
// queued before it starts leave the count at 3, and without draining the next three waits would
// return at once with nothing to do.
void PreloadManager::DrainableCounter::Drain()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Count = 0;
}

// ---- The span of reading ahead -----------------------------------------------------------------------

class PreloadManager::ReadingAhead
{
public:
    void Begin();
    void End();
    void WaitForEnd();

private:
    std::mutex m_Mutex;
    std::condition_variable m_Condition;
    // A flag and not a count: spans of one loading thread follow each other and do not nest.
    bool m_Reading = false;
};

void PreloadManager::ReadingAhead::Begin()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Reading = true;
}

void PreloadManager::ReadingAhead::End()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Reading = false;
    }
    m_Condition.notify_all();
}

void PreloadManager::ReadingAhead::WaitForEnd()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Condition.wait(lock, [this] { return !m_Reading; });
}

// ---- The manager -------------------------------------------------------------------------------------

PreloadManager::PreloadManager()
    : m_QueueSemaphore(new DrainableCounter()), m_ReadingAhead(new ReadingAhead()), m_HandOver(new EventCount())
{
    m_Thread.SetName(kPreloadThreadName);
}

PreloadManager::~PreloadManager()
{
    // The loading thread uses the three objects below until it exits.
    Stop();
    delete m_QueueSemaphore;
    delete m_ReadingAhead;
    delete m_HandOver;
}

void PreloadManager::BeginReadingAhead()
{
    m_ReadingAhead->Begin();
}

void PreloadManager::EndReadingAhead()
{
    m_ReadingAhead->End();
}

void PreloadManager::SetDeviceGenerationFunction(DeviceGenerationFunction* function)
{
    gDeviceGeneration = function;
}

void PreloadManager::SetSleepFunction(SleepFunction* function)
{
    gInjectedSleep = function;
}

void PreloadManager::SetWaitClock(TimeFunction* clock)
{
    gWaitClock = clock;
}

// The thread-local pointer is set in Run, so any thread but a loading thread gets null.
EventCount* PreloadManager::GetLoadingThreadHandOver()
{
    return tLoadingManager != nullptr ? tLoadingManager->m_HandOver : nullptr;
}

void PreloadManager::AddToQueue(PreloadManagerOperation* operation)
{
    Mutex::AutoLock lock(m_QueueMutex);
    // The queue's own reference, dropped after the callback in InvokeCoroutineCallbacks or on
    // cancelling in Stop.
    operation->Retain();
    m_Queue.push_back(operation);
    m_QueueSemaphore->Signal();
}

// The strict comparison keeps the earliest of equals: priorities 0, 5, 5 give index 1. An empty
// list also gives 0, so the caller has to rule that out before using the index.
int PreloadManager::FindTopPriorityOperation(std::vector<PreloadManagerOperation*>& operations)
{
    int best = 0;
    for (int i = 1; i < int(operations.size()); i++)
        if (operations[size_t(i)]->GetPriority() > operations[size_t(best)]->GetPriority())
            best = i;
    return best;
}

// Seconds per step. The priority StartThreadIfNeeded sets gives 0.004, the same as an unknown one.
float PreloadManager::GetIntegrationBudget(int threadPriority)
{
    switch (threadPriority)
    {
        case kLowPriority: return 2.0f / 1000.0f;
        case kBelowNormalPriority: return 4.0f / 1000.0f;
        case kNormalPriority: return 10.0f / 1000.0f;
        case kHighPriority: return 50.0f / 1000.0f;
        default: return 4.0f / 1000.0f;
    }
}

void* PreloadManager::Run(void* manager)
{
    static_cast<PreloadManager*>(manager)->Run();
    return nullptr;
}

void PreloadManager::Run()
{
    GetMemoryManager().SetTempAllocatorSize(kLoadingThreadTempAllocatorSize);
    tLoadingManager = this;
    // The exchange takes the domain out, so it is attached once; null means there is nothing to
    // attach to.
    if (void* domain = m_ScriptingDomain.exchange(nullptr))
        scripting_thread_attach(static_cast<ScriptingDomain*>(domain));

    while (!m_Thread.IsQuitSignaled())
    {
        m_QueueMutex.Lock();
        if (m_Queue.empty())
        {
            // Forget stale signals; AddToQueue signals under the queue mutex, so none is lost, and
            // Stop signals again until the thread has left.
            m_QueueSemaphore->Drain();
            m_QueueMutex.Unlock();
            // Draining may have swallowed the signal Stop gave, so quitting is tested once more
            // before the thread sleeps.
            if (m_Thread.IsQuitSignaled())
                break;
            m_QueueSemaphore->Wait();
            continue;
        }
        const int index = FindTopPriorityOperation(m_Queue);
        PreloadManagerOperation* operation = m_Queue[size_t(index)];
        m_Queue.erase(m_Queue.begin() + index);
        // Set under the same lock as the removal, so IsLoadingOrQueued cannot catch the operation
        // between queue and thread.
        m_CurrentOperation = operation;
        m_QueueMutex.Unlock();
        m_ProcessingMutex.Lock();

        operation->Perform();

        if (operation->HasIntegrateMainThread())
        {
            // Stored before the signal, so a main thread woken by it finds the operation. The
            // processing mutex is free during the wait, yet the manager still counts as loading
            // because m_CurrentOperation stays set.
            m_IntegratingOperation.store(operation);
            m_HandOver->Signal();
            m_ProcessingMutex.Unlock();
            m_IntegrationSemaphore.WaitForSignal();
            m_ProcessingMutex.Lock();
        }

        // Joining the finished list and ceasing to be current happen under one lock, and the
        // signal further down ends a main thread's wait for them.
        m_QueueMutex.Lock();
        m_FinishedList.push_back(operation);
        m_CurrentOperation = nullptr;
        m_QueueMutex.Unlock();
        m_ProcessingMutex.Unlock();
        m_HandOver->Signal();
    }
}

void PreloadManager::StartThreadIfNeeded()
{
    // Stop's own steps must not start a thread for the operations it is about to cancel.
    if (m_Thread.IsRunning() || m_Stopping)
        return;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        if (m_Queue.empty())
            return;
    }
    // Stored before the thread starts, because Run takes it out at its beginning.
    m_ScriptingDomain.store(scripting_domain_get());
    m_Thread.Run(&PreloadManager::Run, this, kLoadingThreadStackSize, kLoadingThreadProcessor);
    // A priority applies only to a running thread.
    m_Thread.SetPriority(kBelowNormalPriority);
}

// One main-thread step: start the thread if there is work, integrate textures, substances and
// objects, then at most one operation, then run callbacks. With force set, an operation is
// integrated even if its activation is not allowed yet.
void PreloadManager::UpdatePreloadingSingleStep(bool force)
{
    if (gDeviceGeneration != nullptr)
    {
        const int generation = gDeviceGeneration();
        for (int pausing : kPausingDeviceGenerations)
            if (generation == pausing)
                Pause(kSlowDeviceStepPause);
    }

    StartThreadIfNeeded();

    Texture2D::IntegrateLoadedImmediately();
    if (SubstanceSystem* substances = GetSubstanceSystemPtr())
        if (!substances->AreIntegratingQueuesEmpty())
            substances->Update(force);

    GetPersistentManager().IntegrateThreadedObjects(GetIntegrationBudget(m_Thread.GetPriority()));

    PreloadManagerOperation* integrating = m_IntegratingOperation.load();
    if (integrating != nullptr && (force || integrating->GetAllowSceneActivation()))
    {
        // Cleared first, so a step entered from within the integration does not integrate the same
        // operation again. The signal comes last, as the loading thread may go on only when the
        // integration is over. An operation not yet allowed stays here for a later step.
        m_IntegratingOperation.store(nullptr);
        integrating->IntegrateMainThread();
        m_IntegrationSemaphore.Signal();
    }

    InvokeCoroutineCallbacks();
}

// One waiting or current operation that must complete makes this call wait for the whole queue.
// The lock ends with the inner block, before the wait, which takes the same mutex itself.
void PreloadManager::UpdatePreloading()
{
    bool mustComplete = false;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        for (PreloadManagerOperation* operation : m_Queue)
            mustComplete = mustComplete || operation->MustCompleteNextFrame();
        if (m_CurrentOperation != nullptr)
            mustComplete = mustComplete || m_CurrentOperation->MustCompleteNextFrame();
    }
    if (mustComplete)
        WaitForAllAsyncOperationsToComplete();
    else
        UpdatePreloadingSingleStep(false);
}

bool PreloadManager::IsLoadingOrQueued()
{
    if (m_ProcessingMutex.IsLocked())
        return true;
    Mutex::AutoLock lock(m_QueueMutex);
    return m_CurrentOperation != nullptr || !m_Queue.empty();
}

// Runs steps until nothing is queued or current, but may return with work left, when an operation
// waits for its activation to be allowed.
void PreloadManager::WaitForAllAsyncOperationsToComplete()
{
    for (;;)
    {
        // Read before anything is looked at: a hand-over from here on ends the wait below at once.
        const uint64_t handOvers = m_HandOver->Count();
        if (!IsLoadingOrQueued())
            break;
        UpdatePreloadingSingleStep(false);
        // Waiting on would block the only thread that could ever allow the activation.
        PreloadManagerOperation* integrating = m_IntegratingOperation.load();
        if (integrating != nullptr && !integrating->GetAllowSceneActivation())
            return;
        if (!GetPersistentManager().HasThreadedObjectsToIntegrate())
            WaitForHandOver(handOvers);
        else
            // Steps cannot integrate what is being read ahead; they would only contend with the
            // loading thread for the objects' locks.
            m_ReadingAhead->WaitForEnd();
    }
}

// At most the loop's pause, ended by the loading thread handing over objects or an operation, or
// finishing one. An injected sleep is taken instead, as it stands.
void PreloadManager::WaitForHandOver(uint64_t seen)
{
    if (gInjectedSleep != nullptr)
    {
        gInjectedSleep(kLevelLoadingLoopPause);
        return;
    }
    if (gWaitClock == nullptr)
    {
        m_HandOver->WaitForSignalAfter(seen, kLevelLoadingLoopPause);
        return;
    }
    // The wait is repeated until the injected clock has passed the deadline: starting at 5.000 the
    // deadline is 5.020, and if a wait times out with the clock at 5.015, another 0.005 is waited.
    const double deadline = gWaitClock() + kLevelLoadingLoopPause;
    for (double left = kLevelLoadingLoopPause; left > 0.0; left = deadline - gWaitClock())
        if (m_HandOver->WaitForSignalAfter(seen, left))
            return;
}

void PreloadManager::InvokeCoroutineCallbacks()
{
    std::vector<PreloadManagerOperation*> finished;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        // Swapped out so that the callbacks run without the queue mutex, which a callback needs
        // when it queues another operation.
        finished.swap(m_FinishedList);
    }
    for (PreloadManagerOperation* operation : finished)
    {
        operation->InvokeCoroutine();
        operation->Release();
    }
}

// Quitting is tested between operations, so one being performed is still finished and integrated.
// What is then left in the queue is cancelled: it gets CleanupCoroutine in place of its callback.
void PreloadManager::Stop()
{
    m_Stopping = true;
    m_Thread.SignalQuit();
    while (m_Thread.IsRunning())
    {
        // Forced integration releases a thread waiting for it; the signal wakes an idle one.
        UpdatePreloadingSingleStep(true);
        m_QueueSemaphore->Signal();
        Pause(kStopPollPause);
    }
    m_Thread.WaitForExit(false);
    InvokeCoroutineCallbacks();
    std::vector<PreloadManagerOperation*> cancelled;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        // Taken after the callbacks, so operations these have queued are cancelled as well.
        cancelled.swap(m_Queue);
        for (PreloadManagerOperation* operation : m_FinishedList)
            cancelled.push_back(operation);
        m_FinishedList.clear();
    }
    for (PreloadManagerOperation* operation : cancelled)
    {
        operation->CleanupCoroutine();
        operation->Release();
    }
    // Drops a domain that no thread has picked up.
    m_ScriptingDomain.store(nullptr);
    m_Stopping = false;
}

// ---- The process-wide manager ------------------------------------------------------------------------

PreloadManager& GetPreloadManager()
{
    if (gPreloadManager == nullptr)
        gPreloadManager = new PreloadManager();
    return *gPreloadManager;
}

// Creates nothing, so it is null before the first GetPreloadManager and after the release.
PreloadManager* GetPreloadManagerPtr()
{
    return gPreloadManager;
}

void ReleasePreloadManager()
{
    // Deleting stops the loading thread. The pointer is cleared afterwards, so callbacks run
    // during that stop still find this manager and do not create a second one.
    delete gPreloadManager;
    gPreloadManager = nullptr;
}

// Ends the loading and cancels the queue but keeps the manager; without one, none is created.
void StopPreloadManager()
{
    if (gPreloadManager != nullptr)
        gPreloadManager->Stop();
}
