// The engine's script assembly "QuarnEngine.dll": the classes of the scripting interface. The
// program registers it once the run time is started:
//
//     oxbind_register_assembly(kQuarnEngineAssemblyName, &RegisterQuarnEngineAssembly);
#pragma once

namespace Oxbind
{
class AssemblyBuilder;
}

inline constexpr const char kQuarnEngineAssemblyName[] = "QuarnEngine.dll";

void RegisterQuarnEngineAssembly(Oxbind::AssemblyBuilder& assembly);
// Text generation, fonts, text meshes, the screen GUI and the canvas (TextAndCanvasClasses.cpp).
void RegisterTextAndCanvasClasses(Oxbind::AssemblyBuilder& assembly);
void RegisterGUIClasses(Oxbind::AssemblyBuilder& assembly);
