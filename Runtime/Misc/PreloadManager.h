#pragma once

// The preload manager: a loading thread ("QuarnPreload") that performs queued operations, highest
// priority first, and hands those that need it to the main thread, which integrates them during its
// frame within a time budget. Finished operations wake the coroutines waiting on them.

#include <atomic>
#include <string>
#include <vector>

#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/dynamic_array.h"

class EventCount;

class PreloadManagerOperation : public AsyncOperation
{
public:
    bool IsDone() override { return m_Done.load(); }
    float GetProgress() override { return m_Progress.load(); }
    int GetPriority() override { return m_Priority.load(); }
    void SetPriority(int priority) override { m_Priority.store(priority); }

    // The loading part, on the loading thread.
    virtual void Perform() = 0;
    // The final part, on the main thread.
    virtual void IntegrateMainThread() = 0;
    virtual bool HasIntegrateMainThread() = 0;
    // The main thread waits for such an operation instead of spreading it over frames.
    virtual bool MustCompleteNextFrame() { return false; }

protected:
    std::atomic<int> m_Priority{0};
    std::atomic<bool> m_Done{false};
    std::atomic<float> m_Progress{0.0f};
};

class PreloadLevelOperation : public PreloadManagerOperation
{
public:
    enum LoadingMode
    {
        kLoadLevel = 0,
        kLoadAdditiveLevel = 1,
        kLoadMainData = 2,
        kLoadAssetBundle = 3,
        kOpenAssetBundle = 4,
        kLoadEditorAdditiveLevel = 5
    };

    // Queues a new operation and answers it with one reference for the caller.
    static PreloadLevelOperation* LoadLevel(const std::string& levelPath, const std::string& assetPath, int levelIndex,
                                            LoadingMode mode, bool mustCompleteNextFrame);

    bool GetAllowSceneActivation() override { return m_AllowSceneActivation.load(); }
    void SetAllowSceneActivation(bool allow) override { m_AllowSceneActivation.store(allow); }
    void Perform() override;
    void IntegrateMainThread() override;
    bool HasIntegrateMainThread() override { return !m_LevelPath.empty(); }
    bool MustCompleteNextFrame() override { return m_MustCompleteNextFrame; }

    const dynamic_array<int>& GetPreloadList() const { return m_PreloadList; }

protected:
    PreloadLevelOperation();

private:
    std::atomic<bool> m_AllowSceneActivation{true};
    dynamic_array<int> m_PreloadList;
    int m_LevelIndex = -1;
    std::string m_LevelPath;
    std::string m_AssetPath;
    LoadingMode m_LoadingMode = kLoadLevel;
    bool m_MustCompleteNextFrame = false;
    AwakeFromLoadQueue m_AwakeQueue;
};

class PreloadManager
{
public:
    typedef int DeviceGenerationFunction();
    typedef void SleepFunction(double seconds);
    typedef double TimeFunction();

    PreloadManager();
    // Stops the thread first.
    ~PreloadManager();
    PreloadManager(const PreloadManager&) = delete;
    PreloadManager& operator=(const PreloadManager&) = delete;

    void AddToQueue(PreloadManagerOperation* operation);
    // Once per frame from the player loop.
    void UpdatePreloading();
    // One integration step; force integrates even when scene activation is not allowed.
    void UpdatePreloadingSingleStep(bool force);
    // Runs integration steps until nothing is queued or loading. An operation waiting for scene
    // activation is not waited for: only a script on this thread could allow it.
    void WaitForAllAsyncOperationsToComplete();
    bool IsLoadingOrQueued();
    void InvokeCoroutineCallbacks();
    // Stops the thread; operations still queued get their coroutine clean-up only.
    void Stop();

    // Index of the operation of highest priority, the first queued among equals.
    static int FindTopPriorityOperation(std::vector<PreloadManagerOperation*>& operations);
    // The integration budget per step for the loading thread's priority, in seconds.
    static float GetIntegrationBudget(int threadPriority);

    // The device generation decides the pause before each step (none when no source is set: the
    // player installs the platform's); an injected sleep serves the step's pause, Stop's wait and
    // the level-loading loop's wait, which is otherwise a wait of at most 20 ms that ends when the
    // loading thread hands something over. The wait clock times that wait (the monotonic clock
    // when none is set). Null restores the defaults.
    static void SetDeviceGenerationFunction(DeviceGenerationFunction* function);
    static void SetSleepFunction(SleepFunction* function);
    static void SetWaitClock(TimeFunction* clock);

    // On the loading thread: the event its manager's level-loading loop waits on; null elsewhere.
    static EventCount* GetLoadingThreadHandOver();

    // Loading thread: while reading objects the main thread cannot integrate yet, a main thread
    // waiting for everything blocks instead of stepping; the end wakes it.
    void BeginReadingAhead();
    void EndReadingAhead();

    bool IsThreadRunning() const { return m_Thread.IsRunning(); }
    int GetThreadPriority() const { return m_Thread.GetPriority(); }

private:
    // Signals waiting to be consumed; a drain forgets them without destroying what Stop may signal.
    class DrainableCounter;
    class ReadingAhead;

    static void* Run(void* manager);
    void Run();
    void StartThreadIfNeeded();
    // Waits until the hand-over count differs from `seen`, for at most the loop's pause.
    void WaitForHandOver(uint64_t seen);

    Thread m_Thread;
    Semaphore m_IntegrationSemaphore;
    DrainableCounter* m_QueueSemaphore;
    ReadingAhead* m_ReadingAhead;
    // Signalled by the loading thread when it lets the main thread integrate objects, hands over an
    // operation or finishes one.
    EventCount* m_HandOver;
    Mutex m_QueueMutex;
    Mutex m_ProcessingMutex;
    std::vector<PreloadManagerOperation*> m_Queue;
    std::vector<PreloadManagerOperation*> m_FinishedList;
    PreloadManagerOperation* m_CurrentOperation = nullptr;
    std::atomic<PreloadManagerOperation*> m_IntegratingOperation{nullptr};
    std::atomic<void*> m_ScriptingDomain{nullptr};
    bool m_Stopping = false; // main thread only
};

PreloadManager& GetPreloadManager();
PreloadManager* GetPreloadManagerPtr();
void ReleasePreloadManager();
void StopPreloadManager();
