// Least forms of the subsystems the player calls that have no module yet: each acts on an empty
// module (no GUI, fonts or social events) and goes with the
// issue named in PlayerNeighbours.h.

#include "Runtime/Misc/PlayerNeighbours.h"

#include "Runtime/Misc/LevelLoadingNeighbours.h"

// Engine start-up and clean-up call these (LevelLoadingNeighbours.h): here, so that the player
// loop's references pull them in with the rest.
void InitGUIManager() {}
void CleanupGUIManager() {}

void PlayerGUI::SendQueuedEvents() {}
bool PlayerGUI::GetMouseUsed()
{
    return false;
}
void PlayerGUI::Repaint() {}
void PlayerGUI::ClearEvents() {}
