// The native-dialog plug-in's script side: an alert with buttons, the event its pressed button
// raises (on the main thread), and the activity indicator.
#pragma once

#include "Platform/Oxbind/Array.h"
#include "Platform/Oxbind/Delegate.h"
#include "Platform/Oxbind/String.h"

namespace vx
{
using Oxbind::Ref;

class NativeDialogPlugin : public System::Object
{
    OXBIND_CLASS(NativeDialogPlugin, System::Object)
public:
    // delegate void ButtonPressedEvent(string button);
    class ButtonPressedEvent final : public System::MulticastDelegate
    {
        OXBIND_CLASS(ButtonPressedEvent, System::MulticastDelegate)
    public:
        void Invoke(Ref<System::String> button) { InvokeTyped<void>(button); }
    };

    static void add_onButtonPressed(Ref<ButtonPressedEvent> handler);
    static void remove_onButtonPressed(Ref<ButtonPressedEvent> handler);
    static void ShowAlert(Ref<System::String> title, Ref<System::String> message, Ref<Oxbind::Array<System::String>> buttons);
    static void ShowActivityIndicator();
    static void HideActivityIndicator();

private:
    static Ref<ButtonPressedEvent> onButtonPressed;

    static void ListenToTheNativeSide();
    // The native side's call from the main queue: a failing listener is logged, never thrown back.
    static void OnNativeButtonPressed(const char* button);
};
} // namespace vx
