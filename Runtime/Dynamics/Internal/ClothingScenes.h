#pragma once

// The clothing scenes: kit scenes of their own in which skinned cloth is simulated once per
// rendered frame, one job per scene. The physics manager hands them out and steps them.

namespace PhysicsKit
{
class Scene;
}
class JobScheduler;

// Sizes the array for the processors (4 per processor, at most 32, with 2 or more; otherwise 1)
// with null entries; empty scenes are released. A scene that still holds cloth keeps its entry:
// its cloth components hold kit cloths in it.
void ResetClothingScenes(int processorCount);
// Releases every clothing scene (module end).
void ReleaseClothingScenes();
int GetClothingSceneCount();
PhysicsKit::Scene* GetClothingSceneAt(int index);

// The scheduler the scenes are stepped on; null (the default) takes the process's scheduler.
void SetClothingSceneJobScheduler(JobScheduler* scheduler);

// Writes a skinned cloth's simulation back into its renderer's buffers, given the kit cloth's user
// data (the skinned cloth component); installed by the skinned cloth's class.
typedef void (*SkinnedClothReadBackFunction)(void* clothUserData);
void SetSkinnedClothReadBack(SkinnedClothReadBackFunction function);
