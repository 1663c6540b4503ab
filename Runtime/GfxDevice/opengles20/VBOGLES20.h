#pragma once
// Vertex buffers of the OpenGL ES 2.0 device: GLES2VBO for meshes (GL buffer objects, or client
// arrays for small dynamic data, three rotating buffers for streams rewritten every frame) and
// DynamicGLES2VBO for per-draw geometry from CPU memory or rings of shared GL buffers.

#include "Runtime/Shaders/VBO.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class GLES2VBO : public BufferedVBO
{
public:
    GLES2VBO();
    ~GLES2VBO() override;

    void UpdateVertexData(const VertexBufferData& buffer) override;
    void UpdateIndexData(const IndexBufferData& buffer) override;
    void DrawVBO(const ChannelAssigns& channels, uint32_t firstIndexByte, uint32_t indexCount,
                 GfxPrimitiveType topology, uint32_t firstVertex, uint32_t vertexCount) override;
    void DrawCustomIndexed(const ChannelAssigns& channels, void* indices, uint32_t indexCount,
                           GfxPrimitiveType topology, uint32_t vertexRangeBegin, uint32_t vertexRangeEnd,
                           uint32_t drawVertexCount) override;
    void Recreate() override;
    bool MapVertexStream(VertexStreamData& outData, unsigned stream) override;
    void UnmapVertexStream(unsigned stream) override;
    bool IsVertexBufferLost() const override { return m_VertexBuffers[m_CurrentBuffer] == 0 && m_UsesVBO; }
    bool IsIndexBufferLost() const override { return m_IndexBuffer == 0 && m_UsesIBO; }
    bool IsUsingSourceVertices() const override { return m_VertexBuffers[0] == 0; }
    bool IsUsingSourceIndices() const override { return m_IndexBuffer == 0; }
    int GetRuntimeMemorySize() const override { return 0; }
    void MarkBuffersLost() override;
    virtual void Cleanup();

    int GetCurrentBufferIndex() const { return m_CurrentBuffer; }
    unsigned GetVertexBufferName(int slot) const { return m_VertexBuffers[slot]; }
    unsigned GetIndexBufferName() const { return m_IndexBuffer; }

private:
    void EnsureVerticesInited(bool grew);
    void EnsureIndicesInited();
    bool ShouldUseVBO() const;
    bool ShouldUseIBO() const;
    int VertexBufferCount() const { return HasStreamWithMode(kStreamDynamic) ? 3 : 1; }
    void DrawInternal(unsigned vertexBuffer, unsigned indexBuffer, const ChannelAssigns& channels,
                      const void* indices, uint32_t indexCount, GfxPrimitiveType topology, uint32_t vertexCount);

    // The caller's indices are copied: the caller may free or change them after the upload.
    dynamic_array<uint16_t> m_Indices;
    unsigned m_VertexBuffers[3] = {};
    int m_CurrentBuffer = 0;
    unsigned m_IndexBuffer = 0;
    int m_IndexBufferSize = 0;
    unsigned m_VertexUsage;
    unsigned m_IndexUsage;
    bool m_UsesVBO = false;
    bool m_UsesIBO = false;
    bool m_MappedOES = false;
};

// A ring of GL buffers of one target, filled from a staging copy (or one buffer orphaned on each lock).
class SharedBuffer
{
public:
    SharedBuffer(unsigned target, size_t size, int count, bool orphan);
    ~SharedBuffer();
    SharedBuffer(const SharedBuffer&) = delete;
    SharedBuffer& operator=(const SharedBuffer&) = delete;

    void* Lock(size_t size);
    // 0 unlocks the locked size.
    void Unlock(size_t size = 0);
    void Recreate();

    unsigned GetNextBufferSize() const { return m_Sizes[size_t(m_NextIndex)]; }
    unsigned GetLastUnlockedName() const { return m_Names[size_t(m_LastUnlocked)]; }

private:
    unsigned m_Target;
    std::vector<unsigned> m_Names;
    std::vector<unsigned> m_Sizes;
    bool m_Orphan;
    int m_NextIndex = 0;
    int m_LastUnlocked = 0;
    uint8_t* m_Staging = nullptr;
    size_t m_StagingCapacity = 0;
    size_t m_LockedSize = 0;
};

class DynamicGLES2VBO : public DynamicVBO
{
public:
    DynamicGLES2VBO();
    ~DynamicGLES2VBO() override;

    bool GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, RenderMode mode,
                  void** outVertices, void** outIndices) override;
    void ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices) override;
    void DrawChunk(const ChannelAssigns& channels) override;
    void Recreate() override;

    void* GetVertexMemory(size_t bytes);
    void* GetIndexMemory(size_t bytes);
    SharedBuffer* GetSharedVB(size_t bytes);
    SharedBuffer* GetSharedIB(size_t bytes);

private:
    void* m_ChannelPointers[kShaderChannelCount] = {};
    RenderMode m_Mode = kChunkIndexedTriangles;
    SharedBuffer* m_SmallVB = nullptr;
    SharedBuffer* m_LargeVB = nullptr;
    SharedBuffer* m_LockedVB = nullptr;
    SharedBuffer* m_SmallIB = nullptr;
    SharedBuffer* m_LargeIB = nullptr;
    SharedBuffer* m_LockedIB = nullptr;
    uint16_t* m_QuadIndices = nullptr;
    unsigned m_QuadIndexBuffer = 0;
    uint8_t* m_VertexMemory = nullptr;
    size_t m_VertexMemorySize = 0;
    uint8_t* m_IndexMemory = nullptr;
    size_t m_IndexMemorySize = 0;
};

// Transient memory for immediate mode and quad and custom index lists: CPU memory when small
// dynamic geometry stays in client memory (unlock answers 0), else a shared GL buffer (unlock
// answers its name).
void* LockSharedBufferGLES20(unsigned target, size_t bytes, bool forceBufferObject);
unsigned UnlockSharedBufferGLES20(size_t bytes, bool forceBufferObject);

// Disables vertex attribute arrays 0 .. maxAttributes-1 and forgets which were enabled.
void InvalidateVertexInputCacheGLES20();
