// QuarnEngine.UI.Navigation: how keyboard or controller navigation leaves a selectable. The four
// targets count only in the Explicit mode. A value type with field-by-field equality.
#pragma once

#include "Platform/Oxbind/Object.h"

namespace QuarnEngine::UI
{
using Oxbind::Ref;
class Selectable;

struct Navigation
{
    enum class Mode : int32_t
    {
        None = 0,
        Horizontal = 1,
        Vertical = 2,
        Automatic = 3,
        Explicit = 4
    };

    Mode get_mode() const { return m_Mode; }
    void set_mode(Mode value) { m_Mode = value; }
    Ref<Selectable> get_selectOnUp() const { return m_SelectOnUp; }
    void set_selectOnUp(Ref<Selectable> value) { m_SelectOnUp = value; }
    Ref<Selectable> get_selectOnDown() const { return m_SelectOnDown; }
    void set_selectOnDown(Ref<Selectable> value) { m_SelectOnDown = value; }
    Ref<Selectable> get_selectOnLeft() const { return m_SelectOnLeft; }
    void set_selectOnLeft(Ref<Selectable> value) { m_SelectOnLeft = value; }
    Ref<Selectable> get_selectOnRight() const { return m_SelectOnRight; }
    void set_selectOnRight(Ref<Selectable> value) { m_SelectOnRight = value; }

    // Automatic, no targets.
    static Navigation get_defaultNavigation();
    bool Equals(const Navigation& other) const;

    OXBIND_STRUCT(Navigation)

private:
    Mode m_Mode = Mode::None;
    Ref<Selectable> m_SelectOnUp;
    Ref<Selectable> m_SelectOnDown;
    Ref<Selectable> m_SelectOnLeft;
    Ref<Selectable> m_SelectOnRight;
};
} // namespace QuarnEngine::UI
OXBIND_ENUM(QuarnEngine::UI::Navigation::Mode)
