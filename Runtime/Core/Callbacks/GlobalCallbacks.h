#pragma once

// Engine-wide hooks that modules register on (main thread).

#include "Runtime/Core/Callbacks/CallbackArray.h"

struct GlobalCallbacks
{
    // After a loaded level's objects are awake and have heard that the level loaded.
    CallbackArray didLoadScene;
    // After the game scene was unloaded.
    CallbackArray didUnloadScene;
    // At the end of engine graphics initialisation.
    CallbackArray initializedEngineGraphics;
    // Never raised in the player.
    CallbackArray didReloadDomain;

    static GlobalCallbacks& Get();
};
