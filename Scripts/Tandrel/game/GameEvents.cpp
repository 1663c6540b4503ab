/*
 * Raises events one callback at a time instead of invoking the whole delegate, so that a script
 * exception ends only the listener that threw it. The Raise overloads differ in their arguments
 * and share RaiseEach, which passes failures to LogListenerFailure; Game::StartLevel uses the same
 * logger for its hooks.
 */
#include "Scripts/Tandrel/game/GameEvents.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Exception.h"
#include "Scripts/QuarnEngine/Debug.h"
#include "Scripts/QuarnEngine/Object.h"
#include "Scripts/Tandrel/game/Tutorial.h"

using Oxbind::ClassBuilder;

namespace Tandrel
{
namespace
{
template <class D, class... A>
void RaiseEach(Ref<D> event, A... args)
{
    if (event == nullptr)
        return;
    // The list is a copy: a listener that subscribes or unsubscribes changes the next raise only.
    Ref<Oxbind::Array<System::Delegate>> listeners = event->GetInvocationList();
    for (int32_t i = 0; i < listeners->get_Length(); ++i)
    {
        Ref<System::Delegate> listener = (*listeners)[i];
        try
        {
            // The invocation list hands out plain Delegates; the cast back to D is needed to reach
            // the typed Invoke.
            Oxbind::Cast<D>(listener)->Invoke(args...);
        }
        catch (const Oxbind::ScriptException& failure)
        {
            LogListenerFailure(failure.Object(), listener->get_Target());
        }
    }
}
} // namespace

void Raise(Ref<GameEvent> event)
{
    RaiseEach(event);
}

void Raise(Ref<BallBounceEvent> event, int32_t bounceCount, int32_t bounceBackCount, bool bottomBar)
{
    RaiseEach(event, bounceCount, bounceBackCount, bottomBar);
}

void Raise(Ref<TutorialStateEvent> event, EState state)
{
    RaiseEach(event, state);
}

void LogListenerFailure(Ref<System::Exception> exception, Ref<System::Object> listener)
{
    // As gives null for a target that is not an engine object, so the exception is still logged,
    // but without a component to point at.
    QuarnEngine::Debug::LogException(exception, Oxbind::As<QuarnEngine::Object>(listener));
}
} // namespace Tandrel

OXBIND_DEFINE_CLASS(Tandrel, GameEvent)
void Tandrel::GameEvent::Bind(ClassBuilder<GameEvent>& c)
{
    c.Sealed();
    c.DelegateInvoke<void>();
}

OXBIND_DEFINE_CLASS(Tandrel, BallBounceEvent)
void Tandrel::BallBounceEvent::Bind(ClassBuilder<BallBounceEvent>& c)
{
    c.Sealed();
    // The types repeat the parameters of BallBounceEvent::Invoke in the same order; the two have
    // to change together.
    c.DelegateInvoke<void, int32_t, int32_t, bool>();
}
