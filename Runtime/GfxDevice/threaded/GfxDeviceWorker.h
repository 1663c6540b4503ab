#pragma once
// The reading end of the threaded device: it creates and owns the real device and, threaded, runs
// the render thread that replays the command stream on it until the quit command.

#include <atomic>
#include <cstdint>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/SkinMeshInfo.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Utilities/dynamic_array.h"

class Thread;
class ThreadedDisplayList;
class VBO;
struct ClientDeviceRenderSurface;
class ThreadedStreamBuffer;

// The capability reply: the record's bytes behind its string members.
int GetGraphicsCapsReplySize();
void CopyGraphicsCapsReply(const void* data, int size);

class GfxDeviceWorker
{
public:
    enum EventType
    {
        kEventTypePresent = 0,
        kEventTypeTimerQueries = 1, // posted once by the constructor; nothing waits on it
        kEventTypeCount = 2,
    };

    GfxDeviceWorker(int maxCallDepth, ThreadedStreamBuffer* commandQueue);
    // Ends the render thread (the quit command must have run) and destroys the real device.
    ~GfxDeviceWorker();
    GfxDeviceWorker(const GfxDeviceWorker&) = delete;
    GfxDeviceWorker& operator=(const GfxDeviceWorker&) = delete;

    // Creates the real device and, when threaded, the render thread that takes it over.
    GfxDevice* Startup(GfxDeviceRenderer renderer, bool threaded, bool forceRef);
    static void* RunGfxDeviceWorker(void* worker);
    // Reads and executes one command of the stream (always the current one).
    void RunCommand(ThreadedStreamBuffer& stream);
    // Plays a list on the calling thread, which owns the device (a client without render thread);
    // takes over the reference the caller added.
    void CallImmediate(ThreadedDisplayList* list);
    int GetCallDepth() const { return m_CallDepth; }

    void Signal();
    void WaitForSignal();
    void SignalEvent(EventType type);
    void WaitForEvent(EventType type);
    // Returns once the render thread has passed the given (issued) fence.
    void WaitOnCPUFence(uint32_t fence);
    void GetLastFrameStats(GfxDeviceStats& stats);

    // The reader's half of the buffer-data rule: inline up to half the stream's buffer, else
    // streamed into the staging buffer.
    const void* ReadBufferData(ThreadedStreamBuffer& stream, int size);
    // Answers one read-back request with at most its chunk size of the data.
    void WritebackData(ThreadedStreamBuffer& stream, const void* data, int dataSize);

    GfxThreadableDevice* GetRealDevice() const { return m_Device; }
    ThreadedStreamBuffer* GetCurrentStream() const { return m_CurrentStream; }
    bool HasThread() const { return m_Thread != nullptr; }
    const char* GetThreadName() const;
    uint32_t GetPassedCPUFences() const { return m_CPUFence.load(std::memory_order_acquire); }
    // The id of the command executed before the current one, shared by all workers; 0 before any.
    static int GetLastCommand();
    static void ResetLastCommand();

private:
    void HandleUnknownCommand(int id);
    // Enters a list (false when that would nest deeper than the call stack; the reference is dropped).
    bool EnterDisplayList(ThreadedDisplayList* list);
    // The real surface a client record stands for: the real back buffers for back-buffer records.
    RenderSurfaceHandle RealSurface(const ClientDeviceRenderSurface* record, bool color) const;

    int m_CallDepth;
    int m_MaxCallDepth;
    Thread* m_Thread;
    ThreadedStreamBuffer* m_CurrentStream;
    ThreadedStreamBuffer* m_CommandQueue;
    dynamic_array<uint8_t> m_Staging;
    Semaphore m_EventSemaphores[kEventTypeCount];
    Semaphore m_SignalSemaphore;
    std::atomic<uint32_t> m_CPUFence;
    Mutex m_StatsLock;
    GfxDeviceStats m_LastFrameStats;
    GfxThreadableDevice* m_Device;
    bool m_Quit;
    // CPU skinning runs on the worker's own jobs, into the real buffers mapped for it.
    int m_SkinGroup;
    dynamic_array<SkinMeshInfo> m_SkinJobs;
    dynamic_array<VBO*> m_MappedSkinBuffers;
    enum { kMaxCallDepth = 4 };
    ThreadedDisplayList* m_CalledLists[kMaxCallDepth];
    ThreadedStreamBuffer* m_ListStreams[kMaxCallDepth];
};
