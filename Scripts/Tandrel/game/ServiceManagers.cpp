/*
 * Defines a Bind for ShareManager that registers no members.
 */
#include "Scripts/Tandrel/game/ServiceManagers.h"

#include "Platform/Oxbind/ClassBuilder.h"

using Oxbind::ClassBuilder;

OXBIND_DEFINE_CLASS(Tandrel, ShareManager)
void Tandrel::ShareManager::Bind(ClassBuilder<ShareManager>&)
{
}
