// Least forms of the subsystems the player calls that have no module yet: each acts on an empty
// module (no fonts or social events) and goes with the
// issue named in PlayerNeighbours.h.

#include "Runtime/Misc/PlayerNeighbours.h"
