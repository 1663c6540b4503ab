/*
 * Puts counting and recording scripts where a graphic calls out while it rebuilds or is raycast,
 * so that a test can set their fields, run frames and read back what happened. The graphic still
 * does its base work after counting, while the modifiers and the filter answer from their own
 * fields alone. Each Bind lists a class's members for the runtime, and the registration function
 * at the end adds the classes to the assembly.
 */
#include "Tests/Scripts/QuarnEngine.UI/GraphicSceneScripts.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/Camera.h"

using GraphicSceneScripts::PlainGraphic;

void PlainGraphic::UpdateGeometry()
{
    // Counts calls, whatever the base update then does; the base call is still needed to hand over
    // the quad.
    ++geometryUpdates;
    Graphic::UpdateGeometry();
}

void PlainGraphic::UpdateMaterial()
{
    ++materialUpdates;
    Graphic::UpdateMaterial();
}

OXBIND_DEFINE_CLASS(GraphicSceneScripts, PlainGraphic)

void PlainGraphic::Bind(Oxbind::ClassBuilder<PlainGraphic>& c)
{
    c.Field("geometryUpdates", &PlainGraphic::geometryUpdates);
    c.Field("materialUpdates", &PlainGraphic::materialUpdates);
    c.Override("UpdateGeometry", &PlainGraphic::UpdateGeometry, Oxbind::Access::Protected);
    c.Override("UpdateMaterial", &PlainGraphic::UpdateMaterial, Oxbind::Access::Protected);
}

void GraphicSceneScripts::VertexAffine::ModifyVertices(Oxbind::Ref<System::Collections::Generic::List<QuarnEngine::UIVertex>> verts)
{
    for (int32_t i = 0; i < verts->get_Count(); ++i)
    {
        // The vertex is a local copy, so the change reaches the list only through the write-back
        // below.
        QuarnEngine::UIVertex vertex = (*verts)[i];
        // With add 1 on the first modifier and scale 2 on the second, x = 10 becomes 11, then 22;
        // the other way round it would be 21.
        vertex.position.x = vertex.position.x * scale + add;
        (*verts)[i] = vertex;
    }
}

OXBIND_DEFINE_CLASS(GraphicSceneScripts, VertexAffine)

void GraphicSceneScripts::VertexAffine::Bind(Oxbind::ClassBuilder<VertexAffine>& c)
{
    c.Implements<QuarnEngine::UI::IVertexModifier>();
    c.Field("scale", &VertexAffine::scale);
    c.Field("add", &VertexAffine::add);
    c.Method("ModifyVertices", &VertexAffine::ModifyVertices);
}

Oxbind::Ref<QuarnEngine::Material> GraphicSceneScripts::MaterialSwap::GetModifiedMaterial(Oxbind::Ref<QuarnEngine::Material> baseMaterial)
{
    ++calls;
    // Holds the latest call's material only. With two swaps in a row, the second one's value shows
    // what the first returned, which is null while no replacement is set.
    received = baseMaterial;
    return replacement;
}

OXBIND_DEFINE_CLASS(GraphicSceneScripts, MaterialSwap)

void GraphicSceneScripts::MaterialSwap::Bind(Oxbind::ClassBuilder<MaterialSwap>& c)
{
    c.Implements<QuarnEngine::UI::IMaterialModifier>();
    c.Field("received", &MaterialSwap::received);
    c.Field("replacement", &MaterialSwap::replacement);
    c.Field("calls", &MaterialSwap::calls);
    c.Method("GetModifiedMaterial", &MaterialSwap::GetModifiedMaterial);
}

bool GraphicSceneScripts::RaycastFilter::IsRaycastLocationValid(QuarnEngine::Vector2, Oxbind::Ref<QuarnEngine::Camera>)
{
    // Point and camera are ignored; the count goes up whether the answer is true or false.
    ++asked;
    return valid;
}

OXBIND_DEFINE_CLASS(GraphicSceneScripts, RaycastFilter)

void GraphicSceneScripts::RaycastFilter::Bind(Oxbind::ClassBuilder<RaycastFilter>& c)
{
    c.Implements<QuarnEngine::ICanvasRaycastFilter>();
    c.Field("valid", &RaycastFilter::valid);
    c.Field("asked", &RaycastFilter::asked);
    c.Method("IsRaycastLocationValid", &RaycastFilter::IsRaycastLocationValid);
}

void RegisterGraphicSceneScripts(Oxbind::AssemblyBuilder& assembly)
{
    assembly.Class<PlainGraphic>().Class<GraphicSceneScripts::VertexAffine>().Class<GraphicSceneScripts::MaterialSwap>();
    assembly.Class<GraphicSceneScripts::RaycastFilter>();
}
