// The engine's growable array: its storage carries a memory label and it can wrap memory it does not
// own. Elements are moved with memcpy and realloc, so they must be trivially copyable.
//
// The top bit of the capacity marks storage the array does not own: it never frees or resizes that
// storage in place; the first growth copies the elements into storage of its own.
#pragma once

#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

#include "Runtime/Allocator/MemoryMacros.h"

template<class T, int Align = alignof(T)>
class dynamic_array
{
    static_assert(std::is_trivially_copyable<T>::value, "dynamic_array moves its elements with memcpy and realloc");

public:
    typedef T value_type;
    typedef T* iterator;
    typedef const T* const_iterator;
    typedef size_t size_type;

    static constexpr size_t kExternalStorageBit = size_t(1) << (sizeof(size_t) * 8 - 1);

    explicit dynamic_array(MemLabelId label = kMemDynamicArray) : m_Data(nullptr), m_Label(label), m_Size(0), m_Capacity(0) {}
    dynamic_array(size_t size, MemLabelId label) : dynamic_array(label) { resize_initialized(size); }
    dynamic_array(const dynamic_array& other) : dynamic_array(other.m_Label) { assign(other.begin(), other.end()); }
    dynamic_array(dynamic_array&& other) noexcept
        : m_Data(other.m_Data), m_Label(other.m_Label), m_Size(other.m_Size), m_Capacity(other.m_Capacity)
    {
        other.m_Data = nullptr;
        other.m_Size = 0;
        other.m_Capacity = 0;
    }
    ~dynamic_array() { clear(); }

    dynamic_array& operator=(const dynamic_array& other)
    {
        if (this != &other)
            assign(other.begin(), other.end());
        return *this;
    }
    dynamic_array& operator=(dynamic_array&& other) noexcept
    {
        if (this != &other)
        {
            clear();
            swap(other);
        }
        return *this;
    }

    void swap(dynamic_array& other) noexcept
    {
        std::swap(m_Data, other.m_Data);
        std::swap(m_Label, other.m_Label);
        std::swap(m_Size, other.m_Size);
        std::swap(m_Capacity, other.m_Capacity);
    }

    // Wraps storage the array does not own; it stays untouched by growth and clear.
    void assign_external(T* begin, T* end)
    {
        clear();
        m_Data = begin;
        m_Size = size_t(end - begin);
        m_Capacity = m_Size | kExternalStorageBit;
    }
    void assign_external(T* begin, size_t size, size_t capacity)
    {
        clear();
        m_Data = begin;
        m_Size = size;
        m_Capacity = capacity | kExternalStorageBit;
    }

    void assign(const T* begin, const T* end)
    {
        const size_t count = size_t(end - begin);
        resize_uninitialized(count);
        if (count)
            std::memmove(m_Data, begin, count * sizeof(T));
    }

    void reserve(size_t count)
    {
        if (count <= capacity())
            return;
        if (owns_data())
        {
            m_Data = static_cast<T*>(realloc_internal(m_Data, count * sizeof(T), Align, m_Label, kAllocateOptionNone, __FILE__, __LINE__));
        }
        else
        {
            T* data = static_cast<T*>(malloc_internal(count * sizeof(T), Align, m_Label, kAllocateOptionNone, __FILE__, __LINE__));
            if (m_Size)
                std::memcpy(data, m_Data, m_Size * sizeof(T));
            m_Data = data;
        }
        m_Capacity = count;
    }

    // Releases owned storage; external storage is left alone.
    void clear()
    {
        if (owns_data())
            free_alloc_internal(m_Data, m_Label);
        m_Data = nullptr;
        m_Size = 0;
        m_Capacity = 0;
    }

    void resize_uninitialized(size_t count)
    {
        if (count > capacity())
            reserve(count);
        m_Size = count;
    }
    void resize_initialized(size_t count, const T& value = T())
    {
        const size_t oldSize = m_Size;
        resize_uninitialized(count);
        for (size_t i = oldSize; i < count; ++i)
            new (m_Data + i) T(value);
    }

    // Grows the size by one and returns the new last element for the caller to fill.
    T& push_back()
    {
        Grow();
        return m_Data[m_Size++];
    }
    void push_back(const T& value)
    {
        // value may live in the array itself: copy it before the storage moves.
        const T copy = value;
        Grow();
        m_Data[m_Size++] = copy;
    }
    void pop_back() { --m_Size; }

    iterator erase(iterator position)
    {
        std::memmove(position, position + 1, size_t(end() - position - 1) * sizeof(T));
        --m_Size;
        return position;
    }

    iterator insert(iterator position, const T& value)
    {
        const size_t index = size_t(position - m_Data);
        const T copy = value;
        Grow();
        std::memmove(m_Data + index + 1, m_Data + index, (m_Size - index) * sizeof(T));
        m_Data[index] = copy;
        ++m_Size;
        return m_Data + index;
    }

    T& operator[](size_t index) { return m_Data[index]; }
    const T& operator[](size_t index) const { return m_Data[index]; }
    T& front() { return m_Data[0]; }
    const T& front() const { return m_Data[0]; }
    T& back() { return m_Data[m_Size - 1]; }
    const T& back() const { return m_Data[m_Size - 1]; }

    iterator begin() { return m_Data; }
    iterator end() { return m_Data + m_Size; }
    const_iterator begin() const { return m_Data; }
    const_iterator end() const { return m_Data + m_Size; }
    T* data() { return m_Data; }
    const T* data() const { return m_Data; }

    size_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    size_t capacity() const { return m_Capacity & ~kExternalStorageBit; }
    bool owns_data() const { return (m_Capacity & kExternalStorageBit) == 0; }
    MemLabelId get_memory_label() const { return m_Label; }

private:
    void Grow()
    {
        const size_t cap = capacity();
        if (m_Size == cap)
            reserve(cap == 0 ? 1 : cap * 2);
    }

    T* m_Data;
    MemLabelId m_Label;
    size_t m_Size;
    size_t m_Capacity;
};
