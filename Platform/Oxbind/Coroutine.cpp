// Iterator coroutines: the enumerator object and the frames in the collected heap.
#include "Platform/Oxbind/Coroutine.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Internal/Runtime.h"
#include "Platform/Oxbind/OxbindApi.h"

using namespace Oxbind;

namespace
{
using Frame = std::coroutine_handle<CoroutineIterator::Promise>;
}

void* Oxbind::Internal::AllocateCoroutineFrame(size_t size)
{
    return AllocateBuffer(size, false);
}

Ref<IEnumerator> CoroutineIterator::Promise::get_return_object()
{
    // Runs before any of the body does, while the frame is being set up. The iterator stores the
    // frame's address in the collected heap, and that pointer keeps the suspended frame alive.
    Ref<CoroutineIterator> iterator = New<CoroutineIterator>();
    iterator->SetFrame(Frame::from_promise(*this));
    return iterator;
}

OXBIND_DEFINE_CLASS(Oxbind, CoroutineIterator)

void CoroutineIterator::Bind(ClassBuilder<CoroutineIterator>& c)
{
    c.Sealed();
    c.Implements<IEnumerator>();
    c.Implements<IDisposable>();
    c.Field("m_Current", &CoroutineIterator::m_Current, Access::Private);
    c.Field("m_Frame", &CoroutineIterator::m_Frame, Access::Private);
    c.Method("MoveNext", &CoroutineIterator::MoveNext);
    c.Method("get_Current", &CoroutineIterator::get_Current);
    c.Method("Reset", &CoroutineIterator::Reset);
    c.Method("Dispose", &CoroutineIterator::Dispose);
}

bool CoroutineIterator::Advance()
{
    if (m_Frame == nullptr)
        return false;
    // Runs the body up to its next co_yield, its end or an escaping exception. The exception does
    // not come out of resume(): the promise stores it, and Settle rethrows it.
    Frame::from_address(m_Frame).resume();
    return Settle();
}

bool CoroutineIterator::Settle()
{
    // The body cannot change its own frame while it runs.
    if (m_Frame == nullptr)
        return false;
    Frame frame = Frame::from_address(m_Frame);
    Promise& promise = frame.promise();
    m_Current = promise.current;
    // Emptying the promise makes Current null after a step that ends without a yield, and the
    // frame no longer holds on to the old value.
    promise.current = nullptr;
    if (promise.error || frame.done())
    {
        // The error is moved out first because destroy() ends the promise that holds it. m_Frame
        // is cleared before that too, so a destructor that calls back into the iterator finds it
        // ended.
        std::exception_ptr error = std::move(promise.error);
        m_Frame = nullptr;
        frame.destroy(); // runs the destructors of the parameters; the collector takes the memory
        if (error)
            std::rethrow_exception(error);
        return false;
    }
    return true;
}

bool CoroutineIterator::MoveNext()
{
    return Advance();
}

void CoroutineIterator::Reset()
{
    Internal::ThrowException(System::NotSupportedException::StaticClass(), nullptr);
}

void CoroutineIterator::Dispose()
{
    if (m_Frame == nullptr)
        return;
    Frame frame = Frame::from_address(m_Frame);
    // Cleared before the destructors run, so a nested or repeated Dispose does nothing and
    // MoveNext returns false.
    m_Frame = nullptr;
    frame.destroy();
}

bool oxbind_object_is_iterator(OxbindObject* object)
{
    return object != nullptr && Internal::IsInstance(static_cast<System::Object*>(object), ClassOf<CoroutineIterator>::Get());
}

[[gnu::flatten]] bool oxbind_iterator_finish_move_next(OxbindObject* iterator, OxbindObject** current, OxbindException** exception)
{
    *exception = nullptr;
    CoroutineIterator* enumerator = static_cast<CoroutineIterator*>(static_cast<System::Object*>(iterator));
    try
    {
        // The caller has already resumed the frame, so only Settle is left; MoveNext would run the
        // body one step further. Exceptions are handed over through the out parameter and do not
        // leave this function.
        const bool moved = enumerator->Settle();
        *current = enumerator->CurrentObject();
        return moved;
    }
    catch (...)
    {
        *current = nullptr;
        *exception = Internal::TranslateCurrentException();
        return false;
    }
}

void* oxbind_iterator_frame(OxbindObject* iterator)
{
    // The cast is unchecked, so the object has to be a CoroutineIterator. The result is null once
    // the iterator has ended.
    return static_cast<CoroutineIterator*>(static_cast<System::Object*>(iterator))->GetFrame();
}
