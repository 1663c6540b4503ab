// vx.vxMultiValueDictionary<TKey, TValue>: a map from a key to a set of values. Through its own
// operations a key is present only while its set is non-empty.
#pragma once

#include "Platform/Oxbind/Dictionary.h"
#include "Platform/Oxbind/HashSet.h"

namespace vx
{
Oxbind::TypeInfo* vxMultiValueDictionaryDefinition();

template <class TKey, class TValue>
class vxMultiValueDictionary : public System::Collections::Generic::Dictionary<TKey, System::Collections::Generic::HashSet<TValue>>
{
public:
    using Set = System::Collections::Generic::HashSet<TValue>;
    using Super = System::Collections::Generic::Dictionary<TKey, Set>;
    using Super::Super;
    using Key = typename Super::Key;
    using Value = Oxbind::ElementOf<TValue>;

    static Oxbind::TypeInfo* StaticClass();
    static void Bind(Oxbind::ClassBuilder<vxMultiValueDictionary>& c);
    static constexpr bool OxbindDeclaresFinalize() { return false; }

    vxMultiValueDictionary() = default;

    void Add(Key key, Value value)
    {
        Oxbind::Ref<Set> values;
        if (!this->TryGetValue(key, values))
        {
            values = Oxbind::New<Set>();
            Super::Add(key, values);
        }
        values->Add(value);
    }
    bool ContainsValue(Key key, Value value)
    {
        Oxbind::Ref<Set> values;
        return this->TryGetValue(key, values) && values->Contains(value);
    }
    void Remove(Key key, Value value)
    {
        Oxbind::Ref<Set> values;
        if (!this->TryGetValue(key, values))
            return;
        values->Remove(value);
        if (values->get_Count() == 0)
            Super::Remove(key);
    }
    // `predicate(value)` is a C# Predicate<TValue>.
    template <class P>
    void RemoveWhere(Key key, P predicate)
    {
        Oxbind::Ref<Set> values;
        if (!this->TryGetValue(key, values))
            return;
        values->RemoveWhere(predicate);
        if (values->get_Count() == 0)
            Super::Remove(key);
    }
    // Adds every pair of the other; the other is not changed.
    void Merge(Oxbind::Ref<vxMultiValueDictionary> toMergeWith)
    {
        if (toMergeWith == nullptr)
            return;
        for (auto pair : *toMergeWith)
            for (Value value : *pair.Value)
                Add(pair.Key, value);
    }
    // The stored set itself; for an absent key a new unstored empty set, or null.
    Oxbind::Ref<Set> GetValues(Key key, bool returnEmptySet)
    {
        Oxbind::Ref<Set> values;
        if (this->TryGetValue(key, values))
            return values;
        return returnEmptySet ? Oxbind::New<Set>() : nullptr;
    }
    Oxbind::Ref<Set> GetValues(Key key) { return GetValues(key, false); }

    // The map's own forms, hidden above by the set forms.
    using Super::ContainsValue;
    using Super::Remove;
};

// RemoveWhere stays C++ only: its predicate is a C++ callable, the run time has no Predicate<T>.
template <class TKey, class TValue>
void vxMultiValueDictionary<TKey, TValue>::Bind(Oxbind::ClassBuilder<vxMultiValueDictionary>& c)
{
    using D = vxMultiValueDictionary;
    c.Method("Add", Oxbind::Overload<void(Key, Value)>(&D::Add));
    c.Method("ContainsValue", Oxbind::Overload<bool(Key, Value)>(&D::ContainsValue));
    c.Method("Remove", Oxbind::Overload<void(Key, Value)>(&D::Remove));
    c.Method("Merge", &D::Merge);
    c.Method("GetValues", Oxbind::Overload<Oxbind::Ref<Set>(Key, bool)>(&D::GetValues));
    c.Method("GetValues", Oxbind::Overload<Oxbind::Ref<Set>(Key)>(&D::GetValues));
}

template <class TKey, class TValue>
Oxbind::TypeInfo* vxMultiValueDictionary<TKey, TValue>::StaticClass()
{
    static Oxbind::TypeInfo* const s_Class = Oxbind::Internal::DeclareGenericTemplate<vxMultiValueDictionary>(
        vxMultiValueDictionaryDefinition(), {Oxbind::ClassOf<TKey>::Get(), Oxbind::ClassOf<TValue>::Get()});
    return s_Class;
}
} // namespace vx
