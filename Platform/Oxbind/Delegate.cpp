// Delegates: binding a method record to a delegate class (checked against its Invoke), invocation
// lists, and the records of C++ functions that classes do not register.
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "Platform/Oxbind/Internal/Runtime.h"
#include "Platform/Oxbind/NewDelegate.h"
#include "Platform/Oxbind/Reflection.h"

using namespace Oxbind;
using namespace Oxbind::Internal;
using System::Delegate;

namespace
{
// Value classes must match exactly in a signature. Only references can stand in for a base class,
// because there the argument is the object itself and not a pointer to a value.
bool IsValueClass(const TypeInfo* k)
{
    return k->kind == ClassKind::Struct || k->kind == ClassKind::Enum || k->kind == ClassKind::Primitive;
}

::MethodInfo* InvokeRecordOf(TypeInfo* delegateClass)
{
    Initialized(delegateClass);
    // Searches from the class up through its parents, so the nearest instance Invoke wins. Null
    // makes Make refuse the class.
    for (TypeInfo* c = delegateClass; c != nullptr; c = c->parent)
        for (::MethodInfo* m : c->methods)
            if (m->name == "Invoke" && (m->flags & kMethodStatic) == 0)
                return m;
    return nullptr;
}

// A delegate's parameter passes its arguments to the method's: the same type, or for references a
// class the method's parameter accepts.
bool ParameterFits(const OxbindType* delegateParameter, const OxbindType* methodParameter)
{
    if (delegateParameter->byref != methodParameter->byref)
        return false;
    if (delegateParameter->klass == methodParameter->klass)
        return true;
    // Parameters may widen from delegate to method: a delegate passing String fits a method taking
    // Object, but not the reverse. A byref parameter needs the identical class, since the method
    // may also write through it.
    return !IsValueClass(delegateParameter->klass) && !delegateParameter->byref &&
           IsSubclassOf(delegateParameter->klass, methodParameter->klass, true);
}

// The opposite direction from ParameterFits: the method may return something more derived than the
// delegate promises, such as String where Object is expected.
bool ReturnFits(const OxbindType* methodReturn, const OxbindType* delegateReturn)
{
    if (methodReturn->klass == delegateReturn->klass)
        return true;
    return !IsValueClass(methodReturn->klass) && !IsValueClass(delegateReturn->klass) &&
           IsSubclassOf(methodReturn->klass, delegateReturn->klass, true);
}

// Whether the method fits the delegate's Invoke, and whether as an open instance delegate.
bool Fits(const ::MethodInfo* invoke, const ::MethodInfo* method, bool hasTarget, bool& open)
{
    // n counts Invoke's parameters and m the method's. For an instance method of Ball taking a
    // float, Invoke(Ball, float) gives n = 2 and m = 1, so without a target the delegate is open,
    // and the offset of 1 pairs Invoke's float with the method's. Equal counts pass for an
    // instance method even with a null target; InvokeOne then raises the null reference when it is
    // called.
    size_t n = invoke->parameters.size();
    size_t m = method->parameters.size();
    open = false;
    if ((method->flags & kMethodStatic) != 0)
    {
        if (hasTarget || n != m)
            return false;
    }
    else if (n == m + 1 && !hasTarget)
    {
        const OxbindType* first = invoke->parameters[0];
        if (first->byref || IsValueClass(first->klass) || !IsSubclassOf(first->klass, method->klass, true))
            return false;
        open = true;
    }
    else if (n != m)
        return false;
    size_t offset = open ? 1 : 0;
    for (size_t i = 0; i < m; ++i)
        if (!ParameterFits(invoke->parameters[i + offset], method->parameters[i]))
            return false;
    return ReturnFits(method->returnType, invoke->returnType);
}

[[noreturn]] void ThrowCannotBind()
{
    ThrowNew<System::ArgumentException>(String::New("Cannot bind to the target method because its signature or security "
                                                    "transparency is not compatible with that of the delegate type."),
                                        Ref<String>());
}

Delegate* NewDelegateObject(TypeInfo* klass)
{
    // The cast relies on klass being a delegate class: Make checks this first, and Combine passes
    // the class of an existing delegate.
    return static_cast<Delegate*>(RawNew(klass));
}

// The delegates of an invocation list, a single delegate as a list of one.
std::vector<Delegate*> Singles(Delegate* d, Ref<Oxbind::Array<Delegate>> list)
{
    // The pointers are borrowed from d and its list, which the callers hold while they use the
    // result. List members are themselves single delegates, because Combine flattens both sides
    // through this function.
    std::vector<Delegate*> out;
    if (list == nullptr)
        out.push_back(d);
    else
        for (int32_t i = 0; i < list->get_Length(); ++i)
            out.push_back((*list)[i].Get());
    return out;
}

// Guards g_Unlisted, both the lookup and the creation of a missing record. The map is allocated
// and not deleted, so it stays usable while static objects are destroyed.
std::mutex g_UnlistedMutex;
// Records of functions no class registers, by declaring class and function bytes.
std::map<std::pair<TypeInfo*, std::string>, ::MethodInfo*>& g_Unlisted = *new std::map<std::pair<TypeInfo*, std::string>, ::MethodInfo*>();
} // namespace

// Has the signature of a method invoker, so a call made through a record reaches the whole
// invocation list. The cast of self is unchecked: it must be a delegate.
System::Object* Oxbind::Internal::InvokeDelegate(const MethodInfoBase*, System::Object* self, void** params)
{
    return static_cast<Delegate*>(self)->InvokeWithParams(params);
}

::MethodInfo* Oxbind::Internal::MethodRecordOf(TypeInfo* declaringClass, const MethodDecl& d)
{
    if (declaringClass != nullptr)
    {
        Initialized(declaringClass);
        // A registered method is preferred, so a delegate made from a C++ function shares its
        // record with one made by reflection, and Equals, which compares record pointers, finds
        // them equal. Function pointers of different types have no common type to compare in,
        // hence the comparison of their bytes together with the invoker.
        for (TypeInfo* c = declaringClass; c != nullptr; c = c->parent)
            for (::MethodInfo* m : c->methods)
                if (((m->flags & kMethodStatic) != 0) == d.isStatic && m->invoker == d.invoker &&
                    std::memcmp(m->pointer, d.pointer, d.pointerSize) == 0)
                    return m;
    }
    // A function without a declaring class is filed under System.Object.
    TypeInfo* owner = declaringClass != nullptr ? declaringClass : Core().object;
    std::string key(static_cast<const char*>(d.pointer), d.pointerSize);
    // Held until the record is stored, so two threads asking for the same function get the same
    // record.
    std::lock_guard<std::mutex> lock(g_UnlistedMutex);
    ::MethodInfo*& record = g_Unlisted[{owner, key}];
    if (record == nullptr)
    {
        ::MethodInfo* m = new ::MethodInfo();
        m->invoker = d.invoker;
        m->effectInvoker = d.effectInvoker;
        std::memcpy(m->pointer, d.pointer, d.pointerSize);
        m->name = "<function>";
        m->klass = owner;
        m->cppVirtual = d.cppVirtual;
        m->flags = static_cast<uint32_t>(Access::Private) | kMethodHideBySig | (d.isStatic ? kMethodStatic : 0u);
        m->returnGetter = d.returnType;
        m->parameterGetters.assign(d.parameterTypes, d.parameterTypes + d.parameterCount);
        m->returnType = d.returnType();
        for (TypeGetter g : m->parameterGetters)
            m->parameters.push_back(g());
        // Stored last: if building the record throws, the map's entry is still null and the next
        // call builds it again.
        record = m;
    }
    return record;
}

OXBIND_DEFINE_CLASS(System, Delegate)
void Delegate::Bind(ClassBuilder<Delegate>& c)
{
    c.Abstract();
    c.Property("Target", &Delegate::get_Target);
    c.Property("Method", &Delegate::get_Method);
    c.Override("Equals", Overload<bool(Ref<Object>)>(&Delegate::Equals));
    c.Override("GetHashCode", &Delegate::GetHashCode);
    c.Method("GetInvocationList", &Delegate::GetInvocationList);
    c.Method("CreateDelegate", &Delegate::CreateDelegate);
    c.Method("Combine", Overload<Ref<Delegate>(Ref<Delegate>, Ref<Delegate>)>(&Delegate::Combine));
    c.Method("Remove", Overload<Ref<Delegate>(Ref<Delegate>, Ref<Delegate>)>(&Delegate::Remove));
}

OXBIND_DEFINE_CLASS(System, MulticastDelegate)
void System::MulticastDelegate::Bind(ClassBuilder<MulticastDelegate>& c)
{
    c.Abstract();
}

Ref<System::Object> Delegate::get_Target()
{
    return m_Open ? nullptr : m_Target;
}

Ref<System::Reflection::MethodInfo> Delegate::get_Method()
{
    return Ref<Reflection::MethodInfo>::FromObject(MethodObjectOf(m_Method));
}

bool Delegate::Equals(Ref<Object> other)
{
    Ref<Delegate> d = As<Delegate>(other);
    if (d == nullptr || d->GetClass() != GetClass())
        return false;
    // Treating a single delegate as a list of one gives both forms the same comparison. Order
    // counts: for differing a and b, a + b does not equal b + a.
    std::vector<Delegate*> mine = Singles(this, m_InvocationList);
    std::vector<Delegate*> theirs = Singles(d.Get(), d->m_InvocationList);
    if (mine.size() != theirs.size())
        return false;
    for (size_t i = 0; i < mine.size(); ++i)
        if (mine[i]->m_Target != theirs[i]->m_Target || mine[i]->m_Method != theirs[i]->m_Method || mine[i]->m_Open != theirs[i]->m_Open)
            return false;
    return true;
}

int32_t Delegate::GetHashCode()
{
    // Uses only the method and target held directly, which for a list are those of its last
    // member. Equal delegates therefore hash alike, while a + b also shares its hash with b. The
    // target's hash is widened as unsigned so that a negative one does not flood the upper half,
    // which is then folded in.
    uintptr_t h = reinterpret_cast<uintptr_t>(m_Method) >> 3;
    if (m_Target != nullptr)
        h ^= static_cast<uint32_t>(m_Target->GetHashCode());
    return static_cast<int32_t>(h ^ (h >> 32));
}

Ref<Oxbind::Array<Delegate>> Delegate::GetInvocationList()
{
    if (m_InvocationList == nullptr)
        return Oxbind::Array<Delegate>::New({Ref<Delegate>(this)});
    int32_t count = m_InvocationList->get_Length();
    // The caller gets a copy, since writing into the real array would change a delegate that
    // others may share.
    Ref<Oxbind::Array<Delegate>> copy = Oxbind::Array<Delegate>::New(count);
    for (int32_t i = 0; i < count; ++i)
        (*copy)[i] = (*m_InvocationList)[i];
    return copy;
}

bool Delegate::IsStaticOrHasTarget() const
{
    // False for an open delegate and for an instance method bound to null. For a list it answers
    // for the last member.
    return (m_Method->flags & kMethodStatic) != 0 || m_Target != nullptr;
}

Ref<Delegate> Delegate::Make(TypeInfo* delegateClass, Ref<Object> target, ::MethodInfo* method)
{
    // MulticastDelegate itself is refused too; only classes derived from it are delegate types
    // with a signature.
    if (!IsSubclassOf(delegateClass, MulticastDelegate::StaticClass(), false) || delegateClass == MulticastDelegate::StaticClass())
        ThrowNew<ArgumentException>("Type must derive from Delegate.", "type");
    ::MethodInfo* invoke = InvokeRecordOf(delegateClass);
    Initialized(method->klass);
    bool open = false;
    if (invoke == nullptr || !Fits(invoke, method, target != nullptr, open))
        ThrowCannotBind();
    // Fits learns only whether there is a target, not its class, so an object of an unrelated
    // class is stopped here. Static methods with a target have already been refused.
    if (target != nullptr && !IsInstance(target.GetObject(), method->klass))
        ThrowCannotBind();
    Ref<Delegate> d = Ref<Delegate>::FromObject(NewDelegateObject(delegateClass));
    d->m_Target = target;
    d->m_Method = method;
    d->m_Open = open;
    return d;
}

Ref<Delegate> Delegate::CreateDelegate(Ref<Type> type, Ref<Object> firstArgument, Ref<Reflection::MethodInfo> method)
{
    if (type == nullptr)
        ThrowNew<ArgumentNullException>("type");
    if (method == nullptr)
        ThrowNew<ArgumentNullException>("method");
    return Make(type->Class(), firstArgument, method->Record());
}

Ref<Delegate> Delegate::Combine(Ref<Delegate> a, Ref<Delegate> b)
{
    if (a == nullptr)
        return b;
    if (b == nullptr)
        return a;
    if (a->GetClass() != b->GetClass())
        ThrowNew<ArgumentException>(String::New("Delegates must be of the same type."), Ref<String>());
    // Neither a nor b is changed; a new delegate gets a new, flat list. (a + b) + c holds three
    // members, not a list within a list.
    std::vector<Delegate*> list = Singles(a.Get(), a->m_InvocationList);
    std::vector<Delegate*> tail = Singles(b.Get(), b->m_InvocationList);
    list.insert(list.end(), tail.begin(), tail.end());
    Ref<Oxbind::Array<Delegate>> items = Oxbind::Array<Delegate>::New(static_cast<int32_t>(list.size()));
    for (size_t i = 0; i < list.size(); ++i)
        (*items)[static_cast<int32_t>(i)] = Ref<Delegate>(list[i]);
    Ref<Delegate> combined = Ref<Delegate>::FromObject(NewDelegateObject(a->GetClass()));
    // The combined delegate carries its last member's binding, which is what get_Target,
    // get_Method and GetHashCode then report.
    Delegate* last = list.back();
    combined->m_Target = last->m_Target;
    combined->m_Method = last->m_Method;
    combined->m_Open = last->m_Open;
    combined->m_InvocationList = items;
    return combined;
}

Ref<Delegate> Delegate::Remove(Ref<Delegate> source, Ref<Delegate> value)
{
    if (source == nullptr || value == nullptr)
        return source;
    std::vector<Delegate*> list = Singles(source.Get(), source->m_InvocationList);
    std::vector<Delegate*> removed = Singles(value.Get(), value->m_InvocationList);
    // Besides ending early, this keeps the unsigned subtraction below from wrapping around.
    if (removed.size() > list.size())
        return source;
    // Tries start positions from the back, so the last occurrence goes. For [a, b, a, b, c] minus
    // [a, b], start runs 3, then 2, where it matches, leaving [a, b, c]. The members must be
    // adjacent: [a, b, c] minus [a, c] returns source.
    for (size_t start = list.size() - removed.size() + 1; start-- > 0;)
    {
        bool match = true;
        for (size_t i = 0; i < removed.size() && match; ++i)
            match = Ref<Delegate>(list[start + i])->Equals(Ref<Object>(removed[i]));
        if (!match)
            continue;
        list.erase(list.begin() + static_cast<ptrdiff_t>(start), list.begin() + static_cast<ptrdiff_t>(start + removed.size()));
        if (list.empty())
            return nullptr;
        // A lone survivor is returned as itself, not wrapped in a list of one.
        if (list.size() == 1)
            return Ref<Delegate>(list[0]);
        // Starting from null, the first Combine returns the first member unchanged and each later
        // one makes a new delegate.
        Ref<Delegate> rest = nullptr;
        for (Delegate* d : list)
            rest = Combine(rest, Ref<Delegate>(d));
        return rest;
    }
    return source;
}

System::Object* Delegate::InvokeOne(void** params)
{
    const MethodInfoBase* record = InvokePartOf(m_Method);
    Object* self = m_Target.GetObject();
    if (m_Open)
    {
        // For an open delegate the first argument is the instance, passed as the object itself.
        // Advancing params moves only this call's copy of the pointer, so the next member of a
        // list still sees all the arguments.
        self = static_cast<Object*>(params[0]);
        ++params;
    }
    if (self == nullptr && (m_Method->flags & kMethodStatic) == 0)
        ThrowNullReference();
    return record->invoker(record, self, params);
}

System::Object* Delegate::InvokeWithParams(void** params)
{
    if (m_InvocationList == nullptr)
        return InvokeOne(params);
    Object* result = nullptr;
    // A delegate's list is not altered once Combine has set it. A member that adds or removes
    // handlers produces another delegate, so this run still calls the members it started with.
    Ref<Oxbind::Array<Delegate>> list = m_InvocationList;
    // Each result replaces the one before, so only the last member's is returned.
    for (int32_t i = 0, n = list->get_Length(); i < n; ++i)
        result = (*list)[i]->InvokeOne(params);
    return result;
}
