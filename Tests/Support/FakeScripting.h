#pragma once

// Test stand-in for the script component and the script asset until Scripting bridge II (issue 33)
// replaces them. Script classes are real script classes (Tests/Support/TestScripts.h) on the
// fixture engine assembly; the stand-in component calls their Update, FixedUpdate, LateUpdate and
// OnDestroy through the scripting back end and joins the update lists of the methods its class
// declares, under its script's execution order.
//
//   MonoScript& script = CreateScriptAsset(Player::StaticClass(), 100);   // execution order 100
//   AddComponent(gameObject, ClassID_MonoBehaviour, Player::StaticClass());

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"

// Starts the run time and registers the fixture engine assembly (once per process).
void StartTestScripting();
// Starts the run time with the fixture engine assembly (once per process) and makes the script
// manager when there is none; the script manager's assemblies are ["QuarnEngine.dll"].
MonoManager& EnsureTestScriptManager();
// A script asset for the class, named after it.
MonoScript& CreateScriptAsset(ScriptingClass* klass, int executionOrder = 0);
// Script assets made by CreateMonoScriptFromScriptingType.
int CreatedScriptAssetCount();
// What MonoScript::GetScriptType answers for the class (default: 0 when it derives from
// QuarnEngine.MonoBehaviour, else 1).
void SetStandInScriptType(ScriptingClass* klass, int scriptType);
// Binding a component to the class fails and destroys the component.
void FailStandInBinding(ScriptingClass* klass);
// The script class of an engine class.
ScriptingClass* EngineScriptClass(int classID);
