// System.Reflection: the script-visible objects of method records (MethodInfo, ConstructorInfo,
// ParameterInfo), the binding flags of the searches, and the exceptions of reflective invocation.
// Type's searches and invocations (GetMethod, GetConstructor, InvokeMember, MakeGenericType,
// Type.GetType) are declared in Type.h.
//
// There is one MethodInfo or ConstructorInfo per record, made on first request and never freed
// (like Type objects), so two lookups of one method give the same object.
#pragma once

#include "Platform/Oxbind/Array.h"
#include "Platform/Oxbind/Attribute.h"
#include "Platform/Oxbind/Exception.h"
#include "Platform/Oxbind/Type.h"

namespace System::Reflection
{
enum class BindingFlags : int32_t
{
    Default = 0,
    IgnoreCase = 1,
    DeclaredOnly = 2,
    Instance = 4,
    Static = 8,
    Public = 16,
    NonPublic = 32,
    FlattenHierarchy = 64,
    InvokeMethod = 256,
    CreateInstance = 512,
    GetField = 1024,
    SetField = 2048,
    GetProperty = 4096,
    SetProperty = 8192,
};
inline constexpr BindingFlags operator|(BindingFlags a, BindingFlags b)
{
    return static_cast<BindingFlags>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}

class ParameterInfo;

class MemberInfo : public Object
{
    OXBIND_CLASS(MemberInfo, Object)
public:
    Oxbind::Ref<String> get_Name();
    Oxbind::Ref<Type> get_DeclaringType();

    ::MethodInfo* Record() const { return m_Record; }

private:
    friend struct Oxbind::Internal::ObjectAccess;
    ::MethodInfo* m_Record;
};

class MethodBase : public MemberInfo
{
    OXBIND_CLASS(MethodBase, MemberInfo)
public:
    // A new array each call; parameters are named "" (records keep no parameter names).
    Oxbind::Ref<Oxbind::Array<ParameterInfo>> GetParameters();
    bool get_IsStatic();
    bool get_IsPublic();
    bool get_IsPrivate();
    bool get_IsVirtual();
    bool get_IsAbstract();
    // Calls the method on `obj` (ignored for a static method) with the arguments converted to its
    // parameters (a number to a wider numeric parameter); System.ArgumentException when they do not
    // fit, System.Reflection.TargetInvocationException around an exception the method raises.
    Oxbind::Ref<Object> Invoke(Oxbind::Ref<Object> obj, Oxbind::Ref<Oxbind::Array<Object>> parameters);
};

class MethodInfo : public MethodBase
{
    OXBIND_CLASS(MethodInfo, MethodBase)
public:
    Oxbind::Ref<Type> get_ReturnType();
    // "<return type name> <name>(<parameter type names>)".
    Oxbind::Ref<String> ToString() override;
};

class ConstructorInfo : public MethodBase
{
    OXBIND_CLASS(ConstructorInfo, MethodBase)
public:
    // A new object of the declaring class built by this constructor.
    Oxbind::Ref<Object> Invoke(Oxbind::Ref<Oxbind::Array<Object>> parameters);
};

class ParameterInfo : public Object
{
    OXBIND_CLASS(ParameterInfo, Object)
public:
    Oxbind::Ref<Type> get_ParameterType() { return m_ParameterType; }
    int32_t get_Position() { return m_Position; }
    Oxbind::Ref<MemberInfo> get_Member() { return m_Member; }
    Oxbind::Ref<String> get_Name() { return String::New(""); }

private:
    friend class MethodBase;
    Oxbind::Ref<Type> m_ParameterType;
    Oxbind::Ref<MemberInfo> m_Member;
    int32_t m_Position = 0;
};

// Custom method selection; the run time's searches take null (the default binder) only.
class Binder : public Object
{
    OXBIND_CLASS(Binder, Object)
};

class TargetInvocationException : public Exception
{
    OXBIND_CLASS(TargetInvocationException, Exception)
public:
    TargetInvocationException() = default;
    explicit TargetInvocationException(Oxbind::Ref<Exception> inner);

protected:
    const char* DefaultMessage() override;
};

class AmbiguousMatchException : public SystemException
{
    OXBIND_CLASS(AmbiguousMatchException, SystemException)
public:
    AmbiguousMatchException() = default;

protected:
    const char* DefaultMessage() override;
};
} // namespace System::Reflection

namespace System
{
OXBIND_EXCEPTION_CLASS(TypeLoadException, SystemException)
}

OXBIND_ENUM(System::Reflection::BindingFlags)

namespace Oxbind::Internal
{
// The reflection object of a method record: a ConstructorInfo for ".ctor", else a MethodInfo.
System::Reflection::MethodBase* MethodObjectOf(::MethodInfo* record);
} // namespace Oxbind::Internal
