/*
 * Moves a clamped percent through an easing curve, reports the resulting value, and describes the
 * classes to the binding layer. A new percent is stored first, then the virtual
 * UpdateInterpolatedValue recomputes from it and answers whether listeners should hear of it. In a
 * float transition the listener is the transition itself, which reads the value back from its
 * interpolator and hands it to its own float overload. Initialisation takes a separate path that
 * notifies regardless of that answer. The Bind functions repeat names, access and virtual or
 * override roles, so they have to change along with the class declarations.
 */
#include "Scripts/VX/Transition/vxInterpolation.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/Attributes.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Overload;
using namespace Oxbind::Literals;

namespace vx
{
void vxInterpolator::set_InterpolationPercent(float value)
{
    const float v = value < 0.0F ? 0.0F : (value > 1.0F ? 1.0F : value);
    // Compared after clamping, so a transition that keeps pushing past its end stays silent: at 1,
    // a request for 1.3 becomes 1 and returns here.
    if (v == m_fCurrentPercent)
        return;
    m_fCurrentPercent = v;
    // The percent can move while the value does not, as when a curve gives the same result for two
    // percents, so the override's answer decides and not the percent.
    if (UpdateInterpolatedValue())
        OnInterpolatedValueChange();
}

// Writes the percent directly instead of using the setter, which would return early when the start
// equals the stored percent, as with a start of 0 on a new object. Curve and percent are both set
// before the value is computed, because the computation reads them.
void vxInterpolator::InitializeInterpolation(float a_fStartPercent, vxInterpolate::EaseType a_eInterpolationType)
{
    interpolationType = a_eInterpolationType;
    m_fCurrentPercent = a_fStartPercent < 0.0F ? 0.0F : (a_fStartPercent > 1.0F ? 1.0F : a_fStartPercent);
    InitializeInterpolatedValue();
}

void vxInterpolator::InitializeInterpolatedValue()
{
    // The answer is dropped on purpose: a new float interpolator whose first value is 0 matches
    // its initial cache and answers false, yet listeners still need the starting value.
    UpdateInterpolatedValue();
    OnInterpolatedValueChange();
}

void vxInterpolator::OnInterpolatedValueChange()
{
    // The field is read once into a local, so the null test and the call use the same delegate
    // even if a listener replaces the field. With no listener, nothing happens.
    if (Ref<Callback> callbacks = onInterpolatedValueChange)
        callbacks->Invoke();
}

void vxFloatInterpolator::InitializeInterpolation(float a_fStartPercent, float a_fFrom, float a_fTo,
                                                  vxInterpolate::EaseType a_eInterpolationType)
{
    // The range has to be in place before the base call, which computes and announces the first
    // value from it.
    from = a_fFrom;
    to = a_fTo;
    vxInterpolator::InitializeInterpolation(a_fStartPercent, a_eInterpolationType);
}

float vxFloatInterpolator::ComputeInterpolatedValue()
{
    // The plain function Ease(type) binds: the same curve without a delegate per frame.
    return vxInterpolate::EaseFunctionOf(interpolationType)(from, to - from, m_fCurrentPercent, 1.0F);
}

bool vxFloatInterpolator::UpdateInterpolatedValue()
{
    const float v = ComputeInterpolatedValue();
    if (v == m_fCurrentInterpolatedValue)
        return false;
    // Stored before the answer goes back, since listeners fetch the value through
    // get_InterpolatedValue.
    m_fCurrentInterpolatedValue = v;
    return true;
}

// The function-local static makes the declaration run once, on first use, and later calls return
// the same object. The suffix in the name marks one type parameter.
Oxbind::TypeInfo* vxInterpolationDefinition()
{
    static Oxbind::TypeInfo* const s_Class =
        Oxbind::Internal::DeclareGenericDefinition("vx", "vxInterpolation`1", 1, vxTransition::StaticClass());
    return s_Class;
}

void vxFloatInterpolation::InitializeTransition(float a_fStartPercent, float a_fFrom, float a_fTo, float a_fDuration,
                                                vxInterpolate::EaseType a_eInterpolationType)
{
    // Has to come first: the announcement at the end reaches this object only through the callback
    // that OnInitializeTransition attaches.
    InitializeTransitionBase(a_fDuration);
    interpolation->from = a_fFrom;
    interpolation->to = a_fTo;
    interpolation->InitializeInterpolation(a_fStartPercent, a_eInterpolationType);
}

void vxFloatInterpolation::OnInterpolatedValueChange()
{
    // The callback carries no argument, so the value is read from the interpolator, which has
    // already stored it.
    OnInterpolatedValueChange(interpolation->get_InterpolatedValue());
}
} // namespace vx

OXBIND_DEFINE_CLASS(vx, vxInterpolator)
void vx::vxInterpolator::Bind(ClassBuilder<vxInterpolator>& c)
{
    // The listener and the percent are run-time state and are marked NotSerialized; the curve is a
    // setting and is not.
    c.Field("onInterpolatedValueChange", &vxInterpolator::onInterpolatedValueChange).NotSerialized();
    c.Field("interpolationType", &vxInterpolator::interpolationType);
    c.Field("m_fCurrentPercent", &vxInterpolator::m_fCurrentPercent, Access::Private).NotSerialized();
    // Subclasses bind their overrides under this same name string, so a rename has to reach them
    // too.
    c.Virtual("UpdateInterpolatedValue", &vxInterpolator::UpdateInterpolatedValue, Access::Protected);
    c.Property("InterpolationPercent", &vxInterpolator::get_InterpolationPercent, &vxInterpolator::set_InterpolationPercent);
    c.Method("InitializeInterpolation", Overload<void(float, vxInterpolate::EaseType)>(&vxInterpolator::InitializeInterpolation));
    c.Method("InitializeInterpolatedValue", &vxInterpolator::InitializeInterpolatedValue, Access::Private);
    c.Method("OnInterpolatedValueChange", &vxInterpolator::OnInterpolatedValueChange, Access::Private);
}

OXBIND_DEFINE_CLASS(vx, vxFloatInterpolator)
void vx::vxFloatInterpolator::Bind(ClassBuilder<vxFloatInterpolator>& c)
{
    c.Field("from", &vxFloatInterpolator::from);
    c.Field("to", &vxFloatInterpolator::to);
    c.Field("m_fCurrentInterpolatedValue", &vxFloatInterpolator::m_fCurrentInterpolatedValue, Access::Private).NotSerialized();
    c.Override("UpdateInterpolatedValue", &vxFloatInterpolator::UpdateInterpolatedValue, Access::Protected);
    c.Property("InterpolatedValue", &vxFloatInterpolator::get_InterpolatedValue);
    // The class also brings in the base's two-argument version, so the signature is spelled out to
    // pick the four-argument one.
    c.Method("InitializeInterpolation",
             Overload<void(float, float, float, vxInterpolate::EaseType)>(&vxFloatInterpolator::InitializeInterpolation));
    c.Method("ComputeInterpolatedValue", &vxFloatInterpolator::ComputeInterpolatedValue, Access::Private);
}

OXBIND_DEFINE_CLASS(vx, vxInterpolatorTemplate)
void vx::vxInterpolatorTemplate::Bind(ClassBuilder<vxInterpolatorTemplate>& c)
{
    c.Override("UpdateInterpolatedValue", &vxInterpolatorTemplate::UpdateInterpolatedValue, Access::Protected);
}

OXBIND_DEFINE_CLASS(vx, vxFloatInterpolation)
void vx::vxFloatInterpolation::Bind(ClassBuilder<vxFloatInterpolation>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/Transition/BaseTransition/vxFloatTransition"_s);
    // Two functions share this name: the one without arguments overrides the generic base, while
    // the float one is a new virtual that starts at this level.
    c.Override("OnInterpolatedValueChange", Overload<void()>(&vxFloatInterpolation::OnInterpolatedValueChange), Access::Protected);
    c.Virtual("OnInterpolatedValueChange", Overload<void(float)>(&vxFloatInterpolation::OnInterpolatedValueChange), Access::Protected);
    c.Method("InitializeTransition", &vxFloatInterpolation::InitializeTransition);
}

OXBIND_DEFINE_CLASS(vx, vxFloatInterpolationTemplate)
void vx::vxFloatInterpolationTemplate::Bind(ClassBuilder<vxFloatInterpolationTemplate>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/Interpolation/Template/vxFloatInterpolationTemplate"_s);
    c.Override("BeforeInitializeTransition", &vxFloatInterpolationTemplate::BeforeInitializeTransition, Access::Protected);
    c.Override("OnInterpolatedValueChange", Overload<void(float)>(&vxFloatInterpolationTemplate::OnInterpolatedValueChange),
               Access::Protected);
}
