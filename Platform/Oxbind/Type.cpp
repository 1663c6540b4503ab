// System.Type: one reflection object per type descriptor, made on first request in memory the
// collector scans but never frees.
#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Internal/Gc.h"
#include "Platform/Oxbind/Internal/Runtime.h"

using namespace Oxbind;
using namespace Oxbind::Internal;

namespace Oxbind::Internal
{
// Returns the object cached in the descriptor or makes one and publishes it with a
// compare-exchange. Threads racing on the first request all end up with the same object, without a
// lock.
System::Type* TypeObjectOf(const OxbindType* type)
{
    if (type == nullptr)
        return nullptr;
    // The cache slot is part of the descriptor, which callers hold as const.
    OxbindType* descriptor = const_cast<OxbindType*>(type);
    // The acquire load pairs with the release half of the exchange below, so a thread that sees
    // the pointer also sees the object filled in.
    if (System::Type* existing = descriptor->object.load(std::memory_order_acquire))
        return existing;
    TypeInfo* klass = Core().type;
    void* memory = AllocateUncollectableObject(klass, static_cast<size_t>(klass->instanceSize));
    System::Type* object = ::new (memory) System::Type(ObjectAccess::MakeRawInit());
    // The descriptor must be set before the exchange makes the object visible to other threads.
    ObjectAccess::SetDescriptor(object, type);
    System::Type* expected = nullptr;
    if (!descriptor->object.compare_exchange_strong(expected, object, std::memory_order_acq_rel))
    {
        // Another thread won and the failed exchange left its object in `expected`. Ours was never
        // published, and the collector does not reclaim uncollectable memory, so it is freed by
        // hand.
        GC_FREE(object);
        return expected;
    }
    return object;
}
} // namespace Oxbind::Internal

namespace
{
// Null passes through, which is how get_BaseType and GetElementType answer null for a class
// without a parent or element class.
Ref<System::Type> TypeRef(TypeInfo* klass)
{
    if (klass == nullptr)
        return nullptr;
    return Ref<System::Type>::FromObject(reinterpret_cast<System::Object*>(TypeObjectOf(&klass->byval)));
}
} // namespace

OXBIND_DEFINE_CLASS(System, Type)

void System::Type::Bind(ClassBuilder<Type>& c)
{
    c.Sealed();
    c.Property("Name", &Type::get_Name);
    c.Property("Namespace", &Type::get_Namespace);
    c.Property("FullName", &Type::get_FullName);
    c.Property("BaseType", &Type::get_BaseType);
    c.Property("IsValueType", &Type::get_IsValueType);
    c.Property("IsEnum", &Type::get_IsEnum);
    c.Property("IsInterface", &Type::get_IsInterface);
    c.Property("IsAbstract", &Type::get_IsAbstract);
    c.Property("IsArray", &Type::get_IsArray);
    c.Property("IsSealed", &Type::get_IsSealed);
    c.Method("GetElementType", &Type::GetElementType);
    c.Method("IsSubclassOf", &Type::IsSubclassOf);
    c.Method("IsAssignableFrom", &Type::IsAssignableFrom);
    c.Method("IsInstanceOfType", &Type::IsInstanceOfType);
    c.Override("ToString", &Type::ToString);
}

// The class does not carry the by-reference mark, which belongs to the descriptor. Questions
// answered from the class are therefore the same for T and T&.
Oxbind::TypeInfo* System::Type::Class() const
{
    return m_Type->klass;
}

Ref<System::String> System::Type::get_Name()
{
    // A by-reference descriptor shares its class with the plain one, so the mark is added here:
    // "Int32" becomes "Int32&".
    return String::New(m_Type->klass->name + (m_Type->byref ? "&" : ""));
}

Ref<System::String> System::Type::get_Namespace()
{
    return String::New(m_Type->klass->namespaze);
}

Ref<System::String> System::Type::get_FullName()
{
    return String::New(m_Type->klass->fullName + (m_Type->byref ? "&" : ""));
}

Ref<System::Type> System::Type::get_BaseType()
{
    return TypeRef(m_Type->klass->parent);
}

bool System::Type::get_IsValueType()
{
    ClassKind kind = m_Type->klass->kind;
    // Enums and primitives have kinds of their own and must be listed beside Struct.
    return kind == ClassKind::Struct || kind == ClassKind::Enum || kind == ClassKind::Primitive;
}

bool System::Type::get_IsEnum()
{
    return m_Type->klass->kind == ClassKind::Enum;
}

bool System::Type::get_IsInterface()
{
    return m_Type->klass->kind == ClassKind::Interface;
}

bool System::Type::get_IsAbstract()
{
    return (m_Type->klass->flags & kTypeAbstract) != 0;
}

bool System::Type::get_IsArray()
{
    return m_Type->klass->kind == ClassKind::Array;
}

bool System::Type::get_IsSealed()
{
    return (m_Type->klass->flags & kTypeSealed) != 0;
}

Ref<System::Type> System::Type::GetElementType()
{
    return TypeRef(m_Type->klass->elementClass);
}

bool System::Type::IsSubclassOf(Ref<Type> c)
{
    if (!c)
        ThrowNew<ArgumentNullException>("c");
    TypeInfo* base = c->Class();
    // The test is strict: a type is not a subclass of itself, and an interface as `c` always gives
    // false. IsAssignableFrom has neither exclusion.
    return base != m_Type->klass && base->kind != ClassKind::Interface && Internal::IsSubclassOf(m_Type->klass, base, false);
}

bool System::Type::IsAssignableFrom(Ref<Type> c)
{
    // The operands are swapped compared with IsSubclassOf: `c` is the candidate and this type the
    // target. For a base B and a derived D, B.IsAssignableFrom(D) asks whether D descends from B.
    // Null gives false instead of raising.
    return c && Internal::IsSubclassOf(c->Class(), m_Type->klass, true);
}

bool System::Type::IsInstanceOfType(Ref<Object> o)
{
    return o && IsInstance(o.GetObject(), m_Type->klass);
}

Ref<System::String> System::Type::ToString()
{
    return get_FullName();
}
