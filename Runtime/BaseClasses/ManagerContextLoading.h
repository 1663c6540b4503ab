#pragma once

// Loading the game managers into the manager context: the global managers from the main data file
// at start-up, and the managers that come with each scene file. A manager missing from its file is
// made from code with its default values, except for the five the player needs before graphics
// start, whose absence stops start-up.

#include <string>

#include "Runtime/Utilities/dynamic_array.h"

class AwakeFromLoadQueue;

// Loads player settings, input, build settings, graphics settings and quality settings from the
// main data file; "" or the error text that stops start-up.
std::string PlayerLoadSettingsAndInput(const std::string& path);
// Loads every global manager (making missing ones from code); "" or an error text.
std::string PlayerLoadGlobalManagers(const char* path);
// Awakens the managers of a freshly loaded file (queue 0 of the load queue) and fills every slot
// from the managers now loaded, making missing ones from code.
void LoadManagers(AwakeFromLoadQueue& queue);

// The instance ids of the level managers in the context, in slot order.
void CollectLevelGameManagers(dynamic_array<int>& instanceIDs);
// Destroys the level managers in the context; their destructors empty their slots.
void DestroyLevelManagers();
