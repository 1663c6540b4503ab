/*
 * Creates and fills GL buffers and recycles them through a pool paced by a frame counter.
 * AcquireBuffer hands out a fitting free buffer or a new one; the caller fills it, calls
 * RecordRender when drawing from it and gives it back with Release. Each buffer stamps its last
 * use with the pool's frame number, and AdvanceFrame compares those stamps with the current number
 * to move released buffers to the free lists and to delete idle ones. GL storage is allocated by
 * the first write or map, not by the constructor, and methods that bind a buffer leave its target
 * unbound.
 */
#include "Runtime/GfxDevice/opengles30/DataBufferGLES30.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/opengles/GLESCheck.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstring>

namespace
{
struct BufferUsageInfo
{
    GLenum target;
    GLenum usage;
};
const BufferUsageInfo kUsageInfo[DataBufferGLES30::kBufferUsageCount] = {
    {GL_ARRAY_BUFFER, GL_STATIC_DRAW},          {GL_ARRAY_BUFFER, GL_DYNAMIC_DRAW},
    {GL_TRANSFORM_FEEDBACK_BUFFER, GL_STREAM_COPY}, {GL_ELEMENT_ARRAY_BUFFER, GL_STATIC_DRAW},
    {GL_ELEMENT_ARRAY_BUFFER, GL_DYNAMIC_DRAW}, {GL_UNIFORM_BUFFER, GL_STATIC_DRAW},
    {GL_UNIFORM_BUFFER, GL_DYNAMIC_DRAW},
};

// Key for the external memory tracker, e.g. name 5 gives 0xC0000005. Allocation and deallocation
// must compute it from the same GL name, so the name may be cleared only after deregistering.
void* BufferAllocationKey(unsigned name)
{
    return reinterpret_cast<void*>(uintptr_t(name | 0xC0000000u));
}
} // namespace

DataBufferGLES30::DataBufferGLES30(BufferManagerGLES30& manager, size_t size, int usage)
    : m_Manager(manager), m_Size(size), m_Usage(usage)
{
    if (usage >= 0 && usage < kBufferUsageCount)
    {
        m_Target = kUsageInfo[usage].target;
        m_GLUsage = kUsageInfo[usage].usage;
    }
    else
    {
        printf_console("ERROR: Invalid DataBufferGLES30 binding: %d\n", usage);
        printf_console("ERROR: Invalid DataBufferGLES30 usage: %d\n", usage);
        // An invalid usage still yields a working buffer on a neutral target. m_Usage keeps the
        // bad number, which makes InsertFree delete the buffer instead of pooling it.
        m_Target = GL_COPY_WRITE_BUFFER;
        m_GLUsage = GL_DYNAMIC_DRAW;
    }
    GLES_CHK(glGenBuffers(1, &m_Buffer));
}

DataBufferGLES30::~DataBufferGLES30()
{
    if (m_Buffer != 0)
    {
        if (m_HasStorage)
            register_external_gfx_deallocation(BufferAllocationKey(m_Buffer), __FILE__, __LINE__);
        GLES_CHK(glDeleteBuffers(1, &m_Buffer));
    }
}

void DataBufferGLES30::Bind() const { GLES_CHK(glBindBuffer(m_Target, m_Buffer)); }
// For index buffers this clears the element binding of the bound vertex array, so an indexed draw
// has to bind its buffer again after any upload.
void DataBufferGLES30::Unbind() const { GLES_CHK(glBindBuffer(m_Target, 0)); }

void DataBufferGLES30::RecreateWithData(size_t size, const void* data)
{
    Bind();
    // Replaces the whole storage: old contents are gone, and with null data the new contents are
    // undefined.
    GLES_CHK(glBufferData(m_Target, GLsizeiptr(size), data, m_GLUsage));
    Unbind();
    m_Size = size;
    m_LastRecreateFrame = m_Manager.GetFrameNumber();
    m_HasStorage = true;
    register_external_gfx_deallocation(BufferAllocationKey(m_Buffer), __FILE__, __LINE__);
    register_external_gfx_allocation(BufferAllocationKey(m_Buffer), size, size_t(uintptr_t(this)), __FILE__, __LINE__);
}

void DataBufferGLES30::EnsureStorage(size_t size)
{
    // Growing discards the contents. A buffer without storage takes exactly the requested size,
    // even if it was constructed with a larger one.
    if (!m_HasStorage || m_Size < size)
        RecreateWithData(size, nullptr);
}

void DataBufferGLES30::Upload(size_t offset, size_t size, const void* data)
{
    if (!m_HasStorage)
    {
        // A first write that covers the whole buffer allocates and fills it in one GL call; a
        // partial one needs full-size storage first.
        if (offset == 0 && size == m_Size)
        {
            RecreateWithData(size, data);
            m_LastUpdateFrame = m_Manager.GetFrameNumber();
            return;
        }
        RecreateWithData(m_Size, nullptr);
    }
    Bind();
    if (gGraphicsCaps.gles.avoidPartialBufferUpdates)
    {
        // Only the written range is invalidated: the rest of the buffer keeps its contents.
        void* dest = nullptr;
        // Unsynchronized mapping does not wait for the GPU, so the caller must not write a range
        // that a pending draw still reads.
        GLES_CHK(dest = glMapBufferRange(m_Target, GLintptr(offset), GLsizeiptr(size),
                                         GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT));
        if (dest != nullptr)
        {
            std::memcpy(dest, data, size);
            GLES_CHK(glUnmapBuffer(m_Target));
        }
    }
    else
    {
        GLES_CHK(glBufferSubData(m_Target, GLintptr(offset), GLsizeiptr(size), data));
    }
    Unbind();
    m_LastUpdateFrame = m_Manager.GetFrameNumber();
}

void* DataBufferGLES30::Map(size_t offset, size_t size, unsigned access)
{
    if (!m_HasStorage)
        RecreateWithData(m_Size, nullptr);
    Bind();
    void* result = nullptr;
    GLES_CHK(result = glMapBufferRange(m_Target, GLintptr(offset), GLsizeiptr(size), access));
    // A mapping belongs to the buffer object, not to the binding, so it outlives the unbind. The
    // result is null if GL refuses the map.
    Unbind();
    return result;
}

void DataBufferGLES30::FlushMappedRange(size_t offset, size_t size)
{
    Bind();
    GLES_CHK(glFlushMappedBufferRange(m_Target, GLintptr(offset), GLsizeiptr(size)));
    Unbind();
}

void DataBufferGLES30::Unmap()
{
    Bind();
    GLES_CHK(glUnmapBuffer(m_Target));
    Unbind();
    m_LastUpdateFrame = m_Manager.GetFrameNumber();
}

void DataBufferGLES30::RecordUpdate() { m_LastUpdateFrame = m_Manager.GetFrameNumber(); }
void DataBufferGLES30::RecordRender() { m_LastRenderFrame = m_Manager.GetFrameNumber(); }
void DataBufferGLES30::Disown()
{
    // Deregisters while the name, and so the key, is still known. The destructor then sees name 0
    // and makes no GL call.
    if (m_Buffer != 0 && m_HasStorage)
        register_external_gfx_deallocation(BufferAllocationKey(m_Buffer), __FILE__, __LINE__);
    m_Buffer = 0;
}

void DataBufferGLES30::Release() { m_Manager.ReleaseBuffer(this); }

bool BufferUpdateCausesStallGLES30(const DataBufferGLES30* buffer)
{
    // Unsigned subtraction stays right when the counter wraps. In frame 10, a last draw in frame 9
    // gives 1 (true) and one in frame 8 gives 2 (false).
    return GetBufferManagerGLES30().GetFrameNumber() - buffer->GetLastRenderFrame() < 2;
}

BufferManagerGLES30& GetBufferManagerGLES30()
{
    static BufferManagerGLES30* s_Manager = new BufferManagerGLES30();
    return *s_Manager;
}

BufferManagerGLES30::~BufferManagerGLES30()
{
    InvalidateAll();
}

DataBufferGLES30* BufferManagerGLES30::AcquireBuffer(size_t size, int usage)
{
    if (usage >= 0 && usage < DataBufferGLES30::kBufferUsageCount)
    {
        std::multimap<size_t, DataBufferGLES30*>& free = m_FreeBuffers[usage];
        auto found = free.lower_bound(size);
        // Takes the smallest free buffer that fits but wastes less than half: a request for 1000
        // bytes accepts 1000 to 1999. GetSize may thus exceed the request.
        if (found != free.end() && found->first < size * 2)
        {
            DataBufferGLES30* buffer = found->second;
            free.erase(found);
            return buffer;
        }
    }
    return new DataBufferGLES30(*this, size, usage);
}

void BufferManagerGLES30::InsertFree(DataBufferGLES30* buffer)
{
    const int usage = buffer->GetUsage();
    if (usage < 0 || usage >= DataBufferGLES30::kBufferUsageCount)
    {
        delete buffer; // no free list takes a buffer of an invalid usage
        return;
    }
    m_FreeBuffers[usage].insert(std::make_pair(buffer->GetSize(), buffer));
}

void BufferManagerGLES30::ReleaseBuffer(DataBufferGLES30* buffer)
{
    if (buffer == nullptr)
        return;
    // A buffer never drawn from has stamp 0, so it also waits here during frames 0 and 1.
    if (m_FrameNumber - buffer->GetLastRenderFrame() < 2)
        m_PendingBuffers.push_back(buffer);
    else
        InsertFree(buffer);
}

void BufferManagerGLES30::AdvanceFrame()
{
    ++m_FrameNumber;
    UpdateLiveSetFromPending();
    if (m_FrameNumber % 10 == 0)
        PruneFreeBuffers();
}

void BufferManagerGLES30::UpdateLiveSetFromPending()
{
    size_t i = 0;
    while (i < m_PendingBuffers.size())
    {
        DataBufferGLES30* buffer = m_PendingBuffers[i];
        if (m_FrameNumber - buffer->GetLastRenderFrame() >= 2)
        {
            // The last entry fills the gap, and i stays put so that the moved entry is tested too.
            m_PendingBuffers[i] = m_PendingBuffers.back();
            m_PendingBuffers.pop_back();
            InsertFree(buffer);
        }
        else
        {
            ++i;
        }
    }
}

void BufferManagerGLES30::PruneFreeBuffers()
{
    for (auto& free : m_FreeBuffers)
    {
        for (auto it = free.begin(); it != free.end();)
        {
            DataBufferGLES30* buffer = it->second;
            // Size counts as extra age: 6000 bytes weigh 1 and go after about 58 idle frames,
            // while 600000 bytes hit the cap of 50 and go after 9. Pruning runs each tenth frame,
            // so deletion can come a little later.
            const float weight = std::min(float(buffer->GetSize()) * (1.0f / 6000.0f), 50.0f);
            const float age = float(m_FrameNumber - buffer->GetLastRenderFrame());
            if (age + weight >= 59.0f)
            {
                it = free.erase(it);
                delete buffer;
            }
            else
            {
                ++it;
            }
        }
    }
}

void BufferManagerGLES30::InvalidateAll()
{
    for (DataBufferGLES30* buffer : m_PendingBuffers)
    {
        // Reaches only buffers the pool holds; whoever still holds an acquired buffer must disown
        // it or release it beforehand.
        buffer->Disown();
        delete buffer;
    }
    m_PendingBuffers.clear();
    for (auto& free : m_FreeBuffers)
    {
        for (auto& entry : free)
        {
            entry.second->Disown();
            delete entry.second;
        }
        free.clear();
    }
}

void BufferManagerGLES30::DeleteAll()
{
    // The destructors call glDeleteBuffers, so the owning context must be current.
    for (DataBufferGLES30* buffer : m_PendingBuffers)
        delete buffer;
    m_PendingBuffers.clear();
    for (auto& free : m_FreeBuffers)
    {
        for (auto& entry : free)
            delete entry.second;
        free.clear();
    }
}

size_t BufferManagerGLES30::GetFreeCount(int usage) const
{
    return usage >= 0 && usage < DataBufferGLES30::kBufferUsageCount ? m_FreeBuffers[usage].size() : 0;
}
