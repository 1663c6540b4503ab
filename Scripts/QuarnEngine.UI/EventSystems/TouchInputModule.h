// QuarnEngine.EventSystems.TouchInputModule: one pointer per touch; without touch support a single
// touch simulated with the left mouse button.
#pragma once

#include "Scripts/QuarnEngine.UI/EventSystems/PointerInputModule.h"

namespace QuarnEngine::EventSystems
{
// The mouse fields matter only for the simulated touch; real touches are read afresh from Input
// whenever they are processed. Data for the individual pointers is held in PointerInputModule, not
// here.
class TouchInputModule : public PointerInputModule
{
    OXBIND_CLASS(TouchInputModule, PointerInputModule)
public:
    TouchInputModule() = default;

    bool get_allowActivationOnStandalone() { return m_AllowActivationOnStandalone; }
    void set_allowActivationOnStandalone(bool value) { m_AllowActivationOnStandalone = value; }

    void UpdateModule() override;
    bool IsModuleSupported() override;
    bool ShouldActivateModule() override;
    void Process() override;
    void DeactivateModule() override;
    Ref<System::String> ToString() override;

private:
    // Asked anew on each use and not cached, so Process, ShouldActivateModule and ToString follow
    // the current answer from Input.
    bool UseFakeInput();
    void FakeTouches();
    void ProcessTouchEvents();
    void ProcessTouchPress(Ref<PointerEventData> pointerEvent, bool pressed, bool released);

    Vector2 m_LastMousePosition;
    Vector2 m_MousePosition;
    // Off by default: a device without touch support does not get this module unless it is
    // switched on.
    bool m_AllowActivationOnStandalone = false;
};
} // namespace QuarnEngine::EventSystems
