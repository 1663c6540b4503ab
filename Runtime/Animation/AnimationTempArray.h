#pragma once
// A temporary array of one update: on the stack when its bytes plus 15 stay below 2000, on the heap
// otherwise.

#include <cstddef>
#include <memory>

template<class T>
class AnimationTempArray
{
public:
    explicit AnimationTempArray(size_t count)
    {
        if (count * sizeof(T) + 15 < sizeof(m_Stack))
            m_Data = reinterpret_cast<T*>(m_Stack);
        else
            m_Heap.reset(new T[count]), m_Data = m_Heap.get();
    }
    AnimationTempArray(const AnimationTempArray&) = delete;
    AnimationTempArray& operator=(const AnimationTempArray&) = delete;

    T& operator[](size_t index) { return m_Data[index]; }
    T* data() { return m_Data; }

private:
    alignas(16) unsigned char m_Stack[2000];
    std::unique_ptr<T[]> m_Heap;
    T* m_Data;
};
