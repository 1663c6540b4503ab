#include "Platform/NativeDialogs/NativeDialogs.h"

#include "Platform/Oxbind/OxbindApi.h"
#include "Platform/UIKit/MainQueue.h"

namespace
{
struct State
{
    std::vector<nativedialogs::Alert> alerts;
    void (*handler)(const char*) = nullptr;
    bool indicator = false;
};

State& Dialogs()
{
    static State s_State;
    return s_State;
}
} // namespace

void NativeDialogs_ShowAlert(const char* title, const char* message, const char* const* buttons, int count)
{
    nativedialogs::Alert alert{title != nullptr ? title : "", message != nullptr ? message : "", {}};
    for (int i = 0; buttons != nullptr && i < count; ++i)
        alert.buttons.emplace_back(buttons[i] != nullptr ? buttons[i] : "");
    Dialogs().alerts.push_back(std::move(alert));
}

void NativeDialogs_SetButtonPressedHandler(void (*handler)(const char* button))
{
    Dialogs().handler = handler;
}

void NativeDialogs_ShowActivityIndicator()
{
    Dialogs().indicator = true;
}

void NativeDialogs_HideActivityIndicator()
{
    Dialogs().indicator = false;
}

namespace nativedialogs
{
const std::vector<Alert>& OpenAlerts()
{
    return Dialogs().alerts;
}

bool PressButton(const std::string& title)
{
    std::vector<Alert>& alerts = Dialogs().alerts;
    for (auto alert = alerts.rbegin(); alert != alerts.rend(); ++alert)
        for (const std::string& button : alert->buttons)
            if (button == title)
            {
                alerts.erase(std::next(alert).base());
                DispatchAsyncMain([title] {
                    if (Dialogs().handler != nullptr)
                        Dialogs().handler(title.c_str());
                });
                return true;
            }
    return false;
}

bool IsActivityIndicatorShown()
{
    return Dialogs().indicator;
}

void RegisterNativeFunctions()
{
    oxbind_add_internal_call("NativeDialogs_ShowAlert", reinterpret_cast<const void*>(&NativeDialogs_ShowAlert));
    oxbind_add_internal_call("NativeDialogs_SetButtonPressedHandler",
                             reinterpret_cast<const void*>(&NativeDialogs_SetButtonPressedHandler));
    oxbind_add_internal_call("NativeDialogs_ShowActivityIndicator", reinterpret_cast<const void*>(&NativeDialogs_ShowActivityIndicator));
    oxbind_add_internal_call("NativeDialogs_HideActivityIndicator", reinterpret_cast<const void*>(&NativeDialogs_HideActivityIndicator));
}

void Reset()
{
    Dialogs() = State{};
}
} // namespace nativedialogs
