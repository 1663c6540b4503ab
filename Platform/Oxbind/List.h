// System.Collections.Generic.List<T>: a growable array in the collected heap. Its storage is a
// T[] (`_items`), so references held by a list are scanned like any array's. Fields in the order
// the engine expects: the constant DefaultCapacity, `_items`, `_size`, `_version`.
//
//     Ref<List<Transform>> targets = New<List<Transform>>();   // var targets = new List<Transform>();
//     targets->Add(transform);                                  // targets.Add(transform);
//     for (Ref<Transform> t : *targets) { ... }                 // foreach (var t in targets) { ... }
//
// Changing a list while a range-for walks it throws System.InvalidOperationException, as foreach does.
#pragma once

#include <cstring>

#include "Platform/Oxbind/Array.h"
#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Equality.h"
#include "Platform/Oxbind/Exception.h"

namespace Oxbind::Internal
{
// A shared zero-length T[] of the element class.
System::Array* EmptyArray(TypeInfo* elementClass);
// Implements the script list as a template over a collected array, a count of used slots and a
// version number. Adding and inserting go through Grow and Resize, which swap in a larger array
// and copy the used items; removing shifts items down and resets the vacated slots. Structural
// changes raise the version, which the range-for iterator and ForEach compare with the value they
// saw at the start to detect a change during a walk. Searches use the default equality or a
// caller's predicate, and sorting is a merge sort with a scratch array.
[[noreturn]] void ThrowArgumentOutOfRange(const char* paramName);
[[noreturn]] void ThrowCollectionModified();
} // namespace Oxbind::Internal

namespace System::Collections::Generic
{
Oxbind::TypeInfo* ListDefinition();

// Items live in slots 0 to _size - 1, and _size never exceeds the capacity. A null `_items` counts
// as capacity 0, so the first Add allocates in that case too.
template <class T>
class List : public Object, public IList
{
public:
    using Super = Object;
    using Super::Super;
    using Element = Oxbind::ElementOf<T>;
    using Items = Oxbind::Array<T>;
    static constexpr int32_t DefaultCapacity = 4;

    static Oxbind::TypeInfo* StaticClass();
    static void Bind(Oxbind::ClassBuilder<List>& c);
    static constexpr bool OxbindDeclaresFinalize() { return false; }

    // Starts on the shared empty array, so an empty list allocates no storage of its own. That
    // array has no slots to write to: the first Add finds size 0 equal to capacity 0 and grows
    // first.
    List() : _items(EmptyItems()) {}
    explicit List(int32_t capacity)
    {
        if (capacity < 0)
            Oxbind::Internal::ThrowArgumentOutOfRange("capacity");
        _items = capacity == 0 ? EmptyItems() : Items::New(capacity);
    }

    int32_t get_Count() const { return _size; }
    int32_t get_Capacity() const { return _items ? _items->get_Length() : 0; }
    // Capacity may shrink down to the count but not below it, so no item is lost. The version
    // stays as it is, because the items do not change.
    void set_Capacity(int32_t value)
    {
        if (value < _size)
            Oxbind::Internal::ThrowArgumentOutOfRange("value");
        Resize(value);
    }

    // Indexer; System.ArgumentOutOfRangeException outside [0, Count).
    Element& operator[](int32_t index)
    {
        // The unsigned comparison covers both ends: -1 becomes 4294967295 and fails like an index
        // that is too large.
        if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(_size)) [[unlikely]]
            Oxbind::Internal::ThrowArgumentOutOfRange("index");
        // The reference points into the current array. After a growth it still refers to the old
        // one, so don't keep it across an Add. Writing through it leaves the version alone, unlike
        // set_Item.
        return _items->Data()[index];
    }
    Element get_Item(int32_t index) { return (*this)[index]; }
    int32_t ListCount() final { return _size; }
    Oxbind::Ref<Object> ListItem(int32_t index) final { return Oxbind::ToObject((*this)[index]); }
    void set_Item(int32_t index, Element value)
    {
        (*this)[index] = value;
        ++_version;
    }

    // Inlined: a large value type passed through the call's stack copy stalled the store-to-load
    // forwarding of every Add in a vertex loop.
    [[gnu::always_inline]] void Add(Element item)
    {
        // `item` is a by-value copy, so adding an element of this same list still works when Grow
        // replaces the array.
        if (_size == get_Capacity())
            Grow(_size + 1);
        _items->Data()[_size++] = item;
        ++_version;
    }
    void AddRange(Oxbind::Ref<List> other)
    {
        if (!other)
            Oxbind::ThrowNew<ArgumentNullException>("collection");
        // Inserting at the end leaves nothing to shift; adding a list to itself is handled there
        // too.
        InsertRange(_size, other);
    }
    void Insert(int32_t index, Element item)
    {
        // Index equal to the count is allowed and appends.
        if (static_cast<uint32_t>(index) > static_cast<uint32_t>(_size))
            Oxbind::Internal::ThrowArgumentOutOfRange("index");
        if (_size == get_Capacity())
            Grow(_size + 1);
        Element* data = _items->Data();
        // Runs from the end down, so each item is copied up before its slot is overwritten.
        for (int32_t i = _size; i > index; --i)
            data[i] = data[i - 1];
        data[index] = item;
        ++_size;
        ++_version;
    }
    void InsertRange(int32_t index, Oxbind::Ref<List> other)
    {
        if (static_cast<uint32_t>(index) > static_cast<uint32_t>(_size))
            Oxbind::Internal::ThrowArgumentOutOfRange("index");
        int32_t n = other->_size;
        if (n == 0)
            return;
        if (_size + n > get_Capacity())
            Grow(_size + n);
        Element* data = _items->Data();
        // Read after Grow: when `other` is this list, growing has just replaced its array as well.
        Element* source = other->_items->Data(); // `other` may be this list
        if constexpr (Oxbind::IsRefType<Element>::value)
        {
            if (other.Get() != this)
            {
                // References are plain words to the collector, and both ranges lie in one array
                // block it scans: copied as a block (an event raise copies its call list so).
                Oxbind::Internal::CheckRefLocation(data);
                // The old and new places of the tail can overlap, hence memmove. The source is
                // another list's array, so memcpy is enough for it.
                std::memmove(static_cast<void*>(data + index + n), static_cast<const void*>(data + index),
                             sizeof(Element) * static_cast<size_t>(_size - index));
                std::memcpy(static_cast<void*>(data + index), static_cast<const void*>(source), sizeof(Element) * static_cast<size_t>(n));
                _size += n;
                ++_version;
                return;
            }
        }
        for (int32_t i = _size - 1; i >= index; --i)
            data[i + n] = data[i];
        // When a list is inserted into itself, its items from `index` on have already moved up by
        // n. With [A, B, C], index 1 and n 3, B and C now sit at 4 and 5; A is read from 0, the
        // others from 4 and 5, giving A, A, B, C, B, C.
        for (int32_t i = 0; i < n; ++i)
            data[index + i] = source[i < index || other.Get() != this ? i : i + n];
        _size += n;
        ++_version;
    }
    bool Remove(const Element& item)
    {
        int32_t index = IndexOf(item);
        if (index < 0)
            return false;
        RemoveAt(index);
        return true;
    }
    void RemoveAt(int32_t index)
    {
        if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(_size))
            Oxbind::Internal::ThrowArgumentOutOfRange("index");
        RemoveRange(index, 1);
    }
    void RemoveRange(int32_t index, int32_t count)
    {
        // Written as a subtraction so that a huge count cannot overflow index + count. An index
        // past the end makes the difference negative and is reported as "count".
        if (index < 0 || count < 0 || _size - index < count)
            Oxbind::Internal::ThrowArgumentOutOfRange(index < 0 ? "index" : "count");
        if (count == 0)
            return;
        Element* data = _items->Data();
        // With 5 items, index 1 and count 2, slots 3 and 4 move to 1 and 2, then slots 3 and 4 are
        // reset.
        for (int32_t i = index; i + count < _size; ++i)
            data[i] = data[i + count];
        // Resetting the vacated slots drops their references, which would otherwise keep removed
        // objects alive in the scanned array.
        for (int32_t i = _size - count; i < _size; ++i)
            data[i] = Element();
        _size -= count;
        ++_version;
    }
    // Removes the items `match` accepts; returns how many.
    template <class P>
    int32_t RemoveAll(P match)
    {
        Element* data = _items ? _items->Data() : nullptr;
        int32_t kept = 0;
        // Compacts in one pass: `kept` never runs ahead of `i`, so a kept item only moves down or
        // stays, and the order is preserved.
        for (int32_t i = 0; i < _size; ++i)
            if (!match(data[i]))
                data[kept++] = data[i];
        int32_t removed = _size - kept;
        for (int32_t i = kept; i < _size; ++i)
            data[i] = Element();
        _size = kept;
        // A call that removes nothing does not disturb a walk in progress.
        if (removed > 0)
            ++_version;
        return removed;
    }
    void Clear()
    {
        Element* data = _items ? _items->Data() : nullptr;
        // Only the used slots are reset; the array and its capacity stay for reuse.
        for (int32_t i = 0; i < _size; ++i)
            data[i] = Element();
        _size = 0;
        ++_version;
    }

    bool Contains(const Element& item) { return IndexOf(item) >= 0; }
    int32_t IndexOf(const Element& item)
    {
        for (int32_t i = 0; i < _size; ++i)
            if (Oxbind::DefaultEquals<T>(_items->Data()[i], item))
                return i;
        return -1;
    }
    int32_t LastIndexOf(const Element& item)
    {
        for (int32_t i = _size - 1; i >= 0; --i)
            if (Oxbind::DefaultEquals<T>(_items->Data()[i], item))
                return i;
        return -1;
    }
    template <class P>
    int32_t FindIndex(P match)
    {
        for (int32_t i = 0; i < _size; ++i)
            if (match(_items->Data()[i]))
                return i;
        return -1;
    }
    // The first item `match` accepts, or the default value (null).
    template <class P>
    Element Find(P match)
    {
        int32_t i = FindIndex(match);
        // A default result can also be a stored item equal to the default; use FindIndex or Exists
        // to tell the two apart.
        return i >= 0 ? _items->Data()[i] : Element();
    }
    template <class P>
    Oxbind::Ref<List> FindAll(P match)
    {
        Oxbind::Ref<List> result = Oxbind::New<List>();
        for (int32_t i = 0; i < _size; ++i)
            if (match(_items->Data()[i]))
                result->Add(_items->Data()[i]);
        return result;
    }
    template <class P>
    bool Exists(P match)
    {
        return FindIndex(match) >= 0;
    }
    template <class P>
    bool TrueForAll(P match)
    {
        for (int32_t i = 0; i < _size; ++i)
            if (!match(_items->Data()[i]))
                return false;
        return true;
    }
    template <class F>
    void ForEach(F action)
    {
        int32_t version = _version;
        for (int32_t i = 0; i < _size; ++i)
        {
            action(_items->Data()[i]);
            // Checked after each call, so a change made by the action throws even on the last
            // item.
            if (version != _version)
                Oxbind::Internal::ThrowCollectionModified();
        }
    }

    // Sorts with the default order; stable (equal items keep their order).
    void Sort()
    {
        Sort([](const Element& a, const Element& b) { return Oxbind::DefaultCompare<T>(a, b); });
    }
    // `comparison(a, b)` returns < 0, 0 or > 0 (a C# Comparison<T>); stable.
    template <class C>
    void Sort(C comparison)
    {
        if (_size > 1)
        {
            // The scratch array is a collected array held by a Ref, so references stay visible to
            // the collector while they are being merged.
            Oxbind::Ref<Items> scratch = Items::New(_size);
            MergeSort(_items->Data(), scratch->Data(), _size, comparison);
        }
        ++_version;
    }
    void Reverse()
    {
        Element* data = _items ? _items->Data() : nullptr;
        for (int32_t i = 0, j = _size - 1; i < j; ++i, --j)
            std::swap(data[i], data[j]);
        ++_version;
    }
    Oxbind::Ref<Items> ToArray()
    {
        Oxbind::Ref<Items> result = Items::New(_size);
        for (int32_t i = 0; i < _size; ++i)
            result->Data()[i] = _items->Data()[i];
        return result;
    }

    // A walk holds the list, a position and the version seen at its start. The end position is
    // fixed when the loop begins.
    class Iterator
    {
    public:
        Iterator(List* list, int32_t index) : m_List(list), m_Index(index), m_Version(list->_version) {}
        Element& operator*() const { return m_List->_items->Data()[m_Index]; }
        Iterator& operator++()
        {
            // Runs after the loop body, so removing an item during the last pass still throws
            // instead of ending the loop quietly.
            if (m_List->_version != m_Version)
                Oxbind::Internal::ThrowCollectionModified();
            ++m_Index;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return m_Index < other.m_Index; }

    private:
        List* m_List;
        int32_t m_Index;
        int32_t m_Version;
    };
    Iterator begin() { return Iterator(this, 0); }
    Iterator end() { return Iterator(this, _size); }

private:
    static Oxbind::Ref<Items> EmptyItems()
    {
        return Oxbind::Ref<Items>::FromObject(Oxbind::Internal::EmptyArray(Oxbind::ClassOf<T>::Get()));
    }
    void Grow(int32_t minimum)
    {
        // Doubles from 4 (4, 8, 16), which keeps repeated Adds cheap. A bulk insert may need more:
        // a full list of 4 taking 20 items wants 24, not 8, and gets exactly 24.
        int32_t capacity = get_Capacity() == 0 ? DefaultCapacity : get_Capacity() * 2;
        Resize(capacity < minimum ? minimum : capacity);
    }
    void Resize(int32_t capacity)
    {
        if (capacity == get_Capacity())
            return;
        Oxbind::Ref<Items> items = capacity == 0 ? EmptyItems() : Items::New(capacity);
        // Only the used slots are copied, and `_items` is replaced after the copy, so a failed
        // allocation leaves the list unchanged.
        for (int32_t i = 0; i < _size; ++i)
            items->Data()[i] = _items->Data()[i];
        _items = items;
    }
    template <class C>
    static void MergeSort(Element* data, Element* scratch, int32_t count, C& comparison)
    {
        if (count < 2)
            return;
        int32_t half = count / 2;
        MergeSort(data, scratch, half, comparison);
        MergeSort(data + half, scratch + half, count - half, comparison);
        int32_t i = 0, j = half, k = 0;
        while (i < half && j < count)
            scratch[k++] = comparison(data[j], data[i]) < 0 ? data[j++] : data[i++];
        while (i < half)
            scratch[k++] = data[i++];
        while (j < count)
            scratch[k++] = data[j++];
        // The merged run goes back into `data`, because the caller's merge reads its halves from
        // there.
        for (int32_t n = 0; n < count; ++n)
            data[n] = scratch[n];
    }

    Oxbind::Ref<Items> _items;
    int32_t _size = 0;
    // Compared only for equality with a saved value; its size means nothing.
    int32_t _version = 0;
};

template <class T>
Oxbind::TypeInfo* List<T>::StaticClass()
{
    // Declared once for each T, on first request, as an instance of the shared list definition
    // with T's class as its argument.
    static Oxbind::TypeInfo* const s_Class =
        Oxbind::Internal::DeclareGenericClass<List>(ListDefinition(), {Oxbind::ClassOf<T>::Get()});
    return s_Class;
}

template <class T>
void List<T>::Bind(Oxbind::ClassBuilder<List>& c)
{
    c.template Implements<IList>();
    c.Constant("DefaultCapacity", DefaultCapacity);
    c.Field("_items", &List::_items, Oxbind::Access::Private);
    c.Field("_size", &List::_size, Oxbind::Access::Private);
    c.Field("_version", &List::_version, Oxbind::Access::Private);
    c.Property("Count", &List::get_Count);
    c.Property("Item", &List::get_Item, &List::set_Item);
    c.Method("Add", &List::Add);
    c.Method("Clear", &List::Clear);
}
} // namespace System::Collections::Generic

namespace Oxbind
{
using System::Collections::Generic::List;
}
