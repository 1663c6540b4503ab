#pragma once
// The engine for the particle benchmarks that run the component: the game's classes with the
// particle system's own registration in place of the catalogue's stub.

#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "Tests/Support/ClassCatalogue.h"
#include "Tests/Support/EngineBootstrap.h"

inline EngineBootstrapOptions EngineWithParticleSystems()
{
    RegisterClass_ParticleSystem();
    EngineBootstrapOptions options;
    for (int id : GameClassIDs())
        if (id != ClassID_ParticleSystem)
            options.classIDs.push_back(id);
    return options;
}
