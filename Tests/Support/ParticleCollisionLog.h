#pragma once
// A receiver class for "OnParticleCollision" and the log of what it heard, for the particle tests
// of both models: who received the message and with which game object as argument, and an action
// a test runs inside the handler (what a script would do there).

#include <functional>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Tests/Support/ProbeComponent.h"
#include "Tests/Support/SceneBuilder.h"

namespace ParticleCollisionLog
{
// The probe id the receivers register under (the catalogue's stub is left out for it).
inline constexpr int kReceiverClass = ClassID_Light;

struct Heard
{
    Quarn::GameObject* receiver;
    Quarn::GameObject* argument;
};

inline std::vector<Heard>& Log()
{
    static std::vector<Heard> log;
    return log;
}

inline std::function<void(Quarn::GameObject&)>& OnHeard()
{
    static std::function<void(Quarn::GameObject&)> action;
    return action;
}

inline void Hear(Object* receiver, int, MessageData& data)
{
    Quarn::GameObject& gameObject = static_cast<Quarn::Component*>(receiver)->GetGameObject();
    Log().push_back({&gameObject, data.GetPointer<Quarn::GameObject>()});
    if (OnHeard())
        OnHeard()(gameObject);
}

inline void InitReceiver()
{
    Quarn::GameObject::RegisterMessageHandler(kReceiverClass, kParticleCollisionEvent, &Hear, ClassID_GameObject);
}

// Before the engine starts: the receiver class, an empty log, no action.
inline void Prepare()
{
    LeaveProbeClass<kReceiverClass>(ClassID_Component, &InitReceiver);
    Log().clear();
    OnHeard() = nullptr;
}

inline void Listen(Quarn::GameObject& gameObject)
{
    ProbeComponentBase& probe = AddComponentOfClass<ProbeComponentBase>(gameObject, kReceiverClass);
    probe.m_SupportedMask = -1;
    gameObject.SetSupportedMessagesDirty();
}
} // namespace ParticleCollisionLog
