// QuarnEngine.UI.CoroutineTween.ITweenValue: what a tween runner asks of the value it animates.
#pragma once

#include "Platform/Oxbind/Object.h"

namespace QuarnEngine::UI::CoroutineTween
{
class ITweenValue : public Oxbind::Interface
{
    OXBIND_INTERFACE(ITweenValue)
public:
    virtual void TweenValue(float floatPercentage) = 0;
    virtual bool get_ignoreTimeScale() = 0;
    virtual float get_duration() = 0;
    virtual bool ValidTarget() = 0;
};
} // namespace QuarnEngine::UI::CoroutineTween
