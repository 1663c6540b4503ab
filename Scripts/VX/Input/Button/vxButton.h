// vx.vxButton: a logical button. It reads no input: controllers press, release and cancel it, and
// it runs the hold and auto-repeat timers on the engine's scaled frame time while it is pressed,
// raising its callback lists (subscribers of a raise are those present when it began).
#pragma once

#include <cstdint>

#include "Platform/Oxbind/Delegate.h"
#include "Scripts/QuarnEngine/MonoBehaviour.h"

namespace vx
{
using Oxbind::Ref;

class vxButton : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(vxButton, QuarnEngine::MonoBehaviour)
public:
    enum class EButtonType : int32_t
    {
        ClickButton = 0,
        ToggleButton = 1
    };

    // delegate void OnButtonDelegate();
    class OnButtonDelegate final : public System::MulticastDelegate
    {
        OXBIND_CLASS(OnButtonDelegate, System::MulticastDelegate)
    public:
        void Invoke() { InvokeTyped<void>(); }
    };
    // delegate void OnStateChangeDelegate(vxButton a_rButton, bool a_bCanceled);
    class OnStateChangeDelegate final : public System::MulticastDelegate
    {
        OXBIND_CLASS(OnStateChangeDelegate, System::MulticastDelegate)
    public:
        void Invoke(Ref<vxButton> a_rButton, bool a_bCanceled) { InvokeTyped<void>(a_rButton, a_bCanceled); }
    };
    // delegate void OnToggleDelegate(bool a_bPressed);
    class OnToggleDelegate final : public System::MulticastDelegate
    {
        OXBIND_CLASS(OnToggleDelegate, System::MulticastDelegate)
    public:
        void Invoke(bool a_bPressed) { InvokeTyped<void>(a_bPressed); }
    };

    class HoldParameters : public System::Object
    {
        OXBIND_CLASS(HoldParameters, System::Object)
    public:
        float holdDelay = 0.5F;

        bool get_IsHeld() { return m_bHeld; }
        void OnDown();
        void OnUp();
        // Whether the hold fires this frame.
        bool Update();

    private:
        float m_fHoldDuration = 0.0F;
        bool m_bHeld = false;
    };

    class RepeatParameters : public System::Object
    {
        OXBIND_CLASS(RepeatParameters, System::Object)
    public:
        bool repeatButton = false;
        float firstRepeatButtonDelay = 0.25F;
        float repeatButtonPeriod = 0.05F;

        void OnDown();
        // Whether a repeat fires this frame.
        bool Update();
        // After the down half of a repeat, which restarted the first delay: the next one is a period away.
        void OnRepeat();

    private:
        float m_fPressedTimeRemainingBeforeNextRepeat = 0.0F;
    };

    class CancelParameters : public System::Object
    {
        OXBIND_CLASS(CancelParameters, System::Object)
    public:
        bool onHold = false;
        bool onDisable = false;
    };

    Ref<OnStateChangeDelegate> onStateChange;
    Ref<OnButtonDelegate> onEnable;
    Ref<OnToggleDelegate> onToggle;
    Ref<OnButtonDelegate> onDown;
    Ref<OnButtonDelegate> onUp;
    Ref<OnButtonDelegate> onClick;
    Ref<OnButtonDelegate> onHold;
    EButtonType buttonType = EButtonType::ClickButton;
    Ref<HoldParameters> hold = Oxbind::New<HoldParameters>();
    Ref<RepeatParameters> repeat = Oxbind::New<RepeatParameters>();
    Ref<CancelParameters> cancel = Oxbind::New<CancelParameters>();

    bool get_Pressed() { return m_bPressed; }

    void Press();
    void Release();
    void Cancel();
    void Toggle();
    // Does not look at the state: true goes down (again), false releases normally.
    void Toggle(bool a_bPressed);
    void Click();

private:
    bool m_bPressed = false;

    void Down();
    void Up();
    void NotifyToggle(bool a_bPressed);
    void NotifyStateChange(bool a_bCancel);
    void _Press();
    void _Release();
    void _Cancel();
    void Hold();

    void OnEnable();
    void OnDisable();
    void Update();
};
} // namespace vx

OXBIND_ENUM(vx::vxButton::EButtonType)
