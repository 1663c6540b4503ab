// vx.vxKeyButtonController presses a logical button while any of its input-mapping button names is
// held (from the frame one went down); vx.vxButtonHubController holds one button down while at least
// one of several other buttons is, clicking or cancelling it as the last of them ends.
#pragma once

#include "Platform/Oxbind/List.h"
#include "Platform/Oxbind/String.h"
#include "Scripts/QuarnEngine/MonoBehaviour.h"
#include "Scripts/VX/Input/Button/vxButton.h"

namespace vx
{
using Oxbind::Ref;

class vxKeyButtonController : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(vxKeyButtonController, QuarnEngine::MonoBehaviour)
public:
    Ref<vxButton> controlledButton;
    Ref<System::Collections::Generic::List<System::String>> keys = Oxbind::New<System::Collections::Generic::List<System::String>>();

    void OnButtonEnable() { OnEnable(); }
    void OnButtonDisable() { OnDisable(); }
    void Cancel() { OnDisable(); }
    void UpdateKey();
    void CancelButton();
    bool IsAtLeastAKeyPressed();
    bool IsAtLeastAKeyDown();

private:
    bool m_bButtonEnabled = false;

    void OnEnable();
    void OnDisable();
    void Update();
};

class vxButtonHubController : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(vxButtonHubController, QuarnEngine::MonoBehaviour)
public:
    Ref<vxButton> controlledButton;
    Ref<System::Collections::Generic::List<vxButton>> inputButtons = Oxbind::New<System::Collections::Generic::List<vxButton>>();

    void OnControlledButtonEnable();
    void OnButtonStateChange(Ref<vxButton> a_rButton, bool a_bCanceled);
    void UpdateControlledButtonState(bool a_bCanceled);
    bool IsAtLeastAButtonPressed();
    // The controlled button or the hub itself disabled or inactive.
    bool IsDeactivated();

private:
    void Awake();
    void OnDestroy();
};
} // namespace vx
