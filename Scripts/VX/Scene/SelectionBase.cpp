/*
 * Binds a component that carries nothing but the engine's selection attribute.
 */
#include "Scripts/VX/Scene/SelectionBase.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/Attributes.h"

OXBIND_DEFINE_CLASS(, SelectionBase)
void SelectionBase::Bind(Oxbind::ClassBuilder<SelectionBase>& c)
{
    c.Attribute<QuarnEngine::SelectionBaseAttribute>();
}
