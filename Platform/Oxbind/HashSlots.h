// The slot table Dictionary<K,V> and HashSet<T> share: entries in an array in insertion order (a
// freed entry has hashCode -1 and is reused by the next insert), chained from buckets that hold
// entry index + 1 (0: empty). Entry is any struct with `hashCode` and `next` whose default value is
// a free entry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

namespace Oxbind::Internal
{
void* AllocateBuffer(size_t size, bool pointerFree);
[[noreturn]] void ThrowCollectionModified();

// A range-for over the live entries of Owner (its `entries`, `count` and `version`; `Read(index)`
// gives what an entry yields). Changing the owner meanwhile throws at the next step.
template <class Owner, class Result>
class SlotIterator
{
public:
    SlotIterator(Owner* owner, int32_t index) : m_Owner(owner), m_Index(index), m_Version(owner->version) { Skip(); }
    Result operator*() const { return m_Owner->Read(m_Index); }
    SlotIterator& operator++()
    {
        if (m_Owner->version != m_Version)
            ThrowCollectionModified();
        ++m_Index;
        Skip();
        return *this;
    }
    bool operator!=(const SlotIterator& other) const { return m_Index < other.m_Index; }

private:
    void Skip()
    {
        while (m_Index < m_Owner->count && m_Owner->entries[m_Index].hashCode < 0)
            ++m_Index;
    }
    Owner* m_Owner;
    int32_t m_Index;
    int32_t m_Version;
};

// Moves the first `count` entries into arrays of `newCapacity` and chains them again.
template <class Entry>
void ResizeSlots(int32_t*& buckets, Entry*& entries, int32_t count, int32_t& capacity, int32_t newCapacity, bool pointerFree)
{
    int32_t* newBuckets = static_cast<int32_t*>(AllocateBuffer(sizeof(int32_t) * static_cast<size_t>(newCapacity), true));
    Entry* newEntries = static_cast<Entry*>(AllocateBuffer(sizeof(Entry) * static_cast<size_t>(newCapacity), pointerFree));
    for (int32_t i = 0; i < newCapacity; ++i)
        ::new (static_cast<void*>(newEntries + i)) Entry();
    for (int32_t i = 0; i < count; ++i)
    {
        newEntries[i] = entries[i];
        if (newEntries[i].hashCode >= 0)
        {
            const int32_t bucket = newEntries[i].hashCode % newCapacity;
            newEntries[i].next = newBuckets[bucket] - 1;
            newBuckets[bucket] = i + 1;
        }
    }
    // Raw pointers into the collected heap: the owner is scanned, so they keep their blocks.
    buckets = newBuckets;
    entries = newEntries;
    capacity = newCapacity;
}

// Frees the first `count` entries and empties every bucket.
template <class Entry>
void ClearSlots(int32_t* buckets, Entry* entries, int32_t count, int32_t capacity)
{
    for (int32_t i = 0; i < count; ++i)
        entries[i] = Entry();
    for (int32_t b = 0; b < capacity; ++b)
        buckets[b] = 0;
}
} // namespace Oxbind::Internal
