// The framework's generated meshes, their colour and line components, the colour fades over them and
// the button renderers, registered with "VX.dll".
#pragma once

namespace Oxbind
{
class AssemblyBuilder;
}

void RegisterVXMeshClasses(Oxbind::AssemblyBuilder& assembly);
