#include "Scripts/VX/Mesh/MeshClasses.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/VX/Mesh/vxMeshUtilities.h"
#include "Scripts/VX/Mesh/vxVertexColor.h"

void RegisterVXMeshClasses(Oxbind::AssemblyBuilder& assembly)
{
    assembly.Class<vx::EMeshCreationAxis>()
        .Class<vx::ETriangleType>()
        .Class<vx::vxMeshCreationUtility>()
        .Class<vx::vxQuadMeshUtility>()
        .Class<vx::vxTriangleMeshUtility>()
        .Class<vx::ProceduralMeshUtility>()
        .Class<vx::vxMeshColorUtility>()
        .Class<vx::vxMeshCopyUtility>()
        .Class<vx::vxMeshTangentUtility>()
        .Class<vx::vxMeshGizmosUtility>()
        .Class<vx::vxVertexColor>();
}
