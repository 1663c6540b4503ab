/*
 * Defines small UI script classes that count calls, record what they receive or answer with preset
 * values, so a test can set their fields, let the UI run and read the results back. Each class's
 * Bind publishes its fields and methods by name to the script run time. RegisterUISceneScripts
 * then adds the four classes to an assembly builder.
 */
#include "Tests/Scripts/QuarnEngine.UI/UISceneScripts.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/Camera.h"

using UISceneScripts::PlainGraphic;

void PlainGraphic::UpdateGeometry()
{
    // Counted before the base call, so an update that raises inside the base still counts.
    ++geometryUpdates;
    Graphic::UpdateGeometry();
}

void PlainGraphic::UpdateMaterial()
{
    ++materialUpdates;
    Graphic::UpdateMaterial();
}

OXBIND_DEFINE_CLASS(UISceneScripts, PlainGraphic)

void PlainGraphic::Bind(Oxbind::ClassBuilder<PlainGraphic>& c)
{
    c.Field("geometryUpdates", &PlainGraphic::geometryUpdates);
    c.Field("materialUpdates", &PlainGraphic::materialUpdates);
    c.Override("UpdateGeometry", &PlainGraphic::UpdateGeometry, Oxbind::Access::Protected);
    c.Override("UpdateMaterial", &PlainGraphic::UpdateMaterial, Oxbind::Access::Protected);
}

void UISceneScripts::VertexAffine::ModifyVertices(Oxbind::Ref<System::Collections::Generic::List<QuarnEngine::UIVertex>> verts)
{
    for (int32_t i = 0; i < verts->get_Count(); ++i)
    {
        // The element is changed in a local copy and stored back at the same index. With scale 2
        // and add 3, an x of 5 becomes 13; y and z keep their values.
        QuarnEngine::UIVertex vertex = (*verts)[i];
        vertex.position.x = vertex.position.x * scale + add;
        (*verts)[i] = vertex;
    }
}

OXBIND_DEFINE_CLASS(UISceneScripts, VertexAffine)

void UISceneScripts::VertexAffine::Bind(Oxbind::ClassBuilder<VertexAffine>& c)
{
    c.Implements<QuarnEngine::UI::IVertexModifier>();
    c.Field("scale", &VertexAffine::scale);
    c.Field("add", &VertexAffine::add);
    c.Method("ModifyVertices", &VertexAffine::ModifyVertices);
}

Oxbind::Ref<QuarnEngine::Material> UISceneScripts::MaterialSwap::GetModifiedMaterial(Oxbind::Ref<QuarnEngine::Material> baseMaterial)
{
    ++calls;
    // Holds the material of the latest call only; earlier ones are overwritten.
    received = baseMaterial;
    // The base material has no influence on the answer, so a null replacement is handed back as
    // null.
    return replacement;
}

OXBIND_DEFINE_CLASS(UISceneScripts, MaterialSwap)

void UISceneScripts::MaterialSwap::Bind(Oxbind::ClassBuilder<MaterialSwap>& c)
{
    c.Implements<QuarnEngine::UI::IMaterialModifier>();
    c.Field("received", &MaterialSwap::received);
    c.Field("replacement", &MaterialSwap::replacement);
    c.Field("calls", &MaterialSwap::calls);
    c.Method("GetModifiedMaterial", &MaterialSwap::GetModifiedMaterial);
}

bool UISceneScripts::RaycastFilter::IsRaycastLocationValid(QuarnEngine::Vector2, Oxbind::Ref<QuarnEngine::Camera>)
{
    // Counts refusals as well as acceptances; the point and the camera are ignored.
    ++asked;
    return valid;
}

OXBIND_DEFINE_CLASS(UISceneScripts, RaycastFilter)

void UISceneScripts::RaycastFilter::Bind(Oxbind::ClassBuilder<RaycastFilter>& c)
{
    c.Implements<QuarnEngine::ICanvasRaycastFilter>();
    c.Field("valid", &RaycastFilter::valid);
    c.Field("asked", &RaycastFilter::asked);
    c.Method("IsRaycastLocationValid", &RaycastFilter::IsRaycastLocationValid);
}

void RegisterUISceneScripts(Oxbind::AssemblyBuilder& assembly)
{
    assembly.Class<PlainGraphic>().Class<UISceneScripts::VertexAffine>().Class<UISceneScripts::MaterialSwap>();
    assembly.Class<UISceneScripts::RaycastFilter>();
}
