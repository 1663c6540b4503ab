// QuarnEngine.UI.SpriteState: the sprites a selectable's sprite swap shows while highlighted, pressed
// and disabled. A value type with field-by-field equality.
#pragma once

#include "Scripts/QuarnEngine/Sprite.h"

namespace QuarnEngine::UI
{
struct SpriteState
{
    Oxbind::Ref<Sprite> get_highlightedSprite() const { return m_HighlightedSprite; }
    void set_highlightedSprite(Oxbind::Ref<Sprite> value) { m_HighlightedSprite = value; }
    Oxbind::Ref<Sprite> get_pressedSprite() const { return m_PressedSprite; }
    void set_pressedSprite(Oxbind::Ref<Sprite> value) { m_PressedSprite = value; }
    Oxbind::Ref<Sprite> get_disabledSprite() const { return m_DisabledSprite; }
    void set_disabledSprite(Oxbind::Ref<Sprite> value) { m_DisabledSprite = value; }

    bool Equals(const SpriteState& other) const;

    OXBIND_STRUCT(SpriteState)

private:
    Oxbind::Ref<Sprite> m_HighlightedSprite;
    Oxbind::Ref<Sprite> m_PressedSprite;
    Oxbind::Ref<Sprite> m_DisabledSprite;
};
} // namespace QuarnEngine::UI
