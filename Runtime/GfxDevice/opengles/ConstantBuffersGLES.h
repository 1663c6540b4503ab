#pragma once
// The GL uniform buffers of the OpenGL ES 3.0 device: one CPU copy per buffer, compared before it
// is written so that unchanged constants cost no upload, re-specified whole when dirty. Draws skip
// re-binding a buffer GL already holds at its index: a redundant glBindBufferBase still costs a
// trip through the driver on every draw.

#include <cstddef>
#include <cstdint>
#include <vector>

class ConstantBuffersGLES
{
public:
    ConstantBuffersGLES() = default;
    ~ConstantBuffersGLES();
    ConstantBuffersGLES(const ConstantBuffersGLES&) = delete;
    ConstantBuffersGLES& operator=(const ConstantBuffersGLES&) = delete;

    // Creates the buffer of this name and size unless it exists. Sizes above 65,535 bytes do not
    // fit the key and are refused with an error.
    void SetCBInfo(int id, int size);
    // The buffer's position, or -1; when found and bindIndex >= 0 it is bound there at the next
    // UpdateBuffers.
    int FindAndBindCB(int id, int bindIndex, int size);
    void ResetBinds();
    // Copies size bytes at offset into the CPU copy, marking the buffer dirty only when they differ.
    void SetCBConstant(int position, int offset, const void* data, int size);
    // Uploads dirty buffers and binds every buffer that has a bind index.
    void UpdateBuffers();
    // The same for a draw: binds only where the index does not hold the buffer from an earlier bind.
    void UpdateBuffersForDraw();
    // Forgets which buffers the indices hold: someone else bound uniform buffers, or GL state was lost.
    void ForgetBindings() { m_BoundAt.clear(); }
    // Deletes every buffer.
    void Clear();

    size_t GetBufferCount() const { return m_Keys.size(); }
    unsigned GetBufferName(int position) const { return m_Buffers[size_t(position)].buffer; }
    bool IsDirty(int position) const { return m_Buffers[size_t(position)].dirty; }

private:
    void Update(bool rebind);

    struct ConstBuffer
    {
        uint8_t* data = nullptr;
        uint32_t buffer = 0;
        int16_t bindIndex = -1;
        bool dirty = false;
    };

    // Name id in the low 16 bits, size in the high 16.
    std::vector<uint32_t> m_Keys;
    std::vector<ConstBuffer> m_Buffers;
    // The buffer name each uniform buffer index holds from our binds (0: unknown).
    std::vector<uint32_t> m_BoundAt;
};
