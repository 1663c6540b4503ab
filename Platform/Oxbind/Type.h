// System.Type: the reflection object of a class (C# typeof(T), obj.GetType()). There is one per
// type descriptor; it lives as long as the run time.
#pragma once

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
} // namespace Oxbind
