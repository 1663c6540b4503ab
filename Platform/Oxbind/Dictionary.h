// System.Collections.Generic.Dictionary<TKey, TValue>: a hash table in the collected heap. Entries
// are kept in an array in insertion order (a removed entry's slot is reused by the next insert),
// which is the order a range-for visits them, as foreach does in the class library.
//
//     Ref<Dictionary<String, int32_t>> scores = New<Dictionary<String, int32_t>>();
//     scores->set_Item("best"_s, 12);                 // scores["best"] = 12;
//     int32_t best;
//     if (scores->TryGetValue("best"_s, best)) ...    // if (scores.TryGetValue("best", out best)) ...
//     for (auto pair : *scores) { pair.Key; pair.Value; }
#pragma once

#include "Platform/Oxbind/Array.h"
#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Equality.h"
#include "Platform/Oxbind/Exception.h"
#include "Platform/Oxbind/HashSlots.h"

namespace Oxbind::Internal
{
int32_t NextPrimeCapacity(int32_t minimum);
[[noreturn]] void ThrowDuplicateKey();
[[noreturn]] void ThrowKeyNotFound();
// StringComparer.OrdinalIgnoreCase's hash and equality (ASCII letters folded to upper case).
int32_t OrdinalIgnoreCaseHash(System::String* key);
bool OrdinalIgnoreCaseEquals(System::String* a, System::String* b);
} // namespace Oxbind::Internal

namespace Oxbind
{
// Chooses the dictionary whose string keys compare ignoring case.
struct OrdinalIgnoreCaseTag
{
};
inline constexpr OrdinalIgnoreCaseTag kOrdinalIgnoreCase{};
} // namespace Oxbind

namespace System::Collections::Generic
{
Oxbind::TypeInfo* DictionaryDefinition();

// Filled by Dictionary::Read with copies of an entry's key and value, so assigning to Value during
// a range-for does not change the dictionary.
template <class K, class V>
struct KeyValuePair
{
    Oxbind::ElementOf<K> Key;
    Oxbind::ElementOf<V> Value;
};

// Each bucket starts a chain of entries linked by index through `next`, with -1 at the end.
// Buckets store the index plus one, so 0 means an empty bucket and slot 0 is stored as 1; each
// read of a bucket subtracts that one again.
template <class K, class V>
class Dictionary : public Object, public IDictionary
{
public:
    using Super = Object;
    using Super::Super;
    using Key = Oxbind::ElementOf<K>;
    using Value = Oxbind::ElementOf<V>;

    static Oxbind::TypeInfo* StaticClass();
    static void Bind(Oxbind::ClassBuilder<Dictionary>& c);
    static constexpr bool OxbindDeclaresFinalize() { return false; }

    Dictionary() = default;
    // new Dictionary<string, V>(StringComparer.OrdinalIgnoreCase): keys compared ordinally with
    // their ASCII letters' case ignored.
    explicit Dictionary(Oxbind::OrdinalIgnoreCaseTag) : ignoreCase(true)
    {
        static_assert(std::is_same_v<K, String>, "only string keys compare ignoring case");
    }

    // `count` includes freed slots: five slots used and two freed leave three entries.
    int32_t get_Count() const { return count - freeCount; }
    int32_t DictionaryCount() final { return get_Count(); }
    Oxbind::Ref<IList> DictionaryKeys() final { return Snapshot<true>(); }
    Oxbind::Ref<IList> DictionaryValues() final { return Snapshot<false>(); }

    // Throws System.Collections.Generic.KeyNotFoundException for a missing key.
    Value get_Item(const Key& key)
    {
        int32_t i = FindEntry(key);
        if (i < 0)
            Oxbind::Internal::ThrowKeyNotFound();
        return entries[i].value;
    }
    void set_Item(const Key& key, const Value& value) { Insert(key, value, false); }
    // Throws System.ArgumentException when the key is present.
    void Add(const Key& key, const Value& value) { Insert(key, value, true); }
    bool TryGetValue(const Key& key, Value& value)
    {
        int32_t i = FindEntry(key);
        // The output is overwritten even when the key is missing, with a default value.
        value = i >= 0 ? entries[i].value : Value();
        return i >= 0;
    }
    bool ContainsKey(const Key& key) { return FindEntry(key) >= 0; }
    bool ContainsValue(const Value& value)
    {
        // Scans every used slot, as values are not hashed. Free slots must be skipped: they hold a
        // default value that would otherwise match a search for one.
        for (int32_t i = 0; i < count; ++i)
            if (entries[i].hashCode >= 0 && Oxbind::DefaultEquals<V>(entries[i].value, value))
                return true;
        return false;
    }
    bool Remove(const Key& key)
    {
        if (buckets == nullptr)
            return false;
        int32_t hash = HashOf(key);
        int32_t bucket = hash % capacity;
        // The entry before i in the chain, or -1 while i is the chain's head.
        int32_t last = -1;
        for (int32_t i = buckets[bucket] - 1; i >= 0; last = i, i = entries[i].next)
        {
            if (entries[i].hashCode == hash && KeysEqual(entries[i].key, key))
            {
                // The head is unlinked in the bucket, which needs the plus one; removing a chain's
                // only entry turns -1 into 0, an empty bucket. Other entries are bypassed through
                // their predecessor.
                if (last < 0)
                    buckets[bucket] = entries[i].next + 1;
                else
                    entries[last].next = entries[i].next;
                // The slot is out of its chain by now, so `next` can serve the free list. Removing
                // slot 2 and then slot 4 leaves freeList at 4 with its `next` at 2, and the next
                // insert takes slot 4.
                entries[i].hashCode = -1;
                entries[i].next = freeList;
                // Cleared so that a free slot does not keep the removed objects alive.
                entries[i].key = Key();
                entries[i].value = Value();
                freeList = i;
                ++freeCount;
                ++version;
                return true;
            }
        }
        return false;
    }
    void Clear()
    {
        // Called before the fields are reset, so it is given the number of slots that were in use.
        Oxbind::Internal::ClearSlots(buckets, entries, count, capacity);
        count = 0;
        freeList = -1;
        freeCount = 0;
        ++version;
    }

    using Iterator = Oxbind::Internal::SlotIterator<Dictionary, KeyValuePair<K, V>>;
    Iterator begin() { return Iterator(this, 0); }
    // Positions are slot numbers, so the end is `count`, not get_Count(): with free slots in
    // between, live entries can lie beyond the live count.
    Iterator end() { return Iterator(this, count); }

private:
    friend Iterator;
    struct Entry
    {
        int32_t hashCode = -1; // -1: free
        // Next entry of the chain while the slot is in use, next free slot while it is free; -1
        // ends either.
        int32_t next = -1;
        Key key{};
        Value value{};
    };
    // Keys or values boxed into an object[], in the order a range-for visits them.
    template <bool Keys>
    Oxbind::Ref<IList> Snapshot()
    {
        // Sized for the live entries, which the loop packs together past any free slots. The
        // result is a copy, so later changes to the dictionary do not show in it.
        Oxbind::Ref<Oxbind::Array<Object>> items = Oxbind::Array<Object>::New(get_Count());
        int32_t n = 0;
        for (int32_t i = 0; i < count; ++i)
            if (entries[i].hashCode >= 0)
                items->Data()[n++] = Keys ? Oxbind::ToObject(entries[i].key) : Oxbind::ToObject(entries[i].value);
        return Oxbind::Ref<IList>::FromObject(items->Base());
    }
    KeyValuePair<K, V> Read(int32_t index) const { return {entries[index].key, entries[index].value}; }
    // True only when both key and value are plain numbers or enums, as for int32_t and float. Any
    // other type counts as possibly holding references.
    static constexpr bool kPointerFree = (std::is_arithmetic_v<K> || std::is_enum_v<K>) &&
                                         (std::is_arithmetic_v<V> || std::is_enum_v<V>);

    // Clearing the sign bit keeps the hash clear of -1, the mark of a free slot, and keeps `hash %
    // capacity` from going negative: a hash code of -1 becomes 2147483647. It must agree with
    // KeysEqual, as keys that compare equal have to reach the same bucket.
    int32_t HashOf(const Key& key) const
    {
        if constexpr (Oxbind::kIsReferenceType<K>)
            if (!key)
                Oxbind::ThrowNew<ArgumentNullException>("key");
        if constexpr (std::is_same_v<K, String>)
            if (ignoreCase)
                return Oxbind::Internal::OrdinalIgnoreCaseHash(key.Get()) & 0x7fffffff;
        return Oxbind::DefaultHashCode<K>(key) & 0x7fffffff;
    }
    bool KeysEqual(const Key& a, const Key& b) const
    {
        if constexpr (std::is_same_v<K, String>)
            if (ignoreCase)
                return Oxbind::Internal::OrdinalIgnoreCaseEquals(a.Get(), b.Get());
        return Oxbind::DefaultEquals<K>(a, b);
    }
    int32_t FindEntry(const Key& key)
    {
        // Hashed before the check for an empty table, so a null key throws even when nothing is
        // stored.
        int32_t hash = HashOf(key);
        if (buckets == nullptr)
            return -1;
        for (int32_t i = buckets[hash % capacity] - 1; i >= 0; i = entries[i].next)
            if (entries[i].hashCode == hash && KeysEqual(entries[i].key, key))
                return i;
        return -1;
    }
    void Insert(const Key& key, const Value& value, bool add)
    {
        int32_t hash = HashOf(key);
        if (buckets == nullptr)
            Resize(Oxbind::Internal::NextPrimeCapacity(0));
        // The whole chain is searched before a slot is taken, so a duplicate passed to Add throws
        // with the entries unchanged.
        for (int32_t i = buckets[hash % capacity] - 1; i >= 0; i = entries[i].next)
        {
            if (entries[i].hashCode == hash && KeysEqual(entries[i].key, key))
            {
                if (add)
                    Oxbind::Internal::ThrowDuplicateKey();
                // Only the value is replaced. When case is ignored, the key keeps the spelling it
                // was first added with.
                entries[i].value = value;
                ++version;
                return;
            }
        }
        int32_t index;
        // Freed slots are used up before the table grows.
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
        // Computed only now because Resize may have changed the capacity: hash 20 falls in bucket
        // 6 of 7 but in bucket 3 of 17.
        int32_t bucket = hash % capacity;
        entries[index].hashCode = hash;
        // The new entry goes to the front of its chain and points to the former head, or to -1 if
        // the bucket was empty.
        entries[index].next = buckets[bucket] - 1;
        entries[index].key = key;
        entries[index].value = value;
        buckets[bucket] = index + 1;
        ++version;
    }
    void Resize(int32_t newCapacity)
    {
        Oxbind::Internal::ResizeSlots(buckets, entries, count, capacity, newCapacity, kPointerFree);
    }

    // Raw pointers into the collected heap: the dictionary is scanned, so they keep their blocks.
    int32_t* buckets = nullptr;
    Entry* entries = nullptr;
    // Slots handed out since the start or the last Clear, free ones included; Remove does not
    // lower it.
    int32_t count = 0;
    int32_t capacity = 0;
    // Raised by every insert, overwrite, successful removal and Clear, but not by Resize itself.
    int32_t version = 0;
    int32_t freeList = -1;
    int32_t freeCount = 0;
    bool ignoreCase = false;
};

template <class K, class V>
Oxbind::TypeInfo* Dictionary<K, V>::StaticClass()
{
    // Set up on first use, once for each pair of K and V.
    static Oxbind::TypeInfo* const s_Class = Oxbind::Internal::DeclareGenericClass<Dictionary>(
        DictionaryDefinition(), {Oxbind::ClassOf<K>::Get(), Oxbind::ClassOf<V>::Get()});
    return s_Class;
}

template <class K, class V>
void Dictionary<K, V>::Bind(Oxbind::ClassBuilder<Dictionary>& c)
{
    c.template Implements<IDictionary>();
    // The field counts used slots, freed ones included, while the property "Count" gives the live
    // entries.
    c.Field("count", &Dictionary::count, Oxbind::Access::Private);
    c.Field("version", &Dictionary::version, Oxbind::Access::Private);
    c.Property("Count", &Dictionary::get_Count);
    c.Method("ContainsKey", &Dictionary::ContainsKey);
    // The view's members, private as explicit implementations are.
    c.Method("get_Keys", &Dictionary::DictionaryKeys, Oxbind::Access::Private);
    c.Method("get_Values", &Dictionary::DictionaryValues, Oxbind::Access::Private);
    c.Method("Clear", &Dictionary::Clear);
}
} // namespace System::Collections::Generic

namespace Oxbind
{
using System::Collections::Generic::Dictionary;
using System::Collections::Generic::KeyValuePair;
} // namespace Oxbind
