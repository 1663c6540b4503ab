// System.Type: the reflection object of a class (C# typeof(T), obj.GetType()). There is one per
// type descriptor; it lives as long as the run time.
#pragma once

#include "Platform/Oxbind/Array.h"
#include "Platform/Oxbind/String.h"

namespace Oxbind
{
namespace Internal
{
System::Type* TypeObjectOf(const OxbindType* type);
const OxbindType* ByValueType(TypeInfo* klass);
} // namespace Internal
} // namespace Oxbind

namespace System
{
namespace Reflection
{
enum class BindingFlags : int32_t;
class Binder;
class MethodInfo;
class ConstructorInfo;
} // namespace Reflection

class Type final : public Object
{
    OXBIND_CLASS(Type, Object)
public:
    Oxbind::Ref<String> get_Name();
    Oxbind::Ref<String> get_Namespace();
    Oxbind::Ref<String> get_FullName();
    Oxbind::Ref<Type> get_BaseType();
    bool get_IsValueType();
    bool get_IsEnum();
    bool get_IsInterface();
    bool get_IsAbstract();
    bool get_IsArray();
    bool get_IsSealed();
    Oxbind::Ref<Type> GetElementType();
    bool IsSubclassOf(Oxbind::Ref<Type> c);
    bool IsAssignableFrom(Oxbind::Ref<Type> c);
    bool IsInstanceOfType(Oxbind::Ref<Object> o);
    Oxbind::Ref<String> ToString() override;

    // Reflection (Reflection.cpp).
    bool get_IsPrimitive();
    bool get_IsGenericType();
    bool get_IsGenericTypeDefinition();
    Oxbind::Ref<Oxbind::Array<Type>> GetGenericArguments();
    // "<full name>, <assembly name>, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null".
    Oxbind::Ref<String> get_AssemblyQualifiedName();
    // The method of that name whose parameter types accept `types` (all when `types` is null), as the
    // default binder chooses: an exact match first, else the most specific one; null when none,
    // System.Reflection.AmbiguousMatchException when two fit equally. The flags choose instance or
    // static and public or non-public methods; methods of base classes count unless DeclaredOnly,
    // but not their private ones, nor their static ones without FlattenHierarchy. `binder` must be
    // null; `modifiers` is not looked at.
    Oxbind::Ref<Reflection::MethodInfo> GetMethod(Oxbind::Ref<String> name, Reflection::BindingFlags flags,
                                                  Oxbind::Ref<Reflection::Binder> binder,
                                                  Oxbind::Ref<Oxbind::Array<Type>> types, Oxbind::Ref<Array> modifiers);
    Oxbind::Ref<Reflection::MethodInfo> GetMethod(Oxbind::Ref<String> name);
    // The public instance constructor with exactly these parameter types, or null.
    Oxbind::Ref<Reflection::ConstructorInfo> GetConstructor(Oxbind::Ref<Oxbind::Array<Type>> types);
    // Calls the method `name` (flags must include InvokeMethod) chosen among those whose parameters
    // take `args` (null: none), a number converting to a wider numeric parameter and null to any
    // parameter; System.MissingMethodException when none does, System.Reflection.
    // TargetInvocationException around an exception the method raises.
    Oxbind::Ref<Object> InvokeMember(Oxbind::Ref<String> name, Reflection::BindingFlags flags,
                                     Oxbind::Ref<Reflection::Binder> binder, Oxbind::Ref<Object> target,
                                     Oxbind::Ref<Oxbind::Array<Object>> args);
    // The closed type of this generic definition over the arguments: one record per distinct
    // argument list. System.InvalidOperationException when this is not a definition,
    // System.ArgumentException for a wrong argument count, System.NotSupportedException when the
    // instance was neither declared nor can share the definition's body.
    Oxbind::Ref<Type> MakeGenericType(Oxbind::Ref<Oxbind::Array<Type>> typeArguments);
    // The type of an assembly-qualified name ("Namespace.Name, Assembly, ...") or of a full name,
    // looked up in the core library and then in every loaded assembly; null when there is none, or
    // System.TypeLoadException with `throwOnError`.
    static Oxbind::Ref<Type> GetType(Oxbind::Ref<String> typeName, bool throwOnError);
    static Oxbind::Ref<Type> GetType(Oxbind::Ref<String> typeName);
    using Object::GetType;

    const Oxbind::OxbindType* Descriptor() const { return m_Type; }
    Oxbind::TypeInfo* Class() const;

private:
    friend struct Oxbind::Internal::ObjectAccess;
    const Oxbind::OxbindType* m_Type;
};
} // namespace System

namespace Oxbind
{
// C# typeof(T).
template <class T>
Ref<System::Type> TypeOf()
{
    return Ref<System::Type>::FromObject(
        reinterpret_cast<System::Object*>(Internal::TypeObjectOf(Internal::ByValueType(ClassOf<T>::Get()))));
}
// The type object of a class known only at run time (a type argument read from a record).
inline Ref<System::Type> TypeOf(TypeInfo* klass)
{
    return Ref<System::Type>::FromObject(reinterpret_cast<System::Object*>(Internal::TypeObjectOf(Internal::ByValueType(klass))));
}
} // namespace Oxbind
