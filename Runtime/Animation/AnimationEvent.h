#pragma once
// A script event on a clip's timeline: at `time` (clip seconds) the method `functionName` of the
// scripts on the receiving game object is called with one of the parameters.

#include <string>

#include "Runtime/BaseClasses/PPtr.h"

class AnimationState;
namespace Quarn { class Component; }

struct AnimationEvent
{
    float time = 0.0f;
    std::string functionName;
    std::string stringParameter; // stored as "data"
    PPtr<Object> objectReferenceParameter;
    float floatParameter = 0.0f;
    int intParameter = 0;
    int messageOptions = 0;
    // The legacy state that fires the event, only while it is being dispatched; not stored.
    AnimationState* stateSender = nullptr;

    static const char* GetTypeString() { return "AnimationEvent"; }
    static constexpr bool kMightContainPPtr = true;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(time, "time");
        transfer.Transfer(functionName, "functionName");
        transfer.Transfer(stringParameter, "data");
        transfer.Transfer(objectReferenceParameter, "objectReferenceParameter");
        transfer.Transfer(floatParameter, "floatParameter");
        transfer.Transfer(intParameter, "intParameter");
        transfer.Transfer(messageOptions, "messageOptions");
    }
};

// Calls the event's method on every script of the component's game object that has it, in
// component order; state is the legacy state that fires it, or null. False (and nothing called)
// when the game object is inactive.
bool FireEvent(AnimationEvent& event, AnimationState* state, Quarn::Component& component);
