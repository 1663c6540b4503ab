#include "Scripts/Tandrel/game/ServiceManagers.h"

#include "Platform/Oxbind/ClassBuilder.h"

using Oxbind::ClassBuilder;

void Tandrel::LeaderboardManager::PostScore(int32_t)
{
}

OXBIND_DEFINE_CLASS(Tandrel, LeaderboardManager)
void Tandrel::LeaderboardManager::Bind(ClassBuilder<LeaderboardManager>& c)
{
    c.Method("PostScore", &LeaderboardManager::PostScore);
}

OXBIND_DEFINE_CLASS(Tandrel, AdsManager)
void Tandrel::AdsManager::Bind(ClassBuilder<AdsManager>&)
{
}

OXBIND_DEFINE_CLASS(Tandrel, ShareManager)
void Tandrel::ShareManager::Bind(ClassBuilder<ShareManager>&)
{
}
