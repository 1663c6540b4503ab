#pragma once

// The script run time and the script manager for tests, over the engine's assembly with the
// test-only classes of later issues (Tests/Support/PendingEngineClasses.h) and every binding
// registered, and script assets for test script classes (Tests/Support/TestScripts.h).
//
//   MonoScript& script = CreateScriptAsset(Player::StaticClass(), 100);   // execution order 100
//   AddComponent(gameObject, ClassID_MonoBehaviour, Player::StaticClass());

#include <vector>

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"

// Registers the bindings, starts the run time and registers the test engine assembly (once per
// process).
void StartTestScripting();
// Starts the run time with the test engine assembly (once per process) and makes the script
// manager when there is none; the script manager's assemblies are ["QuarnEngine.dll"].
MonoManager& EnsureTestScriptManager();
// A run-time script asset for the class (its cache built), with the execution order.
MonoScript& CreateScriptAsset(ScriptingClass* klass, int executionOrder = 0);
// The script class of an engine class.
ScriptingClass* EngineScriptClass(int classID);
// In the process engine with every catalogue class (made when there is none): `count` game objects
// named after the class, each with one script component of it (its script asset made first). The
// scene of the scripting benchmarks.
std::vector<MonoBehaviour*> BuildScriptedGameObjects(ScriptingClass* klass, int count);
