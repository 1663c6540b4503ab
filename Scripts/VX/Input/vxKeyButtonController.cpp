/*
 * Drives one button from other inputs in two ways. The key controller polls: each Update first
 * compares the button's enabled state with the remembered one, then turns key changes into Press
 * and Release. The hub is event driven: it subscribes to its input buttons and to the controlled
 * button in Awake, recomputes the wanted state on each event and unsubscribes in OnDestroy. Both
 * read the pressed state from the controlled button itself instead of keeping a copy.
 */
#include "Scripts/VX/Input/vxKeyButtonController.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/NewDelegate.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/VX/Input/vxInputManager.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using QuarnEngine::Object;
using System::String;
using namespace Oxbind::Literals;

namespace vx
{
void vxKeyButtonController::OnEnable()
{
    m_bButtonEnabled = true;
}

void vxKeyButtonController::OnDisable()
{
    // Cancels rather than releases, so a press cut short by disabling is not ended the way a key
    // going up ends it.
    CancelButton();
    m_bButtonEnabled = false;
}

void vxKeyButtonController::CancelButton()
{
    if (Object::op_Implicit(controlledButton))
        controlledButton->Cancel();
}

void vxKeyButtonController::Update()
{
    // A missing button counts as enabled, so the flag stays true and UpdateKey does the null
    // check.
    const bool buttonEnabled = !Object::op_Implicit(controlledButton) || controlledButton->get_enabled();
    // Only a change of the button's enabled state enters this branch: a change to disabled cancels
    // once, and later frames leave through the else branch below.
    if (buttonEnabled != m_bButtonEnabled)
    {
        if (!buttonEnabled)
        {
            CancelButton();
            m_bButtonEnabled = false;
            return;
        }
        // Falls through to UpdateKey, so a key that goes down in the very frame the button becomes
        // enabled still presses it.
        m_bButtonEnabled = true;
    }
    else if (!m_bButtonEnabled)
        return;
    UpdateKey();
}

void vxKeyButtonController::UpdateKey()
{
    if (!Object::op_Implicit(controlledButton))
        return;
    // Pressing needs a key going down, while staying pressed needs only a key held. With two keys,
    // holding the first, adding the second and letting go of the first keeps the button down until
    // the second ends too. A key already held when the button becomes enabled does not press it.
    if (controlledButton->get_Pressed())
    {
        if (!IsAtLeastAKeyPressed())
            controlledButton->Release();
    }
    else if (IsAtLeastAKeyDown())
        controlledButton->Press();
}

bool vxKeyButtonController::IsAtLeastAKeyPressed()
{
    // An empty key list gives false, which releases a pressed button.
    for (const Ref<String>& key : *keys)
        if (vxInputManager::GetButton(key))
            return true;
    return false;
}

bool vxKeyButtonController::IsAtLeastAKeyDown()
{
    for (const Ref<String>& key : *keys)
        if (vxInputManager::GetButtonDown(key))
            return true;
    return false;
}

void vxButtonHubController::Awake()
{
    // Combine keeps the handlers other listeners have already attached; a plain assignment would
    // drop them.
    if (Object::op_Implicit(controlledButton))
        controlledButton->onEnable = System::Delegate::Combine(
            controlledButton->onEnable, Oxbind::NewDelegate<vxButton::OnButtonDelegate>(this, &vxButtonHubController::OnControlledButtonEnable));
    // Brings the controlled button in line with inputs that were already pressed before the
    // subscriptions below exist.
    UpdateControlledButtonState(false);
    for (const Ref<vxButton>& button : *inputButtons)
        if (Object::op_Implicit(button))
            button->onStateChange = System::Delegate::Combine(
                button->onStateChange, Oxbind::NewDelegate<vxButton::OnStateChangeDelegate>(this, &vxButtonHubController::OnButtonStateChange));
}

void vxButtonHubController::OnDestroy()
{
    // A newly made delegate removes the one added in Awake because delegates compare by target and
    // method, not by identity. A button listed twice was subscribed twice and is removed twice.
    for (const Ref<vxButton>& button : *inputButtons)
        if (Object::op_Implicit(button))
            button->onStateChange = System::Delegate::Remove(
                button->onStateChange, Oxbind::NewDelegate<vxButton::OnStateChangeDelegate>(this, &vxButtonHubController::OnButtonStateChange));
    if (Object::op_Implicit(controlledButton))
        controlledButton->onEnable = System::Delegate::Remove(
            controlledButton->onEnable, Oxbind::NewDelegate<vxButton::OnButtonDelegate>(this, &vxButtonHubController::OnControlledButtonEnable));
}

void vxButtonHubController::OnControlledButtonEnable()
{
    // Catches up with input changes that OnButtonStateChange ignored while the button was
    // disabled. Passing false makes an input that ended meanwhile count as a normal end, not a
    // cancel.
    UpdateControlledButtonState(false);
}

void vxButtonHubController::OnButtonStateChange(Ref<vxButton>, bool a_bCanceled)
{
    if (!IsDeactivated())
        UpdateControlledButtonState(a_bCanceled);
}

bool vxButtonHubController::IsDeactivated()
{
    // Without a controlled button there is nothing to drive.
    if (!Object::op_Implicit(controlledButton))
        return true;
    // A component's enabled flag and its object's activity in the hierarchy are separate states,
    // so both are tested on both sides.
    return !controlledButton->get_enabled() || !controlledButton->get_gameObject()->get_activeInHierarchy() || !get_enabled() ||
           !get_gameObject()->get_activeInHierarchy();
}

// Acts only when the controlled button and the inputs disagree, so repeated events with the same
// outcome do nothing. The cancel flag counts only when the last input ends: if one of two held
// inputs is cancelled, the other keeps the button down, and how that one ends decides between
// Cancel and Release.
void vxButtonHubController::UpdateControlledButtonState(bool a_bCanceled)
{
    if (!Object::op_Implicit(controlledButton))
        return;
    const bool anyPressed = IsAtLeastAButtonPressed();
    if (controlledButton->get_Pressed() && !anyPressed)
    {
        // Cancel applies to every button type, Release to ClickButton alone; a button of another
        // type stays pressed when the last input ends normally.
        if (a_bCanceled)
            controlledButton->Cancel();
        else if (controlledButton->buttonType == vxButton::EButtonType::ClickButton)
            controlledButton->Release();
    }
    else if (!controlledButton->get_Pressed() && anyPressed)
        controlledButton->Press();
}

bool vxButtonHubController::IsAtLeastAButtonPressed()
{
    for (const Ref<vxButton>& button : *inputButtons)
        if (Object::op_Implicit(button) && button->get_Pressed())
            return true;
    return false;
}
} // namespace vx

OXBIND_DEFINE_CLASS(vx, vxKeyButtonController)
void vx::vxKeyButtonController::Bind(ClassBuilder<vxKeyButtonController>& c)
{
    using K = vxKeyButtonController;
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/Input/Key/vxKeyButtonController"_s);
    c.Field("controlledButton", &K::controlledButton);
    c.Field("keys", &K::keys);
    c.Field("m_bButtonEnabled", &K::m_bButtonEnabled, Access::Private);
    c.Method("OnEnable", &K::OnEnable, Access::Private);
    c.Method("OnDisable", &K::OnDisable, Access::Private);
    c.Method("Update", &K::Update, Access::Private);
    // OnButtonDisable and Cancel both run OnDisable without disabling the component, so the next
    // Update sets the flag again if the button is enabled.
    c.Method("OnButtonEnable", &K::OnButtonEnable);
    c.Method("OnButtonDisable", &K::OnButtonDisable);
    c.Method("Cancel", &K::Cancel);
    c.Method("UpdateKey", &K::UpdateKey);
    c.Method("CancelButton", &K::CancelButton);
    c.Method("IsAtLeastAKeyPressed", &K::IsAtLeastAKeyPressed);
    c.Method("IsAtLeastAKeyDown", &K::IsAtLeastAKeyDown);
}

OXBIND_DEFINE_CLASS(vx, vxButtonHubController)
void vx::vxButtonHubController::Bind(ClassBuilder<vxButtonHubController>& c)
{
    using H = vxButtonHubController;
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/Input/ButtonHub/vxButtonHubController"_s);
    c.Field("controlledButton", &H::controlledButton);
    c.Field("inputButtons", &H::inputButtons);
    c.Method("Awake", &H::Awake, Access::Private);
    c.Method("OnDestroy", &H::OnDestroy, Access::Private);
    c.Method("OnControlledButtonEnable", &H::OnControlledButtonEnable);
    c.Method("OnButtonStateChange", &H::OnButtonStateChange);
    c.Method("UpdateControlledButtonState", &H::UpdateControlledButtonState);
    c.Method("IsAtLeastAButtonPressed", &H::IsAtLeastAButtonPressed);
    c.Method("IsDeactivated", &H::IsDeactivated);
}
