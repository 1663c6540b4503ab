// The game's events: lists of callbacks, each bound to a component and one of its methods.
// Subscribing appends (Delegate::Combine), unsubscribing removes the last match (Delegate::Remove);
// an event without entries is not raised.
#pragma once

#include <cstdint>

#include "Platform/Oxbind/Delegate.h"

namespace System
{
class Exception;
}

namespace Tandrel
{
using Oxbind::Ref;
enum class EState : int32_t;
class TutorialStateEvent;

// delegate void GameEvent(); the events without arguments.
class GameEvent final : public System::MulticastDelegate
{
    OXBIND_CLASS(GameEvent, System::MulticastDelegate)
public:
    void Invoke() { InvokeTyped<void>(); }
};

// delegate void BallBounceEvent(int bounceCount, int bounceBackCount, bool bottomBar);
class BallBounceEvent final : public System::MulticastDelegate
{
    OXBIND_CLASS(BallBounceEvent, System::MulticastDelegate)
public:
    void Invoke(int32_t bounceCount, int32_t bounceBackCount, bool bottomBar) { InvokeTyped<void>(bounceCount, bounceBackCount, bottomBar); }
};

// Calls every entry in subscription order. A throwing listener is logged as a failing script message
// is, against its component, and the rest still run: one broken listener must not keep the others
// (the restart among them) from hearing the event.
void Raise(Ref<GameEvent> event);
void Raise(Ref<BallBounceEvent> event, int32_t bounceCount, int32_t bounceBackCount, bool bottomBar);
void Raise(Ref<TutorialStateEvent> event, EState state);

// event += handler; event -= handler (the last match).
template <class D>
void Subscribe(Ref<D>& event, Ref<D> handler)
{
    event = System::Delegate::Combine(event, handler);
}
template <class D>
void Unsubscribe(Ref<D>& event, Ref<D> handler)
{
    event = System::Delegate::Remove(event, handler);
}

// Logs an exception thrown inside a game callback the way the engine logs a failing message.
void LogListenerFailure(Ref<System::Exception> exception, Ref<System::Object> listener);
} // namespace Tandrel
