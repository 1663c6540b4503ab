/*
 * Gives scripts static calls to a social platform and holds the one platform object that answers
 * them. Each Social member asks ActivePlatform for the instance and passes its arguments on
 * unchanged, so whichever member is called first brings the platform into being. The object is
 * then kept in a static field that later calls share. Results come back through the callbacks
 * handed to the platform, not as return values.
 */
#include "Scripts/QuarnEngine/SocialPlatforms/Social.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/SocialPlatforms/GameCenter/GameCenterPlatform.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using System::Action;
using System::String;
using namespace QuarnEngine::SocialPlatforms;

Ref<ISocialPlatform> ActivePlatform::_active;

OXBIND_DEFINE_CLASS(QuarnEngine::SocialPlatforms, ActivePlatform)
void ActivePlatform::Bind(ClassBuilder<ActivePlatform>& c)
{
    // The field and its selector are bound as private and the Instance property as internal; the
    // public way to the platform is Social.Active.
    c.StaticField("_active", &ActivePlatform::_active, Access::Private);
    c.Property("Instance", &ActivePlatform::get_Instance, Access::Internal);
    c.Method("SelectSocialPlatform", &ActivePlatform::SelectSocialPlatform, Access::Private);
}

Ref<ISocialPlatform> ActivePlatform::get_Instance()
{
    // The null test makes creation happen once: the first call stores the new platform and later
    // ones return that object. If creation raises, the field is still null and the next call tries
    // again.
    if (_active == nullptr)
        _active = SelectSocialPlatform();
    return _active;
}

Ref<ISocialPlatform> ActivePlatform::SelectSocialPlatform()
{
    // The single place that names a concrete platform; the rest of this code sees ISocialPlatform.
    return Oxbind::New<GameCenter::GameCenterPlatform>();
}

OXBIND_DEFINE_CLASS(QuarnEngine, Social)
void QuarnEngine::Social::Bind(ClassBuilder<Social>& c)
{
    c.Property("Active", &Social::get_Active);
    c.Property("localUser", &Social::get_localUser);
    c.Method("ReportProgress", &Social::ReportProgress);
    c.Method("LoadAchievements", &Social::LoadAchievements);
    c.Method("ReportScore", &Social::ReportScore);
    c.Method("ShowAchievementsUI", &Social::ShowAchievementsUI);
    c.Method("ShowLeaderboardUI", &Social::ShowLeaderboardUI);
}

Ref<ISocialPlatform> QuarnEngine::Social::get_Active()
{
    return ActivePlatform::get_Instance();
}

Ref<ILocalUser> QuarnEngine::Social::get_localUser()
{
    // The user is asked of the platform on each call and not kept here.
    return ActivePlatform::get_Instance()->get_localUser();
}

void QuarnEngine::Social::ReportProgress(Ref<String> achievementID, double progress, Ref<Action<bool>> callback)
{
    ActivePlatform::get_Instance()->ReportProgress(achievementID, progress, callback);
}

void QuarnEngine::Social::LoadAchievements(Ref<Action<Oxbind::Array<IAchievement>>> callback)
{
    ActivePlatform::get_Instance()->LoadAchievements(callback);
}

void QuarnEngine::Social::ReportScore(int64_t score, Ref<String> board, Ref<Action<bool>> callback)
{
    ActivePlatform::get_Instance()->ReportScore(score, board, callback);
}

void QuarnEngine::Social::ShowAchievementsUI()
{
    ActivePlatform::get_Instance()->ShowAchievementsUI();
}

void QuarnEngine::Social::ShowLeaderboardUI()
{
    ActivePlatform::get_Instance()->ShowLeaderboardUI();
}
