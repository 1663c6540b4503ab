// The game's script assembly "Tandrel.dll". The program registers it once the run time is started,
// after the engine's:
//
//     oxbind_register_assembly(kTandrelAssemblyName, &RegisterTandrelAssembly);
#pragma once

namespace Oxbind
{
class AssemblyBuilder;
}

inline constexpr const char kTandrelAssemblyName[] = "Tandrel.dll";

void RegisterTandrelAssembly(Oxbind::AssemblyBuilder& assembly);
