#pragma once
// Simulated game controllers. The host connects scripted controllers, sets their inputs and
// presses their pause buttons; whether the framework exists at all is a profile option.
//
// Implements: the controller list, standard and extended gamepad profiles, the pause handler.
// Does not implement: discovery notifications, motion, player indices, micro gamepads.

#include <functional>
#include <memory>
#include <vector>

struct GCControllerButtonInput
{
    float value = 0;
    bool pressed = false;
};

struct GCControllerDirectionPad
{
    float x = 0, y = 0; // axis values
    GCControllerButtonInput up, down, left, right;
};

struct GCGamepad
{
    GCControllerDirectionPad dpad;
    GCControllerButtonInput buttonA, buttonB, buttonX, buttonY, leftShoulder, rightShoulder;
};

struct GCExtendedGamepad : GCGamepad
{
    GCControllerDirectionPad leftThumbstick, rightThumbstick;
    GCControllerButtonInput leftTrigger, rightTrigger;
};

class GCController
{
public:
    // Null when the controller lacks that profile.
    std::unique_ptr<GCGamepad> gamepad;
    std::unique_ptr<GCExtendedGamepad> extendedGamepad;
    std::function<void(GCController*)> controllerPausedHandler;

    // The connected controllers in connection order.
    static const std::vector<GCController*>& controllers();

    // The simulated hardware.
    static GCController* Connect(bool extended);
    static void DisconnectAll();
    void PressPause(); // calls the pause handler, when one is set
};

// The framework is loaded at run time; false when the profile says it is missing.
bool LoadGameControllerFramework(const char* path);
void SetGameControllerFrameworkPresent(bool present);
