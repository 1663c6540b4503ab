/*
 * Registers the three script interfaces that components beside a graphic can implement. Each Bind
 * hands the builder one name and the matching pure virtual member, so the call lands in the
 * implementing component through virtual dispatch; nothing here holds state or sets an order of
 * calls.
 */
#include "Scripts/QuarnEngine.UI/UI/GraphicModifiers.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/Renderer.h"

using Oxbind::ClassBuilder;
using QuarnEngine::UI::IGraphicEnabledDisabled;
using QuarnEngine::UI::IMaterialModifier;
using QuarnEngine::UI::IVertexModifier;

OXBIND_DEFINE_INTERFACE(QuarnEngine::UI, IVertexModifier)

void IVertexModifier::Bind(ClassBuilder<IVertexModifier>& c)
{
    c.Method("ModifyVertices", &IVertexModifier::ModifyVertices);
}

OXBIND_DEFINE_INTERFACE(QuarnEngine::UI, IMaterialModifier)

void IMaterialModifier::Bind(ClassBuilder<IMaterialModifier>& c)
{
    c.Method("GetModifiedMaterial", &IMaterialModifier::GetModifiedMaterial);
}

OXBIND_DEFINE_INTERFACE(QuarnEngine::UI, IGraphicEnabledDisabled)

void IGraphicEnabledDisabled::Bind(ClassBuilder<IGraphicEnabledDisabled>& c)
{
    c.Method("OnSiblingGraphicEnabledDisabled", &IGraphicEnabledDisabled::OnSiblingGraphicEnabledDisabled);
}
