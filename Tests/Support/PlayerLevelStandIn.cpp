// The player's integration of a replacing scene load, recorded, for tests of level loading that do
// not link the player: it does what the player's does at its core (unload, then complete).

#include "Runtime/Misc/LevelLoadingNeighbours.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Tests/Support/EngineCallLog.h"

void PlayerLoadLevelFromThread(int levelIndex, const std::string& levelPath, AwakeFromLoadQueue& queue)
{
    RecordEngineCall("PlayerLoadLevelFromThread(" + std::to_string(levelIndex) + ", " + levelPath + ")");
    UnloadGameScene();
    CompletePreloadManagerLoadLevel(levelPath, queue);
}
