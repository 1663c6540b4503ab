#include "Scripts/VX/Input/Button/vxButton.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/String.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/Time.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Overload;
using QuarnEngine::Time;
using namespace Oxbind::Literals;

namespace vx
{
namespace
{
// The list present when the raise began; an empty list is skipped.
void Raise(Ref<vxButton::OnButtonDelegate> handlers)
{
    if (handlers != nullptr)
        handlers->Invoke();
}
} // namespace

void vxButton::HoldParameters::OnDown()
{
    m_fHoldDuration = 0.0F;
}

void vxButton::HoldParameters::OnUp()
{
    m_bHeld = false;
    m_fHoldDuration = 0.0F;
}

bool vxButton::HoldParameters::Update()
{
    m_fHoldDuration += Time::get_deltaTime();
    // Written as the firing test, so a NaN delay or duration never fires.
    if (m_bHeld || !(m_fHoldDuration >= holdDelay))
        return false;
    m_bHeld = true;
    return true;
}

void vxButton::RepeatParameters::OnDown()
{
    m_fPressedTimeRemainingBeforeNextRepeat = firstRepeatButtonDelay;
}

bool vxButton::RepeatParameters::Update()
{
    if (!repeatButton)
        return false;
    m_fPressedTimeRemainingBeforeNextRepeat -= Time::get_deltaTime();
    // Written as the firing test, so a NaN countdown never fires.
    if (!(m_fPressedTimeRemainingBeforeNextRepeat <= 0.0F))
        return false;
    // The overshoot is dropped: at most one repeat per frame, however long the frame.
    m_fPressedTimeRemainingBeforeNextRepeat = repeatButtonPeriod;
    return true;
}

void vxButton::RepeatParameters::OnRepeat()
{
    m_fPressedTimeRemainingBeforeNextRepeat = repeatButtonPeriod;
}

void vxButton::Press()
{
    if (buttonType == EButtonType::ToggleButton)
    {
        if (m_bPressed)
            _Release();
        else
            _Press();
        return;
    }
    if (!m_bPressed)
        _Press();
}

void vxButton::Release()
{
    if (buttonType != EButtonType::ToggleButton && m_bPressed)
        _Release();
}

void vxButton::Cancel()
{
    if (m_bPressed)
        _Cancel();
}

void vxButton::Toggle()
{
    Toggle(!m_bPressed);
}

void vxButton::Toggle(bool a_bPressed)
{
    if (a_bPressed)
        _Press();
    else
        _Release();
}

void vxButton::Click()
{
    if (buttonType != EButtonType::ToggleButton)
        Raise(onClick);
}

void vxButton::Down()
{
    m_bPressed = true;
    hold->OnDown();
    repeat->OnDown();
    Raise(onDown);
    NotifyToggle(true);
}

void vxButton::Up()
{
    m_bPressed = false;
    hold->OnUp();
    Raise(onUp);
    NotifyToggle(false);
}

void vxButton::NotifyToggle(bool a_bPressed)
{
    if (buttonType != EButtonType::ToggleButton)
        return;
    if (Ref<OnToggleDelegate> handlers = onToggle)
        handlers->Invoke(a_bPressed);
}

void vxButton::NotifyStateChange(bool a_bCancel)
{
    if (Ref<OnStateChangeDelegate> handlers = onStateChange)
        handlers->Invoke(this, a_bCancel);
}

void vxButton::_Press()
{
    Down();
    NotifyStateChange(false);
}

void vxButton::_Release()
{
    // Raised while Pressed still reads true.
    if (buttonType != EButtonType::ToggleButton)
        Raise(onClick);
    Up();
    NotifyStateChange(false);
}

void vxButton::_Cancel()
{
    Up();
    NotifyStateChange(true);
}

void vxButton::Hold()
{
    if (cancel->onHold)
    {
        Up();
        NotifyStateChange(true);
    }
    Raise(onHold);
}

void vxButton::OnEnable()
{
    Raise(onEnable);
}

void vxButton::OnDisable()
{
    if (cancel->onDisable)
        Cancel();
}

void vxButton::Update()
{
    if (!m_bPressed)
        return;
    if (hold->Update())
        Hold();
    // A press the hold (or a hold subscriber) ended is over: repeating it would click a cancelled
    // press and leave the button down with nothing holding it.
    if (!m_bPressed)
        return;
    if (repeat->Update())
    {
        _Release();
        Down();
        repeat->OnRepeat();
        NotifyStateChange(false);
    }
}
} // namespace vx

OXBIND_DEFINE_ENUM(vx::vxButton, EButtonType)
{
    c.Value("ClickButton", vx::vxButton::EButtonType::ClickButton);
    c.Value("ToggleButton", vx::vxButton::EButtonType::ToggleButton);
}

OXBIND_DEFINE_CLASS(vx::vxButton, OnButtonDelegate)
void vx::vxButton::OnButtonDelegate::Bind(ClassBuilder<OnButtonDelegate>& c)
{
    c.Sealed();
    c.DelegateInvoke<void>();
}

OXBIND_DEFINE_CLASS(vx::vxButton, OnStateChangeDelegate)
void vx::vxButton::OnStateChangeDelegate::Bind(ClassBuilder<OnStateChangeDelegate>& c)
{
    c.Sealed();
    c.DelegateInvoke<void, Ref<vxButton>, bool>();
}

OXBIND_DEFINE_CLASS(vx::vxButton, OnToggleDelegate)
void vx::vxButton::OnToggleDelegate::Bind(ClassBuilder<OnToggleDelegate>& c)
{
    c.Sealed();
    c.DelegateInvoke<void, bool>();
}

OXBIND_DEFINE_CLASS(vx::vxButton, HoldParameters)
void vx::vxButton::HoldParameters::Bind(ClassBuilder<HoldParameters>& c)
{
    c.Serializable();
    c.Field("holdDelay", &HoldParameters::holdDelay);
    c.Field("m_fHoldDuration", &HoldParameters::m_fHoldDuration, Access::Private);
    c.Field("m_bHeld", &HoldParameters::m_bHeld, Access::Private);
    c.Property("IsHeld", &HoldParameters::get_IsHeld);
    c.Method("OnDown", &HoldParameters::OnDown);
    c.Method("OnUp", &HoldParameters::OnUp);
    c.Method("Update", &HoldParameters::Update);
}

OXBIND_DEFINE_CLASS(vx::vxButton, RepeatParameters)
void vx::vxButton::RepeatParameters::Bind(ClassBuilder<RepeatParameters>& c)
{
    c.Serializable();
    c.Field("repeatButton", &RepeatParameters::repeatButton);
    c.Field("firstRepeatButtonDelay", &RepeatParameters::firstRepeatButtonDelay);
    c.Field("repeatButtonPeriod", &RepeatParameters::repeatButtonPeriod);
    c.Field("m_fPressedTimeRemainingBeforeNextRepeat", &RepeatParameters::m_fPressedTimeRemainingBeforeNextRepeat, Access::Private);
    c.Method("OnDown", &RepeatParameters::OnDown);
    c.Method("Update", &RepeatParameters::Update);
}

OXBIND_DEFINE_CLASS(vx::vxButton, CancelParameters)
void vx::vxButton::CancelParameters::Bind(ClassBuilder<CancelParameters>& c)
{
    c.Serializable();
    c.Field("onHold", &CancelParameters::onHold);
    c.Field("onDisable", &CancelParameters::onDisable);
}

OXBIND_DEFINE_CLASS(vx, vxButton)
void vx::vxButton::Bind(ClassBuilder<vxButton>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/Input/Button/vxButton"_s);
    c.Field("onStateChange", &vxButton::onStateChange);
    c.Field("onEnable", &vxButton::onEnable);
    c.Field("onToggle", &vxButton::onToggle);
    c.Field("onDown", &vxButton::onDown);
    c.Field("onUp", &vxButton::onUp);
    c.Field("onClick", &vxButton::onClick);
    c.Field("onHold", &vxButton::onHold);
    c.Field("buttonType", &vxButton::buttonType);
    c.Field("hold", &vxButton::hold);
    c.Field("repeat", &vxButton::repeat);
    c.Field("cancel", &vxButton::cancel);
    c.Field("m_bPressed", &vxButton::m_bPressed, Access::Private);
    c.Property("Pressed", &vxButton::get_Pressed);
    c.Method("Press", &vxButton::Press);
    c.Method("Release", &vxButton::Release);
    c.Method("Cancel", &vxButton::Cancel);
    c.Method("Toggle", Overload<void()>(&vxButton::Toggle));
    c.Method("Toggle", Overload<void(bool)>(&vxButton::Toggle));
    c.Method("Click", &vxButton::Click);
    c.Method("Down", &vxButton::Down, Access::Private);
    c.Method("Up", &vxButton::Up, Access::Private);
    c.Method("NotifyToggle", &vxButton::NotifyToggle, Access::Private);
    c.Method("NotifyStateChange", &vxButton::NotifyStateChange, Access::Private);
    c.Method("_Press", &vxButton::_Press, Access::Private);
    c.Method("_Release", &vxButton::_Release, Access::Private);
    c.Method("_Cancel", &vxButton::_Cancel, Access::Private);
    c.Method("Hold", &vxButton::Hold, Access::Private);
    c.Method("OnEnable", &vxButton::OnEnable, Access::Private);
    c.Method("OnDisable", &vxButton::OnDisable, Access::Private);
    c.Method("Update", &vxButton::Update, Access::Private);
}
