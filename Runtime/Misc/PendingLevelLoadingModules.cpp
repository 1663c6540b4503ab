// Least forms of the subsystems engine start-up, clean-up and the player loop call before they
// exist (LevelLoadingNeighbours.h): the legacy particles (a later batch). Each
// acts on an empty module.

#include "Runtime/Misc/LevelLoadingNeighbours.h"

void ParticleEmitter::UpdateAllParticleSystems() {}
