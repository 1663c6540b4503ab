/*
 * Records each event call in order, then hands the new entry to the handler if one is set. Record
 * and handler are function statics, so they last from test to test until changed.
 */
#include "Tests/Support/AnimationEventSeam.h"

#include "Runtime/Animation/AnimationEvent.h"

std::vector<FiredAnimationEvent>& FiredAnimationEvents()
{
    static std::vector<FiredAnimationEvent> fired;
    return fired;
}

bool FireEvent(AnimationEvent& event, AnimationState* state, Quarn::Component& component)
{
    FiredAnimationEvents().push_back(FiredAnimationEvent{&event, state, &component});
    if (AnimationEventHandler())
        AnimationEventHandler()(FiredAnimationEvents().back());
    return true;
}

std::function<void(const FiredAnimationEvent&)>& AnimationEventHandler()
{
    static std::function<void(const FiredAnimationEvent&)> handler;
    return handler;
}
