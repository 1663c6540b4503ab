// C# iterators (`IEnumerator Blink() { yield return ...; }`) as C++20 coroutines.
//
// A function returning Ref<IEnumerator> that uses co_yield is an iterator: calling it runs
// nothing, it returns an enumerator object whose MoveNext() runs the body to the next co_yield
// (the yielded value becomes Current) or to its end. The coroutine frame lives in the collected
// heap and is scanned, so locals, parameters and `this` of a suspended iterator stay alive as
// long as the enumerator does.
//
//     Ref<IEnumerator> Ball::Blink(float seconds)              // IEnumerator Blink(float seconds)
//     {                                                        // {
//         for (int i = 0; i < 3; ++i)                          //     for (int i = 0; i < 3; ++i)
//         {                                                    //     {
//             visible = !visible;                              //         visible = !visible;
//             co_yield New<WaitForSeconds>(seconds);           //         yield return new WaitForSeconds(seconds);
//         }                                                    //     }
//         co_yield nullptr;                                    //     yield return null;
//     }                                                        // }
//
// `co_return;` is `yield break;`. Values are boxed (`co_yield 5`). An exception escaping the body
// is rethrown by MoveNext. Dispose() ends a suspended iterator and runs the destructors of its
// locals; an iterator that is simply dropped is collected without running them (as a C#
// iterator's finally blocks do not run unless it is disposed).
#pragma once

#include <coroutine>
#include <exception>
#include <type_traits>

#include "Platform/Oxbind/Collections.h"

namespace Oxbind
{
namespace Internal
{
void* AllocateCoroutineFrame(size_t size);
}

// The enumerator object of an iterator coroutine.
class CoroutineIterator final : public System::Object, public System::Collections::IEnumerator, public System::IDisposable
{
    OXBIND_CLASS(CoroutineIterator, Object)
public:
    bool MoveNext() override;
    Ref<System::Object> get_Current() override { return m_Current; }
    // Iterators cannot restart: System.NotSupportedException.
    void Reset() override;
    void Dispose() override;

    struct Promise;
    void SetFrame(std::coroutine_handle<Promise> frame) { m_Frame = frame.address(); }
    void* GetFrame() const { return m_Frame; }
    // MoveNext without the virtual call, for the engine's step of a coroutine.
    bool Advance();
    // Advance split at the outcome of almost every step, a yield of null with nothing thrown: true
    // then (Current is null). Otherwise false, and Settle gives Advance's answer.
    bool AdvanceToNull();
    // The rest of Advance once the frame has been resumed (false where the body had already ended).
    bool Settle();
    // Current without a reference copy.
    System::Object* CurrentObject() const { return m_Current.GetObject(); }

private:
    Ref<System::Object> m_Current;
    void* m_Frame = nullptr; // the coroutine frame; null once the iterator ended
};

struct CoroutineIterator::Promise
{
    Ref<System::Object> current;
    std::exception_ptr error;

    // Frames live in the collected heap and are scanned; the collector frees them.
    static void* operator new(size_t size) { return Internal::AllocateCoroutineFrame(size); }
    static void operator delete(void*, size_t) noexcept {}

    Ref<IEnumerator> get_return_object();
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    template <class T>
    std::suspend_always yield_value(T&& value)
    {
        current = ToObject(std::forward<T>(value));
        return {};
    }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }
};

// Inline: the engine's step of a coroutine takes it without a call of its own (IteratorStep.h).
inline bool CoroutineIterator::AdvanceToNull()
{
    if (m_Frame == nullptr)
        return false;
    std::coroutine_handle<Promise> frame = std::coroutine_handle<Promise>::from_address(m_Frame);
    frame.resume();
    Promise& promise = frame.promise();
    if (promise.current != nullptr || promise.error || frame.done())
        return false;
    // What Settle does for this outcome: its other store would put null where null already is.
    m_Current = nullptr;
    return true;
}

namespace Internal
{
// Parameters are copied into the frame; a reference parameter would dangle once the caller
// returns (C# forbids ref parameters on iterators). References to script objects (the receiver of
// a member function among them) are fine: the object lives in the collected heap.
template <class A>
inline constexpr bool kIteratorParameterIsSafe =
    !std::is_lvalue_reference_v<A> || std::is_base_of_v<System::Object, std::remove_cvref_t<A>>;
} // namespace Internal
} // namespace Oxbind

template <class... Args>
struct std::coroutine_traits<Oxbind::Ref<System::Collections::IEnumerator>, Args...>
{
    static_assert((Oxbind::Internal::kIteratorParameterIsSafe<Args> && ...),
                  "iterator parameters are copied into the coroutine frame: take them by value, not by reference");
    using promise_type = Oxbind::CoroutineIterator::Promise;
};
