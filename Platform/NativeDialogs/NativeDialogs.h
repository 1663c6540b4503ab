#pragma once
// The native-dialog plug-in: alerts with a title, a message and buttons, whose pressed button comes
// back once, on the main queue, to the handler the script side set; and a busy indicator over the game.
//
// Implements: alerts held open in the order shown (headless: a test presses a button by its title),
// the button-pressed delivery, the activity indicator's shown state.
// Does not implement: drawing (the windowed back end shows nothing either).

#include <string>
#include <vector>

extern "C" {
// Shows an alert with `count` buttons in the given order.
void NativeDialogs_ShowAlert(const char* title, const char* message, const char* const* buttons, int count);
// The script side's handler of pressed buttons, called on the main thread with the button's title.
void NativeDialogs_SetButtonPressedHandler(void (*handler)(const char* button));
void NativeDialogs_ShowActivityIndicator();
void NativeDialogs_HideActivityIndicator();
}

namespace nativedialogs
{
struct Alert
{
    std::string title;
    std::string message;
    std::vector<std::string> buttons;
};

// Open alerts, the first shown first.
const std::vector<Alert>& OpenAlerts();
// Presses the button of that title on the alert shown last that has one: the alert closes and the
// handler hears the title at the next drain of the main queue. False when no open alert has it.
bool PressButton(const std::string& title);
bool IsActivityIndicatorShown();

// Puts the C entries in the run time's table under their own names, where the script side binds
// them; the program calls it once before scripts run.
void RegisterNativeFunctions();
// Tests: closes every alert, hides the indicator and forgets the handler.
void Reset();
} // namespace nativedialogs
