// QuarnEngine.EventSystems.BaseRaycaster: stand-in until issue 146, which builds the raycasters and
// their registry. Only what the raycast result reads: the event camera and the two priorities.
#pragma once

#include "Scripts/QuarnEngine.UI/EventSystems/UIBehaviour.h"

namespace QuarnEngine
{
class Camera;
}

namespace QuarnEngine::EventSystems
{
class BaseRaycaster : public UIBehaviour
{
    OXBIND_CLASS(BaseRaycaster, UIBehaviour)
public:
    virtual Ref<Camera> get_eventCamera() = 0;
    virtual int32_t get_sortOrderPriority();
    virtual int32_t get_renderOrderPriority();

protected:
    BaseRaycaster() = default;
};
} // namespace QuarnEngine::EventSystems
