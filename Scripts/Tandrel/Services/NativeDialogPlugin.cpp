#include "Scripts/Tandrel/Services/NativeDialogPlugin.h"

#include <string>
#include <vector>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/NativeFunction.h"
#include "Scripts/QuarnEngine/Debug.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using System::String;

namespace vx
{
Ref<NativeDialogPlugin::ButtonPressedEvent> NativeDialogPlugin::onButtonPressed;

void NativeDialogPlugin::ListenToTheNativeSide()
{
    Oxbind::NativeFunction<void (*)(void (*)(const char*))>("NativeDialogs_SetButtonPressedHandler")(&OnNativeButtonPressed);
}

void NativeDialogPlugin::OnNativeButtonPressed(const char* button)
{
    try
    {
        if (onButtonPressed != nullptr)
            onButtonPressed->Invoke(String::New(button));
    }
    catch (const Oxbind::ScriptException& e)
    {
        QuarnEngine::Debug::LogException(e.Object());
    }
}

void NativeDialogPlugin::add_onButtonPressed(Ref<ButtonPressedEvent> handler)
{
    ListenToTheNativeSide();
    onButtonPressed = Oxbind::Cast<ButtonPressedEvent>(System::Delegate::Combine(onButtonPressed, handler));
}

void NativeDialogPlugin::remove_onButtonPressed(Ref<ButtonPressedEvent> handler)
{
    onButtonPressed = Oxbind::Cast<ButtonPressedEvent>(System::Delegate::Remove(onButtonPressed, handler));
}

void NativeDialogPlugin::ShowAlert(Ref<String> title, Ref<String> message, Ref<Oxbind::Array<String>> buttons)
{
    std::vector<std::string> texts;
    for (int32_t i = 0; i < buttons->get_Length(); ++i)
        texts.push_back((*buttons)[i] == nullptr ? std::string() : (*buttons)[i]->ToUTF8());
    std::vector<const char*> pointers;
    for (const std::string& text : texts)
        pointers.push_back(text.c_str());
    const std::string titleText = title == nullptr ? std::string() : title->ToUTF8();
    const std::string messageText = message == nullptr ? std::string() : message->ToUTF8();
    Oxbind::NativeFunction<void (*)(const char*, const char*, const char* const*, int)>("NativeDialogs_ShowAlert")(
        titleText.c_str(), messageText.c_str(), pointers.data(), static_cast<int>(pointers.size()));
}

void NativeDialogPlugin::ShowActivityIndicator()
{
    Oxbind::NativeFunction<void (*)()>("NativeDialogs_ShowActivityIndicator")();
}

void NativeDialogPlugin::HideActivityIndicator()
{
    Oxbind::NativeFunction<void (*)()>("NativeDialogs_HideActivityIndicator")();
}
} // namespace vx

using vx::NativeDialogPlugin;

OXBIND_DEFINE_CLASS(vx, NativeDialogPlugin)
void NativeDialogPlugin::Bind(ClassBuilder<NativeDialogPlugin>& c)
{
    c.StaticField("onButtonPressed", &NativeDialogPlugin::onButtonPressed, Access::Private);
    c.Method("add_onButtonPressed", &NativeDialogPlugin::add_onButtonPressed);
    c.Method("remove_onButtonPressed", &NativeDialogPlugin::remove_onButtonPressed);
    c.Method("ShowAlert", &NativeDialogPlugin::ShowAlert);
    c.Method("ShowActivityIndicator", &NativeDialogPlugin::ShowActivityIndicator);
    c.Method("HideActivityIndicator", &NativeDialogPlugin::HideActivityIndicator);
}

OXBIND_DEFINE_CLASS(vx::NativeDialogPlugin, ButtonPressedEvent)
void NativeDialogPlugin::ButtonPressedEvent::Bind(ClassBuilder<ButtonPressedEvent>& c)
{
    c.Sealed();
    c.DelegateInvoke<void, Ref<String>>();
}
