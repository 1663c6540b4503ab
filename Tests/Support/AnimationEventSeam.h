#pragma once

// A recording stand-in for the event dispatcher of legacy animation, for the clip and playback-state
// tests: every FireEvent call is kept in order in a process-wide record that tests read and clear.
// Programs that link it get it in place of the engine's dispatcher.

#include <functional>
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

// Runs after each recorded call when set, as an event method would (tests of playback states set
// speeds or times from it).
std::function<void(const FiredAnimationEvent&)>& AnimationEventHandler();
