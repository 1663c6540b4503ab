/*
 * Keeps a process-wide list of simulated controllers, which Connect fills and DisconnectAll
 * empties, plus a switch that decides whether the framework can be loaded.
 */
#include "Platform/GameController/GameController.h"

#include <cstring>

namespace
{
std::vector<std::unique_ptr<GCController>> s_Owned;
std::vector<GCController*> s_Controllers;
bool s_FrameworkPresent = true;
} // namespace

const std::vector<GCController*>& GCController::controllers()
{
    return s_Controllers;
}

GCController* GCController::Connect(bool extended)
{
    s_Owned.emplace_back(new GCController());
    GCController* controller = s_Owned.back().get();
    if (extended)
    {
        // The extended profile answers the standard one's inputs too.
        controller->extendedGamepad.reset(new GCExtendedGamepad());
        // The two profiles are separate objects, so an input set on one does not show on the
        // other.
        controller->gamepad.reset(new GCGamepad());
    }
    else
        controller->gamepad.reset(new GCGamepad());
    s_Controllers.push_back(controller);
    return controller;
}

void GCController::DisconnectAll()
{
    // Destroys the controllers, so pointers from Connect or controllers() are invalid afterwards.
    // The list of raw pointers goes first.
    s_Controllers.clear();
    s_Owned.clear();
}

void GCController::PressPause()
{
    if (controllerPausedHandler)
        controllerPausedHandler(this);
}

bool LoadGameControllerFramework(const char* path)
{
    return s_FrameworkPresent && path && strcmp(path, "/System/Library/Frameworks/GameController.framework") == 0;
}

void SetGameControllerFrameworkPresent(bool present)
{
    s_FrameworkPresent = present;
}
