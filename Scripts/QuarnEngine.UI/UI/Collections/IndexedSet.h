// QuarnEngine.UI.Collections.IndexedSet<T>: a list that refuses duplicates and finds any item in
// constant time, for the rebuild queues and the graphic registry. Removal moves the last item into
// the gap, so the order of the rest is not kept; users walk it by index (it has no enumerator).
#pragma once

#include "Platform/Oxbind/Dictionary.h"
#include "Platform/Oxbind/List.h"

namespace QuarnEngine::UI::Collections
{
Oxbind::TypeInfo* IndexedSetDefinition();

namespace IndexedSetErrors
{
// System.NotSupportedException "Random Insertion is semantically invalid, since this structure does
// not guarantee ordering."
[[noreturn]] void ThrowInsert();
// System.NotImplementedException: the set has no enumerator.
[[noreturn]] void ThrowEnumerate();
} // namespace IndexedSetErrors

template <class T>
class IndexedSet : public System::Object
{
public:
    using Super = System::Object;
    using Super::Super;
    using Element = Oxbind::ElementOf<T>;

    static Oxbind::TypeInfo* StaticClass();
    static void Bind(Oxbind::ClassBuilder<IndexedSet>& c);
    static constexpr bool OxbindDeclaresFinalize() { return false; }

    IndexedSet()
        : m_List(Oxbind::New<System::Collections::Generic::List<T>>()),
          m_Dictionary(Oxbind::New<System::Collections::Generic::Dictionary<T, int32_t>>())
    {
    }

    void Add(Element item)
    {
        if (m_Dictionary->ContainsKey(item))
            return;
        m_List->Add(item);
        m_Dictionary->set_Item(item, m_List->get_Count() - 1);
    }

    bool Remove(Element item)
    {
        int32_t index = -1;
        if (!m_Dictionary->TryGetValue(item, index))
            return false;
        RemoveAt(index);
        return true;
    }

    void RemoveAt(int32_t index)
    {
        Element item = (*m_List)[index];
        m_Dictionary->Remove(item);
        const int32_t last = m_List->get_Count() - 1;
        if (index != last)
        {
            Element moved = (*m_List)[last];
            (*m_List)[index] = moved;
            m_Dictionary->set_Item(moved, index);
        }
        m_List->RemoveAt(last);
    }

    Element get_Item(int32_t index) { return (*m_List)[index]; }
    void set_Item(int32_t index, Element value)
    {
        Element old = (*m_List)[index];
        m_Dictionary->Remove(old);
        (*m_List)[index] = value;
        m_Dictionary->set_Item(value, index);
    }

    int32_t get_Count() const { return m_List->get_Count(); }
    bool get_IsReadOnly() const { return false; }
    bool Contains(Element item) { return m_Dictionary->ContainsKey(item); }
    int32_t IndexOf(Element item)
    {
        int32_t index = -1;
        return m_Dictionary->TryGetValue(item, index) ? index : -1;
    }
    // The array's indexer checks the bounds (System.IndexOutOfRangeException).
    void CopyTo(Oxbind::Ref<Oxbind::Array<T>> array, int32_t arrayIndex)
    {
        for (int32_t i = 0; i < m_List->get_Count(); ++i)
            (*array)[arrayIndex + i] = (*m_List)[i];
    }
    void Clear()
    {
        m_List->Clear();
        m_Dictionary->Clear();
    }
    void Insert(int32_t, Element) { IndexedSetErrors::ThrowInsert(); }
    Oxbind::Ref<System::Object> GetEnumerator() { IndexedSetErrors::ThrowEnumerate(); }

    // `match(item)` is a C# Predicate<T>. The item moved into a freed slot is tested in turn.
    template <class P>
    void RemoveAll(P match)
    {
        int32_t i = 0;
        while (i < m_List->get_Count())
        {
            Element item = (*m_List)[i];
            if (match(item))
                Remove(item);
            else
                ++i;
        }
    }

    // `comparison(a, b)` is a C# Comparison<T>; every mapping follows its item.
    template <class C>
    void Sort(C comparison)
    {
        m_List->Sort(comparison);
        for (int32_t i = 0; i < m_List->get_Count(); ++i)
            m_Dictionary->set_Item((*m_List)[i], i);
    }

private:
    Oxbind::Ref<System::Collections::Generic::List<T>> m_List;
    Oxbind::Ref<System::Collections::Generic::Dictionary<T, int32_t>> m_Dictionary;
};

template <class T>
Oxbind::TypeInfo* IndexedSet<T>::StaticClass()
{
    static Oxbind::TypeInfo* const s_Class =
        Oxbind::Internal::DeclareGenericClass<IndexedSet>(IndexedSetDefinition(), {Oxbind::ClassOf<T>::Get()});
    return s_Class;
}

template <class T>
void IndexedSet<T>::Bind(Oxbind::ClassBuilder<IndexedSet>& c)
{
    c.Field("m_List", &IndexedSet::m_List, Oxbind::Access::Private);
    c.Field("m_Dictionary", &IndexedSet::m_Dictionary, Oxbind::Access::Private);
    c.Property("Count", &IndexedSet::get_Count);
    c.Property("Item", &IndexedSet::get_Item, &IndexedSet::set_Item);
    c.Method("Add", &IndexedSet::Add);
    c.Method("Remove", &IndexedSet::Remove);
    c.Method("RemoveAt", &IndexedSet::RemoveAt);
    c.Method("Contains", &IndexedSet::Contains);
    c.Method("IndexOf", &IndexedSet::IndexOf);
    c.Method("Clear", &IndexedSet::Clear);
    c.Method("Insert", &IndexedSet::Insert);
}
} // namespace QuarnEngine::UI::Collections
