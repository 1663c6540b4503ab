// The player loop's hook table on its own, so that a module filling its slots (legacy animation,
// whose classes every engine program registers) does not pull the whole player into a program.
#include "Runtime/Misc/PlayerLoop.h"

PlayerLoopCallback gPlayerLoopCallbacks[kPlayerLoopCallbackCount] = {};
