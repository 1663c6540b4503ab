// Registration of script classes: the records the engine reads (fields in declaration order with
// their offsets and types, methods by name and parameter count with invokers, virtual and
// interface slots, attributes), written the way the C# class reads.
//
//     // Ball.h                                     // C#
//     class Ball : public MonoBehaviour             // public class Ball : MonoBehaviour
//     {                                             // {
//         OXBIND_CLASS(Ball, MonoBehaviour)
//     public:
//         float speed = 2.0f;                       //     public float speed = 2f;
//         Ref<Transform> target;                    //     public Transform target;
//         void Update();                            //     void Update() { ... }
//         Ref<IEnumerator> Blink(float seconds);    //     IEnumerator Blink(float seconds) { ... }
//     };                                            // }
//
//     // Ball.cpp
//     OXBIND_DEFINE_CLASS(Game, Ball)
//     void Ball::Bind(ClassBuilder<Ball>& c)
//     {
//         c.Field("speed", &Ball::speed);
//         c.Field("target", &Ball::target);
//         c.Method("Update", &Ball::Update, Access::Private);
//         c.Method("Blink", &Ball::Blink, Access::Private);
//     }
//
// Fields are registered in declaration order (checked); `Method` takes instance and static
// functions alike; `Virtual`, `Override` and `Abstract` mirror the C# keywords and are checked
// against the C++ declaration; `Implements<I>()` lists an interface; a default constructor is
// registered as ".ctor" on its own. Include this header only where classes are bound.
#pragma once

#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>

#include "Platform/Oxbind/MethodRecord.h"
#include "Platform/Oxbind/Object.h"

struct OxbindImage;

namespace Oxbind
{
struct PropertyInfo;
class ClassBuilderBase;

using TypeGetter = const OxbindType* (*)();
// Member access as C# writes it (ECMA-335 access values).
enum class Access : uint32_t
{
    Private = 1,
    Internal = 3,
    Protected = 4,
    Public = 6,
};

// In the records of a generic class whose instances share one C++ body (DeclareSharedGeneric), a
// parameter typed by the instance's Nth type argument: `c.Constructor<Ref<Object>, GenericArgument<0>>()`.
// The body's function receives it as a GenericValue.
template <int N>
struct GenericArgument
{
};
template <class T>
struct IsGenericArgument : std::false_type
{
};
template <int N>
struct IsGenericArgument<GenericArgument<N>> : std::true_type
{
    static constexpr int kIndex = N;
};

namespace Internal
{
// Type descriptors.
const OxbindType* ByValueType(TypeInfo* klass);
const OxbindType* ByReferenceType(TypeInfo* klass);
// The placeholder descriptor of type argument `index`, resolved per closed class when its records
// are built.
const OxbindType* GenericArgumentPlaceholder(int index);

template <class A>
const OxbindType* TypeOfParameter()
{
    using U = std::remove_cvref_t<A>;
    constexpr bool kByRef = std::is_lvalue_reference_v<A> && !std::is_const_v<std::remove_reference_t<A>>;
    if constexpr (IsGenericArgument<U>::value)
        return GenericArgumentPlaceholder(IsGenericArgument<U>::kIndex);
    else
    {
        TypeInfo* klass;
        if constexpr (std::is_pointer_v<U> && kIsReferenceType<std::remove_pointer_t<U>>)
            klass = ClassOf<std::remove_pointer_t<U>>::Get();
        else
            klass = ClassOf<U>::Get();
        return kByRef ? ByReferenceType(klass) : ByValueType(klass);
    }
}

template <class A>
const OxbindType* TypeGetterFor()
{
    return TypeOfParameter<A>();
}

// One argument of an invocation: params[i] points at the value, at the caller's storage for a
// by-reference parameter, or is the object itself for a reference type.
template <class A>
decltype(auto) Argument(void* p)
{
    using U = std::remove_cvref_t<A>;
    if constexpr (IsGenericArgument<U>::value)
        return GenericValue{p};
    else if constexpr (std::is_lvalue_reference_v<A> && !std::is_const_v<std::remove_reference_t<A>>)
        return *static_cast<U*>(p);
    else if constexpr (IsRefType<U>::value)
        return U::FromObject(static_cast<System::Object*>(p));
    else if constexpr (std::is_pointer_v<U> && std::is_base_of_v<System::Object, std::remove_pointer_t<U>>)
        return reinterpret_cast<U>(static_cast<System::Object*>(p));
    else if constexpr (std::is_same_v<U, bool>)
        return *static_cast<const unsigned char*>(p) != 0;
    else
        return U(*static_cast<const U*>(p));
}

template <class R>
System::Object* Result(R&& value)
{
    using U = std::remove_cvref_t<R>;
    if constexpr (IsRefType<U>::value)
        return value.GetObject();
    else if constexpr (std::is_pointer_v<U> && std::is_base_of_v<System::Object, std::remove_pointer_t<U>>)
        return value;
    else
        return BoxValue(ClassOf<U>::Get(), &value);
}

template <class C>
C* Receiver(System::Object* self)
{
    if constexpr (kIsInterface<C>)
    {
        void* target = ObjectToInterface(self, C::StaticClass());
        if (target == nullptr)
            ThrowInvalidCast(self, C::StaticClass());
        return static_cast<C*>(target);
    }
    else if constexpr (!std::is_base_of_v<System::Object, C>)
    {
        // A value type's method called on its boxed form works on the value after the header.
        return reinterpret_cast<C*>(reinterpret_cast<char*>(self) + kObjectHeaderSize);
    }
    else
        return reinterpret_cast<C*>(self);
}

template <class F>
struct Function;

// What every function signature gives the records: the return type and the parameter types.
template <class R, class... A>
struct Signature
{
    using Return = R;
    static constexpr int kArity = sizeof...(A);
    static void ParameterTypes(TypeGetter* out)
    {
        int i = 0;
        ((out[i++] = &TypeGetterFor<A>), ...);
        (void)out;
        (void)i;
    }
};

// Calls `call` and gives its result as the run time returns results: boxed, or null for void.
template <class R, class F>
System::Object* CallAndBox(F&& call)
{
    if constexpr (std::is_void_v<R>)
    {
        call();
        return nullptr;
    }
    else
        return Result<R>(call());
}

#define OXBIND_MEMBER_FUNCTION(Qualifiers)                                                                   \
    template <class R, class C, class... A>                                                                  \
    struct Function<R (C::*)(A...) Qualifiers> : Signature<R, A...>                                          \
    {                                                                                                        \
        using Class = C;                                                                                     \
        static constexpr bool kStatic = false;                                                               \
        template <size_t... I>                                                                               \
        static System::Object* Call(const MethodInfoBase* m, System::Object* self, void** params,           \
                                    std::index_sequence<I...>)                                               \
        {                                                                                                    \
            R (C::*fn)(A...) Qualifiers;                                                                    \
            std::memcpy(&fn, m->pointer, sizeof fn);                                                         \
            C* target = Receiver<C>(self);                                                                   \
            (void)params;                                                                                    \
            return CallAndBox<R>([&]() -> R { return (target->*fn)(Argument<A>(params[I])...); });          \
        }                                                                                                    \
        static System::Object* Invoke(const MethodInfoBase* m, System::Object* self, void** params)         \
        {                                                                                                    \
            return Call(m, self, params, std::index_sequence_for<A...>());                                   \
        }                                                                                                    \
        /* Instantiated for parameterless methods only. */                                                   \
        static void InvokeForEffect(const MethodInfoBase* m, System::Object* self)                           \
        {                                                                                                    \
            R (C::*fn)(A...) Qualifiers;                                                                    \
            std::memcpy(&fn, m->pointer, sizeof fn);                                                         \
            (Receiver<C>(self)->*fn)();                                                                      \
        }                                                                                                    \
    };
OXBIND_MEMBER_FUNCTION()
OXBIND_MEMBER_FUNCTION(const)
OXBIND_MEMBER_FUNCTION(noexcept)
OXBIND_MEMBER_FUNCTION(const noexcept)
#undef OXBIND_MEMBER_FUNCTION

#define OXBIND_STATIC_FUNCTION(Qualifiers)                                                                   \
    template <class R, class... A>                                                                           \
    struct Function<R (*)(A...) Qualifiers> : Signature<R, A...>                                             \
    {                                                                                                        \
        using Class = void;                                                                                  \
        static constexpr bool kStatic = true;                                                                \
        template <size_t... I>                                                                               \
        static System::Object* Call(const MethodInfoBase* m, void** params, std::index_sequence<I...>)      \
        {                                                                                                    \
            R (*fn)(A...) Qualifiers;                                                                       \
            std::memcpy(&fn, m->pointer, sizeof fn);                                                         \
            (void)params;                                                                                    \
            return CallAndBox<R>([&]() -> R { return fn(Argument<A>(params[I])...); });                     \
        }                                                                                                    \
        static System::Object* Invoke(const MethodInfoBase* m, System::Object*, void** params)              \
        {                                                                                                    \
            return Call(m, params, std::index_sequence_for<A...>());                                         \
        }                                                                                                    \
    };
OXBIND_STATIC_FUNCTION()
OXBIND_STATIC_FUNCTION(noexcept)
#undef OXBIND_STATIC_FUNCTION

// Whether a pointer to member function designates a virtual function (Itanium C++ ABI: the
// function word is odd). Used only to check registrations; -1 where the ABI is not known.
template <class F>
int IsVirtualMemberPointer(F fn)
{
#if defined(__x86_64__) || defined(__i386__)
    if constexpr (sizeof(F) == 2 * sizeof(void*))
    {
        uintptr_t word;
        std::memcpy(&word, &fn, sizeof word);
        return (word & 1) != 0 ? 1 : 0;
    }
#endif
    (void)fn;
    return -1;
}

// The member's address relative to an (unconstructed) object of the class: only the address is
// formed, nothing is read.
template <class C, class M>
int32_t MemberOffset(M C::*member)
{
    alignas(C) unsigned char probe[sizeof(C)];
    const C* object = reinterpret_cast<const C*>(probe);
    return static_cast<int32_t>(reinterpret_cast<const unsigned char*>(&(object->*member)) - probe);
}

template <class C, class B>
ptrdiff_t BaseOffset()
{
    alignas(C) unsigned char probe[sizeof(C)];
    C* object = reinterpret_cast<C*>(probe);
    return reinterpret_cast<unsigned char*>(static_cast<B*>(object)) - probe;
}

enum class MethodKind : uint8_t
{
    Normal,
    Virtual,
    Override,
    Abstract,
    Constructor,
};

struct MethodDecl
{
    const char* namePrefix = "";
    const char* name = nullptr;
    uint32_t access = 0;
    MethodKind kind = MethodKind::Normal;
    bool isStatic = false;
    int cppVirtual = -1;
    bool specialName = false;
    Invoker invoker = nullptr;
    EffectInvoker effectInvoker = &InvokeForEffectThroughInvoker;
    const void* pointer = nullptr;
    size_t pointerSize = 0;
    TypeGetter returnType = nullptr;
    const TypeGetter* parameterTypes = nullptr;
    int parameterCount = 0;
};

// What a C++ function gives its record: static or not, invokers, the function pointer, the return
// and parameter types (into `types`, which must hold the arity plus one and outlive the use of `d`).
template <class F>
void DescribeFunction(const F& fn, MethodDecl& d, TypeGetter* types)
{
    using Fn = Function<F>;
    Fn::ParameterTypes(types);
    d.isStatic = Fn::kStatic;
    if constexpr (!Fn::kStatic)
        d.cppVirtual = IsVirtualMemberPointer(fn);
    d.invoker = &Fn::Invoke;
    if constexpr (!Fn::kStatic && Fn::kArity == 0)
        d.effectInvoker = &Fn::InvokeForEffect;
    d.pointer = &fn;
    d.pointerSize = sizeof fn;
    d.returnType = &TypeGetterFor<typename Fn::Return>;
    d.parameterTypes = types;
    d.parameterCount = Fn::kArity;
}

template <class T>
struct Construct;
// Arms ClaimClass for a constructor that runs again on an existing object.
void ArmConstruction(void* object);
// The invoker of every delegate class's Invoke record (Delegate.cpp).
System::Object* InvokeDelegate(const MethodInfoBase* method, System::Object* self, void** params);
} // namespace Internal

class FieldBuilder
{
public:
    explicit FieldBuilder(FieldInfo* field) : m_Field(field) {}
    template <class A, class... Args>
    FieldBuilder& Attribute(Args&&... args)
    {
        AddAttribute(New<A>(std::forward<Args>(args)...).GetObject());
        return *this;
    }
    FieldBuilder& NotSerialized();
    FieldBuilder& ReadOnly();
    FieldInfo* Record() const { return m_Field; }

private:
    void AddAttribute(System::Object* attribute);
    FieldInfo* m_Field;
};

class MethodBuilder
{
public:
    explicit MethodBuilder(MethodInfo* method) : m_Method(method) {}
    template <class A, class... Args>
    MethodBuilder& Attribute(Args&&... args)
    {
        AddAttribute(New<A>(std::forward<Args>(args)...).GetObject());
        return *this;
    }
    // A custom attribute on the parameter at `index` (from 0): `.ParameterAttribute<WritableAttribute>(2)`.
    template <class A, class... Args>
    MethodBuilder& ParameterAttribute(int32_t index, Args&&... args)
    {
        AddParameterAttribute(index, New<A>(std::forward<Args>(args)...).GetObject());
        return *this;
    }
    // Marks the record as a generic method: a definition (`inflated` false) or an instantiation.
    MethodBuilder& Generic(bool inflated);
    MethodInfo* Record() const { return m_Method; }

private:
    void AddAttribute(System::Object* attribute);
    void AddParameterAttribute(int32_t index, System::Object* attribute);
    MethodInfo* m_Method;
};

// The accessors of a property: `c.Property("mode", &C::get_mode).AccessorAttribute<WrapperlessIcall>()`
// puts the attribute on each of them, as C# does on `get` and `set`.
class PropertyBuilder
{
public:
    PropertyBuilder(MethodInfo* getter, MethodInfo* setter) : m_Getter(getter), m_Setter(setter) {}
    template <class A>
    PropertyBuilder& AccessorAttribute()
    {
        MethodBuilder(m_Getter).Attribute<A>();
        if (m_Setter != nullptr)
            MethodBuilder(m_Setter).Attribute<A>();
        return *this;
    }

private:
    MethodInfo* m_Getter;
    MethodInfo* m_Setter;
};

class ClassBuilderBase
{
public:
    explicit ClassBuilderBase(TypeInfo* klass) : m_Class(klass) {}
    TypeInfo* Class() const { return m_Class; }

    // C# class modifiers and [Serializable]; a static class is abstract and sealed (and gets no
    // instance constructor).
    ClassBuilderBase& Abstract();
    ClassBuilderBase& Sealed();
    ClassBuilderBase& Serializable();

protected:
    FieldBuilder AddField(const char* name, TypeGetter type, int32_t offset, uint32_t flags, void* staticAddress);
    MethodBuilder AddMethod(const Internal::MethodDecl& decl);
    void AddProperty(const char* name, MethodInfo* getter, MethodInfo* setter);
    void AddInterface(TypeInfo* interfaceClass, ptrdiff_t offset);
    void AddAttribute(System::Object* attribute);
    void AddEnumValue(const char* name, int64_t value);

    TypeInfo* m_Class;
};

template <class T>
class ClassBuilder : public ClassBuilderBase
{
public:
    using ClassBuilderBase::ClassBuilderBase;

    // An instance field: `c.Field("speed", &Ball::speed)`. Register in declaration order.
    template <class M>
    FieldBuilder Field(const char* name, M T::*member, Access access = Access::Public)
    {
        return AddField(name, &Internal::TypeGetterFor<M>, ValueTypeAdjust() + Internal::MemberOffset(member),
                        static_cast<uint32_t>(access), nullptr);
    }

    // A static field: `c.StaticField("instance", &s_Instance)`.
    template <class M>
    FieldBuilder StaticField(const char* name, M* address, Access access = Access::Public)
    {
        return AddField(name, &Internal::TypeGetterFor<M>, 0, static_cast<uint32_t>(access) | 0x10u, address);
    }

    // A `const` field (static literal): listed in declaration order, no storage.
    template <class M>
    FieldBuilder Constant(const char* name, const M&, Access access = Access::Private)
    {
        return AddField(name, &Internal::TypeGetterFor<M>, 0, static_cast<uint32_t>(access) | 0x10u | 0x40u | 0x8000u,
                        nullptr);
    }

    // A non-virtual instance method or a static method.
    template <class F>
    MethodBuilder Method(const char* name, F fn, Access access = Access::Public)
    {
        return AddFunction(name, fn, access, Internal::MethodKind::Normal);
    }
    // `public virtual`: a new virtual slot.
    template <class F>
    MethodBuilder Virtual(const char* name, F fn, Access access = Access::Public)
    {
        return AddFunction(name, fn, access, Internal::MethodKind::Virtual);
    }
    // `public override`: replaces the slot of the base class's virtual method of that signature.
    template <class F>
    MethodBuilder Override(const char* name, F fn, Access access = Access::Public)
    {
        return AddFunction(name, fn, access, Internal::MethodKind::Override);
    }
    // `public abstract`.
    template <class F>
    MethodBuilder Abstract(const char* name, F fn, Access access = Access::Public)
    {
        return AddFunction(name, fn, access, Internal::MethodKind::Abstract);
    }
    using ClassBuilderBase::Abstract;

    // A C# property: its accessors are the methods get_<name> and set_<name>.
    template <class G>
    PropertyBuilder Property(const char* name, G getter, Access access = Access::Public)
    {
        MethodInfo* get = AddAccessor("get_", name, getter, access, Internal::MethodKind::Normal);
        AddProperty(name, get, nullptr);
        return PropertyBuilder(get, nullptr);
    }
    template <class G, class S>
    PropertyBuilder Property(const char* name, G getter, S setter, Access access = Access::Public)
    {
        return AddPropertyOfKind(name, getter, setter, access, Internal::MethodKind::Normal);
    }
    // `public virtual` and `public override` properties: their accessors take new slots or the
    // slots of the base class's accessors, as Virtual and Override do for methods.
    template <class G, class S>
    PropertyBuilder VirtualProperty(const char* name, G getter, S setter, Access access = Access::Public)
    {
        return AddPropertyOfKind(name, getter, setter, access, Internal::MethodKind::Virtual);
    }
    template <class G, class S>
    PropertyBuilder OverrideProperty(const char* name, G getter, S setter, Access access = Access::Public)
    {
        return AddPropertyOfKind(name, getter, setter, access, Internal::MethodKind::Override);
    }

    // A constructor with parameters, `.ctor(A...)`; the default constructor is registered on its own.
    template <class... A>
    MethodBuilder Constructor(Access access = Access::Public)
    {
        static const TypeGetter types[sizeof...(A) + 1] = {&Internal::TypeGetterFor<A>..., nullptr};
        Internal::MethodDecl d;
        d.name = ".ctor";
        d.access = static_cast<uint32_t>(access);
        d.kind = Internal::MethodKind::Constructor;
        d.specialName = true;
        d.invoker = &Internal::Construct<T>::template InvokeConstructor<A...>;
        d.returnType = &Internal::TypeGetterFor<void>;
        d.parameterTypes = types;
        d.parameterCount = sizeof...(A);
        return AddMethod(d);
    }

    // The Invoke method of a delegate class, `delegate R D(A...)`: a parameter may be a
    // GenericArgument<N> of a shared generic delegate. Its invoker calls the delegate's targets.
    template <class R, class... A>
    MethodBuilder DelegateInvoke()
    {
        static const TypeGetter types[sizeof...(A) + 1] = {&Internal::TypeGetterFor<A>..., nullptr};
        Internal::MethodDecl d;
        d.name = "Invoke";
        d.access = static_cast<uint32_t>(Access::Public);
        d.invoker = &Internal::InvokeDelegate;
        d.returnType = &Internal::TypeGetterFor<R>;
        d.parameterTypes = types;
        d.parameterCount = sizeof...(A);
        return AddMethod(d);
    }

    // `class T : I`: T implements the interface I (and the interfaces I extends).
    template <class I>
    ClassBuilder& Implements()
    {
        static_assert(kIsInterface<I> && std::is_base_of_v<I, T>, "Implements<I>: T must derive from the interface I");
        AddInterface(I::StaticClass(), Internal::BaseOffset<T, I>());
        return *this;
    }

    // A custom attribute on the class: `c.Attribute<RequireComponent>(TypeOf<Rigidbody>())`.
    template <class A, class... Args>
    ClassBuilder& Attribute(Args&&... args)
    {
        AddAttribute(New<A>(std::forward<Args>(args)...).GetObject());
        return *this;
    }

private:
    static constexpr int32_t ValueTypeAdjust()
    {
        // Field offsets count from the start of the object, header included; a value type's
        // fields are counted as in its boxed form.
        if constexpr (std::is_base_of_v<System::Object, T> || kIsInterface<T>)
            return 0;
        else
            return kObjectHeaderSize;
    }

    template <class F>
    MethodBuilder AddFunction(const char* name, F fn, Access access, Internal::MethodKind kind,
                              const char* accessorPrefix = nullptr)
    {
        using Fn = Internal::Function<F>;
        if constexpr (!Fn::kStatic)
            static_assert(std::is_same_v<typename Fn::Class, T>,
                          "register a method in the class that declares it (&Class::Method names the declaring class)");
        TypeGetter types[Fn::kArity + 1] = {};
        Internal::MethodDecl d;
        Internal::DescribeFunction(fn, d, types);
        d.name = name;
        d.access = static_cast<uint32_t>(access);
        d.kind = kind;
        d.specialName = accessorPrefix != nullptr;
        d.namePrefix = accessorPrefix != nullptr ? accessorPrefix : "";
        return AddMethod(d);
    }

    template <class F>
    MethodInfo* AddAccessor(const char* prefix, const char* name, F fn, Access access, Internal::MethodKind kind)
    {
        return AddFunction(name, fn, access, kind, prefix).Record();
    }

    template <class G, class S>
    PropertyBuilder AddPropertyOfKind(const char* name, G getter, S setter, Access access, Internal::MethodKind kind)
    {
        MethodInfo* get = AddAccessor("get_", name, getter, access, kind);
        MethodInfo* set = AddAccessor("set_", name, setter, access, kind);
        AddProperty(name, get, set);
        return PropertyBuilder(get, set);
    }
};

// Picks one function of an overload set: `Overload<bool(Ref<Object>)>(&Object::Equals)`,
// `Overload<double(double)>(&Math::Abs)`.
template <class Sig, class C>
constexpr auto Overload(Sig C::*fn)
{
    return fn;
}
template <class Sig>
constexpr Sig* Overload(Sig* fn)
{
    return fn;
}

// The classes of one assembly, listed by its registration function so that the engine can find
// them by name once the assembly is opened.
class AssemblyBuilder
{
public:
    explicit AssemblyBuilder(OxbindImage* image) : m_Image(image) {}
    template <class T>
    AssemblyBuilder& Class()
    {
        Add(ClassOf<T>::Get());
        return *this;
    }
    // A record without a C++ class of its own (a generic definition).
    AssemblyBuilder& Class(TypeInfo* klass)
    {
        Add(klass);
        return *this;
    }
    OxbindImage* Image() const { return m_Image; }
    // Classes whose name (without namespace) `keep` refuses are left out: a test's assembly without
    // one of the real classes.
    void SetClassFilter(bool (*keep)(const char* name)) { m_Keep = keep; }

private:
    void Add(TypeInfo* klass);
    OxbindImage* m_Image;
    bool (*m_Keep)(const char* name) = nullptr;
};

// The named values of an enumeration: `c.Value("None", HideFlags::None)`.
template <class E>
class EnumBuilder : public ClassBuilderBase
{
public:
    using ClassBuilderBase::ClassBuilderBase;
    EnumBuilder& Value(const char* name, E value)
    {
        AddEnumValue(name, static_cast<int64_t>(value));
        return *this;
    }
    // A custom attribute on the enumeration: `c.Attribute<System::FlagsAttribute>()`.
    template <class A, class... Args>
    EnumBuilder& Attribute(Args&&... args)
    {
        AddAttribute(New<A>(std::forward<Args>(args)...).GetObject());
        return *this;
    }
};

namespace Internal
{
struct ClassDecl
{
    const char* namespaze = "";
    const char* name = "";
    TypeInfo* parent = nullptr;
    uint8_t kind = 0;
    uint32_t flags = 0;
    int32_t size = 0;
    int32_t align = 0;
    void (*rawConstruct)(void*) = nullptr;
    void (*defaultConstruct)(void*) = nullptr;
    void (*bind)(TypeInfo*) = nullptr;
    bool declaresFinalizer = false;
    TypeInfo* enumBase = nullptr;
    Ref<System::String> (*toString)(TypeInfo*, const void*) = nullptr;
    int32_t (*hash)(const void*) = nullptr;
    bool (*equals)(const void*, const void*) = nullptr;
};
enum ClassKindCode : uint8_t
{
    kKindClass,
    kKindStruct,
    kKindEnum,
    kKindInterface,
};
TypeInfo* DeclareClass(const ClassDecl& decl);
TypeInfo* DeclareGenericInstance(const ClassDecl& decl, TypeInfo* definition, TypeInfo* const* arguments, int count);

template <class T>
struct Construct
{
    static void Raw(void* memory) { ::new (memory) T(RawInit()); }
    // Runs the default constructor in place (the C# .ctor on an object made without one). As in C#,
    // fields without an initialiser keep what the object holds (no value-initialisation): the engine
    // connects a proxy before its constructor runs, and the constructor may ask the engine about it.
    static void Default(void* object)
    {
        SetPending(object);
        ::new (object) T;
    }
    template <class... A>
    static System::Object* InvokeConstructor(const MethodInfoBase*, System::Object* self, void** params)
    {
        Call<A...>(self, params, std::index_sequence_for<A...>());
        return nullptr;
    }
    template <class... A, size_t... I>
    static void Call(System::Object* self, void** params, std::index_sequence<I...>)
    {
        (void)params;
        SetPending(self);
        ::new (static_cast<void*>(self)) T(Argument<A>(params[I])...);
    }
    static void Bind(TypeInfo* klass)
    {
        ClassBuilder<T> builder(klass);
        T::Bind(builder);
    }
    static void SetPending(void* object) { ArmConstruction(object); }
};

Ref<System::String> DefaultValueToString(TypeInfo* klass, const void* value);

template <class T>
Ref<System::String> StructToString(TypeInfo* klass, const void* value)
{
    if constexpr (requires(T& t) { t.ToString(); })
        return const_cast<T*>(static_cast<const T*>(value))->ToString();
    else
        return DefaultValueToString(klass, value);
}
template <class T>
int32_t StructHash(const void* value)
{
    const T& v = *static_cast<const T*>(value);
    if constexpr (requires(T& t) { t.GetHashCode(); })
        return const_cast<T&>(v).GetHashCode();
    else
    {
        // The hash of the bytes, as the default of System.ValueType.
        uint32_t h = 2166136261u;
        const unsigned char* bytes = static_cast<const unsigned char*>(value);
        for (size_t i = 0; i < sizeof(T); ++i)
            h = (h ^ bytes[i]) * 16777619u;
        return static_cast<int32_t>(h);
    }
}
template <class T>
bool StructEquals(const void* a, const void* b)
{
    const T& x = *static_cast<const T*>(a);
    const T& y = *static_cast<const T*>(b);
    if constexpr (requires(T& t, const T& u) { t.Equals(u); })
        return const_cast<T&>(x).Equals(y);
    else if constexpr (requires(const T& t, const T& u) { t == u; })
        return x == y;
    else
        return std::memcmp(a, b, sizeof(T)) == 0;
}

TypeInfo* ObjectClass();
TypeInfo* ValueTypeClass();
TypeInfo* EnumClass();

// The size, constructors, Bind and finaliser of the C++ class T of a script class under `parent`.
template <class T>
ClassDecl ScriptClassDecl(TypeInfo* parent)
{
    static_assert(std::is_base_of_v<System::Object, T>, "OXBIND_DEFINE_CLASS: T must derive from System::Object");
    static_assert(std::is_trivially_destructible_v<T>,
                  "script classes must not hold members with destructors (std::string, std::vector, ...): "
                  "the collector never runs destructors; use String, List<T>, Dictionary<K,V> or a finaliser");
    ClassDecl d;
    d.parent = parent;
    d.kind = kKindClass;
    d.size = sizeof(T);
    d.align = alignof(T);
    if constexpr (!std::is_abstract_v<T>)
        d.rawConstruct = &Construct<T>::Raw;
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
        d.defaultConstruct = &Construct<T>::Default;
    d.bind = &Construct<T>::Bind;
    d.declaresFinalizer = T::OxbindDeclaresFinalize();
    return d;
}

template <class T>
TypeInfo* DeclareClass(const char* namespaze, const char* name)
{
    ClassDecl d = ScriptClassDecl<T>(T::Super::StaticClass());
    d.namespaze = namespaze;
    d.name = name;
    return DeclareClass(d);
}

// An instance of a generic class of the core library (List<T>, Dictionary<K,V>).
template <class T>
TypeInfo* DeclareGenericClass(TypeInfo* definition, std::initializer_list<TypeInfo*> arguments)
{
    ClassDecl d;
    d.parent = ObjectClass();
    d.size = sizeof(T);
    d.align = alignof(T);
    d.rawConstruct = &Construct<T>::Raw;
    d.defaultConstruct = &Construct<T>::Default;
    d.bind = &Construct<T>::Bind;
    return DeclareGenericInstance(d, definition, arguments.begin(), static_cast<int>(arguments.size()));
}

// A generic class definition whose instances are C++ template instantiations, each declaring its own
// record with DeclareGenericTemplate (their type arguments may change their layout).
TypeInfo* DeclareGenericDefinition(const char* namespaze, const char* name, int arity, TypeInfo* parent);
template <class T>
TypeInfo* DeclareGenericTemplate(TypeInfo* definition, std::initializer_list<TypeInfo*> arguments)
{
    ClassDecl d = ScriptClassDecl<T>(T::Super::StaticClass());
    return DeclareGenericInstance(d, definition, arguments.begin(), static_cast<int>(arguments.size()));
}

// A generic class definition ("QuarnAction`1") whose closed instances all share the C++ class Body:
// each closed instance is one record, made on its first request (CloseGeneric, Type.MakeGenericType)
// with Body's size, constructors and Bind and the type arguments recorded; its parent is
// `parentDefinition` closed over the same arguments, or `parent`. Body reads its type arguments from
// the object's class (GenericArgumentOf), so it serves value and reference types alike.
TypeInfo* DeclareSharedGenericDefinition(const char* namespaze, const char* name, int arity, const ClassDecl& body,
                                         TypeInfo* parentDefinition);
template <class Body>
TypeInfo* DeclareSharedGeneric(const char* namespaze, const char* name, int arity, TypeInfo* parent,
                               TypeInfo* parentDefinition = nullptr)
{
    ClassDecl d = ScriptClassDecl<Body>(parent);
    return DeclareSharedGenericDefinition(namespaze, name, arity, d, parentDefinition);
}
template <class T>
TypeInfo* DeclareInterface(const char* namespaze, const char* name)
{
    // A marker interface without members (C#'s empty interface) is the one non-abstract kind.
    static_assert(kIsInterface<T> && (std::is_abstract_v<T> || std::is_empty_v<T>),
                  "OXBIND_DEFINE_INTERFACE: T must be an abstract Oxbind::Interface or an empty marker");
    ClassDecl d;
    d.namespaze = namespaze;
    d.name = name;
    d.kind = kKindInterface;
    d.size = sizeof(void*);
    d.align = alignof(void*);
    d.bind = &Construct<T>::Bind;
    return DeclareClass(d);
}

template <class T>
TypeInfo* DeclareStruct(const char* namespaze, const char* name)
{
    static_assert(std::is_trivially_destructible_v<T>, "value types hold only value types, primitives and references");
    static_assert(alignof(T) <= alignof(void*), "value types are stored after an object header: alignment of at most 8");
    ClassDecl d;
    d.namespaze = namespaze;
    d.name = name;
    d.parent = ValueTypeClass();
    d.kind = kKindStruct;
    d.size = sizeof(T);
    d.align = alignof(T);
    d.bind = &Construct<T>::Bind;
    d.toString = &StructToString<T>;
    d.hash = &StructHash<T>;
    d.equals = &StructEquals<T>;
    return DeclareClass(d);
}

template <class E>
int32_t EnumHash(const void* value)
{
    return static_cast<int32_t>(*static_cast<const std::underlying_type_t<E>*>(value));
}
template <class E>
bool EnumEquals(const void* a, const void* b)
{
    return *static_cast<const E*>(a) == *static_cast<const E*>(b);
}
Ref<System::String> EnumToString(TypeInfo* klass, const void* value);

template <class E>
struct EnumBinder
{
    static void (*s_Bind)(EnumBuilder<E>&);
    static void Bind(TypeInfo* klass)
    {
        EnumBuilder<E> builder(klass);
        s_Bind(builder);
    }
};
template <class E>
void (*EnumBinder<E>::s_Bind)(EnumBuilder<E>&) = nullptr;

template <class E>
TypeInfo* DeclareEnum(const char* namespaze, const char* name, void (*bind)(EnumBuilder<E>&))
{
    static_assert(std::is_enum_v<E>, "OXBIND_DEFINE_ENUM: not an enumeration");
    EnumBinder<E>::s_Bind = bind;
    ClassDecl d;
    d.namespaze = namespaze;
    d.name = name;
    d.parent = EnumClass();
    d.kind = kKindEnum;
    d.size = sizeof(E);
    d.align = alignof(E);
    d.bind = &EnumBinder<E>::Bind;
    d.enumBase = ClassOf<std::underlying_type_t<E>>::Get();
    d.toString = &EnumToString;
    d.hash = &EnumHash<E>;
    d.equals = &EnumEquals<E>;
    return DeclareClass(d);
}
} // namespace Internal
} // namespace Oxbind

#define OXBIND_DEFINE_RECORD(Declare, Namespace, Name)                                          \
    ::Oxbind::TypeInfo* Namespace::Name::StaticClass()                                          \
    {                                                                                           \
        static ::Oxbind::TypeInfo* const s_Class = ::Oxbind::Internal::Declare<Namespace::Name>(#Namespace, #Name); \
        return s_Class;                                                                         \
    }

// The records of a script class, in its .cpp file: `OXBIND_DEFINE_CLASS(Game, Ball)`.
// The namespace is written as in C++ (`QuarnEngine::Events`) and recorded as in C#.
#define OXBIND_DEFINE_CLASS(Namespace, Name) OXBIND_DEFINE_RECORD(DeclareClass, Namespace, Name)
#define OXBIND_DEFINE_INTERFACE(Namespace, Name) OXBIND_DEFINE_RECORD(DeclareInterface, Namespace, Name)
#define OXBIND_DEFINE_STRUCT(Namespace, Name) OXBIND_DEFINE_RECORD(DeclareStruct, Namespace, Name)

// `OXBIND_DEFINE_ENUM(QuarnEngine, HideFlags) { c.Value("None", HideFlags::None); ... }`
#define OXBIND_DEFINE_ENUM(Namespace, Name)                                                     \
    static void OxbindBindEnum_##Name(::Oxbind::EnumBuilder<Namespace::Name>& c);              \
    ::Oxbind::TypeInfo* Oxbind::ClassOf<Namespace::Name, void>::Get()                           \
    {                                                                                           \
        static ::Oxbind::TypeInfo* const s_Class =                                              \
            ::Oxbind::Internal::DeclareEnum<Namespace::Name>(#Namespace, #Name, &OxbindBindEnum_##Name); \
        return s_Class;                                                                         \
    }                                                                                           \
    static void OxbindBindEnum_##Name(::Oxbind::EnumBuilder<Namespace::Name>& c)
