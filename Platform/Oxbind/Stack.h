// System.Collections.Stack: the non-generic last-in, first-out collection of objects, over an
// object array (`_array`, `_size`, `_version`).
#pragma once

#include "Platform/Oxbind/Array.h"

namespace System::Collections
{
class Stack : public Object
{
    OXBIND_CLASS(Stack, Object)
public:
    Stack();
    virtual int32_t get_Count() { return _size; }
    virtual void Push(Oxbind::Ref<Object> obj);
    // System.InvalidOperationException "Stack empty." when there is nothing to take.
    virtual Oxbind::Ref<Object> Pop();
    virtual Oxbind::Ref<Object> Peek();
    virtual void Clear();

private:
    Oxbind::Ref<Oxbind::Array<Object>> _array;
    int32_t _size = 0;
    int32_t _version = 0;
};
} // namespace System::Collections
