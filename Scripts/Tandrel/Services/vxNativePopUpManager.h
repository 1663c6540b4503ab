// vx.vxNativePopUpManager shows a native alert with one or two buttons, holds the framework's time
// paused (one stacked entry per alert) until a button answers, and reports the answer as a bool.
// vx.vxNativeActivityUtility shows or hides the native busy indicator with the same pause.
#pragma once

#include "Platform/Oxbind/Action.h"
#include "Platform/Oxbind/String.h"
#include "Scripts/QuarnEngine/MonoBehaviour.h"

namespace vx
{
using Oxbind::Ref;

class vxNativePopUpManager : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(vxNativePopUpManager, QuarnEngine::MonoBehaviour)
public:
    // The live instance, built on a new game object when there is none.
    static Ref<vxNativePopUpManager> get_Instance();

    void ShowPopUp(Ref<System::String> a_oTitle, Ref<System::String> a_oMessage);
    void ShowPopUp(Ref<System::String> a_oTitle, Ref<System::String> a_oMessage, Ref<System::String> a_oValidateButton,
                   Ref<System::Action<bool>> a_rOnPopUpResult);
    // The cancel button is listed first.
    void ShowPopUp(Ref<System::String> a_oTitle, Ref<System::String> a_oMessage, Ref<System::String> a_oValidateButton,
                   Ref<System::String> a_oCancelButton, Ref<System::Action<bool>> a_rOnPopUpResult);

private:
    Ref<System::Action<bool>> m_rOnPopUpResult;
    Ref<System::String> m_oCancelButton;

    static Ref<vxNativePopUpManager> ms_oInstance;

    void Awake();
    void OnDestroy();
    void Initialize();
    void Terminate();
    void OnClick(Ref<System::String> a_oButton);
    void OnPopUpResult(bool a_bSuccess);
};

class vxNativeActivityUtility : public System::Object
{
    OXBIND_CLASS(vxNativeActivityUtility, System::Object)
public:
    static void ShowActivityView(bool a_bShow);
};
} // namespace vx
