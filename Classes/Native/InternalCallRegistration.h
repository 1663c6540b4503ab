// The start-up tables of the internal calls (QuarnICallRegistration.cpp, PhysicsICallRegistration.cpp,
// AnimationICallRegistration.cpp, PlayerBindings.cpp).
// RegisterAllStrippedInternalCalls (Runtime/Modules/ModuleRegistration.h) registers every row;
// programs without the player register the engine areas alone.
#pragma once

#include <cstddef>

// Every row but those of the physics, animation and player areas (Scripts/QuarnEngine/InternalCalls.h).
void RegisterEngineInternalCalls();
// The rows of the physics areas (library QuarnNativePhysics, which links the physics modules).
void RegisterPhysicsInternalCalls();
// The rows of the canvas and text areas (library QuarnNativeUI, which links the canvas module, the
// fonts and the screen GUI).
void RegisterUIInternalCalls();
// The rows of the animation area (library QuarnNativeAnimation, which links the animation module).
void RegisterAnimationInternalCalls();
// The rows of the player, input and application areas (library QuarnNativePlayer): for test
// programs that run the player without its start-up table.
void RegisterPlayerInternalCalls();
// The rows of the Game Center area (library QuarnNativeGameCenter, over the social layer); part of
// RegisterPlayerInternalCalls.
void RegisterGameCenterInternalCalls();

// Every row of the table with its area, in table order (the player's included).
struct InternalCallRow
{
    const char* area;
    const char* scriptName;
};
const InternalCallRow* GetInternalCallRows(size_t& count);
