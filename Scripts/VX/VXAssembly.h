// The framework's script assembly "VX.dll". The program registers it once the run time is started,
// after the engine's:
//
//     oxbind_register_assembly(kVXAssemblyName, &RegisterVXAssembly);
#pragma once

namespace Oxbind
{
class AssemblyBuilder;
}

inline constexpr const char kVXAssemblyName[] = "VX.dll";

void RegisterVXAssembly(Oxbind::AssemblyBuilder& assembly);
