// The scroll control tests' own script assembly "QuarnEngine.UI.ScrollTests.dll": a watcher of the
// value-changed event of the scrollbar, slider or scroll rect beside it, and the switch that lets the
// standalone module read the mouse in a player without one.
#pragma once

#include "Scripts/QuarnEngine/MonoBehaviour.h"
#include "Scripts/QuarnEngine/Vector2.h"

namespace Oxbind
{
class AssemblyBuilder;
}

inline constexpr const char kScrollSceneScriptsAssemblyName[] = "QuarnEngine.UI.ScrollTests.dll";
void RegisterScrollSceneScripts(Oxbind::AssemblyBuilder& assembly);

namespace ScrollSceneScripts
{
using namespace QuarnEngine;

// Notes "<frame> <object> <value>" (a position as "x y", three decimals) for each value change.
class ValueNoter : public MonoBehaviour
{
    OXBIND_CLASS(ValueNoter, MonoBehaviour)
public:
    void Awake();
    void Changed(float value);
    void Moved(Vector2 value);
};

class MouseOn : public MonoBehaviour
{
    OXBIND_CLASS(MouseOn, MonoBehaviour)
public:
    void Awake();
};
} // namespace ScrollSceneScripts
