// QuarnEngine.EventSystems.BaseInputModule: stand-in until issue 146, which builds the input modules.
// Only the class the event data names.
#pragma once

#include "Scripts/QuarnEngine.UI/EventSystems/UIBehaviour.h"

namespace QuarnEngine::EventSystems
{
class BaseInputModule : public UIBehaviour
{
    OXBIND_CLASS(BaseInputModule, UIBehaviour)

protected:
    BaseInputModule() = default;
};
} // namespace QuarnEngine::EventSystems
