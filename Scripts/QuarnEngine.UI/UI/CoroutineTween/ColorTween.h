// QuarnEngine.UI.CoroutineTween.ColorTween: a colour fade from a start to a target colour over a
// duration, handed to its callback once per step. It is a value type: each running tween holds its
// own copy.
//
// The run time's value types implement no interfaces, so the record does not list ITweenValue; the
// members are those of the interface, and TweenRunner<T> calls them on T directly, as a constrained
// generic call would.
#pragma once

#include "Scripts/QuarnEngine/Color.h"
#include "Scripts/QuarnEngine/Events/QuarnEvent.h"

namespace QuarnEngine::UI::CoroutineTween
{
struct ColorTween
{
    enum class ColorTweenMode : int32_t
    {
        All = 0,
        RGB = 1,
        Alpha = 2
    };

    class ColorTweenCallback : public QuarnEngine::Events::QuarnEvent<Color>
    {
        OXBIND_CLASS(ColorTweenCallback, QuarnEngine::Events::QuarnEvent<Color>)
    public:
        ColorTweenCallback() = default;
    };

    Color get_startColor() const { return m_StartColor; }
    void set_startColor(Color value) { m_StartColor = value; }
    Color get_targetColor() const { return m_TargetColor; }
    void set_targetColor(Color value) { m_TargetColor = value; }
    ColorTweenMode get_tweenMode() const { return m_TweenMode; }
    void set_tweenMode(ColorTweenMode value) { m_TweenMode = value; }
    float get_duration() const { return m_Duration; }
    void set_duration(float value) { m_Duration = value; }
    bool get_ignoreTimeScale() const { return m_IgnoreTimeScale; }
    void set_ignoreTimeScale(bool value) { m_IgnoreTimeScale = value; }

    // Nothing without a callback; t is limited to 0..1, and the mode keeps the start colour's
    // channels it does not animate.
    void TweenValue(float floatPercentage);
    void AddOnChangedCallback(Oxbind::Ref<QuarnEngine::Events::QuarnAction<Color>> callback);
    bool GetIgnoreTimescale() const { return m_IgnoreTimeScale; }
    float GetDuration() const { return m_Duration; }
    bool ValidTarget() const { return m_Target != nullptr; }

    OXBIND_STRUCT(ColorTween)

private:
    Oxbind::Ref<ColorTweenCallback> m_Target;
    Color m_StartColor;
    Color m_TargetColor;
    ColorTweenMode m_TweenMode = ColorTweenMode::All;
    float m_Duration = 0.0f;
    bool m_IgnoreTimeScale = false;
};
} // namespace QuarnEngine::UI::CoroutineTween
OXBIND_ENUM(QuarnEngine::UI::CoroutineTween::ColorTween::ColorTweenMode)
