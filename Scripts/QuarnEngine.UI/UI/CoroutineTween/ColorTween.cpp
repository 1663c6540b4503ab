/*
 * Turns a progress value into a colour and sends it to the tween's listeners, and registers the
 * tween types with the run time. A listener has to be added first, because the event that carries
 * the colour exists only from then on. TweenRunner calls TweenValue with rising progress and ends
 * with 1, which gives the target colour in the animated channels.
 */
#include "Scripts/QuarnEngine.UI/UI/CoroutineTween/ColorTween.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine.UI/UI/CoroutineTween/ITweenValue.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Ref;
using QuarnEngine::Color;
using QuarnEngine::UI::CoroutineTween::ColorTween;
using QuarnEngine::UI::CoroutineTween::ITweenValue;

void ColorTween::TweenValue(float floatPercentage)
{
    if (!ValidTarget())
        return;
    Color newColor = Color::Lerp(m_StartColor, m_TargetColor, floatPercentage);
    // With start (1, 0, 0, 1), target (0, 0, 1, 0) and progress 0.5, the blend is (0.5, 0, 0.5,
    // 0.5). Alpha mode turns it into (1, 0, 0, 0.5) and RGB mode into (0.5, 0, 0.5, 1); All passes
    // it on as it is.
    if (m_TweenMode == ColorTweenMode::Alpha)
    {
        newColor.r = m_StartColor.r;
        newColor.g = m_StartColor.g;
        newColor.b = m_StartColor.b;
    }
    else if (m_TweenMode == ColorTweenMode::RGB)
    {
        newColor.a = m_StartColor.a;
    }
    m_Target->Invoke(newColor);
}

void ColorTween::AddOnChangedCallback(Ref<QuarnEngine::Events::QuarnAction<Color>> callback)
{
    // Creating the event here is what makes ValidTarget true. Copies of the tween made afterwards
    // refer to the same event, while a copy made before the first callback still has none.
    if (m_Target == nullptr)
        m_Target = Oxbind::New<ColorTweenCallback>();
    m_Target->AddListener(callback);
}

OXBIND_DEFINE_INTERFACE(QuarnEngine::UI::CoroutineTween, ITweenValue)

void ITweenValue::Bind(ClassBuilder<ITweenValue>& c)
{
    c.Method("TweenValue", &ITweenValue::TweenValue);
    c.Property("ignoreTimeScale", &ITweenValue::get_ignoreTimeScale);
    c.Property("duration", &ITweenValue::get_duration);
    c.Method("ValidTarget", &ITweenValue::ValidTarget);
}

OXBIND_DEFINE_ENUM(QuarnEngine::UI::CoroutineTween::ColorTween, ColorTweenMode)
{
    c.Value("All", ColorTween::ColorTweenMode::All);
    c.Value("RGB", ColorTween::ColorTweenMode::RGB);
    c.Value("Alpha", ColorTween::ColorTweenMode::Alpha);
}

// The callback type adds no members to the event it derives from, so its record stays empty.
OXBIND_DEFINE_CLASS(QuarnEngine::UI::CoroutineTween::ColorTween, ColorTweenCallback)

void ColorTween::ColorTweenCallback::Bind(ClassBuilder<ColorTweenCallback>&)
{
}

OXBIND_DEFINE_STRUCT(QuarnEngine::UI::CoroutineTween, ColorTween)

void ColorTween::Bind(ClassBuilder<ColorTween>& c)
{
    c.Field("m_Target", &ColorTween::m_Target, Access::Private);
    c.Field("m_StartColor", &ColorTween::m_StartColor, Access::Private);
    c.Field("m_TargetColor", &ColorTween::m_TargetColor, Access::Private);
    c.Field("m_TweenMode", &ColorTween::m_TweenMode, Access::Private);
    c.Field("m_Duration", &ColorTween::m_Duration, Access::Private);
    c.Field("m_IgnoreTimeScale", &ColorTween::m_IgnoreTimeScale, Access::Private);
    c.Property("startColor", &ColorTween::get_startColor, &ColorTween::set_startColor);
    c.Property("targetColor", &ColorTween::get_targetColor, &ColorTween::set_targetColor);
    c.Property("tweenMode", &ColorTween::get_tweenMode, &ColorTween::set_tweenMode);
    c.Property("duration", &ColorTween::get_duration, &ColorTween::set_duration);
    c.Property("ignoreTimeScale", &ColorTween::get_ignoreTimeScale, &ColorTween::set_ignoreTimeScale);
    c.Method("TweenValue", &ColorTween::TweenValue);
    c.Method("AddOnChangedCallback", &ColorTween::AddOnChangedCallback);
    c.Method("GetIgnoreTimescale", &ColorTween::GetIgnoreTimescale);
    c.Method("GetDuration", &ColorTween::GetDuration);
    c.Method("ValidTarget", &ColorTween::ValidTarget);
}
