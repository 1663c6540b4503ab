// Reflection: the objects of method records, the method searches and reflective invocation with the
// default binder's argument rules, generic instantiation and type lookup by name.
#include <cctype>
#include <cstring>
#include <vector>

#include "Platform/Oxbind/Internal/Gc.h"
#include "Platform/Oxbind/Internal/Runtime.h"
#include "Platform/Oxbind/Reflection.h"

using namespace Oxbind;
using namespace Oxbind::Internal;
using System::Reflection::BindingFlags;

namespace
{
Ref<System::Type> TypeRef(const OxbindType* type)
{
    return Ref<System::Type>::FromObject(reinterpret_cast<System::Object*>(TypeObjectOf(type)));
}

Ref<System::Type> TypeRef(TypeInfo* klass)
{
    return klass != nullptr ? TypeRef(&klass->byval) : nullptr;
}

bool Has(BindingFlags flags, BindingFlags flag)
{
    return (static_cast<int32_t>(flags) & static_cast<int32_t>(flag)) != 0;
}

bool IsValueClass(const TypeInfo* k)
{
    return k->kind == ClassKind::Struct || k->kind == ClassKind::Enum || k->kind == ClassKind::Primitive;
}

// The default binder's widening conversions between primitives, as masks of the element types a
// value of each type converts to.
uint32_t Bit(uint8_t elementType)
{
    return 1u << elementType;
}

uint32_t WideningTargets(uint8_t from)
{
    const uint32_t i2 = Bit(kTypeI2), u2 = Bit(kTypeU2), i4 = Bit(kTypeI4), u4 = Bit(kTypeU4), i8 = Bit(kTypeI8),
                   u8 = Bit(kTypeU8), r4 = Bit(kTypeR4), r8 = Bit(kTypeR8), ch = Bit(kTypeChar);
    switch (from)
    {
    case kTypeChar: return ch | u2 | u4 | i4 | u8 | i8 | r4 | r8;
    case kTypeI1: return Bit(kTypeI1) | i2 | i4 | i8 | r4 | r8;
    case kTypeU1: return Bit(kTypeU1) | ch | u2 | i2 | u4 | i4 | u8 | i8 | r4 | r8;
    case kTypeI2: return i2 | i4 | i8 | r4 | r8;
    case kTypeU2: return u2 | u4 | i4 | u8 | i8 | r4 | r8;
    case kTypeI4: return i4 | i8 | r4 | r8;
    case kTypeU4: return u4 | u8 | i8 | r4 | r8;
    case kTypeI8: return i8 | r4 | r8;
    case kTypeU8: return u8 | r4 | r8;
    case kTypeR4: return r4 | r8;
    case kTypeR8: return r8;
    default: return Bit(from);
    }
}

bool IsNumericPrimitive(const TypeInfo* k)
{
    uint8_t e = k->byval.elementType;
    return k->kind == ClassKind::Primitive && (e == kTypeChar || (e >= kTypeI1 && e <= kTypeR8));
}

bool Widens(const TypeInfo* from, const TypeInfo* to)
{
    return IsNumericPrimitive(from) && IsNumericPrimitive(to) && (WideningTargets(from->byval.elementType) & Bit(to->byval.elementType)) != 0;
}

// Whether a value of class `from` (null: the null reference) may be passed for a parameter of class `to`.
bool Accepts(TypeInfo* to, TypeInfo* from)
{
    if (from == nullptr || from == to)
        return true;
    if (IsValueClass(to))
        return Widens(from, to);
    return IsSubclassOf(from, to, true);
}

// Of two parameters accepting the argument class `arg`, whether `a` is the more specific.
bool MoreSpecific(TypeInfo* a, TypeInfo* b, TypeInfo* arg)
{
    if (a == b)
        return false;
    if (arg != nullptr && a == arg)
        return true;
    if (arg != nullptr && b == arg)
        return false;
    if (IsNumericPrimitive(a) && IsNumericPrimitive(b))
        return Widens(a, b);
    return IsSubclassOf(a, b, true);
}

// The most specific candidate for the argument classes; null when none, AmbiguousMatchException
// when no candidate is at least as specific as every other.
::MethodInfo* SelectMethod(const std::vector<::MethodInfo*>& candidates, const std::vector<TypeInfo*>& arguments)
{
    if (candidates.empty())
        return nullptr;
    ::MethodInfo* best = candidates[0];
    bool ambiguous = false;
    for (size_t c = 1; c < candidates.size(); ++c)
    {
        bool bestWins = false;
        bool candidateWins = false;
        for (size_t i = 0; i < arguments.size(); ++i)
        {
            TypeInfo* p = best->parameters[i]->klass;
            TypeInfo* q = candidates[c]->parameters[i]->klass;
            bestWins = bestWins || MoreSpecific(p, q, arguments[i]);
            candidateWins = candidateWins || MoreSpecific(q, p, arguments[i]);
        }
        if (candidateWins && !bestWins)
        {
            best = candidates[c];
            ambiguous = false;
        }
        else if (candidateWins == bestWins)
            ambiguous = true;
    }
    if (ambiguous)
        ThrowNew<System::Reflection::AmbiguousMatchException>();
    return best;
}

bool SameName(const std::string& a, const std::string& b, bool ignoreCase)
{
    if (!ignoreCase)
        return a == b;
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool SameParameterTypes(const ::MethodInfo* a, const ::MethodInfo* b)
{
    if (a->parameters.size() != b->parameters.size())
        return false;
    for (size_t i = 0; i < a->parameters.size(); ++i)
        if (a->parameters[i] != b->parameters[i])
            return false;
    return true;
}

// The methods of that name the flags admit, hiding by signature: a class's own method hides a base
// class's method of the same parameters (an override its virtual method).
std::vector<::MethodInfo*> CollectMethods(TypeInfo* k, const std::string& name, BindingFlags flags)
{
    std::vector<::MethodInfo*> found;
    for (TypeInfo* c = k; c != nullptr; c = c->parent)
    {
        Initialized(c);
        bool declared = c == k;
        for (::MethodInfo* m : c->methods)
        {
            if (m->name == ".ctor" || !SameName(m->name, name, Has(flags, BindingFlags::IgnoreCase)))
                continue;
            bool isStatic = (m->flags & kMethodStatic) != 0;
            if (!Has(flags, isStatic ? BindingFlags::Static : BindingFlags::Instance))
                continue;
            if (isStatic && !declared && !Has(flags, BindingFlags::FlattenHierarchy))
                continue;
            uint32_t access = m->flags & kMethodAccessMask;
            if (!Has(flags, access == static_cast<uint32_t>(Access::Public) ? BindingFlags::Public : BindingFlags::NonPublic))
                continue;
            if (access == static_cast<uint32_t>(Access::Private) && !declared)
                continue;
            bool hidden = false;
            for (::MethodInfo* f : found)
                hidden = hidden || (f->name == m->name && SameParameterTypes(f, m));
            if (!hidden)
                found.push_back(m);
        }
        if (Has(flags, BindingFlags::DeclaredOnly))
            break;
    }
    return found;
}

// A value argument converted to the parameter's class in `storage`.
void* ConvertPrimitive(System::Object* argument, TypeInfo* to, uint64_t& storage)
{
    TypeInfo* from = argument->GetClass();
    const void* data = UnboxValue(argument, from);
    uint8_t f = from->byval.elementType;
    double real = 0.0;
    int64_t integer = 0;
    uint64_t unsignedInteger = 0;
    bool isReal = f == kTypeR4 || f == kTypeR8;
    bool isUnsigned = f == kTypeU1 || f == kTypeU2 || f == kTypeU4 || f == kTypeU8 || f == kTypeChar;
    switch (f)
    {
    case kTypeI1: integer = *static_cast<const int8_t*>(data); break;
    case kTypeU1: unsignedInteger = *static_cast<const uint8_t*>(data); break;
    case kTypeI2: integer = *static_cast<const int16_t*>(data); break;
    case kTypeU2:
    case kTypeChar: unsignedInteger = *static_cast<const uint16_t*>(data); break;
    case kTypeI4: integer = *static_cast<const int32_t*>(data); break;
    case kTypeU4: unsignedInteger = *static_cast<const uint32_t*>(data); break;
    case kTypeI8: integer = *static_cast<const int64_t*>(data); break;
    case kTypeU8: unsignedInteger = *static_cast<const uint64_t*>(data); break;
    case kTypeR4: real = *static_cast<const float*>(data); break;
    case kTypeR8: real = *static_cast<const double*>(data); break;
    default: break;
    }
    if (isUnsigned)
        integer = static_cast<int64_t>(unsignedInteger);
    void* out = &storage;
    switch (to->byval.elementType)
    {
    case kTypeR4:
        *static_cast<float*>(out) = isReal ? static_cast<float>(real) : isUnsigned ? static_cast<float>(unsignedInteger) : static_cast<float>(integer);
        break;
    case kTypeR8:
        *static_cast<double*>(out) = isReal ? real : isUnsigned ? static_cast<double>(unsignedInteger) : static_cast<double>(integer);
        break;
    case kTypeI2:
    case kTypeU2:
    case kTypeChar: *static_cast<uint16_t*>(out) = static_cast<uint16_t>(integer); break;
    case kTypeI4:
    case kTypeU4: *static_cast<uint32_t*>(out) = static_cast<uint32_t>(integer); break;
    default: storage = static_cast<uint64_t>(integer); break;
    }
    return out;
}

// Calls the record with the arguments already known to fit its parameters; an exception of the
// method comes back wrapped in TargetInvocationException.
System::Object* CallWithArguments(::MethodInfo* m, System::Object* target, System::Array* args)
{
    size_t count = m->parameters.size();
    std::vector<void*> params(count);
    std::vector<uint64_t> converted(count);
    std::vector<std::vector<unsigned char>> zeros;
    System::Object** values = args != nullptr ? reinterpret_cast<System::Object**>(args->ElementsAddress()) : nullptr;
    for (size_t i = 0; i < count; ++i)
    {
        TypeInfo* p = m->parameters[i]->klass;
        System::Object* argument = values[i];
        if (!IsValueClass(p))
            params[i] = argument;
        else if (argument == nullptr)
        {
            Initialized(p);
            zeros.emplace_back(static_cast<size_t>(p->valueSize) + 8, 0);
            params[i] = zeros.back().data();
        }
        else if (argument->GetClass() == p)
            params[i] = UnboxValue(argument, p);
        else
            params[i] = ConvertPrimitive(argument, p, converted[i]);
    }
    const MethodInfoBase* record = InvokePartOf(m);
    System::Exception* raised = nullptr;
    try
    {
        return record->invoker(record, target, params.data());
    }
    catch (...)
    {
        raised = TranslateCurrentException();
    }
    ThrowNew<System::Reflection::TargetInvocationException>(Ref<System::Exception>::FromObject(raised));
}

std::vector<TypeInfo*> ArgumentClasses(System::Array* args)
{
    std::vector<TypeInfo*> classes;
    int32_t count = args != nullptr ? args->get_Length() : 0;
    System::Object** values = count > 0 ? reinterpret_cast<System::Object**>(args->ElementsAddress()) : nullptr;
    for (int32_t i = 0; i < count; ++i)
        classes.push_back(values[i] != nullptr ? values[i]->GetClass() : nullptr);
    return classes;
}

bool ParametersAccept(const ::MethodInfo* m, const std::vector<TypeInfo*>& arguments)
{
    if (m->parameters.size() != arguments.size())
        return false;
    for (size_t i = 0; i < arguments.size(); ++i)
        if (m->parameters[i]->byref || !Accepts(m->parameters[i]->klass, arguments[i]))
            return false;
    return true;
}

[[noreturn]] void ThrowCannotConvert(TypeInfo* from, TypeInfo* to)
{
    std::string message = "Object of type '" + from->fullName + "' cannot be converted to type '" + to->fullName + "'.";
    ThrowNew<System::ArgumentException>(String::New(message), Ref<String>());
}

std::string Trim(const std::string& text)
{
    size_t begin = text.find_first_not_of(' ');
    size_t end = text.find_last_not_of(' ');
    return begin == std::string::npos ? std::string() : text.substr(begin, end - begin + 1);
}
} // namespace

// --- Records as objects ----------------------------------------------------------------------------

void Oxbind::Internal::ObjectAccess::SetRecord(System::Reflection::MemberInfo* member, ::MethodInfo* record)
{
    member->m_Record = record;
}

System::Reflection::MethodBase* Oxbind::Internal::MethodObjectOf(::MethodInfo* record)
{
    if (record == nullptr)
        return nullptr;
    if (System::Object* existing = record->reflectionObject.load(std::memory_order_acquire))
        return static_cast<System::Reflection::MethodBase*>(existing);
    bool constructor = record->name == ".ctor";
    TypeInfo* klass = constructor ? System::Reflection::ConstructorInfo::StaticClass() : System::Reflection::MethodInfo::StaticClass();
    Initialized(klass);
    void* memory = AllocateUncollectableObject(klass, static_cast<size_t>(klass->instanceSize));
    System::Reflection::MethodBase* object;
    if (constructor)
        object = ::new (memory) System::Reflection::ConstructorInfo(ObjectAccess::MakeRawInit());
    else
        object = ::new (memory) System::Reflection::MethodInfo(ObjectAccess::MakeRawInit());
    ObjectAccess::SetRecord(object, record);
    System::Object* expected = nullptr;
    if (!record->reflectionObject.compare_exchange_strong(expected, object, std::memory_order_acq_rel))
    {
        GC_FREE(object);
        return static_cast<System::Reflection::MethodBase*>(expected);
    }
    return object;
}

OXBIND_DEFINE_CLASS(System::Reflection, MemberInfo)
void System::Reflection::MemberInfo::Bind(ClassBuilder<MemberInfo>& c)
{
    c.Abstract();
    c.Property("Name", &MemberInfo::get_Name);
    c.Property("DeclaringType", &MemberInfo::get_DeclaringType);
}

Ref<System::String> System::Reflection::MemberInfo::get_Name()
{
    return String::New(m_Record->name);
}

Ref<System::Type> System::Reflection::MemberInfo::get_DeclaringType()
{
    return TypeRef(m_Record->klass);
}

OXBIND_DEFINE_CLASS(System::Reflection, MethodBase)
void System::Reflection::MethodBase::Bind(ClassBuilder<MethodBase>& c)
{
    c.Abstract();
    c.Method("GetParameters", &MethodBase::GetParameters);
    c.Property("IsStatic", &MethodBase::get_IsStatic);
    c.Property("IsPublic", &MethodBase::get_IsPublic);
    c.Property("IsPrivate", &MethodBase::get_IsPrivate);
    c.Property("IsVirtual", &MethodBase::get_IsVirtual);
    c.Property("IsAbstract", &MethodBase::get_IsAbstract);
    c.Method("Invoke", Overload<Ref<Object>(Ref<Object>, Ref<Oxbind::Array<Object>>)>(&MethodBase::Invoke));
}

Ref<Oxbind::Array<System::Reflection::ParameterInfo>> System::Reflection::MethodBase::GetParameters()
{
    ::MethodInfo* record = Record();
    Initialized(record->klass);
    int32_t count = static_cast<int32_t>(record->parameters.size());
    Ref<Oxbind::Array<ParameterInfo>> result = Oxbind::Array<ParameterInfo>::New(count);
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<ParameterInfo> parameter = New<ParameterInfo>();
        parameter->m_ParameterType = TypeRef(record->parameters[static_cast<size_t>(i)]);
        parameter->m_Member = Ref<MemberInfo>(this);
        parameter->m_Position = i;
        (*result)[i] = parameter;
    }
    return result;
}

bool System::Reflection::MethodBase::get_IsStatic()
{
    return (Record()->flags & kMethodStatic) != 0;
}

bool System::Reflection::MethodBase::get_IsPublic()
{
    return (Record()->flags & kMethodAccessMask) == static_cast<uint32_t>(Access::Public);
}

bool System::Reflection::MethodBase::get_IsPrivate()
{
    return (Record()->flags & kMethodAccessMask) == static_cast<uint32_t>(Access::Private);
}

bool System::Reflection::MethodBase::get_IsVirtual()
{
    return (Record()->flags & kMethodVirtual) != 0;
}

bool System::Reflection::MethodBase::get_IsAbstract()
{
    return (Record()->flags & kMethodAbstract) != 0;
}

namespace
{
// The arguments of a reflective call, checked against the method's parameters: count, then each
// argument's class (ArgumentException, else the binder's conversion failure).
System::Array* CheckedArguments(::MethodInfo* record, const Ref<Oxbind::Array<System::Object>>& parameters)
{
    System::Array* args = reinterpret_cast<System::Array*>(parameters.GetObject());
    int32_t count = args != nullptr ? args->get_Length() : 0;
    if (static_cast<size_t>(count) != record->parameters.size())
        ThrowNew<System::ArgumentException>(System::String::New("Parameter count mismatch."), Ref<System::String>());
    std::vector<TypeInfo*> classes = ArgumentClasses(args);
    for (size_t i = 0; i < classes.size(); ++i)
        if (!Accepts(record->parameters[i]->klass, classes[i]))
            ThrowCannotConvert(classes[i], record->parameters[i]->klass);
    return args;
}
} // namespace

Ref<System::Object> System::Reflection::MethodBase::Invoke(Ref<Object> obj, Ref<Oxbind::Array<Object>> parameters)
{
    ::MethodInfo* record = Record();
    Initialized(record->klass);
    System::Array* args = CheckedArguments(record, parameters);
    bool isStatic = (record->flags & kMethodStatic) != 0;
    if (!isStatic && (obj == nullptr || !IsInstance(obj.GetObject(), record->klass)))
        ThrowNew<System::Reflection::TargetInvocationException>(New<NullReferenceException>());
    return Ref<Object>::FromObject(CallWithArguments(record, isStatic ? nullptr : obj.GetObject(), args));
}

OXBIND_DEFINE_CLASS(System::Reflection, MethodInfo)
void System::Reflection::MethodInfo::Bind(ClassBuilder<MethodInfo>& c)
{
    c.Property("ReturnType", &MethodInfo::get_ReturnType);
    c.Override("ToString", &MethodInfo::ToString);
}

Ref<System::Type> System::Reflection::MethodInfo::get_ReturnType()
{
    Initialized(Record()->klass);
    return TypeRef(Record()->returnType);
}

Ref<System::String> System::Reflection::MethodInfo::ToString()
{
    ::MethodInfo* record = Record();
    Initialized(record->klass);
    std::string text = record->returnType->klass->name + " " + record->name + "(";
    for (size_t i = 0; i < record->parameters.size(); ++i)
        text += (i > 0 ? ", " : "") + record->parameters[i]->klass->name + (record->parameters[i]->byref ? "&" : "");
    return String::New(text + ")");
}

OXBIND_DEFINE_CLASS(System::Reflection, ConstructorInfo)
void System::Reflection::ConstructorInfo::Bind(ClassBuilder<ConstructorInfo>& c)
{
    c.Method("Invoke", Overload<Ref<Object>(Ref<Oxbind::Array<Object>>)>(&ConstructorInfo::Invoke));
}

Ref<System::Object> System::Reflection::ConstructorInfo::Invoke(Ref<Oxbind::Array<Object>> parameters)
{
    ::MethodInfo* record = Record();
    TypeInfo* klass = record->klass;
    Initialized(klass);
    if (klass->rawConstruct == nullptr || (klass->flags & kTypeAbstract) != 0)
        ThrowNew<NotSupportedException>(String::New("Cannot create an abstract class '" + klass->fullName + "'."));
    System::Array* args = CheckedArguments(record, parameters);
    Ref<Object> object = Ref<Object>::FromObject(RawNew(klass));
    CallWithArguments(record, object.GetObject(), args);
    return object;
}

OXBIND_DEFINE_CLASS(System::Reflection, ParameterInfo)
void System::Reflection::ParameterInfo::Bind(ClassBuilder<ParameterInfo>& c)
{
    c.Field("m_ParameterType", &ParameterInfo::m_ParameterType, Access::Private);
    c.Field("m_Member", &ParameterInfo::m_Member, Access::Private);
    c.Field("m_Position", &ParameterInfo::m_Position, Access::Private);
    c.Property("ParameterType", &ParameterInfo::get_ParameterType);
    c.Property("Position", &ParameterInfo::get_Position);
    c.Property("Member", &ParameterInfo::get_Member);
    c.Property("Name", &ParameterInfo::get_Name);
}

OXBIND_DEFINE_CLASS(System::Reflection, Binder)
void System::Reflection::Binder::Bind(ClassBuilder<Binder>& c)
{
    c.Abstract();
}

OXBIND_DEFINE_CLASS(System::Reflection, TargetInvocationException)
void System::Reflection::TargetInvocationException::Bind(ClassBuilder<TargetInvocationException>& c)
{
    c.Serializable();
}

namespace
{
const char kTargetInvocationMessage[] = "Exception has been thrown by the target of an invocation.";
}

// The text is not asked of the object: it is not one yet while its base is constructed.
System::Reflection::TargetInvocationException::TargetInvocationException(Ref<Exception> inner)
    : Exception(String::New(kTargetInvocationMessage), inner)
{
}

const char* System::Reflection::TargetInvocationException::DefaultMessage()
{
    return kTargetInvocationMessage;
}

OXBIND_DEFINE_CLASS(System::Reflection, AmbiguousMatchException)
void System::Reflection::AmbiguousMatchException::Bind(ClassBuilder<AmbiguousMatchException>& c)
{
    c.Serializable();
}

const char* System::Reflection::AmbiguousMatchException::DefaultMessage()
{
    return "Ambiguous match found.";
}

OXBIND_DEFINE_CLASS(System, TypeLoadException)
void System::TypeLoadException::Bind(ClassBuilder<TypeLoadException>& c)
{
    c.Serializable();
}

const char* System::TypeLoadException::DefaultMessage()
{
    return "A type load exception has occurred.";
}

OXBIND_DEFINE_ENUM(System::Reflection, BindingFlags)
{
    using System::Reflection::BindingFlags;
    c.Value("Default", BindingFlags::Default);
    c.Value("IgnoreCase", BindingFlags::IgnoreCase);
    c.Value("DeclaredOnly", BindingFlags::DeclaredOnly);
    c.Value("Instance", BindingFlags::Instance);
    c.Value("Static", BindingFlags::Static);
    c.Value("Public", BindingFlags::Public);
    c.Value("NonPublic", BindingFlags::NonPublic);
    c.Value("FlattenHierarchy", BindingFlags::FlattenHierarchy);
    c.Value("InvokeMethod", BindingFlags::InvokeMethod);
    c.Value("CreateInstance", BindingFlags::CreateInstance);
    c.Value("GetField", BindingFlags::GetField);
    c.Value("SetField", BindingFlags::SetField);
    c.Value("GetProperty", BindingFlags::GetProperty);
    c.Value("SetProperty", BindingFlags::SetProperty);
}

// --- Type ------------------------------------------------------------------------------------------

bool System::Type::get_IsPrimitive()
{
    TypeInfo* k = m_Type->klass;
    return !m_Type->byref && k->kind == ClassKind::Primitive && k != Core().voidClass;
}

bool System::Type::get_IsGenericType()
{
    return m_Type->klass->isGenericDefinition || m_Type->klass->genericDefinition != nullptr;
}

bool System::Type::get_IsGenericTypeDefinition()
{
    return m_Type->klass->isGenericDefinition;
}

Ref<Oxbind::Array<System::Type>> System::Type::GetGenericArguments()
{
    const std::vector<TypeInfo*>& arguments = m_Type->klass->genericArguments;
    Ref<Oxbind::Array<Type>> result = Oxbind::Array<Type>::New(static_cast<int32_t>(arguments.size()));
    for (size_t i = 0; i < arguments.size(); ++i)
        (*result)[static_cast<int32_t>(i)] = TypeRef(arguments[i]);
    return result;
}

Ref<System::String> System::Type::get_AssemblyQualifiedName()
{
    TypeInfo* k = m_Type->klass;
    OxbindImage* image = k->image;
    if (image == nullptr && k->genericDefinition != nullptr)
        image = k->genericDefinition->image;
    std::string name = k->fullName + (m_Type->byref ? "&" : "");
    if (image != nullptr)
        name += ", " + image->assemblyName + ", Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
    return String::New(name);
}

Ref<System::Reflection::MethodInfo> System::Type::GetMethod(Ref<String> name, Reflection::BindingFlags flags,
                                                            Ref<Reflection::Binder> binder, Ref<Oxbind::Array<Type>> types,
                                                            Ref<Array>)
{
    if (name == nullptr)
        ThrowNew<ArgumentNullException>("name");
    if (binder != nullptr)
        ThrowNew<NotSupportedException>(String::New("Only the default binder is supported."));
    std::vector<::MethodInfo*> candidates = CollectMethods(m_Type->klass, name->ToUTF8(), flags);
    if (types == nullptr)
    {
        if (candidates.size() > 1)
            ThrowNew<Reflection::AmbiguousMatchException>();
        return candidates.empty() ? nullptr : Ref<Reflection::MethodInfo>::FromObject(MethodObjectOf(candidates[0]));
    }
    std::vector<TypeInfo*> classes;
    for (int32_t i = 0; i < types->get_Length(); ++i)
    {
        if ((*types)[i] == nullptr)
            ThrowNew<ArgumentNullException>("types");
        classes.push_back((*types)[i]->Class());
    }
    std::vector<::MethodInfo*> fitting;
    for (::MethodInfo* m : candidates)
    {
        if (m->parameters.size() != classes.size())
            continue;
        bool exact = true;
        for (size_t i = 0; i < classes.size(); ++i)
            exact = exact && m->parameters[i]->klass == classes[i] && !m->parameters[i]->byref;
        if (exact)
            return Ref<Reflection::MethodInfo>::FromObject(MethodObjectOf(m));
        if (ParametersAccept(m, classes))
            fitting.push_back(m);
    }
    return Ref<Reflection::MethodInfo>::FromObject(MethodObjectOf(SelectMethod(fitting, classes)));
}

Ref<System::Reflection::MethodInfo> System::Type::GetMethod(Ref<String> name)
{
    return GetMethod(name, Reflection::BindingFlags::Instance | Reflection::BindingFlags::Static | Reflection::BindingFlags::Public,
                     nullptr, nullptr, nullptr);
}

Ref<System::Reflection::ConstructorInfo> System::Type::GetConstructor(Ref<Oxbind::Array<Type>> types)
{
    if (types == nullptr)
        ThrowNew<ArgumentNullException>("types");
    TypeInfo* k = m_Type->klass;
    Initialized(k);
    for (::MethodInfo* m : k->methods)
    {
        if (m->name != ".ctor" || (m->flags & kMethodStatic) != 0 ||
            (m->flags & kMethodAccessMask) != static_cast<uint32_t>(Access::Public) ||
            m->parameters.size() != static_cast<size_t>(types->get_Length()))
            continue;
        bool exact = true;
        for (int32_t i = 0; i < types->get_Length(); ++i)
            exact = exact && (*types)[i] != nullptr && m->parameters[static_cast<size_t>(i)]->klass == (*types)[i]->Class() &&
                    !m->parameters[static_cast<size_t>(i)]->byref;
        if (exact)
            return Ref<Reflection::ConstructorInfo>::FromObject(MethodObjectOf(m));
    }
    return nullptr;
}

Ref<System::Object> System::Type::InvokeMember(Ref<String> name, Reflection::BindingFlags flags, Ref<Reflection::Binder> binder,
                                               Ref<Object> target, Ref<Oxbind::Array<Object>> args)
{
    if (name == nullptr)
        ThrowNew<ArgumentNullException>("name");
    if (binder != nullptr)
        ThrowNew<NotSupportedException>(String::New("Only the default binder is supported."));
    if (!Has(flags, Reflection::BindingFlags::InvokeMethod))
        ThrowNew<NotSupportedException>(String::New("Only method invocation is supported."));
    System::Array* arguments = reinterpret_cast<System::Array*>(args.GetObject());
    std::vector<TypeInfo*> classes = ArgumentClasses(arguments);
    std::vector<::MethodInfo*> fitting;
    for (::MethodInfo* m : CollectMethods(m_Type->klass, name->ToUTF8(), flags))
        if (ParametersAccept(m, classes))
            fitting.push_back(m);
    ::MethodInfo* method = SelectMethod(fitting, classes);
    if (method == nullptr)
        ThrowNew<MissingMethodException>(String::New("Method '" + m_Type->klass->fullName + "." + name->ToUTF8() + "' not found."));
    bool isStatic = (method->flags & kMethodStatic) != 0;
    if (!isStatic && target == nullptr)
        ThrowNew<NullReferenceException>(String::New("Non-static method requires a target."));
    return Ref<Object>::FromObject(CallWithArguments(method, isStatic ? nullptr : target.GetObject(), arguments));
}

Ref<System::Type> System::Type::MakeGenericType(Ref<Oxbind::Array<Type>> typeArguments)
{
    TypeInfo* definition = m_Type->klass;
    if (!definition->isGenericDefinition)
        ThrowNew<InvalidOperationException>(String::New(definition->fullName +
                                                        " is not a GenericTypeDefinition. MakeGenericType may only be called on a "
                                                        "type for which Type.IsGenericTypeDefinition is true."));
    if (typeArguments == nullptr)
        ThrowNew<ArgumentNullException>("typeArguments");
    if (typeArguments->get_Length() != definition->genericArity)
        ThrowNew<ArgumentException>(
            String::New("The number of generic arguments provided doesn't equal the arity of the generic type definition."),
            String::New("instantiation"));
    std::vector<TypeInfo*> arguments;
    for (int32_t i = 0; i < typeArguments->get_Length(); ++i)
    {
        if ((*typeArguments)[i] == nullptr)
            ThrowNew<ArgumentNullException>("typeArguments");
        arguments.push_back((*typeArguments)[i]->Class());
    }
    TypeInfo* closed = CloseGeneric(definition, arguments.data(), static_cast<int>(arguments.size()));
    if (closed == nullptr)
    {
        std::string text = definition->fullName + "<";
        for (size_t i = 0; i < arguments.size(); ++i)
            text += (i > 0 ? "," : "") + arguments[i]->fullName;
        ThrowNew<NotSupportedException>(String::New(text + "> has no instance for these type arguments."));
    }
    return TypeRef(closed);
}

Ref<System::Type> System::Type::GetType(Ref<String> typeName, bool throwOnError)
{
    if (typeName == nullptr)
        ThrowNew<ArgumentNullException>("typeName");
    std::string text = typeName->ToUTF8();
    size_t comma = text.find(',');
    std::string fullName = Trim(text.substr(0, comma));
    std::string assembly;
    if (comma != std::string::npos)
        assembly = Trim(text.substr(comma + 1, text.find(',', comma + 1) - comma - 1));
    size_t dot = fullName.rfind('.');
    std::string namespaze = dot == std::string::npos ? std::string() : fullName.substr(0, dot);
    std::string name = dot == std::string::npos ? fullName : fullName.substr(dot + 1);
    std::vector<OxbindImage*> images;
    if (!assembly.empty())
    {
        OxbindAssembly* opened = oxbind_domain_assembly_open(oxbind_domain_get(), assembly.c_str());
        if (opened != nullptr)
            images.push_back(oxbind_assembly_get_image(opened));
    }
    else
        images = LoadedImages();
    for (OxbindImage* image : images)
        if (TypeInfo* k = FindClassInImage(image, namespaze.c_str(), name.c_str()))
            return TypeRef(k);
    if (throwOnError)
        ThrowNew<TypeLoadException>(String::New("Could not load type '" + fullName + "'" +
                                                (assembly.empty() ? std::string() : " from assembly '" + assembly + "'") + "."));
    return nullptr;
}

Ref<System::Type> System::Type::GetType(Ref<String> typeName)
{
    return GetType(typeName, false);
}
