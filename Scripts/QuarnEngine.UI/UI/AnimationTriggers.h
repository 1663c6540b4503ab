// QuarnEngine.UI.AnimationTriggers: the animator trigger names of a selectable's four states. A
// reference type: assigning the same object is no change, another with the same names is.
#pragma once

#include "Platform/Oxbind/String.h"

namespace QuarnEngine::UI
{
using Oxbind::Ref;

class AnimationTriggers : public System::Object
{
    OXBIND_CLASS(AnimationTriggers, System::Object)
public:
    static constexpr const char kDefaultNormalAnimName[] = "Normal";
    static constexpr const char kDefaultSelectedAnimName[] = "Highlighted";
    static constexpr const char kDefaultPressedAnimName[] = "Pressed";
    static constexpr const char kDefaultDisabledAnimName[] = "Disabled";

    AnimationTriggers();

    Ref<System::String> get_normalTrigger() { return m_NormalTrigger; }
    void set_normalTrigger(Ref<System::String> value) { m_NormalTrigger = value; }
    Ref<System::String> get_highlightedTrigger() { return m_HighlightedTrigger; }
    void set_highlightedTrigger(Ref<System::String> value) { m_HighlightedTrigger = value; }
    Ref<System::String> get_pressedTrigger() { return m_PressedTrigger; }
    void set_pressedTrigger(Ref<System::String> value) { m_PressedTrigger = value; }
    Ref<System::String> get_disabledTrigger() { return m_DisabledTrigger; }
    void set_disabledTrigger(Ref<System::String> value) { m_DisabledTrigger = value; }

private:
    Ref<System::String> m_NormalTrigger;
    Ref<System::String> m_HighlightedTrigger;
    Ref<System::String> m_PressedTrigger;
    Ref<System::String> m_DisabledTrigger;
};
} // namespace QuarnEngine::UI
