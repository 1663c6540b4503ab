// The UI library's script assembly "QuarnEngine.UI.dll". The program registers it after the
// engine's assembly, whose classes it derives from:
//
//     oxbind_register_assembly(kQuarnEngineUIAssemblyName, &RegisterQuarnEngineUIAssembly);
#pragma once

namespace Oxbind
{
class AssemblyBuilder;
}

inline constexpr const char kQuarnEngineUIAssemblyName[] = "QuarnEngine.UI.dll";

void RegisterQuarnEngineUIAssembly(Oxbind::AssemblyBuilder& assembly);
