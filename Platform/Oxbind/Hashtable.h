// System.Collections.Hashtable: the non-generic table of object keys and values. Values keep their
// kind (numbers stay boxed as given). Entries are kept in insertion order, so walks over a table are
// deterministic; removing an entry closes the gap. Tables stay small (argument lists), so a lookup
// scans stored hash codes before it compares keys.
#pragma once

#include "Platform/Oxbind/Array.h"

namespace System::Collections
{
class Hashtable : public Object
{
    OXBIND_CLASS(Hashtable, Object)
public:
    Hashtable();
    explicit Hashtable(int32_t capacity);

    virtual int32_t get_Count() { return _count; }
    // System.ArgumentNullException for a null key; System.ArgumentException for a key already present.
    virtual void Add(Oxbind::Ref<Object> key, Oxbind::Ref<Object> value);
    // Null when the key is absent.
    virtual Oxbind::Ref<Object> get_Item(Oxbind::Ref<Object> key);
    // Replaces the value of a present key, else adds the entry at the end.
    virtual void set_Item(Oxbind::Ref<Object> key, Oxbind::Ref<Object> value);
    virtual bool Contains(Oxbind::Ref<Object> key);
    virtual bool ContainsKey(Oxbind::Ref<Object> key) { return Contains(key); }
    virtual void Remove(Oxbind::Ref<Object> key);
    virtual void Clear();

    // Entry `index` in insertion order (0 .. Count - 1), for walks from C++.
    Oxbind::Ref<Object> KeyAt(int32_t index) { return (*_keys)[index]; }
    Oxbind::Ref<Object> ValueAt(int32_t index) { return (*_values)[index]; }

private:
    Oxbind::Ref<Oxbind::Array<Object>> _keys;
    Oxbind::Ref<Oxbind::Array<Object>> _values;
    Oxbind::Ref<Oxbind::Array<int32_t>> _hashes;
    int32_t _count = 0;
    int32_t _version = 0;

    int32_t IndexOf(const Oxbind::Ref<Object>& key, int32_t hash);
    void Append(const Oxbind::Ref<Object>& key, const Oxbind::Ref<Object>& value, int32_t hash);
};
} // namespace System::Collections

namespace Oxbind
{
using System::Collections::Hashtable;
} // namespace Oxbind
