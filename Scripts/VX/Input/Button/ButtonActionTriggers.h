// The action triggers run a scene-configured event when their logical button raises the matching one
// (click, down, hold, up); ControlUIButtonWithVXButton fires a canvas button's click event whenever
// its logical button clicks. Subscribed from Awake to OnDestroy: a disabled one still fires.
#pragma once

#include "Scripts/QuarnEngine/Events/QuarnEvent.h"
#include "Scripts/QuarnEngine/MonoBehaviour.h"

namespace QuarnEngine::UI
{
class Button;
}

namespace vx
{
using Oxbind::Ref;
class vxButton;

class ButtonActionTrigger_OnClick : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(ButtonActionTrigger_OnClick, QuarnEngine::MonoBehaviour)
public:
    Ref<vxButton> button;
    Ref<QuarnEngine::Events::QuarnEvent<>> onEvent = Oxbind::New<QuarnEngine::Events::QuarnEvent<>>();

    void Awake();
    void OnDestroy();
    void OnEvent();
};

class ButtonActionTrigger_OnDown : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(ButtonActionTrigger_OnDown, QuarnEngine::MonoBehaviour)
public:
    Ref<vxButton> button;
    Ref<QuarnEngine::Events::QuarnEvent<>> onEvent = Oxbind::New<QuarnEngine::Events::QuarnEvent<>>();

    void Awake();
    void OnDestroy();
    void OnEvent();
};

class ButtonActionTrigger_OnHold : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(ButtonActionTrigger_OnHold, QuarnEngine::MonoBehaviour)
public:
    Ref<vxButton> button;
    Ref<QuarnEngine::Events::QuarnEvent<>> onEvent = Oxbind::New<QuarnEngine::Events::QuarnEvent<>>();

    void Awake();
    void OnDestroy();
    void OnEvent();
};

class ButtonActionTrigger_OnUp : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(ButtonActionTrigger_OnUp, QuarnEngine::MonoBehaviour)
public:
    Ref<vxButton> button;
    Ref<QuarnEngine::Events::QuarnEvent<>> onEvent = Oxbind::New<QuarnEngine::Events::QuarnEvent<>>();

    void Awake();
    void OnDestroy();
    void OnEvent();
};

class ControlUIButtonWithVXButton : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(ControlUIButtonWithVXButton, QuarnEngine::MonoBehaviour)
public:
    Ref<vxButton> button;
    Ref<QuarnEngine::UI::Button> uiButton;

    void Awake();
    void OnDestroy();
    void OnDown() {}
    // The canvas button's actions only: its interactable flag and transitions are not involved.
    void OnClick();
};
} // namespace vx
