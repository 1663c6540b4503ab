/*
 * Registers the three marker attributes, which carry no members of their own; their presence on a
 * type or member is the whole information.
 */
#include "Scripts/QuarnEngine/Markers.h"

#include "Platform/Oxbind/ClassBuilder.h"

using Oxbind::ClassBuilder;

OXBIND_DEFINE_CLASS(QuarnEngine, WrapperlessIcall)
void QuarnEngine::WrapperlessIcall::Bind(ClassBuilder<WrapperlessIcall>&)
{
}

OXBIND_DEFINE_CLASS(QuarnEngine, NotConvertedAttribute)
void QuarnEngine::NotConvertedAttribute::Bind(ClassBuilder<NotConvertedAttribute>&)
{
}

OXBIND_DEFINE_CLASS(QuarnEngine, NotRenamedAttribute)
void QuarnEngine::NotRenamedAttribute::Bind(ClassBuilder<NotRenamedAttribute>& c)
{
    // The marker is itself marked, so this Bind is the one that registers something.
    c.Attribute<NotConvertedAttribute>();
}
