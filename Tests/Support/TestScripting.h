#pragma once

// The script run time and the script manager for tests, over the engine's assembly with the
// test-only classes of later issues (Tests/Support/PendingEngineClasses.h) and every binding
// registered, and script assets for test script classes (Tests/Support/TestScripts.h).
//
//   MonoScript& script = CreateScriptAsset(Player::StaticClass(), 100);   // execution order 100
//   AddComponent(gameObject, ClassID_MonoBehaviour, Player::StaticClass());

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
