#pragma once

// Levels of the build: the data files of a level name or index, the first level at start-up and
// the main-thread part of every level change (objects kept across loads, unloading, integration,
// "OnLevelWasLoaded"). Main thread only.

#include <string>

#include "Runtime/Utilities/dynamic_array.h"

class AwakeFromLoadQueue;
class Object;

class LevelLoading
{
public:
    LevelLoading() { ResetLoadLevel(-1); }
    void ResetLoadLevel(int level);
    void LoadLevel(int levelIndex, const std::string& levelPath, AwakeFromLoadQueue& queue);

    int loadedLevel = -1;
    dynamic_array<int> dontDestroyOnLoad; // instance ids; duplicates allowed
    bool loadedLevelIsNamed = false;
    std::string loadedLevelName;
    std::string pendingLevelName;
};

LevelLoading& GetLevelLoading();

void DontDestroyOnLoad(Object& object);
bool GetLevelAndAssetPath(const std::string& levelName, int levelIndex, std::string* levelPath, std::string* assetPath,
                          int* loadedIndex);
bool GetHasLateBoundLevelFromAssetBundle(const std::string& levelName);
void PlayerLoadLevelFromThread(int levelIndex, const std::string& levelPath, AwakeFromLoadQueue& queue);
void PlayerLoadFirstLevel();
void PlayerStartFirstLevel();
int PlayerGetLoadedLevel();
std::string PlayerGetLoadedLevelName();
int PlayerGetLevelCount();
// One waiting step of a blocking load (0.02 s through the preload manager's sleep).
void LevelLoadingLoop();
