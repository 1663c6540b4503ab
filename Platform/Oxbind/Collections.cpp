// The collection interfaces and the generic collection definitions of the core library.
#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Collections.h"
#include "Platform/Oxbind/Dictionary.h"
#include "Platform/Oxbind/Internal/Runtime.h"
#include "Platform/Oxbind/List.h"

using namespace Oxbind;
using namespace Oxbind::Internal;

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

namespace
{
TypeInfo* DeclareGenericDefinition(const char* name)
{
    ClassDecl d;
    d.namespaze = "System::Collections::Generic";
    d.name = name;
    d.parent = System::Object::StaticClass();
    d.kind = kKindClass;
    d.size = kObjectHeaderSize;
    TypeInfo* k = DeclareClass(d);
    k->isGenericDefinition = true;
    k->flags = kTypePublic | kTypeSerializable | kTypeBeforeFieldInit;
    return k;
}
} // namespace

Oxbind::TypeInfo* System::Collections::Generic::ListDefinition()
{
    static TypeInfo* const s_Class = DeclareGenericDefinition("List`1");
    return s_Class;
}

Oxbind::TypeInfo* System::Collections::Generic::DictionaryDefinition()
{
    static TypeInfo* const s_Class = DeclareGenericDefinition("Dictionary`2");
    return s_Class;
}

namespace Oxbind::Internal
{
int32_t NextPrimeCapacity(int32_t minimum)
{
    for (int32_t candidate = minimum < 3 ? 3 : minimum | 1;; candidate += 2)
    {
        bool prime = true;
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
