#include "Scripts/Tandrel/game/ServiceManagers.h"

#include "Platform/Oxbind/ClassBuilder.h"

using Oxbind::ClassBuilder;

OXBIND_DEFINE_CLASS(Tandrel, AdsManager)
void Tandrel::AdsManager::Bind(ClassBuilder<AdsManager>&)
{
}

OXBIND_DEFINE_CLASS(Tandrel, ReviewManager)
void Tandrel::ReviewManager::Bind(ClassBuilder<ReviewManager>&)
{
}

OXBIND_DEFINE_CLASS(Tandrel, ShareManager)
void Tandrel::ShareManager::Bind(ClassBuilder<ShareManager>&)
{
}
