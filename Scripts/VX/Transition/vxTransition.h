// vx.vxTransition: something that runs from a start state (percent 0) to an end state (percent 1)
// over transitionDuration, played forward, backward or to a percent, on the framework's pausable
// time. The base owns the play logic; each kind stores and applies time and speed (operations 7 to
// 11) and reacts to play start, play end and initialisation.
#pragma once

#include "Platform/Oxbind/Type.h"
#include "Scripts/QuarnEngine/Events/QuarnAction.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/MonoBehaviour.h"
#include "Scripts/VX/Utilities/vxComponentBuilderUtility.h"

namespace vx
{
using Oxbind::Ref;

class vxTransition : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(vxTransition, QuarnEngine::MonoBehaviour)
public:
    using EndHandler = QuarnEngine::Events::QuarnAction<>;

    float transitionDuration = 1.0F;
    float defaultTransitionSpeed = 1.0F;
    bool playTransitionAtStart = false;
    bool destroyOnEnd = false;

    virtual float get_TransitionTime();
    virtual void set_TransitionTime(float value);
    virtual float get_TransitionSpeed();
    virtual void set_TransitionSpeed(float value);

    float get_TransitionDuration() { return transitionDuration; }
    // Keeps the percent: the time is rescaled to the new duration.
    void set_TransitionDuration(float value);
    // Not clamped; with a duration of 0, 1 while the speed is positive and 0 otherwise.
    float get_TransitionPercent();
    void set_TransitionPercent(float value);
    bool get_IsPlaying() { return m_bPlayingTransition; }

    void PlayTransition(Ref<EndHandler> a_rOnPlayEnd = nullptr);
    void PlayTransition(float a_fSpeed, Ref<EndHandler> a_rOnPlayEnd = nullptr);
    void PlayTransitionInReverse(Ref<EndHandler> a_rOnPlayEnd = nullptr);
    void PlayTransitionFromStart(Ref<EndHandler> a_rOnPlayEnd = nullptr);
    void PlayTransitionTo(float a_fTargetTransitionPercent, Ref<EndHandler> a_rOnPlayEnd = nullptr);
    // Ends the play where it is: OnStopTransition runs, the end handler does not.
    void StopInterpolation();

    // On a new root object named after T's class when there is no live game object.
    template <class T>
    static Ref<T> CreateTransition(Ref<QuarnEngine::GameObject> a_rGameObject)
    {
        if (QuarnEngine::Object::op_Equality(a_rGameObject, nullptr))
            return vxComponentBuilderUtility::BuildComponent<T>();
        return a_rGameObject->AddComponent<T>();
    }

protected:
    virtual void OnPlayTransition() {}
    virtual void OnStopTransition() {}
    virtual float GetTransitionTime() { return 0.0F; }
    virtual void SetTransitionTime(float a_fTime);
    virtual float GetTransitionSpeed() { return 0.0F; }
    virtual void SetTransitionSpeed(float a_fSpeed);
    virtual void UpdateTransitionTime(float a_fDeltaTime);
    virtual void BeforeInitializeTransition() {}
    virtual void OnInitializeTransition() {}
    virtual void Start();
    virtual void Update();

    // The duration as given (the percent is not kept), then the two initialisation hooks.
    void InitializeTransitionBase(float a_fDuration);

private:
    Ref<EndHandler> m_oPlayTransitionEndHandler;
    bool m_bPlayingTransition = false;
    float m_fTransitionPercentTarget = 0.0F;

    void PlayTransition(float a_fTransitionPercentTarget, float a_fSpeed, Ref<EndHandler> a_rOnPlayEnd);
    void UpdateTransition(float a_fDeltaTime);
    void TransitionPlayEnd();
};

// The skeleton of a new kind: time and speed are always 0.
class vxTransitionTemplate : public vxTransition
{
    OXBIND_CLASS(vxTransitionTemplate, vxTransition)
protected:
    float GetTransitionTime() override { return 0.0F; }
    void SetTransitionTime(float) override {}
    float GetTransitionSpeed() override { return 0.0F; }
    void SetTransitionSpeed(float) override {}
    void UpdateTransitionTime(float) override {}
};
} // namespace vx
