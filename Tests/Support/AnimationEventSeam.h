#pragma once

// A recording stand-in for the event dispatcher of legacy animation until issue 99 brings it: every
// FireEvent call is kept in order in a process-wide record that tests read and clear.

#include <vector>

class AnimationState;
struct AnimationEvent;
namespace Quarn { class Component; }

struct FiredAnimationEvent
{
    AnimationEvent* event;
    AnimationState* state;
    Quarn::Component* component;
};

std::vector<FiredAnimationEvent>& FiredAnimationEvents();
