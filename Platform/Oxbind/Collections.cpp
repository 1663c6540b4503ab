// The collection interfaces and the generic collection definitions of the core library.
#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Collections.h"
#include "Platform/Oxbind/Dictionary.h"
#include "Platform/Oxbind/HashSet.h"
#include "Platform/Oxbind/Internal/Runtime.h"
#include "Platform/Oxbind/List.h"
#include "Platform/Oxbind/Queue.h"
#include "Platform/Oxbind/Stack.h"

using namespace Oxbind;
using namespace Oxbind::Internal;

// Registers the collection interfaces, creates the open generic collection definitions and
// implements the non-generic Stack. Each Bind gives the class builder the managed names of the
// members, which can differ from the C++ names. Stack keeps its elements in the first _size slots
// of an object array that grows but does not shrink, and raises _version on each change.
OXBIND_DEFINE_INTERFACE(System, IDisposable)

void System::IDisposable::Bind(ClassBuilder<IDisposable>& c)
{
    c.Method("Dispose", &IDisposable::Dispose);
}

OXBIND_DEFINE_INTERFACE(System::Collections, IEnumerator)

void System::Collections::IEnumerator::Bind(ClassBuilder<IEnumerator>& c)
{
    c.Method("MoveNext", &IEnumerator::MoveNext);
    c.Method("get_Current", &IEnumerator::get_Current);
    c.Method("Reset", &IEnumerator::Reset);
}

OXBIND_DEFINE_INTERFACE(System::Collections, IEnumerable)

void System::Collections::IEnumerable::Bind(ClassBuilder<IEnumerable>& c)
{
    c.Method("GetEnumerator", &IEnumerable::GetEnumerator);
}

OXBIND_DEFINE_INTERFACE(System::Collections, IList)

void System::Collections::IList::Bind(ClassBuilder<IList>& c)
{
    // The managed name differs from the C++ one here. Interface maps match by registered name and
    // parameters, so an implementing class must register get_Count, not ListCount.
    c.Method("get_Count", &IList::ListCount);
    c.Method("get_Item", &IList::ListItem);
}

OXBIND_DEFINE_INTERFACE(System::Collections, IDictionary)

void System::Collections::IDictionary::Bind(ClassBuilder<IDictionary>& c)
{
    c.Method("get_Count", &IDictionary::DictionaryCount);
    c.Method("get_Keys", &IDictionary::DictionaryKeys);
    c.Method("get_Values", &IDictionary::DictionaryValues);
}


Oxbind::TypeInfo* System::Collections::Generic::ListDefinition()
{
    // Created on the first call; C++ runs the initialiser of a local static once even with several
    // threads. Later calls return the same record, as needed for a key in the instance map.
    static TypeInfo* const s_Class = DeclareGenericDefinition("System::Collections::Generic", "List`1", 1, System::Object::StaticClass());
    return s_Class;
}

Oxbind::TypeInfo* System::Collections::Generic::DictionaryDefinition()
{
    // The arity of 2 agrees with the suffix in the name: one argument for keys, one for values.
    static TypeInfo* const s_Class = DeclareGenericDefinition("System::Collections::Generic", "Dictionary`2", 2, System::Object::StaticClass());
    return s_Class;
}

Oxbind::TypeInfo* System::Collections::Generic::QueueDefinition()
{
    static TypeInfo* const s_Class = DeclareGenericDefinition("System::Collections::Generic", "Queue`1", 1, System::Object::StaticClass());
    return s_Class;
}

Oxbind::TypeInfo* System::Collections::Generic::HashSetDefinition()
{
    static TypeInfo* const s_Class = DeclareGenericDefinition("System::Collections::Generic", "HashSet`1", 1, System::Object::StaticClass());
    return s_Class;
}

namespace Oxbind::Internal
{
// Returns the smallest odd prime not below the minimum, and 3 for anything smaller. A minimum of 8
// starts at 9, which 3 divides, and ends at 11.
int32_t NextPrimeCapacity(int32_t minimum)
{
    for (int32_t candidate = minimum < 3 ? 3 : minimum | 1;; candidate += 2)
    {
        bool prime = true;
        // Candidates are odd, so even divisors need no test, and a divisor above the square root
        // would have a smaller partner already tried.
        for (int32_t d = 3; d * d <= candidate; d += 2)
            if (candidate % d == 0)
            {
                prime = false;
                break;
            }
        if (prime)
            return candidate;
    }
}
} // namespace Oxbind::Internal

// --- System.Collections.Stack -------------------------------------------------------------------

OXBIND_DEFINE_CLASS(System::Collections, Stack)

void System::Collections::Stack::Bind(ClassBuilder<Stack>& c)
{
    c.Serializable();
    c.Field("_array", &Stack::_array, Access::Private);
    c.Field("_size", &Stack::_size, Access::Private);
    c.Field("_version", &Stack::_version, Access::Private);
    c.Virtual("get_Count", &Stack::get_Count);
    c.Virtual("Push", &Stack::Push);
    c.Virtual("Pop", &Stack::Pop);
    c.Virtual("Peek", &Stack::Peek);
    c.Virtual("Clear", &Stack::Clear);
}

// Starting with 10 slots means that doubling in Push always enlarges the array.
System::Collections::Stack::Stack() : _array(Oxbind::Array<Object>::New(10))
{
}

void System::Collections::Stack::Push(Ref<Object> obj)
{
    if (_size == _array->get_Length())
    {
        // The eleventh push finds 10 of 10 slots used, makes an array of 20 and copies the 10
        // elements before _array is switched over.
        Ref<Oxbind::Array<Object>> larger = Oxbind::Array<Object>::New(2 * _array->get_Length());
        System::Array::Copy(Ref<System::Array>(_array), Ref<System::Array>(larger), _size);
        _array = larger;
    }
    (*_array)[_size++] = obj;
    ++_version;
}

Ref<System::Object> System::Collections::Stack::Pop()
{
    if (_size == 0)
        ThrowNew<InvalidOperationException>(String::New("Stack empty."));
    // Comes after the empty check, so a failed Pop leaves the stack and its version unchanged.
    ++_version;
    // With three elements this reads slot 2 and leaves _size at 2. The slot is then set to null so
    // the array does not keep the popped object alive.
    Ref<Object> top = (*_array)[--_size];
    (*_array)[_size] = nullptr;
    return top;
}

// Changes neither _size nor _version.
Ref<System::Object> System::Collections::Stack::Peek()
{
    if (_size == 0)
        ThrowNew<InvalidOperationException>(String::New("Stack empty."));
    return (*_array)[_size - 1];
}

void System::Collections::Stack::Clear()
{
    // Must run while _size still holds the old count. Slots above it are already null, and the
    // array keeps its capacity for later pushes.
    System::Array::Clear(Ref<System::Array>(_array), 0, _size);
    _size = 0;
    ++_version;
}
