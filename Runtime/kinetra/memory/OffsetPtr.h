#pragma once
// The self-relative link inside animation-core records: the signed distance from the field itself
// to its target (0 for null), as wide as a pointer so that any two addresses of the process reach
// each other, followed by a plain copy of the target's address for inspection in a debugger. A
// record tree linked this way can be copied as one block of bytes and stays valid at its new
// address; an OffsetPtr copied by itself would not reach its target any more, so it cannot be
// copied or assigned from another one.
//
// Resolving only reads: records shared by parallel evaluation jobs are never written through it.
// Only setting writes the debug copy.
#include <cstddef>
#include <cstdint>

template<class T>
class OffsetPtr
{
public:
    typedef T value_type;

    OffsetPtr() = default;
    OffsetPtr(const OffsetPtr&) = delete;
    OffsetPtr& operator=(const OffsetPtr&) = delete;

    OffsetPtr& operator=(T* target)
    {
        Set(target);
        return *this;
    }
    void Set(T* target)
    {
        m_Offset = target ? reinterpret_cast<intptr_t>(target) - reinterpret_cast<intptr_t>(&m_Offset) : 0;
        m_DebugPtr = target;
    }
    void Reset() { Set(nullptr); }

    bool IsNull() const { return m_Offset == 0; }
    // The target, or null.
    T* Get() { return m_Offset ? Resolve() : nullptr; }
    const T* Get() const { return m_Offset ? Resolve() : nullptr; }

    T& operator*() { return *Resolve(); }
    const T& operator*() const { return *Resolve(); }
    T* operator->() { return Resolve(); }
    const T* operator->() const { return Resolve(); }
    T& operator[](size_t i) { return Resolve()[i]; }
    const T& operator[](size_t i) const { return Resolve()[i]; }

    intptr_t GetOffset() const { return m_Offset; }
    const T* GetDebugPtr() const { return m_DebugPtr; }

private:
    friend struct OffsetPtrLayoutCheck;
    T* Resolve() const { return reinterpret_cast<T*>(reinterpret_cast<intptr_t>(&m_Offset) + m_Offset); }

    intptr_t m_Offset = 0;
    T* m_DebugPtr = nullptr;
};
