// The collection interfaces of the class library that the engine and the coroutines use:
// System.Collections.IEnumerable and IEnumerator, System.IDisposable.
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
} // namespace Collections
} // namespace System

namespace Oxbind
{
using System::IDisposable;
using System::Collections::IEnumerable;
using System::Collections::IEnumerator;
} // namespace Oxbind
