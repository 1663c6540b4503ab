/*
 * Keeps a CPU copy of each uniform buffer and sends it to GL only after its contents changed.
 * SetCBInfo creates buffers, FindAndBindCB turns an id and size into a position and assigns a bind
 * index, SetCBConstant edits the copy at that position, and the update calls upload and bind
 * before drawing. Keys and buffers are parallel arrays, so a position means the same entry in both
 * and stays valid until Clear.
 */
#include "Runtime/GfxDevice/opengles/ConstantBuffersGLES.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/opengles/ExtFuncGLES.h"
#include "Runtime/GfxDevice/opengles/GLESCheck.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <GLES3/gl3.h>

#include <cstring>

namespace
{
const int kMaxConstantBufferSize = 0xFFFF;

uint32_t MakeKey(int id, int size)
{
    // The id takes the low 16 bits and the size the high 16: id 3 with 64 bytes gives 0x00400003.
    // Only the low 16 bits of an id tell buffers apart.
    return (uint32_t(id) & 0xFFFFu) | (uint32_t(size) << 16);
}

int SizeFromKey(uint32_t key)
{
    return int(key >> 16);
}

// GL buffers are accounted under their name with the top bits set, apart from real pointers.
void* GfxAllocationKey(GLuint buffer)
{
    return reinterpret_cast<void*>(uintptr_t(buffer | 0xC0000000u));
}
} // namespace

ConstantBuffersGLES::~ConstantBuffersGLES()
{
    Clear();
}

void ConstantBuffersGLES::SetCBInfo(int id, int size)
{
    // A larger size would lose its upper bits in the key, and the range check and upload both take
    // the size from there.
    if (size < 0 || size > kMaxConstantBufferSize)
    {
        ErrorString(Format("Constant buffer %d of %d bytes does not fit a buffer key", id, size));
        return;
    }
    const uint32_t key = MakeKey(id, size);
    // The size is part of the match, so one id declared with two sizes gets two separate buffers,
    // while repeating a declaration changes nothing.
    for (uint32_t existing : m_Keys)
    {
        if (existing == key)
            return;
    }
    ConstBuffer cb;
    cb.data = static_cast<uint8_t*>(QUARN_MALLOC(kMemGfxDevice, size_t(size)));
    memset(cb.data, 0, size_t(size));
    GLES_CHK(glGenBuffers(1, &cb.buffer));
    GLES_CHK(glBindBuffer(GL_UNIFORM_BUFFER, cb.buffer));
    GLES_CHK(glBufferData(GL_UNIFORM_BUFFER, size, nullptr, GL_DYNAMIC_DRAW));
    register_external_gfx_allocation(GfxAllocationKey(cb.buffer), size_t(size), cb.buffer, __FILE__, __LINE__);
    cb.bindIndex = -1;
    // Marked dirty so that the first update uploads the zeroed copy; the GL storage above is
    // reserved without contents.
    cb.dirty = true;
    m_Keys.push_back(key);
    m_Buffers.push_back(cb);
}

int ConstantBuffersGLES::FindAndBindCB(int id, int bindIndex, int size)
{
    const uint32_t key = MakeKey(id, size);
    for (size_t i = 0; i < m_Keys.size(); ++i)
    {
        if (m_Keys[i] != key)
            continue;
        // A negative index looks the buffer up without touching its current assignment.
        if (bindIndex >= 0)
            m_Buffers[i].bindIndex = int16_t(bindIndex);
        return int(i);
    }
    return -1;
}

void ConstantBuffersGLES::ResetBinds()
{
    // Only the assignments are dropped; GL bindings and m_BoundAt stay, so a buffer given the same
    // index again need not be rebound for a draw.
    for (ConstBuffer& cb : m_Buffers)
        cb.bindIndex = -1;
}

void ConstantBuffersGLES::SetCBConstant(int position, int offset, const void* data, int size)
{
    // Offsets come from the driver's reflection of a program: a mismatch must not write past the copy.
    const bool inRange = position >= 0 && size_t(position) < m_Buffers.size() && offset >= 0 && size >= 0 &&
                         offset + size <= SizeFromKey(m_Keys[size_t(position)]);
    AssertMsg(inRange, "constant of %d bytes at offset %d outside buffer %d", size, offset, position);
    if (!inRange)
        return;
    ConstBuffer& cb = m_Buffers[size_t(position)];
    uint8_t* target = cb.data + offset;
    // Values are compared as bits, so 0.0 and -0.0 count as different. Going through memcpy keeps
    // the four-byte case valid at unaligned offsets.
    if (size == 4)
    {
        uint32_t current, incoming;
        memcpy(&current, target, 4);
        memcpy(&incoming, data, 4);
        if (current == incoming)
            return;
    }
    else if (memcmp(target, data, size_t(size)) == 0)
        return;
    memcpy(target, data, size_t(size));
    cb.dirty = true;
}

void ConstantBuffersGLES::UpdateBuffers() { Update(true); }
void ConstantBuffersGLES::UpdateBuffersForDraw() { Update(false); }

// With rebind set, each assigned buffer is bound again whatever m_BoundAt says, which also
// restores bindings altered elsewhere. Without it, only indices whose recorded buffer differs are
// bound.
void ConstantBuffersGLES::Update(bool rebind)
{
    for (size_t i = 0; i < m_Buffers.size(); ++i)
    {
        ConstBuffer& cb = m_Buffers[i];
        // Dirty buffers are uploaded even without a bind index, so clearing the flag below loses
        // no change.
        if (cb.dirty)
        {
            GLES_CHK(glBindBuffer(GL_UNIFORM_BUFFER, cb.buffer));
            GLES_CHK(glBufferData(GL_UNIFORM_BUFFER, SizeFromKey(m_Keys[i]), cb.data, GL_DYNAMIC_DRAW));
        }
        if (cb.bindIndex >= 0 && gExtFuncGLES && gExtFuncGLES->glBindBufferBase)
        {
            const size_t index = size_t(cb.bindIndex);
            if (index >= m_BoundAt.size())
                m_BoundAt.resize(index + 1, 0);
            // If two buffers share an index, the one at the later position ends up bound.
            if (rebind || m_BoundAt[index] != cb.buffer)
            {
                GLES_CHK(gExtFuncGLES->glBindBufferBase(GL_UNIFORM_BUFFER, GLuint(cb.bindIndex), cb.buffer));
                m_BoundAt[index] = cb.buffer;
            }
        }
        cb.dirty = false;
    }
}

void ConstantBuffersGLES::Clear()
{
    for (ConstBuffer& cb : m_Buffers)
    {
        QUARN_FREE(kMemGfxDevice, cb.data);
        if (cb.buffer != 0)
        {
            // Accounting is keyed by the GL name, so the entry is removed before the name is given
            // back and can be reused.
            register_external_gfx_deallocation(GfxAllocationKey(cb.buffer), __FILE__, __LINE__);
            GLES_CHK(glDeleteBuffers(1, &cb.buffer));
        }
    }
    m_Keys.clear();
    m_Buffers.clear();
    // Deleted names may come back from glGenBuffers.
    m_BoundAt.clear();
}
