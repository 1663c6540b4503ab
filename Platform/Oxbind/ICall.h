// Internal calls as script code calls them: one slot per internal-call name, resolved on first
// use (by the full name, then by the part before "("), called directly afterwards. A name that
// resolves to nothing stops the program with an error that names it.
//
//     static Oxbind::ICall<bool(System::Object*, System::Object*)> s_CompareBaseObjectsInternal(
//         "QuarnEngine.Object::CompareBaseObjectsInternal(QuarnEngine.Object,QuarnEngine.Object)");
//     ...
//     return s_CompareBaseObjectsInternal(lhs.GetObject(), rhs.GetObject());
//
// Every member that calls the same name shares its slot (define the slot once per name).
#pragma once

#include <atomic>
#include <type_traits>

// A slot calls its native function through the signature script code declares, which is not the
// native function's own type (a wrapper of an object pointer where the script side passes the
// pointer, int where it passes an enumeration): the words passed are the same on this ABI. clang's
// function-type check (UBSan's "function") would report every such call, so CallInternal, the one
// place that makes it, is exempt; calls through other function pointers are still checked.
#if defined(__clang__)
#define OXBIND_ICALL_PUN __attribute__((no_sanitize("function")))
#else
#define OXBIND_ICALL_PUN
#endif

namespace Oxbind
{
namespace Internal
{
const void* ResolveInternalCall(const char* fullName);
}

// Calls a native function of the internal-call table through the script side's signature, as a
// slot does: also for code that stands in for a binding and passes the call on to it.
template <class R, class... A>
OXBIND_ICALL_PUN inline R CallInternal(R (*function)(A...), std::type_identity_t<A>... args)
{
    return function(args...);
}

template <class Signature>
class ICall;

template <class R, class... A>
class ICall<R(A...)>
{
public:
    using Function = R (*)(A...);
    constexpr explicit ICall(const char* fullName) : m_Name(fullName) {}

    R operator()(A... args)
    {
        const Function f = m_Function.load(std::memory_order_relaxed);
        if (f == nullptr) [[unlikely]]
            return ResolveAndCall(args...);
        return CallInternal(f, args...);
    }

    Function Get()
    {
        const Function f = m_Function.load(std::memory_order_relaxed);
        return f != nullptr ? f : Resolve();
    }
    const char* Name() const { return m_Name; }

private:
    // Out of the call sites' way: a call site keeps only the load, the test and the jump.
    [[gnu::noinline, gnu::cold]] Function Resolve()
    {
        // Two threads may resolve at once; both store the same function.
        const Function f = reinterpret_cast<Function>(const_cast<void*>(Internal::ResolveInternalCall(m_Name)));
        m_Function.store(f, std::memory_order_relaxed);
        return f;
    }
    [[gnu::noinline, gnu::cold]] R ResolveAndCall(A... args) { return CallInternal(Resolve(), args...); }

    const char* m_Name;
    std::atomic<Function> m_Function{nullptr};
};
} // namespace Oxbind
