// System.Collections.Generic.HashSet<T>: a set in the collected heap, by the element type's default
// equality (for engine objects, identity). Slots are kept in an array in insertion order (a removed
// element's slot is reused by the next add), which is the order a range-for visits them. Unlike a
// dictionary's key, null is an element like any other.
//
//     Ref<HashSet<int32_t>> seen = New<HashSet<int32_t>>();
//     if (seen->Add(7)) ...                           // if (seen.Add(7)) ...
//     seen->RemoveWhere([](int32_t v) { return v > 5; });
//     for (int32_t v : *seen) ...
#pragma once

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Equality.h"
#include "Platform/Oxbind/HashSlots.h"

namespace Oxbind::Internal
{
int32_t NextPrimeCapacity(int32_t minimum);
} // namespace Oxbind::Internal

namespace System::Collections::Generic
{
Oxbind::TypeInfo* HashSetDefinition();

template <class T>
class HashSet : public Object
{
public:
    using Super = Object;
    using Super::Super;
    using Element = Oxbind::ElementOf<T>;

    static Oxbind::TypeInfo* StaticClass();
    static void Bind(Oxbind::ClassBuilder<HashSet>& c);
    static constexpr bool OxbindDeclaresFinalize() { return false; }

    HashSet() = default;

    int32_t get_Count() const { return count - freeCount; }

    // Whether it was added (false: already there).
    bool Add(Element item)
    {
        const int32_t hash = HashOf(item);
        if (Find(item, hash) >= 0)
            return false;
        if (buckets == nullptr)
            Resize(Oxbind::Internal::NextPrimeCapacity(0));
        int32_t index;
        if (freeCount > 0)
        {
            index = freeList;
            freeList = entries[index].next;
            --freeCount;
        }
        else
        {
            if (count == capacity)
                Resize(Oxbind::Internal::NextPrimeCapacity(count * 2));
            index = count++;
        }
        const int32_t bucket = hash % capacity;
        entries[index].hashCode = hash;
        entries[index].next = buckets[bucket] - 1;
        entries[index].value = item;
        buckets[bucket] = index + 1;
        ++version;
        return true;
    }
    bool Contains(Element item) { return Find(item, HashOf(item)) >= 0; }
    // Whether it was there.
    bool Remove(Element item)
    {
        if (buckets == nullptr)
            return false;
        const int32_t hash = HashOf(item);
        const int32_t bucket = hash % capacity;
        int32_t last = -1;
        for (int32_t i = buckets[bucket] - 1; i >= 0; last = i, i = entries[i].next)
        {
            if (entries[i].hashCode != hash || !Oxbind::DefaultEquals<T>(entries[i].value, item))
                continue;
            if (last < 0)
                buckets[bucket] = entries[i].next + 1;
            else
                entries[last].next = entries[i].next;
            entries[i] = Entry();
            entries[i].next = freeList;
            freeList = i;
            ++freeCount;
            ++version;
            return true;
        }
        return false;
    }
    // `match(item)` is a C# Predicate<T>; the number removed.
    template <class P>
    int32_t RemoveWhere(P match)
    {
        int32_t removed = 0;
        for (int32_t i = 0; i < count; ++i)
        {
            if (entries[i].hashCode < 0)
                continue;
            Element item = entries[i].value;
            if (match(item) && Remove(item))
                ++removed;
        }
        return removed;
    }
    void Clear()
    {
        Oxbind::Internal::ClearSlots(buckets, entries, count, capacity);
        count = 0;
        freeList = -1;
        freeCount = 0;
        ++version;
    }

    using Iterator = Oxbind::Internal::SlotIterator<HashSet, Element>;
    Iterator begin() { return Iterator(this, 0); }
    Iterator end() { return Iterator(this, count); }

private:
    friend Iterator;
    struct Entry
    {
        int32_t hashCode = -1; // -1: free
        int32_t next = -1;
        Element value{};
    };
    Element Read(int32_t index) const { return entries[index].value; }
    static constexpr bool kPointerFree = std::is_arithmetic_v<T> || std::is_enum_v<T>;

    static int32_t HashOf(const Element& item) { return Oxbind::DefaultHashCode<T>(item) & 0x7fffffff; }
    int32_t Find(const Element& item, int32_t hash)
    {
        if (buckets == nullptr)
            return -1;
        for (int32_t i = buckets[hash % capacity] - 1; i >= 0; i = entries[i].next)
            if (entries[i].hashCode == hash && Oxbind::DefaultEquals<T>(entries[i].value, item))
                return i;
        return -1;
    }
    void Resize(int32_t newCapacity)
    {
        Oxbind::Internal::ResizeSlots(buckets, entries, count, capacity, newCapacity, kPointerFree);
    }

    // Raw pointers into the collected heap: the set is scanned, so they keep their blocks.
    int32_t* buckets = nullptr;
    Entry* entries = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
    int32_t version = 0;
    int32_t freeList = -1;
    int32_t freeCount = 0;
};

template <class T>
Oxbind::TypeInfo* HashSet<T>::StaticClass()
{
    static Oxbind::TypeInfo* const s_Class =
        Oxbind::Internal::DeclareGenericClass<HashSet>(HashSetDefinition(), {Oxbind::ClassOf<T>::Get()});
    return s_Class;
}

template <class T>
void HashSet<T>::Bind(Oxbind::ClassBuilder<HashSet>& c)
{
    c.Field("count", &HashSet::count, Oxbind::Access::Private);
    c.Field("version", &HashSet::version, Oxbind::Access::Private);
    c.Property("Count", &HashSet::get_Count);
    c.Method("Add", &HashSet::Add);
    c.Method("Contains", &HashSet::Contains);
    c.Method("Remove", &HashSet::Remove);
    c.Method("Clear", &HashSet::Clear);
}
} // namespace System::Collections::Generic

namespace Oxbind
{
using System::Collections::Generic::HashSet;
} // namespace Oxbind
