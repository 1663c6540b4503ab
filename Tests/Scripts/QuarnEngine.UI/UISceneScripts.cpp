#include "Tests/Scripts/QuarnEngine.UI/UISceneScripts.h"

#include "Platform/Oxbind/ClassBuilder.h"

using UISceneScripts::PlainGraphic;

void PlainGraphic::UpdateGeometry()
{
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

void RegisterUISceneScripts(Oxbind::AssemblyBuilder& assembly)
{
    assembly.Class<PlainGraphic>();
}
