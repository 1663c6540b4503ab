#pragma once

// Operations of subsystems the player's start-up, frame and level changes call before those
// subsystems exist. Each is declared here by its own name until its issue brings the real header
// (noted per entry); the player links their least forms (PlayerNeighbours.cpp: an empty module,
// nothing to do), which go with those issues.

// The platform layer's input operations (PlatformDependent/iPhonePlayer), which the engine may not
// include; ResetInput is declared beside the level-loading neighbours.
void ResetInputAfterPause();
void InputShutdown();
// Queued platform events to scripts (PlatformDependent/iPhonePlayer/PlatformEvents).
namespace iphone
{
void DeliverPlatformEvents();
}
