#include "Scripts/VX/Input/Button/ButtonActionTriggers.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/NewDelegate.h"
#include "Scripts/QuarnEngine.UI/UI/Button.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/VX/Input/Button/vxButton.h"

using Oxbind::ClassBuilder;

namespace vx
{
namespace
{
using Handlers = Ref<vxButton::OnButtonDelegate> vxButton::*;

bool IsLive(Ref<QuarnEngine::Object> object)
{
    return QuarnEngine::Object::op_Implicit(object);
}

// A trigger without a live button listens to nothing.
template <class T>
void Listen(Ref<vxButton> button, Handlers handlers, T* listener, void (T::*method)(), bool subscribe)
{
    if (!IsLive(button))
        return;
    Ref<vxButton::OnButtonDelegate> handler = Oxbind::NewDelegate<vxButton::OnButtonDelegate>(Ref<T>(listener), method);
    Ref<vxButton::OnButtonDelegate>& list = (*button).*handlers;
    list = subscribe ? System::Delegate::Combine(list, handler) : System::Delegate::Remove(list, handler);
}

template <class T>
void BindTrigger(ClassBuilder<T>& c, const char* menuPath)
{
    c.template Attribute<QuarnEngine::AddComponentMenu>(System::String::New(menuPath));
    c.Field("button", &T::button);
    c.Field("onEvent", &T::onEvent);
    c.Method("Awake", &T::Awake);
    c.Method("OnDestroy", &T::OnDestroy);
    c.Method("OnEvent", &T::OnEvent);
}
} // namespace

void ButtonActionTrigger_OnClick::Awake()
{
    Listen(button, &vxButton::onClick, this, &ButtonActionTrigger_OnClick::OnEvent, true);
}

void ButtonActionTrigger_OnClick::OnDestroy()
{
    Listen(button, &vxButton::onClick, this, &ButtonActionTrigger_OnClick::OnEvent, false);
}

void ButtonActionTrigger_OnClick::OnEvent()
{
    onEvent->Invoke();
}

void ButtonActionTrigger_OnDown::Awake()
{
    Listen(button, &vxButton::onDown, this, &ButtonActionTrigger_OnDown::OnEvent, true);
}

void ButtonActionTrigger_OnDown::OnDestroy()
{
    Listen(button, &vxButton::onDown, this, &ButtonActionTrigger_OnDown::OnEvent, false);
}

void ButtonActionTrigger_OnDown::OnEvent()
{
    onEvent->Invoke();
}

void ButtonActionTrigger_OnHold::Awake()
{
    Listen(button, &vxButton::onHold, this, &ButtonActionTrigger_OnHold::OnEvent, true);
}

void ButtonActionTrigger_OnHold::OnDestroy()
{
    Listen(button, &vxButton::onHold, this, &ButtonActionTrigger_OnHold::OnEvent, false);
}

void ButtonActionTrigger_OnHold::OnEvent()
{
    onEvent->Invoke();
}

void ButtonActionTrigger_OnUp::Awake()
{
    Listen(button, &vxButton::onUp, this, &ButtonActionTrigger_OnUp::OnEvent, true);
}

void ButtonActionTrigger_OnUp::OnDestroy()
{
    Listen(button, &vxButton::onUp, this, &ButtonActionTrigger_OnUp::OnEvent, false);
}

void ButtonActionTrigger_OnUp::OnEvent()
{
    onEvent->Invoke();
}

void ControlUIButtonWithVXButton::Awake()
{
    Listen(button, &vxButton::onDown, this, &ControlUIButtonWithVXButton::OnDown, true);
    Listen(button, &vxButton::onClick, this, &ControlUIButtonWithVXButton::OnClick, true);
}

void ControlUIButtonWithVXButton::OnDestroy()
{
    Listen(button, &vxButton::onDown, this, &ControlUIButtonWithVXButton::OnDown, false);
    Listen(button, &vxButton::onClick, this, &ControlUIButtonWithVXButton::OnClick, false);
}

void ControlUIButtonWithVXButton::OnClick()
{
    if (IsLive(uiButton))
        uiButton->get_onClick()->Invoke();
}
} // namespace vx

OXBIND_DEFINE_CLASS(vx, ButtonActionTrigger_OnClick)
void vx::ButtonActionTrigger_OnClick::Bind(ClassBuilder<ButtonActionTrigger_OnClick>& c)
{
    BindTrigger(c, "VX/Input/ButtonActionTrigger_OnClick");
}

OXBIND_DEFINE_CLASS(vx, ButtonActionTrigger_OnDown)
void vx::ButtonActionTrigger_OnDown::Bind(ClassBuilder<ButtonActionTrigger_OnDown>& c)
{
    BindTrigger(c, "VX/Input/ButtonActionTrigger_OnDown");
}

OXBIND_DEFINE_CLASS(vx, ButtonActionTrigger_OnHold)
void vx::ButtonActionTrigger_OnHold::Bind(ClassBuilder<ButtonActionTrigger_OnHold>& c)
{
    BindTrigger(c, "VX/Input/ButtonActionTrigger_OnHold");
}

OXBIND_DEFINE_CLASS(vx, ButtonActionTrigger_OnUp)
void vx::ButtonActionTrigger_OnUp::Bind(ClassBuilder<ButtonActionTrigger_OnUp>& c)
{
    BindTrigger(c, "VX/Input/ButtonActionTrigger_OnUp");
}

OXBIND_DEFINE_CLASS(vx, ControlUIButtonWithVXButton)
void vx::ControlUIButtonWithVXButton::Bind(ClassBuilder<ControlUIButtonWithVXButton>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>(System::String::New("VX/Input/ControlUIButtonWithVXButton"));
    c.Field("button", &ControlUIButtonWithVXButton::button);
    c.Field("uiButton", &ControlUIButtonWithVXButton::uiButton);
    c.Method("Awake", &ControlUIButtonWithVXButton::Awake);
    c.Method("OnDestroy", &ControlUIButtonWithVXButton::OnDestroy);
    c.Method("OnDown", &ControlUIButtonWithVXButton::OnDown);
    c.Method("OnClick", &ControlUIButtonWithVXButton::OnClick);
}
