/*
 * Announces the framework's mesh, line, alpha transition and button renderer classes to an
 * assembly builder in one chain of calls. The list is explicit: a class left out causes no compile
 * error here, it is simply not registered by this function. What each class exposes is not decided
 * here but in its own Bind, as ProceduralMesh does with its fields and methods.
 */
#include "Scripts/VX/Mesh/MeshClasses.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/VX/Input/Button/vxButtonRenderers.h"
#include "Scripts/VX/Mesh/ProceduralStrips.h"
#include "Scripts/VX/Mesh/vxLine.h"
#include "Scripts/VX/Mesh/vxMeshUtilities.h"
#include "Scripts/VX/Mesh/vxVertexColor.h"
#include "Scripts/VX/Transition/vxAlphaTransitions.h"

// The builder is taken by reference and belongs to the caller.
void RegisterVXMeshClasses(Oxbind::AssemblyBuilder& assembly)
{
    // Nested types such as StripVertex and Border have entries of their own beside the class that
    // encloses them. Naming them needs the enclosing class's full definition, so the headers
    // included above cannot be replaced by forward declarations. Classes from the global
    // namespace, such as ProceduralMesh and CanvasRendererAlpha, stand without the vx prefix. The
    // helpers in vx::OwnedMesh have no entry, being free functions in a namespace.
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
        .Class<vx::vxVertexColor>()
        .Class<ProceduralMesh>()
        .Class<ProceduralMesh_PlaneGradient_2Colors>()
        .Class<ProceduralMesh_Strip_Segment>()
        .Class<ProceduralMesh_Strip_Segment::OnAnyPropertyChangeDelegate>()
        .Class<ProceduralMesh_Strip_Segment::StripVertex>()
        .Class<ProceduralMesh_Strip>()
        .Class<ProceduralMesh_AdvancedStrip_ControlPoint>()
        .Class<ProceduralMesh_AdvancedStrip_ControlPoint::Border>()
        .Class<ProceduralMesh_AdvancedStrip>()
        .Class<vx::ELineComponentFormat>()
        .Class<vx::LineVertexFormat>()
        .Class<vx::vxLineBuilder>()
        .Class<vx::vxLineBuilder::OnLineNeedToBeRebuiltDelegate>()
        .Class<vx::vxLineBuilder_RectangleShape>()
        .Class<vx::vxLineBuilder_TransformPointLine::TransformPoint>()
        .Class<vx::vxLineBuilder_TransformPointLine>()
        .Class<vx::vxLineRenderer>()
        .Class<vx::vxAlphaTransition_RendererMaterial>()
        .Class<vx::vxAlphaTransition_SpriteRenderer>()
        .Class<vx::vxAlphaTransition_TextMesh>()
        .Class<vx::vxAlphaTransition_TextMeshColor>()
        .Class<vx::vxAlphaTransition_VertexColor>()
        .Class<CanvasRendererAlpha>()
        .Class<LinkCanvasRenderersColor>()
        .Class<vx::vxButtonRenderer>()
        .Class<vx::vxButtonRenderer_Template>()
        .Class<vx::vxButtonRenderer_GameObjectActivation>()
        .Class<vx::vxButtonRenderer_Material>()
        .Class<vx::vxButtonRenderer_MaterialColor>()
        .Class<vx::vxButtonRenderer_SpriteColor>()
        .Class<vx::vxButtonRenderer_SpriteTexture>()
        .Class<vx::vxButtonRenderer_TextColor>()
        .Class<vx::vxButtonRenderer_Texture>()
        .Class<vx::vxButtonRenderer_VertexColorComponent>()
        .Class<vx::vxButtonRenderer_VertexColorComponentIntensity>()
        .Class<vx::vxButtonRenderer_VertexColorIntensity>()
        .Class<vx::vxButtonRenderer_TextMeshColor>()
        .Class<vx::vxButtonRenderer_VertexColor>();
}
