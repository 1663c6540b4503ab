#pragma once
// Metal buffers in shared memory: the helpers every buffer goes through, the frame-tagged ring
// slots of the dynamic geometry and custom indices, and the rotation of per-draw constants.
// Slots are recycled only when the GPU is past the frame that last used them; otherwise they are
// replaced, so the CPU never waits on the GPU.

#include <cstddef>
#include <cstdint>

class MTLBuffer;
class MTLRenderCommandEncoder;

namespace metal
{
// With bytes a buffer holding them, without a zeroed one.
MTLBuffer* CreateBuffer(const void* bytes, size_t length);
// Writes go straight into shared memory; there is no end call.
uint8_t* BeginWriteBuffer(MTLBuffer* buffer, size_t offset);
// Rewrites the buffer in place when it exists, is not forced new and has the length; otherwise
// replaces it (the old one released). Returns the buffer to use.
MTLBuffer* UpdateBuffer(MTLBuffer* buffer, bool forceNew, const void* bytes, size_t length, size_t* outLength);

struct DynamicBuffer
{
    MTLBuffer* buffer = nullptr;
    uint32_t capacity = 0;
    uint32_t used = 0;
    int frame = 0;
};

// length + 64 with the bit of value 64 cleared: the space a write of length takes in a ring.
inline uint32_t PaddedLength(uint32_t length)
{
    return (length + 64u) & ~64u;
}
// Makes room for length padded bytes after used; a too-small slot gets a new buffer of exactly the
// bytes needed and writing restarts at its start.
void EnsureDynamicBufferLength(DynamicBuffer& slot, uint32_t length);
inline void AdvanceDynamicBuffer(DynamicBuffer& slot, uint32_t bytes)
{
    slot.used += PaddedLength(bytes);
}
inline uint8_t* DynamicBufferWritePointer(DynamicBuffer& slot)
{
    return BeginWriteBuffer(slot.buffer, slot.used);
}

// Three slots taken in turn, one per frame.
struct DynamicBufferRing
{
    static constexpr int kSlots = 3;
    DynamicBuffer slots[kSlots];
    int current = 0;

    DynamicBuffer& Current() { return slots[current]; }
    // Opens the frame's slot; one the GPU may still read keeps its buffer for that frame but is
    // marked empty, so its next request replaces the buffer.
    void NewFrame(int frame, int safeFrame);
    void Release();
};

// The shared ring of custom index buffers.
extern DynamicBufferRing g_CustomIndexRing;
// Room for count 16-bit indices in the custom ring (a fresh slot gets at least 131,072 bytes);
// the write pointer at the slot's used offset.
uint8_t* MapDynamicIndexBuffer(uint32_t count, uint32_t* outBytes);
} // namespace metal

class ConstantBuffersMetal
{
public:
    static constexpr int kBufferSize = 524288;
    static constexpr int kBuffers = 4;
    static constexpr int kStages = 6;

    ~ConstantBuffersMetal() { Clear(); }

    void NewFrame(int frame);
    void SetSafeFrame(int frame) { m_SafeFrame = frame; }
    void PrepareNewBuffer();
    void BeginAllocConstants();
    void AllocConstantSpace(int stage, int size);
    void EndAllocConstants();
    // Moves the draw's constants forward, so the next draw rewrites only what changed while the
    // GPU still reads this one.
    void CopyPreviousBlockForNewDrawCall();
    void BindBuffer(int stage, MTLRenderCommandEncoder* encoder);
    void Clear();

    uint8_t* StageData(int stage) { return m_Contents + m_DrawOffset + m_StageOffsets[stage]; }
    int GetDrawOffset() const { return m_DrawOffset; }
    int GetDrawSize() const { return m_DrawSize; }
    int GetStageOffset(int stage) const { return m_StageOffsets[stage]; }
    int GetCurrentIndex() const { return m_CurrentIndex; }
    MTLBuffer* GetBuffer(int index) const { return m_Buffers[index]; }
    MTLBuffer* GetCurrentBuffer() const { return m_Buffers[m_CurrentIndex]; }

private:
    int m_DrawOffset = 0;
    int m_StageOffsets[kStages] = {};
    int m_DrawSize = 0;
    MTLBuffer* m_Buffers[kBuffers] = {};
    uint8_t* m_Contents = nullptr;
    int m_CurrentIndex = 0;
    int m_CurrentFrame = 0;
    int m_SafeFrame = 0;
    int m_BufferFrames[kBuffers] = {};
};
