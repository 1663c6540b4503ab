#pragma once

// The player's life: run-time start and clean-up, engine start without and with graphics, the
// player clean-up at quit, and the pause, focus and quit changes the shell reports. Main thread
// only (the run-time start fixes which thread that is).

#include <string>

// Player pause state: 0 running, 2 paused (by the shell, a movie or clean-up). 1 is not used.
typedef int PlayerPause;
enum
{
    kPlayerRunning = 0,
    kPlayerPaused = 2
};

void RuntimeInitialize();
// Also registered as an exit handler; the second call does nothing.
void RuntimeCleanup();
bool IsRuntimeInitialized();

// The file holding the global managers and the first scene.
extern const char* const kMainData;

bool PlayerInitEngineNoGraphics(const std::string& dataFolder, const std::string& appFolder);
bool PlayerInitEngineGraphics();
// False when a script cancelled an unforced quit; then nothing is cleaned up.
bool PlayerCleanup(bool cleanupEngine, bool forceQuit);

void SetPlayerPause(PlayerPause state);
PlayerPause GetPlayerPause();
void SetPlayerFocus(bool focused);
bool NotifyPlayerQuit(bool forceQuit);

namespace systeminfo
{
enum RuntimePlatform
{
    OSXWebPlayer = 3,
    OSXDashboardPlayer = 4,
    WindowsWebPlayer = 5,
    IPhonePlayer = 8
};
int GetRuntimePlatform();
// Tests only: answer another platform (a desktop one) from now on; a negative value restores 8.
void SetRuntimePlatformOverrideForTests(int platform);
bool IsPlatformWebPlayer(RuntimePlatform platform);
}
