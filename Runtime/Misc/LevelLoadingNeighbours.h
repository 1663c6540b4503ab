#pragma once

// Operations of subsystems that engine start-up, clean-up, level completion and the preload thread
// call before those subsystems exist. Each is declared here by its own name until its issue brings
// the real header (noted per line); tests link recording stand-ins (Tests/Support), the player links
// their least forms (PlayerNeighbours.cpp). Also the one platform-layer operation they call.

#include <string>

// The temporary render-texture pool (the graphics module's).
#include "Runtime/Graphics/RenderBufferManager.h"
// The screenshot writer, which clean-up waits for.
#include "Runtime/Misc/ScreenshotWriter.h"

class AwakeFromLoadQueue;

// The GUI manager (InitGUIManager, CleanupGUIManager).
#include "Runtime/IMGUI/GUIManager.h"

// Resets input before a scene completes: the platform layer's (PlatformDependent/iPhonePlayer), which
// the engine may not include.
void ResetInput();

// The player's integration of a replacing scene load (the player's, Runtime/Misc/LevelLoading.h):
// the preload manager sits below the player, so it names the operation here.
void PlayerLoadLevelFromThread(int levelIndex, const std::string& levelPath, AwakeFromLoadQueue& queue);
