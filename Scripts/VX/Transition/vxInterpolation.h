// vx.vxInterpolator and vx.vxFloatInterpolator: a percent mapped through an easing curve to a value,
// with a callback on each change of the value; vx.vxInterpolation<T>: the transition whose time is
// its interpolator's percent; vx.vxFloatInterpolation: the one-float kind the alpha and volume
// transitions build on.
#pragma once

#include "Platform/Oxbind/NewDelegate.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/VX/Transition/vxInterpolate.h"
#include "Scripts/VX/Transition/vxTransition.h"

namespace vx
{
// Keeps a transition's position as a percent in an interpolator instead of as a time. Setting or
// advancing the transition's time becomes a division by its duration, and the resulting percent
// goes to the interpolator, which clamps it, recomputes its value and fires its callback. The
// transition hooks that callback once, on its first initialisation, so control returns to its
// virtual OnInterpolatedValueChange. For floats that step reads the value and passes it to an
// overload that concrete kinds override.
class vxInterpolator : public System::Object
{
    OXBIND_CLASS(vxInterpolator, System::Object)
public:
    using Callback = QuarnEngine::Events::QuarnAction<>;

    // Null until someone listens. A vxInterpolation adds itself here only once, so further
    // listeners have to be combined with the present delegate; a plain assignment would cut the
    // transition off from its own interpolator.
    Ref<Callback> onInterpolatedValueChange;
    // Assigning this computes nothing by itself; the new curve shows at the next change of percent
    // or the next initialisation.
    vxInterpolate::EaseType interpolationType = vxInterpolate::EaseType::Linear;

    float get_InterpolationPercent() { return m_fCurrentPercent; }
    // Clamped to 0..1; the same percent changes and notifies nothing.
    void set_InterpolationPercent(float value);
    // Always notifies, changed or not.
    void InitializeInterpolation(float a_fStartPercent, vxInterpolate::EaseType a_eInterpolationType = vxInterpolate::EaseType::Linear);

protected:
    // The base has no value to compare, so it reports a change for each new percent.
    virtual bool UpdateInterpolatedValue() { return true; }
    // Both functions that write it here clamp to 0..1, and subclasses should keep that range
    // because the curves are evaluated with a duration of 1.
    float m_fCurrentPercent = 0.0F;

private:
    void InitializeInterpolatedValue();
    void OnInterpolatedValueChange();
};

class vxFloatInterpolator : public vxInterpolator
{
    OXBIND_CLASS(vxFloatInterpolator, vxInterpolator)
public:
    // Like the curve, the range is only read when the value is computed, so a change here leaves
    // the current value as it was until then.
    float from = 0.0F;
    float to = 1.0F;

    // Returns the cached result of the last update. Before the first one it is 0, whatever from
    // holds.
    float get_InterpolatedValue() { return m_fCurrentInterpolatedValue; }
    // Declaring this name hides the base's two-argument version, which the using declaration
    // brings back; vxFloatInterpolation::InitializeTransition calls that one.
    void InitializeInterpolation(float a_fStartPercent, float a_fFrom, float a_fTo,
                                 vxInterpolate::EaseType a_eInterpolationType = vxInterpolate::EaseType::Linear);
    using vxInterpolator::InitializeInterpolation;

protected:
    bool UpdateInterpolatedValue() override;

private:
    float m_fCurrentInterpolatedValue = 0.0F;
    float ComputeInterpolatedValue();
};

// A bare subclass to start from: with no value of its own, it notifies on each change of percent.
class vxInterpolatorTemplate : public vxInterpolator
{
    OXBIND_CLASS(vxInterpolatorTemplate, vxInterpolator)
protected:
    bool UpdateInterpolatedValue() override { return true; }
};

// An ordinary function outside the template, so that each instantiation refers to the same generic
// definition.
Oxbind::TypeInfo* vxInterpolationDefinition();

// T has to offer the percent accessors and callback field of vxInterpolator, and Oxbind::New has
// to be able to create it without arguments.
template <class T>
class vxInterpolation : public vxTransition
{
public:
    using Super = vxTransition;
    using Super::Super;
    // Each T gets its own static, and so its own class object, made on first use with T as the
    // type argument.
    static Oxbind::TypeInfo* StaticClass()
    {
        static Oxbind::TypeInfo* const s_Class =
            Oxbind::Internal::DeclareGenericTemplate<vxInterpolation>(vxInterpolationDefinition(), {Oxbind::ClassOf<T>::Get()});
        return s_Class;
    }
    static void Bind(Oxbind::ClassBuilder<vxInterpolation>& c);
    static constexpr bool OxbindDeclaresFinalize() { return false; }

    // Used without a null test throughout, so it has to stay set. An object put here after the
    // first initialisation would lack the callback.
    Ref<T> interpolation = Oxbind::New<T>();

protected:
    // Derived on each call and not stored: percent 0.25 of a duration of 4 is 1. With a duration
    // of 0 the result is 0 at either end.
    float GetTransitionTime() override { return interpolation->get_InterpolationPercent() * transitionDuration; }
    void SetTransitionTime(float a_fTime) override { SetInterpolationTime(a_fTime); }
    float GetTransitionSpeed() override { return m_fPlaySpeed; }
    void SetTransitionSpeed(float a_fSpeed) override { m_fPlaySpeed = a_fSpeed; }
    void UpdateTransitionTime(float a_fDeltaTime) override { UpdateInterpolationTime(a_fDeltaTime); }
    void OnInitializeTransition() override
    {
        // Without this guard, each further initialisation would add another entry to the delegate,
        // and one change would be announced several times.
        if (!m_bFirstInitialisation)
            return;
        m_bFirstInitialisation = false;
        // A virtual member: the delegate reaches the most derived kind's version.
        interpolation->onInterpolatedValueChange = Oxbind::Cast<vxInterpolator::Callback>(System::Delegate::Combine(
            interpolation->onInterpolatedValueChange,
            Oxbind::NewDelegate<vxInterpolator::Callback>(this, &vxInterpolation::OnInterpolatedValueChange)));
    }
    virtual void OnInterpolatedValueChange() {}

private:
    // Besides being stored for the accessors, its sign picks the end to jump to when both the
    // duration and the time step are 0.
    float m_fPlaySpeed = 1.0F;
    bool m_bFirstInitialisation = true;

    void SetInterpolationTime(float a_fTime)
    {
        // With a duration of 4, time 1 gives 0.25, and time 6 gives 1.5, which the setter clamps
        // to 1. A duration of 0 cannot be divided by, so the sign of the time picks the end; a
        // time of exactly 0 fits both ends and leaves the percent alone.
        if (transitionDuration != 0.0F)
            interpolation->set_InterpolationPercent(a_fTime / transitionDuration);
        else if (a_fTime > 0.0F)
            interpolation->set_InterpolationPercent(1.0F);
        else if (a_fTime < 0.0F)
            interpolation->set_InterpolationPercent(0.0F);
    }
    void UpdateInterpolationTime(float a_fDeltaTime)
    {
        // Advances relative to the current percent: at 0.5 with a duration of 2, a step of 0.1
        // leads to 0.55, and a negative step runs back. With no duration the step's sign selects
        // the end, or the play speed's sign if the step is 0; when both are 0 nothing moves.
        if (transitionDuration != 0.0F)
            interpolation->set_InterpolationPercent(interpolation->get_InterpolationPercent() + a_fDeltaTime / transitionDuration);
        else if (a_fDeltaTime > 0.0F || (a_fDeltaTime == 0.0F && m_fPlaySpeed > 0.0F))
            interpolation->set_InterpolationPercent(1.0F);
        else if (a_fDeltaTime < 0.0F || (a_fDeltaTime == 0.0F && m_fPlaySpeed < 0.0F))
            interpolation->set_InterpolationPercent(0.0F);
    }
};

template <class T>
void vxInterpolation<T>::Bind(Oxbind::ClassBuilder<vxInterpolation>& c)
{
    // The template keyword is required because the type of c depends on T.
    c.template Attribute<QuarnEngine::AddComponentMenu>(System::String::New("VX/Transition/BaseTransition/vxInterpolation"));
    c.Field("interpolation", &vxInterpolation::interpolation);
    c.Field("m_fPlaySpeed", &vxInterpolation::m_fPlaySpeed, Oxbind::Access::Private).NotSerialized();
    // Must not be restored from stored data: the callback is not serialized either, so a restored
    // false would leave the interpolator without its listener.
    c.Field("m_bFirstInitialisation", &vxInterpolation::m_bFirstInitialisation, Oxbind::Access::Private).NotSerialized();
    c.Override("GetTransitionTime", &vxInterpolation::GetTransitionTime, Oxbind::Access::Protected);
    c.Override("SetTransitionTime", &vxInterpolation::SetTransitionTime, Oxbind::Access::Protected);
    c.Override("GetTransitionSpeed", &vxInterpolation::GetTransitionSpeed, Oxbind::Access::Protected);
    c.Override("SetTransitionSpeed", &vxInterpolation::SetTransitionSpeed, Oxbind::Access::Protected);
    c.Override("UpdateTransitionTime", &vxInterpolation::UpdateTransitionTime, Oxbind::Access::Protected);
    c.Override("OnInitializeTransition", &vxInterpolation::OnInitializeTransition, Oxbind::Access::Protected);
    c.Virtual("OnInterpolatedValueChange", &vxInterpolation::OnInterpolatedValueChange, Oxbind::Access::Protected);
    c.Method("SetInterpolationTime", &vxInterpolation::SetInterpolationTime, Oxbind::Access::Private);
    c.Method("UpdateInterpolationTime", &vxInterpolation::UpdateInterpolationTime, Oxbind::Access::Private);
}

// Narrows the argument-free notification to one that carries the float, so concrete kinds override
// only the float overload and need not touch the interpolator.
class vxFloatInterpolation : public vxInterpolation<vxFloatInterpolator>
{
    OXBIND_CLASS(vxFloatInterpolation, vxInterpolation<vxFloatInterpolator>)
public:
    // The start value is always announced once, to the kind's OnInterpolatedValueChange(float).
    void InitializeTransition(float a_fStartPercent, float a_fFrom, float a_fTo, float a_fDuration,
                              vxInterpolate::EaseType a_eInterpolationType = vxInterpolate::EaseType::Linear);

protected:
    void OnInterpolatedValueChange() override;
    virtual void OnInterpolatedValueChange(float) {}
};

// A skeleton with empty overrides to fill in. Overriding the float overload hides the one without
// arguments, hence the using declaration.
class vxFloatInterpolationTemplate : public vxFloatInterpolation
{
    OXBIND_CLASS(vxFloatInterpolationTemplate, vxFloatInterpolation)
protected:
    void BeforeInitializeTransition() override {}
    void OnInterpolatedValueChange(float) override {}
    using vxFloatInterpolation::OnInterpolatedValueChange;
};
} // namespace vx
