// The framework's generated meshes, their colour and line components and the colour fades over them,
// registered with "VX.dll".
#pragma once

namespace Oxbind
{
class AssemblyBuilder;
}

void RegisterVXMeshClasses(Oxbind::AssemblyBuilder& assembly);
