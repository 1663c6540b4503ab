// The collection interfaces of the class library that the engine and the coroutines use:
// System.Collections.IEnumerable and IEnumerator, System.IDisposable, and the non-generic views
// IList and IDictionary that every array, List<T> and Dictionary<K,V> offers.
#pragma once

#include "Platform/Oxbind/Object.h"

namespace System
{
class IDisposable : public Oxbind::Interface
{
    OXBIND_INTERFACE(IDisposable)
public:
    virtual void Dispose() = 0;
};

namespace Collections
{
class IEnumerator : public Oxbind::Interface
{
    OXBIND_INTERFACE(IEnumerator)
public:
    virtual bool MoveNext() = 0;
    virtual Oxbind::Ref<Object> get_Current() = 0;
    virtual void Reset() = 0;
};

class IEnumerable : public Oxbind::Interface
{
    OXBIND_INTERFACE(IEnumerable)
public:
    virtual Oxbind::Ref<IEnumerator> GetEnumerator() = 0;
};

// Any list walked without knowing its element class: values come boxed. The C++ names differ from
// the typed members (`get_Count`, `get_Item`) so those stay non-virtual; reflection sees
// "get_Count" and "get_Item".
class IList : public Oxbind::Interface
{
    OXBIND_INTERFACE(IList)
public:
    virtual int32_t ListCount() = 0;
    // Out of range throws as the collection's own indexer does.
    virtual Oxbind::Ref<Object> ListItem(int32_t index) = 0;
};

// Any dictionary walked without knowing its key and value classes: Keys and Values are snapshots
// (boxed, in the same order), so a walk may change the dictionary.
class IDictionary : public Oxbind::Interface
{
    OXBIND_INTERFACE(IDictionary)
public:
    virtual int32_t DictionaryCount() = 0;
    virtual Oxbind::Ref<IList> DictionaryKeys() = 0;
    virtual Oxbind::Ref<IList> DictionaryValues() = 0;
};
} // namespace Collections
} // namespace System

namespace Oxbind
{
using System::IDisposable;
using System::Collections::IDictionary;
using System::Collections::IEnumerable;
using System::Collections::IEnumerator;
using System::Collections::IList;
} // namespace Oxbind
