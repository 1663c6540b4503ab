// QuarnEngine.UI.Selectable: the base of the controls. Declared here for the navigation targets;
// stand-in until issue 151 (UI controls I) builds its states, transitions and navigation.
#pragma once

#include "Scripts/QuarnEngine.UI/EventSystems/UIBehaviour.h"

namespace QuarnEngine::UI
{
class Selectable : public EventSystems::UIBehaviour
{
    OXBIND_CLASS(Selectable, EventSystems::UIBehaviour)
public:
    Selectable() = default;
};
} // namespace QuarnEngine::UI
