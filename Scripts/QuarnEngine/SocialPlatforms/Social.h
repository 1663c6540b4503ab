// QuarnEngine.Social, the scripts' door to the social platform, and the holder of that platform,
// made on first use.
#pragma once

#include "Scripts/QuarnEngine/SocialPlatforms/SocialPlatforms.h"

namespace QuarnEngine::SocialPlatforms
{
class ActivePlatform : public System::Object
{
    OXBIND_CLASS(ActivePlatform, System::Object)
public:
    static Ref<ISocialPlatform> get_Instance();

private:
    static Ref<ISocialPlatform> SelectSocialPlatform();

    static Ref<ISocialPlatform> _active;
};
} // namespace QuarnEngine::SocialPlatforms

namespace QuarnEngine
{
using Oxbind::Ref;

// Every member forwards to the active platform.
class Social : public System::Object
{
    OXBIND_CLASS(Social, System::Object)
public:
    static Ref<SocialPlatforms::ISocialPlatform> get_Active();
    static Ref<SocialPlatforms::ILocalUser> get_localUser();
    static void ReportProgress(Ref<System::String> achievementID, double progress, Ref<System::Action<bool>> callback);
    static void LoadAchievements(Ref<System::Action<Oxbind::Array<SocialPlatforms::IAchievement>>> callback);
    static void ReportScore(int64_t score, Ref<System::String> board, Ref<System::Action<bool>> callback);
    static void ShowAchievementsUI();
    static void ShowLeaderboardUI();
};
} // namespace QuarnEngine
