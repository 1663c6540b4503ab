#pragma once

// Starts the engine the way engine start-up does, for the classes a test chooses, and cleans up in
// reverse through the real clean-up paths:
//   run-time initialise pairs -> registration callbacks of the chosen classes ->
//   Object::InitializeAllClasses -> manager context -> message ids -> Object::CallInitializeClass ->
//   Object::CallPostInitializeClass -> message handler
// and at the end: every remaining object deleted -> Object::CleanupAllClasses -> run-time clean-up.
// The memory manager stays up for the process (ScopedRuntime::Memory::Process).

#include <vector>

#include "Tests/Support/RuntimeFixture.h"

struct EngineBootstrapOptions
{
    // Class ids whose registration callbacks are left (see ClassCatalogue.h); empty means the
    // classes of the game.
    std::vector<int> classIDs;
};

class ScopedEngine
{
public:
    explicit ScopedEngine(const EngineBootstrapOptions& options = EngineBootstrapOptions());
    ~ScopedEngine();
    ScopedEngine(const ScopedEngine&) = delete;
    ScopedEngine& operator=(const ScopedEngine&) = delete;

private:
    ScopedRuntime m_Runtime;
};

// One engine for the rest of the process, made by the first call, for programs whose scenes in
// several files live until exit; every call must ask for the same classes.
void EnsureProcessEngine(const EngineBootstrapOptions& options);

// Deletes every object still in the instance-id table, under the object-creation lock.
void DeleteAllObjects();
