// The tween engine's script assembly "DARuzuv.dll". The program registers it once the run time is
// started, after the engine's:
//
//     oxbind_register_assembly(kDARuzuvAssemblyName, &RegisterDARuzuvAssembly);
#pragma once

namespace Oxbind
{
class AssemblyBuilder;
}

inline constexpr const char kDARuzuvAssemblyName[] = "DARuzuv.dll";

void RegisterDARuzuvAssembly(Oxbind::AssemblyBuilder& assembly);
