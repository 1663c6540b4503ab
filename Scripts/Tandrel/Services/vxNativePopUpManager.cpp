/*
 * Shows native alerts and turns the pressed button into a bool for the caller. Showing an alert
 * pauses time, stores the callback and the cancel label, and passes the buttons to the plug-in.
 * The plug-in's event later comes back through OnClick, which compares labels, calls the callback
 * and releases the pause. The callback and label are single fields, so they belong to the latest
 * alert. The busy indicator uses the same pause but has no answer to wait for.
 */
#include "Scripts/Tandrel/Services/vxNativePopUpManager.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/NewDelegate.h"
#include "Scripts/QuarnEngine/Debug.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/Tandrel/Services/NativeDialogPlugin.h"
#include "Scripts/VX/Templates/SingletonWarning.h"
#include "Scripts/VX/Time/vxTime.h"
#include "Scripts/VX/Utilities/vxComponentBuilderUtility.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Overload;
using QuarnEngine::Debug;
using QuarnEngine::Object;
using System::String;
using namespace Oxbind::Literals;

namespace vx
{
Ref<vxNativePopUpManager> vxNativePopUpManager::ms_oInstance;

// The instance is read back from the static field after the build, so this relies on the new
// component's Awake having set it by then.
Ref<vxNativePopUpManager> vxNativePopUpManager::get_Instance()
{
    if (Object::op_Equality(ms_oInstance, nullptr))
        vxComponentBuilderUtility::BuildComponent<vxNativePopUpManager>();
    return ms_oInstance;
}

void vxNativePopUpManager::Awake()
{
    if (Object::op_Equality(ms_oInstance, nullptr))
    {
        ms_oInstance = this;
        // Done for the accepted instance alone: a rejected one that also listened would handle
        // each press a second time.
        Initialize();
    }
    else
        RejectSecondSingleton(this);
}

void vxNativePopUpManager::OnDestroy()
{
    Terminate();
}

void vxNativePopUpManager::Initialize()
{
    NativeDialogPlugin::add_onButtonPressed(Oxbind::NewDelegate<NativeDialogPlugin::ButtonPressedEvent>(this, &vxNativePopUpManager::OnClick));
}

// A new delegate serves for removal because delegates compare by target and method. For a rejected
// instance, which was not added, there is nothing to remove.
void vxNativePopUpManager::Terminate()
{
    NativeDialogPlugin::remove_onButtonPressed(
        Oxbind::NewDelegate<NativeDialogPlugin::ButtonPressedEvent>(this, &vxNativePopUpManager::OnClick));
}

void vxNativePopUpManager::ShowPopUp(Ref<String> a_oTitle, Ref<String> a_oMessage)
{
    ShowPopUp(a_oTitle, a_oMessage, "Ok"_s, nullptr);
}

void vxNativePopUpManager::ShowPopUp(Ref<String> a_oTitle, Ref<String> a_oMessage, Ref<String> a_oValidateButton,
                                     Ref<System::Action<bool>> a_rOnPopUpResult)
{
    vxTime::Pause(true, true);
    Debug::Log("Show Pop Up : "_s + a_oTitle + ", "_s + a_oMessage + ", "_s + a_oValidateButton);
    m_rOnPopUpResult = a_rOnPopUpResult;
    // With no cancel button, the empty string takes the label's place, so a press on "Ok" differs
    // from it and counts as true.
    m_oCancelButton = String::get_Empty();
    Ref<Oxbind::Array<String>> buttons = Oxbind::Array<String>::New(1);
    (*buttons)[0] = a_oValidateButton;
    NativeDialogPlugin::ShowAlert(a_oTitle, a_oMessage, buttons);
}

// The callback gets false for the cancel button and true for the other. Both labels should differ,
// since the answer is told from the text alone.
void vxNativePopUpManager::ShowPopUp(Ref<String> a_oTitle, Ref<String> a_oMessage, Ref<String> a_oValidateButton,
                                     Ref<String> a_oCancelButton, Ref<System::Action<bool>> a_rOnPopUpResult)
{
    vxTime::Pause(true, true);
    Debug::Log("Show Pop Up : "_s + a_oTitle + ", "_s + a_oMessage + ", "_s + a_oValidateButton + ", "_s + a_oCancelButton);
    m_rOnPopUpResult = a_rOnPopUpResult;
    m_oCancelButton = a_oCancelButton;
    Ref<Oxbind::Array<String>> buttons = Oxbind::Array<String>::New(2);
    (*buttons)[0] = a_oCancelButton;
    (*buttons)[1] = a_oValidateButton;
    NativeDialogPlugin::ShowAlert(a_oTitle, a_oMessage, buttons);
}

// The event carries the label, not an index. With "No" as the cancel label, a press on "Yes" gives
// true and a press on "No" gives false.
void vxNativePopUpManager::OnClick(Ref<String> a_oButton)
{
    OnPopUpResult(!String::Equals(a_oButton, m_oCancelButton));
}

void vxNativePopUpManager::OnPopUpResult(bool a_bSuccess)
{
    Debug::Log("Pop up result : "_s + (a_bSuccess ? "True"_s : "False"_s));
    if (m_rOnPopUpResult != nullptr)
    {
        // Emptied first: a callback that shows the next alert keeps that alert's callback.
        Ref<System::Action<bool>> callback = m_rOnPopUpResult;
        m_rOnPopUpResult = nullptr;
        callback->Invoke(a_bSuccess);
    }
    // Released after the callback: if that shows another alert, the pause depth goes from 1 to 2
    // and back to 1, and time does not run in between.
    vxTime::Pause(false, true);
}

// Calls must come in pairs, since each true adds a pause that a later false has to release.
void vxNativeActivityUtility::ShowActivityView(bool a_bShow)
{
    if (a_bShow)
    {
        vxTime::Pause(true, true);
        NativeDialogPlugin::ShowActivityIndicator();
    }
    else
    {
        // The reverse of the order above, so that the indicator is up only while time is paused.
        NativeDialogPlugin::HideActivityIndicator();
        vxTime::Pause(false, true);
    }
}
} // namespace vx

using vx::vxNativeActivityUtility;
using vx::vxNativePopUpManager;

OXBIND_DEFINE_CLASS(vx, vxNativePopUpManager)
void vxNativePopUpManager::Bind(ClassBuilder<vxNativePopUpManager>& c)
{
    using Callback = Ref<System::Action<bool>>;
    c.Field("m_rOnPopUpResult", &vxNativePopUpManager::m_rOnPopUpResult, Access::Private);
    c.Field("m_oCancelButton", &vxNativePopUpManager::m_oCancelButton, Access::Private);
    c.StaticField("ms_oInstance", &vxNativePopUpManager::ms_oInstance, Access::Private);
    c.Property("Instance", &vxNativePopUpManager::get_Instance);
    // The three overloads share one script name, so the full parameter list picks the pointer for
    // each.
    c.Method("ShowPopUp", Overload<void(Ref<String>, Ref<String>), vxNativePopUpManager>(&vxNativePopUpManager::ShowPopUp));
    c.Method("ShowPopUp", Overload<void(Ref<String>, Ref<String>, Ref<String>, Callback), vxNativePopUpManager>(&vxNativePopUpManager::ShowPopUp));
    c.Method("ShowPopUp", Overload<void(Ref<String>, Ref<String>, Ref<String>, Ref<String>, Callback), vxNativePopUpManager>(&vxNativePopUpManager::ShowPopUp));
    c.Method("Awake", &vxNativePopUpManager::Awake, Access::Private);
    c.Method("OnDestroy", &vxNativePopUpManager::OnDestroy, Access::Private);
    c.Method("Initialize", &vxNativePopUpManager::Initialize, Access::Private);
    c.Method("Terminate", &vxNativePopUpManager::Terminate, Access::Private);
    c.Method("OnClick", &vxNativePopUpManager::OnClick, Access::Private);
    c.Method("OnPopUpResult", &vxNativePopUpManager::OnPopUpResult, Access::Private);
}

OXBIND_DEFINE_CLASS(vx, vxNativeActivityUtility)
void vxNativeActivityUtility::Bind(ClassBuilder<vxNativeActivityUtility>& c)
{
    c.Method("ShowActivityView", &vxNativeActivityUtility::ShowActivityView);
}
