#pragma once

// The engine-wide sequences around loading: start-up without and with graphics, clean-up at exit
// with its ordered destruction of every object, the completion of a loaded scene (replacing,
// additive or the start-up data), lightmap merging for additive scenes, and unloading the scene.
// Main thread only.

#include <string>

#include "Runtime/Utilities/dynamic_array.h"

class AwakeFromLoadQueue;

bool InitializeEngineNoGraphics();
// Runs once per process; later calls return true at once. The flag is not used.
bool InitializeEngineGraphics(bool batchMode = false);
void CleanupEngine();
// Destroys every object in nine passes; with keepDontSave, DontSave objects stay (except script
// components, scripts and asset bundles).
void CleanupAllObjects(bool keepDontSave);

void CleanupAfterLoad();
void CompletePreloadMainData(AwakeFromLoadQueue& queue);
void CompletePreloadManagerLoadLevel(const std::string& path, AwakeFromLoadQueue& queue);
void PostLoadLevelAdditive(const std::string& path, AwakeFromLoadQueue& queue);
void PostEditorLoadLevelAdditive(const std::string& path, AwakeFromLoadQueue& queue);
void CompleteAwakeSequence(const std::string& path, AwakeFromLoadQueue& queue);

// Appends an additive scene's lightmaps to the current settings and destroys its settings object.
void MergeLightmapData(AwakeFromLoadQueue& queue);
// Moves the additive scene's lightmapped renderers past the current lightmaps.
void PatchRendererLightmapIndices(AwakeFromLoadQueue& queue);

void VerifyNothingIsPersistentInLoadedScene(const std::string& path);
void ValidateNoSceneObjectsAreLoaded(bool includeAll);

// Destroys the scene's game objects (not persistent, not DontSave) and the level managers.
void UnloadGameScene();
void CollectSceneGameObjects(dynamic_array<int>& instanceIDs);
