#pragma once

// Indices of a cloth's buffers, 16 bits wide unless the cloth may have more vertices than 16 bits
// can name; the kit writes into the array at the width it is told.

#include <cstddef>
#include <cstdint>

#include "Runtime/Utilities/dynamic_array.h"

class ClothIndexArray
{
public:
    ClothIndexArray() : m_Short(kMemVertexData), m_Wide(kMemVertexData) {}

    // Empties the array and sets its width.
    void Reset(bool wide)
    {
        m_Short.clear();
        m_Wide.clear();
        m_IsWide = wide;
    }
    bool IsWide() const { return m_IsWide; }
    uint32_t ByteStride() const { return m_IsWide ? 4 : 2; }
    size_t size() const { return m_IsWide ? m_Wide.size() : m_Short.size(); }
    bool empty() const { return size() == 0; }
    // New entries are 0.
    void resize(size_t count)
    {
        if (m_IsWide)
            m_Wide.resize_initialized(count, 0);
        else
            m_Short.resize_initialized(count, 0);
    }
    uint32_t operator[](size_t i) const { return m_IsWide ? m_Wide[i] : m_Short[i]; }
    void Set(size_t i, uint32_t value)
    {
        if (m_IsWide)
            m_Wide[i] = value;
        else
            m_Short[i] = uint16_t(value);
    }
    void push_back(uint32_t value)
    {
        if (m_IsWide)
            m_Wide.push_back(value);
        else
            m_Short.push_back(uint16_t(value));
    }
    void* data() { return m_IsWide ? static_cast<void*>(m_Wide.data()) : static_cast<void*>(m_Short.data()); }
    // Null while the array is wide.
    const uint16_t* ShortData() const { return m_IsWide ? nullptr : m_Short.data(); }

private:
    dynamic_array<uint16_t> m_Short;
    dynamic_array<uint32_t> m_Wide;
    bool m_IsWide = false;
};
