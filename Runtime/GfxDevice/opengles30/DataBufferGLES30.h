#pragma once
// GL buffer objects of the OpenGL ES 3.0 device and the pool they come from. A released buffer
// stays out of reuse until the GPU can no longer be reading it (two frames after its last draw);
// idle buffers are deleted after a time that shrinks with their size.

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

class BufferManagerGLES30;

class DataBufferGLES30
{
public:
    enum BufferUsage
    {
        kBufferStaticVertex = 0,
        kBufferDynamicVertex = 1,
        kBufferTransformFeedback = 2,
        kBufferStaticIndex = 3,
        kBufferDynamicIndex = 4,
        kBufferStaticUniform = 5,
        kBufferDynamicUniform = 6,
        kBufferUsageCount = 7,
    };

    DataBufferGLES30(BufferManagerGLES30& manager, size_t size, int usage);
    ~DataBufferGLES30();
    DataBufferGLES30(const DataBufferGLES30&) = delete;
    DataBufferGLES30& operator=(const DataBufferGLES30&) = delete;

    void RecreateWithData(size_t size, const void* data);
    void RecreateStorage(size_t size) { RecreateWithData(size, nullptr); }
    void EnsureStorage(size_t size);
    void Upload(size_t offset, size_t size, const void* data);
    void* Map(size_t offset, size_t size, unsigned access);
    void FlushMappedRange(size_t offset, size_t size);
    void Unmap();
    void RecordUpdate();
    void RecordRender();
    // Forgets the GL name without deleting it (the context that owned it is gone).
    void Disown();
    void Release();

    unsigned GetBuffer() const { return m_Buffer; }
    size_t GetSize() const { return m_Size; }
    int GetUsage() const { return m_Usage; }
    unsigned GetTarget() const { return m_Target; }
    bool HasStorage() const { return m_HasStorage; }
    uint32_t GetLastRecreateFrame() const { return m_LastRecreateFrame; }
    uint32_t GetLastUpdateFrame() const { return m_LastUpdateFrame; }
    uint32_t GetLastRenderFrame() const { return m_LastRenderFrame; }

private:
    void Bind() const;
    void Unbind() const;

    BufferManagerGLES30& m_Manager;
    unsigned m_Buffer = 0;
    size_t m_Size = 0;
    int m_Usage = 0;
    unsigned m_Target = 0;
    unsigned m_GLUsage = 0;
    bool m_HasStorage = false;
    uint32_t m_LastRecreateFrame = 0;
    uint32_t m_LastUpdateFrame = 0;
    uint32_t m_LastRenderFrame = 0;
};

class BufferManagerGLES30
{
public:
    BufferManagerGLES30() = default;
    ~BufferManagerGLES30();
    BufferManagerGLES30(const BufferManagerGLES30&) = delete;
    BufferManagerGLES30& operator=(const BufferManagerGLES30&) = delete;

    DataBufferGLES30* AcquireBuffer(size_t size, int usage);
    void ReleaseBuffer(DataBufferGLES30* buffer);
    void AdvanceFrame();
    // After a context loss: ends every pending and free buffer without GL calls.
    void InvalidateAll();

    uint32_t GetFrameNumber() const { return m_FrameNumber; }
    size_t GetPendingCount() const { return m_PendingBuffers.size(); }
    size_t GetFreeCount(int usage) const;
    // Deletes every pending and free buffer with its GL name (tests and shutdown).
    void DeleteAll();

private:
    void UpdateLiveSetFromPending();
    void PruneFreeBuffers();
    void InsertFree(DataBufferGLES30* buffer);

    uint32_t m_FrameNumber = 0;
    std::vector<DataBufferGLES30*> m_PendingBuffers;
    std::multimap<size_t, DataBufferGLES30*> m_FreeBuffers[DataBufferGLES30::kBufferUsageCount];
};

// The process's pool, made on first use.
BufferManagerGLES30& GetBufferManagerGLES30();
// True when the buffer was drawn from in this or the previous frame.
bool BufferUpdateCausesStallGLES30(const DataBufferGLES30* buffer);
