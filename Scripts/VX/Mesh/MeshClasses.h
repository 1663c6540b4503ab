// The framework's generated meshes and their colour and line components, registered with "VX.dll".
#pragma once

namespace Oxbind
{
class AssemblyBuilder;
}

void RegisterVXMeshClasses(Oxbind::AssemblyBuilder& assembly);
