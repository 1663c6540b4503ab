// System.Collections.Generic.Queue<T>: a first-in, first-out collection over a circular T[]
// (`_array`, `_head`, `_tail`, `_size`, `_version`) in the collected heap. A range-for visits the
// elements from the head; changing the queue meanwhile throws System.InvalidOperationException.
//
//     Ref<Queue<String>> lines = New<Queue<String>>();   // var lines = new Queue<string>();
//     lines->Enqueue("a"_s);                            // lines.Enqueue("a");
//     Ref<String> first = lines->Dequeue();             // var first = lines.Dequeue();
#pragma once

#include "Platform/Oxbind/Array.h"
#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Exception.h"

namespace Oxbind::Internal
{
[[noreturn]] void ThrowCollectionModified();
[[noreturn]] void ThrowQueueEmpty();
} // namespace Oxbind::Internal

namespace System::Collections::Generic
{
Oxbind::TypeInfo* QueueDefinition();

template <class T>
class Queue : public Object
{
public:
    using Super = Object;
    using Super::Super;
    using Element = Oxbind::ElementOf<T>;
    using Items = Oxbind::Array<T>;

    static Oxbind::TypeInfo* StaticClass();
    static void Bind(Oxbind::ClassBuilder<Queue>& c);
    static constexpr bool OxbindDeclaresFinalize() { return false; }

    Queue() : _array(Items::New(0)) {}

    int32_t get_Count() const { return _size; }

    void Enqueue(Element item)
    {
        if (_size == _array->get_Length())
            Resize(_size < 2 ? 4 : _size * 2);
        _array->Data()[_tail] = item;
        _tail = Next(_tail);
        ++_size;
        ++_version;
    }
    // System.InvalidOperationException "Queue empty." on an empty queue.
    Element Dequeue()
    {
        if (_size == 0)
            Oxbind::Internal::ThrowQueueEmpty();
        Element item = _array->Data()[_head];
        _array->Data()[_head] = Element();
        _head = Next(_head);
        --_size;
        ++_version;
        return item;
    }
    Element Peek()
    {
        if (_size == 0)
            Oxbind::Internal::ThrowQueueEmpty();
        return _array->Data()[_head];
    }
    void Clear()
    {
        for (int32_t i = 0; i < _array->get_Length(); ++i)
            _array->Data()[i] = Element();
        _head = _tail = _size = 0;
        ++_version;
    }
    // The elements from the head, in a new array.
    Oxbind::Ref<Items> ToArray()
    {
        Oxbind::Ref<Items> result = Items::New(_size);
        for (int32_t i = 0; i < _size; ++i)
            result->Data()[i] = At(i);
        return result;
    }

    class Iterator
    {
    public:
        Iterator(Queue* queue, int32_t index) : m_Queue(queue), m_Index(index), m_Version(queue->_version) {}
        Element& operator*() const { return m_Queue->At(m_Index); }
        Iterator& operator++()
        {
            if (m_Queue->_version != m_Version)
                Oxbind::Internal::ThrowCollectionModified();
            ++m_Index;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return m_Index < other.m_Index; }

    private:
        Queue* m_Queue;
        int32_t m_Index;
        int32_t m_Version;
    };
    Iterator begin() { return Iterator(this, 0); }
    Iterator end() { return Iterator(this, _size); }

private:
    Element& At(int32_t index) { return _array->Data()[(_head + index) % _array->get_Length()]; }
    int32_t Next(int32_t index) const { return index + 1 == _array->get_Length() ? 0 : index + 1; }
    void Resize(int32_t capacity)
    {
        Oxbind::Ref<Items> items = Items::New(capacity);
        for (int32_t i = 0; i < _size; ++i)
            items->Data()[i] = At(i);
        _array = items;
        _head = 0;
        _tail = _size == capacity ? 0 : _size;
        ++_version;
    }

    Oxbind::Ref<Items> _array;
    int32_t _head = 0;
    int32_t _tail = 0;
    int32_t _size = 0;
    int32_t _version = 0;
};

template <class T>
Oxbind::TypeInfo* Queue<T>::StaticClass()
{
    static Oxbind::TypeInfo* const s_Class =
        Oxbind::Internal::DeclareGenericClass<Queue>(QueueDefinition(), {Oxbind::ClassOf<T>::Get()});
    return s_Class;
}

template <class T>
void Queue<T>::Bind(Oxbind::ClassBuilder<Queue>& c)
{
    c.Field("_array", &Queue::_array, Oxbind::Access::Private);
    c.Field("_head", &Queue::_head, Oxbind::Access::Private);
    c.Field("_tail", &Queue::_tail, Oxbind::Access::Private);
    c.Field("_size", &Queue::_size, Oxbind::Access::Private);
    c.Field("_version", &Queue::_version, Oxbind::Access::Private);
    c.Property("Count", &Queue::get_Count);
    c.Method("Enqueue", &Queue::Enqueue);
    c.Method("Dequeue", &Queue::Dequeue);
    c.Method("Peek", &Queue::Peek);
    c.Method("Clear", &Queue::Clear);
}
} // namespace System::Collections::Generic

namespace Oxbind
{
using System::Collections::Generic::Queue;
} // namespace Oxbind
