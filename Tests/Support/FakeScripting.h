#pragma once

// Test stand-in for the script side until the scripting runtime bridge exists: script classes with
// C++ callbacks in place of their methods, script assets, script components (MonoBehaviour) that
// join the behaviour managers under their script's execution order, type objects, arrays, the
// scripting manager's class lookups and its cached method. Everything the engine declares in
// Runtime/Mono and Runtime/Scripting for these is defined here.
//
//   OxbindClass& player = DefineScriptClass("Player");          // derives from MonoBehaviour
//   player.update = [](MonoBehaviour& self) { ... };
//   MonoScript& script = CreateScriptAsset(player, 100);         // execution order 100
//   AddComponent(gameObject, ClassID_MonoBehaviour, &player);

#include <functional>
#include <string>
#include <vector>

#include "Runtime/Mono/MonoBehaviour.h"
#include "Tests/Support/ScriptingSeam.h"

struct OxbindClass
{
    std::string name;
    std::string nameSpace;
    OxbindClass* parent = nullptr;
    // The class's System.Type object.
    OxbindObject typeObject;

    // What MonoScript::GetScriptType answers for scripts of this class.
    int scriptType = kScriptTypeMonoBehaviourDerived;
    // Forbids a second component of this class (or a subclass) on one game object.
    bool disallowMultiple = false;
    // Binding a component to this class fails and destroys the component.
    bool bindingFails = false;
    // Type objects it requires (null entries stand for types the run time cannot resolve).
    std::vector<OxbindObject*> requiredComponents;

    // The script's methods; an empty one means the script does not define it.
    std::function<void(MonoBehaviour&)> update;
    std::function<void(MonoBehaviour&)> fixedUpdate;
    std::function<void(MonoBehaviour&)> lateUpdate;
    std::function<void(MonoBehaviour&)> onDestroy;
};

// A script class deriving from `parent` (default: the script component base class).
OxbindClass& DefineScriptClass(const std::string& name, const std::string& nameSpace = "", OxbindClass* parent = nullptr);
// The script class of an engine class (namespace "QuarnEngine"), made on first use.
OxbindClass& EngineScriptClass(int classID);
// A script asset for the class, named after it.
MonoScript& CreateScriptAsset(OxbindClass& klass, int executionOrder = 0);
// Script assets made by CreateMonoScriptFromScriptingType.
int CreatedScriptAssetCount();
