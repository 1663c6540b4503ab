/*
 * Manages the CPU-written Metal buffers that draws read while earlier frames may still be on the
 * GPU. Both the dynamic index ring and the constant buffers move to another slot each frame, and a
 * slot stamped with a frame newer than the last safe one gets a new buffer instead of being
 * overwritten. For constants, a draw calls BeginAllocConstants, AllocConstantSpace per stage and
 * EndAllocConstants, and then binds; a draw that reuses the block copies it first.
 */
#include "Runtime/GfxDevice/metal/BuffersMetal.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Platform/Metal/Metal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"

namespace metal
{
DynamicBufferRing g_CustomIndexRing;

MTLBuffer* CreateBuffer(const void* bytes, size_t length)
{
    return g_Device != nullptr ? g_Device->NewBuffer(bytes, length) : nullptr;
}

uint8_t* BeginWriteBuffer(MTLBuffer* buffer, size_t offset)
{
    return static_cast<uint8_t*>(buffer->Contents()) + offset;
}

// Takes over the caller's reference and returns the buffer to keep, which may be a different one.
// Contents are overwritten in place only if the length matches exactly; forceNew leaves the old
// bytes alone for commands still reading them.
MTLBuffer* UpdateBuffer(MTLBuffer* buffer, bool forceNew, const void* bytes, size_t length, size_t* outLength)
{
    if (buffer != nullptr && !forceNew && buffer->Length() == length)
    {
        if (bytes != nullptr)
            std::memcpy(buffer->Contents(), bytes, length);
    }
    else
    {
        MTLRelease(buffer);
        buffer = CreateBuffer(bytes, length);
    }
    if (outLength != nullptr)
        *outLength = buffer != nullptr ? buffer->Length() : 0;
    return buffer;
}

void EnsureDynamicBufferLength(DynamicBuffer& slot, uint32_t length)
{
    // With 256 bytes used, 1024 more after padding and a capacity of 1200, 1280 are needed: a new
    // buffer of 1280 bytes replaces the old one and writing restarts at 0.
    const uint32_t needed = slot.used + PaddedLength(length);
    if (slot.capacity >= needed && slot.buffer != nullptr)
        return;
    MTLRelease(slot.buffer);
    slot.buffer = CreateBuffer(nullptr, needed);
    slot.capacity = needed;
    slot.used = 0;
}

void DynamicBufferRing::NewFrame(int frame, int safeFrame)
{
    current = frame % kSlots;
    // The remainder of a negative frame is negative: -1 becomes the last slot.
    if (current < 0)
        current += kSlots;
    DynamicBuffer& slot = slots[current];
    // A capacity of 0 makes the next EnsureDynamicBufferLength replace the buffer, so the slot
    // costs nothing if the frame never uses it.
    if (slot.frame > safeFrame)
        slot.capacity = 0;
    slot.frame = frame;
    slot.used = 0;
}

void DynamicBufferRing::Release()
{
    for (DynamicBuffer& slot : slots)
    {
        MTLRelease(slot.buffer);
        slot = DynamicBuffer();
    }
    current = 0;
}

uint8_t* MapDynamicIndexBuffer(uint32_t count, uint32_t* outBytes)
{
    // Room for every index: a large draw grows the slot rather than losing its tail.
    const uint32_t bytes = count * 2;
    DynamicBuffer& slot = g_CustomIndexRing.Current();
    if (slot.buffer == nullptr)
    {
        slot.capacity = std::max<uint32_t>(bytes, 131072);
        slot.buffer = CreateBuffer(nullptr, slot.capacity);
        slot.used = 0;
    }
    EnsureDynamicBufferLength(slot, bytes);
    if (outBytes != nullptr)
        *outBytes = bytes;
    return DynamicBufferWritePointer(slot);
}
} // namespace metal

void ConstantBuffersMetal::NewFrame(int frame)
{
    // Set first, because PrepareNewBuffer stamps the buffer with it.
    m_CurrentFrame = frame;
    PrepareNewBuffer();
    std::fill(std::begin(m_StageOffsets), std::end(m_StageOffsets), 0);
    m_DrawSize = 0;
}

void ConstantBuffersMetal::PrepareNewBuffer()
{
    m_CurrentIndex = (m_CurrentIndex + 1) % kBuffers;
    MTLBuffer*& buffer = m_Buffers[m_CurrentIndex];
    if (buffer == nullptr || m_BufferFrames[m_CurrentIndex] - m_SafeFrame > 0)
    {
        // Still read by a frame in flight: the GPU keeps the old one alive through its command buffer.
        MTLRelease(buffer);
        buffer = metal::CreateBuffer(nullptr, kBufferSize);
        if (buffer != nullptr)
        {
            char label[32];
            std::snprintf(label, sizeof(label), "ConstBuffer_%i", m_CurrentIndex);
            buffer->label = label;
        }
    }
    m_BufferFrames[m_CurrentIndex] = m_CurrentFrame;
    m_Contents = buffer != nullptr ? static_cast<uint8_t*>(buffer->Contents()) : nullptr;
    m_DrawOffset = 0;
}

void ConstantBuffersMetal::BeginAllocConstants()
{
    // Steps past the previous draw's block, which the GPU has yet to read. After NewFrame the size
    // is 0, so the first draw starts at 0.
    m_DrawOffset += m_DrawSize;
    std::fill(std::begin(m_StageOffsets), std::end(m_StageOffsets), 0);
    m_DrawSize = 0;
}

void ConstantBuffersMetal::AllocConstantSpace(int stage, int size)
{
    // Relative to the draw's block, so it stays right when the block moves to another offset or
    // buffer.
    m_StageOffsets[stage] = m_DrawSize;
    m_DrawSize += size;
}

void ConstantBuffersMetal::EndAllocConstants()
{
    // Rounds up to a multiple of 64, which keeps every block's start on one: 100 becomes 128, and
    // 128 stays.
    m_DrawSize = (m_DrawSize + 63) & ~63;
    if (m_DrawOffset + m_DrawSize > kBufferSize)
        PrepareNewBuffer();
}

// Gives the next draw its own copy of the current block, so that changing some constants does not
// alter what the previous draw will read.
void ConstantBuffersMetal::CopyPreviousBlockForNewDrawCall()
{
    if (m_DrawSize <= 0 || m_Contents == nullptr)
        return;
    int newOffset = m_DrawOffset + m_DrawSize;
    MTLBuffer* old = m_Buffers[m_CurrentIndex];
    const uint8_t* from = m_Contents + m_DrawOffset;
    if (newOffset + m_DrawSize > kBufferSize)
    {
        // Holds the old buffer across the switch, so that from stays readable until the copy is
        // done.
        MTLRetain(old);
        PrepareNewBuffer();
        newOffset = 0;
        std::memcpy(m_Contents, from, size_t(m_DrawSize));
        MTLRelease(old);
    }
    else
    {
        std::memcpy(m_Contents + newOffset, from, size_t(m_DrawSize));
    }
    m_DrawOffset = newOffset;
}

void ConstantBuffersMetal::BindBuffer(int stage, MTLRenderCommandEncoder* encoder)
{
    if (encoder == nullptr)
        return;
    MTLBuffer* buffer = m_Buffers[m_CurrentIndex];
    // Stage 1 is the vertex stage; any other value binds the block at the offset of stage 2.
    if (stage == 1)
        encoder->SetVertexBuffer(buffer, uint32_t(m_DrawOffset + m_StageOffsets[1]), 0);
    else
        encoder->SetFragmentBuffer(buffer, uint32_t(m_DrawOffset + m_StageOffsets[2]), 0);
}

void ConstantBuffersMetal::Clear()
{
    for (int i = 0; i < kBuffers; ++i)
    {
        MTLRelease(m_Buffers[i]);
        m_Buffers[i] = nullptr;
        m_BufferFrames[i] = 0;
    }
    m_Contents = nullptr;
    m_DrawOffset = m_DrawSize = 0;
    std::fill(std::begin(m_StageOffsets), std::end(m_StageOffsets), 0);
}
