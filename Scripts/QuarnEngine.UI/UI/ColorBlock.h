// QuarnEngine.UI.ColorBlock: the tint colours of a selectable's four states and the fade between them.
// A value type with field-by-field equality.
#pragma once

#include "Scripts/QuarnEngine/Color.h"

namespace QuarnEngine::UI
{
struct ColorBlock
{
    Color get_normalColor() const { return m_NormalColor; }
    void set_normalColor(Color value) { m_NormalColor = value; }
    Color get_highlightedColor() const { return m_HighlightedColor; }
    void set_highlightedColor(Color value) { m_HighlightedColor = value; }
    Color get_pressedColor() const { return m_PressedColor; }
    void set_pressedColor(Color value) { m_PressedColor = value; }
    Color get_disabledColor() const { return m_DisabledColor; }
    void set_disabledColor(Color value) { m_DisabledColor = value; }
    // Not clamped: 1 to 5 is an editing range only.
    float get_colorMultiplier() const { return m_ColorMultiplier; }
    void set_colorMultiplier(float value) { m_ColorMultiplier = value; }
    float get_fadeDuration() const { return m_FadeDuration; }
    void set_fadeDuration(float value) { m_FadeDuration = value; }

    // White, then 245, 200 and 200 with alpha 128 as bytes over 255; multiplier 1, fade 0.1 s.
    static ColorBlock get_defaultColorBlock();
    // Field by field as the value types compare: a NaN multiplier or fade equals a NaN.
    bool Equals(const ColorBlock& other) const;

    OXBIND_STRUCT(ColorBlock)

private:
    Color m_NormalColor;
    Color m_HighlightedColor;
    Color m_PressedColor;
    Color m_DisabledColor;
    float m_ColorMultiplier = 0.0f;
    float m_FadeDuration = 0.0f;
};
} // namespace QuarnEngine::UI
